// The Pro/TOOLKIT stand-in's datum geometry: coordinate systems by moves and on a plane, axes and
// datum points made from their trees, read back through their handles, saved and reopened. The
// part in data/geometry/datums.prt.1 gives the reference coordinate system CS0 (the identity),
// the plane TOP (z = 10, normal +Z) with its edges ALONG_X (y = 0) and ALONG_Y (x = 0), the plane
// FRONT (y = 0, normal -Y) and FLOOR (z = 0, flagged -1).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::wide;

using vecT = std::array<double, 3>;

using proetest::integerRow;
using proetest::numberRow;
using proetest::row;
using proetest::selectionRow;

// Reads three doubles from the pointer. The tolerance is needed because the cosine of 90 degrees
// comes out near 6e-17 rather than 0. A mismatch does not stop the loop, so all three coordinates
// are reported.
void expectNear(const double* actual, const vecT& expected, const std::string& label) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], 1e-12) << label << " [" << k << "]";
}

// Each case works on its own copy of the part, so saving and deleting never touch the test data.
// The usual path is select() for the references, a tree of rows built on them, create() for the
// feature, then frameOf() or axisOf() to read the resulting geometry back through its handles.
class proeDatums : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-datums-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::copy_file(data + "geometry/datums.prt.1", dir_ / "datums.prt.1");
    // Has to come before the retrieval, which names the part without a folder; the reopening case
    // also looks for its saved version here.
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"datums", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    for (ProSelection& selection : selections_) (void)ProSelectionFree(&selection);
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A selection of the part's item, freed at the end.
  ProSelection select(int type, int id) {
    // The item is put together from type and id without a lookup, so the caller must know an id
    // that exists in the part.
    ProModelitem item{type, id, part_};
    ProSelection selection = nullptr;
    EXPECT_EQ(ProSelectionAlloc(nullptr, &item, &selection), PRO_TK_NO_ERROR);
    // The fixture owns the selection, so callers may use one in several rows, as planeTree() does
    // with its edges, and must not free it.
    selections_.push_back(selection);
    return selection;
  }
  // A feature of the part from the rows; its status.
  ProError create(const std::vector<ProUtilElemtreeRow>& rows, ProFeature& feature,
                  ProErrorlist* errors = nullptr) {
    // Turns the rows into an element tree, selects the part itself as the place for the feature
    // and asks for its creation. The status is returned unchecked because some cases expect a
    // refusal.
    ProElement tree = nullptr;
    EXPECT_EQ(ProUtilElemtreeCreate(rows.data(), static_cast<int>(rows.size()), nullptr, &tree),
              PRO_TK_NO_ERROR);
    ProModelitem model{};
    EXPECT_EQ(ProMdlToModelitem(part_, &model), PRO_TK_NO_ERROR);
    ProSelection context = nullptr;
    EXPECT_EQ(ProSelectionAlloc(nullptr, &model, &context), PRO_TK_NO_ERROR);
    // Takes the errors when the caller passes no list of its own.
    ProErrorlist kept{};
    const int options[] = {4};
    const ProError status = ProFeatureCreate(context, tree, options, 1, &feature, errors ? errors : &kept);
    (void)ProElementFree(&tree);
    (void)ProSelectionFree(&context);
    // The tree and the context are freed by now, whether or not the feature was made; the
    // selections inside the rows stay with the fixture.
    return status;
  }
  // The coordinate-system tree by moves from CS0: rotations a, b, c and translation t.
  std::vector<ProUtilElemtreeRow> movesTree(double a, double b, double c, const vecT& t, int reference = 2) {
    // A row starts with its depth, and its parent is the nearest row above that is one level
    // higher. The order of the rows is therefore part of the tree.
    std::vector<ProUtilElemtreeRow> rows{row(0, 386),
                                         integerRow(1, 387, 979),
                                         row(1, 2134),
                                         row(2, 2135),
                                         selectionRow(3, 2136, select(PRO_CSYS, reference)),
                                         integerRow(1, 2147, 0),
                                         row(1, 2137)};
    // Kinds 3, 4 and 5 are the turns about X, Y and Z, and kinds 0, 1 and 2 the shifts along them.
    // All six are written even when the value is 0, turns first.
    const std::pair<int, double> moves[] = {{3, a}, {4, b}, {5, c}, {0, t[0]}, {1, t[1]}, {2, t[2]}};
    for (const auto& [kind, value] : moves) {
      rows.push_back(row(2, 2138));
      rows.push_back(integerRow(3, 2140, kind));
      rows.push_back(numberRow(3, 2141, value));
    }
    rows.push_back(integerRow(1, 3050, 1));
    return rows;
  }
  // The coordinate-system tree on TOP, at the distances from its two edges.
  std::vector<ProUtilElemtreeRow> planeTree(double d1, double d2, int axisNr, int flip) {
    // The first edge is ALONG_X and the second ALONG_Y. Each is used twice below, once to measure
    // a distance from and once to direct an axis.
    ProSelection e1 = select(PRO_EDGE, 5), e2 = select(PRO_EDGE, 6);
    // axisNr is the frame's axis that stands normal to the plane; the next two, counted round
    // modulo 3, follow the edges. With 2 they are 0 and 1, so X and Y lie along the edges. With 0
    // they are 1 and 2: Y runs along the first edge, Z along the second, and X points up the
    // normal. A flip of 1 reverses the axis along the first edge, and the normal one turns with it
    // to keep the frame right-handed.
    return {row(0, 386),
            integerRow(1, 387, 979),
            row(1, 2134),
            row(2, 2135),
            selectionRow(3, 2136, select(PRO_SURFACE, 4)),
            integerRow(1, 2147, 0),
            row(1, 3954),
            row(2, 3955),
            selectionRow(3, 3956, e1),
            integerRow(3, 4122, 0),
            numberRow(3, 3957, d1),
            row(2, 3955),
            selectionRow(3, 3956, e2),
            integerRow(3, 4122, 0),
            numberRow(3, 3957, d2),
            integerRow(1, 3050, 0),
            selectionRow(1, 2142, e1),
            integerRow(1, 3167, 0),
            integerRow(1, 2143, (axisNr + 1) % 3),
            integerRow(1, 3052, flip),
            selectionRow(1, 2144, e2),
            integerRow(1, 3168, 0),
            integerRow(1, 2145, (axisNr + 2) % 3),
            integerRow(1, 3053, 0)};
  }
  // The two-constraint axis tree.
  std::vector<ProUtilElemtreeRow> axisTree(ProSelection r1, int t1, ProSelection r2, int t2) {
    // A constraint type of 1 puts the axis through the point or in the surface, and 0 sets it
    // normal to the surface. Two constraints together have to fix one line.
    return {row(0, 386),  integerRow(1, 387, 926), row(1, 2015),
            row(2, 2016), integerRow(3, 2017, t1), selectionRow(3, 2018, r1),
            row(2, 2016), integerRow(3, 2017, t2), selectionRow(3, 2018, r2)};
  }
  // The frame of the feature's coordinate system: x, y, z, origin.
  std::array<vecT, 4> frameOf(const ProFeature& feature) {
    ProGeomitem* items = nullptr;
    std::array<vecT, 4> frame{};
    EXPECT_EQ(ProUtilCollectFeatureGeomitems(&feature, PRO_CSYS, &items), PRO_TK_NO_ERROR);
    // A frame of zeros goes back when nothing was found, so the comparison in the case fails
    // instead of the test crashing.
    if (!items) return frame;
    ProCsys csys = nullptr;
    EXPECT_EQ(ProGeomitemToCsys(&items[0], &csys), PRO_TK_NO_ERROR);
    (void)ProArrayFree(reinterpret_cast<ProArray*>(&items));
    ProGeomitemdata* read = nullptr;
    EXPECT_EQ(ProCsysDataGet(csys, &read), PRO_TK_NO_ERROR);
    if (!read) return frame;
    // A reference into memory the library handed out, so the vectors are copied into frame before
    // that memory is freed below.
    const ProCsysdata& d = *read->data.p_csys_data;
    frame = {vecT{d.x_vector[0], d.x_vector[1], d.x_vector[2]},
             vecT{d.y_vector[0], d.y_vector[1], d.y_vector[2]},
             vecT{d.z_vector[0], d.z_vector[1], d.z_vector[2]}, vecT{d.origin[0], d.origin[1], d.origin[2]}};
    EXPECT_EQ(ProGeomitemdataFree(&read), PRO_TK_NO_ERROR);
    // Freeing also clears the caller's pointer; the double-free check in the handle case has to
    // work round this.
    EXPECT_EQ(read, nullptr);
    return frame;
  }
  // The ends of the feature's axis.
  std::array<vecT, 2> axisOf(const ProFeature& feature) {
    // Takes the same path as frameOf(): collect the items, turn the first into a handle, read its
    // data, copy, then free.
    ProGeomitem* items = nullptr;
    std::array<vecT, 2> ends{};
    EXPECT_EQ(ProUtilCollectFeatureGeomitems(&feature, PRO_AXIS, &items), PRO_TK_NO_ERROR);
    if (!items) return ends;
    ProAxis axis = nullptr;
    EXPECT_EQ(ProGeomitemToAxis(&items[0], &axis), PRO_TK_NO_ERROR);
    (void)ProArrayFree(reinterpret_cast<ProArray*>(&items));
    ProGeomitemdata* read = nullptr;
    EXPECT_EQ(ProAxisDataGet(axis, &read), PRO_TK_NO_ERROR);
    if (!read) return ends;
    const ProLinedata& line = read->data.p_curve_data->line;
    // An axis is read through the general curve data, where the end points belong to the line
    // form.
    EXPECT_EQ(line.type, PRO_ENT_LINE);
    ends = {vecT{line.end1[0], line.end1[1], line.end1[2]}, vecT{line.end2[0], line.end2[1], line.end2[2]}};
    EXPECT_EQ(ProGeomitemdataFree(&read), PRO_TK_NO_ERROR);
    return ends;
  }

  fs::path dir_;
  // select(), create() and the axis cases use whatever handle is here at the time, so a case that
  // erases the part has to store the new one.
  ProMdl part_ = nullptr;
  std::vector<ProSelection> selections_;
};

TEST_F(proeDatums, CoordinateSystemTreesPlaceTheirFrames) {
  struct caseS {
    const char* label;
    std::vector<ProUtilElemtreeRow> rows;
    // In the order frameOf() returns: x, y, z, origin.
    std::array<vecT, 4> frame;
  };
  const vecT X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1}, O{0, 0, 0};
  const vecT mX{-1, 0, 0}, mY{0, -1, 0}, mZ{0, 0, -1};
  // Turns are made one after another about the fixed axes of the reference. For 90 about X then 90
  // about Y, x stays in place in the first turn and goes to -Z in the second; y goes to Z and then
  // to X; z goes to -Y and stays. That gives -Z, X, -Y. Turning about the already turned Y would
  // send x to +Y instead.
  const std::vector<caseS> cases{
      {"the identity", movesTree(0, 0, 0, O), {X, Y, Z, O}},
      {"90 about Z, moved by (1, 2, 3)", movesTree(0, 0, 90, {1, 2, 3}), {Y, mX, Z, {1, 2, 3}}},
      {"a second angle of +90", movesTree(0, 90, 0, O), {mZ, Y, X, O}},
      {"a second angle of -90", movesTree(0, -90, 0, O), {Z, Y, mX, O}},
      {"90 about X then 90 about Y", movesTree(90, 90, 0, O), {mZ, X, mY, O}},
      // On TOP: a distance from ALONG_X is positive towards +Y, one from ALONG_Y towards -X.
      {"on the plane, + +", planeTree(5, 30, 2, 0), {X, Y, Z, {-30, 5, 10}}},
      {"on the plane, + -", planeTree(5, -30, 2, 0), {X, Y, Z, {30, 5, 10}}},
      {"on the plane, - +, X flipped", planeTree(-5, 30, 2, 1), {mX, Y, mZ, {-30, -5, 10}}},
      {"on the plane, - -, Z normal to it", planeTree(-5, -30, 0, 0), {Z, X, Y, {30, -5, 10}}},
  };
  // The features pile up in one part, but each case refers only to items the part came with, so
  // the order of the cases does not matter.
  for (const caseS& c : cases) {
    ProFeature feature{};
    ASSERT_EQ(create(c.rows, feature), PRO_TK_NO_ERROR) << c.label;
    const std::array<vecT, 4> frame = frameOf(feature);
    for (int k = 0; k < 4; ++k)
      expectNear(frame[k].data(), c.frame[k], std::string(c.label) + " row " + std::to_string(k));
  }
  // A frame by moves from a frame that is itself moved: 90 about Z from the second case's.
  ProFeature moved{};
  ASSERT_EQ(create(movesTree(0, 0, 90, {1, 2, 3}), moved), PRO_TK_NO_ERROR);
  ProGeomitem* items = nullptr;
  ASSERT_EQ(ProUtilCollectFeatureGeomitems(&moved, PRO_CSYS, &items), PRO_TK_NO_ERROR);
  // The id is copied out because the array is freed next.
  const int movedCsys = items[0].id;
  (void)ProArrayFree(reinterpret_cast<ProArray*>(&items));
  ProFeature twice{};
  // The reference has x = +Y, y = -X and origin (1, 2, 3). A shift of 1 along its x gives (1, 3,
  // 3), and the two turns of 90 add up to 180, hence -X, -Y, Z. The shift follows the axes of the
  // reference, not those of the newly turned frame.
  ASSERT_EQ(create(movesTree(0, 0, 90, {1, 0, 0}, movedCsys), twice), PRO_TK_NO_ERROR);
  const std::array<vecT, 4> frame = frameOf(twice);
  for (int k = 0; k < 4; ++k)
    expectNear(frame[k].data(), std::array<vecT, 4>{mX, mY, Z, {1, 3, 3}}[k], "a moved reference");
}

TEST_F(proeDatums, AxesAndPointsComeFromTheirReferences) {
  // A coordinate system turned 90 about Z and moved to (10, 0, 0), and three points in it.
  ProFeature turned{};
  ASSERT_EQ(create(movesTree(0, 0, 90, {10, 0, 0}), turned), PRO_TK_NO_ERROR);
  ProGeomitem* items = nullptr;
  ASSERT_EQ(ProUtilCollectFeatureGeomitems(&turned, PRO_CSYS, &items), PRO_TK_NO_ERROR);
  const int csys = items[0].id;
  (void)ProArrayFree(reinterpret_cast<ProArray*>(&items));
  std::vector<ProUtilElemtreeRow> rows{row(0, 386),
                                       integerRow(1, 387, 931),
                                       integerRow(1, 3179, 6),
                                       integerRow(1, 3113, 0),
                                       selectionRow(1, 3114, select(PRO_CSYS, csys)),
                                       row(1, 3121)};
  // Each point adds one group with its three coordinates, measured in the turned system and not in
  // the part's.
  for (const vecT& p : {vecT{1, 0, 0}, vecT{0, 2, 0}, vecT{0, 0, 3}}) {
    rows.push_back(row(2, 3120));
    rows.push_back(numberRow(3, 3117, p[0]));
    rows.push_back(numberRow(3, 3118, p[1]));
    rows.push_back(numberRow(3, 3119, p[2]));
  }
  ProFeature points{};
  ASSERT_EQ(create(rows, points), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProUtilCollectFeatureGeomitems(&points, PRO_POINT, &items), PRO_TK_NO_ERROR);
  int count = 0;
  ASSERT_EQ(ProArraySizeGet(items, &count), PRO_TK_NO_ERROR);
  ASSERT_EQ(count, 3);
  // In the turned system x runs along +Y and y along -X, from (10, 0, 0). So (1, 0, 0) lands on
  // (10, 1, 0), (0, 2, 0) on (8, 0, 0), and (0, 0, 3) on (10, 0, 3).
  const vecT expected[] = {{10, 1, 0}, {8, 0, 0}, {10, 0, 3}};
  std::vector<int> pointIds;
  for (int k = 0; k < 3; ++k) {
    ProPoint point = nullptr;
    ASSERT_EQ(ProGeomitemToPoint(&items[k], &point), PRO_TK_NO_ERROR);
    ProPoint3d at{};
    ASSERT_EQ(ProPointCoordGet(point, at), PRO_TK_NO_ERROR);
    expectNear(at, expected[k], "point " + std::to_string(k + 1));
    ProGeomitem back{};
    // Goes the other way, from handle to item, and must arrive at the id it started from.
    ASSERT_EQ(ProPointToGeomitem(part_, point, &back), PRO_TK_NO_ERROR);
    EXPECT_EQ(back.id, items[k].id);
    ProFeature owner{};
    ASSERT_EQ(ProGeomitemFeatureGet(&items[k], &owner), PRO_TK_NO_ERROR);
    EXPECT_EQ(owner.id, points.id);
    // Kept for the axis cases below, which select the points after the array is gone.
    pointIds.push_back(items[k].id);
  }
  (void)ProArrayFree(reinterpret_cast<ProArray*>(&items));

  struct caseS {
    const char* label;
    std::vector<ProUtilElemtreeRow> rows;
    vecT end1, end2;
  };
  ProSelection e1 = select(PRO_EDGE, 5), e2 = select(PRO_EDGE, 6);
  // Through two points, the ends are the points themselves. Otherwise end 2 lies one unit from end
  // 1 along the axis. TOP and FRONT meet along +X, the cross product of their normals +Z and -Y.
  // FLOOR's flag turns its normal down, so the end is at z = -1. The distances 5 and -30 count as
  // in planeTree() and give x = 30, y = 5.
  const std::vector<caseS> cases{
      {"through points 1 and 3",
       axisTree(select(PRO_POINT, pointIds[0]), 1, select(PRO_POINT, pointIds[2]), 1),
       {10, 1, 0},
       {10, 0, 3}},
      {"where TOP and FRONT meet",
       axisTree(select(PRO_SURFACE, 4), 1, select(PRO_SURFACE, 7), 1),
       {0, 0, 10},
       {1, 0, 10}},
      {"through point 1 normal to TOP",
       axisTree(select(PRO_POINT, pointIds[0]), 1, select(PRO_SURFACE, 4), 0),
       {10, 1, 0},
       {10, 1, 1}},
      {"normal to FLOOR, flagged -1",
       axisTree(select(PRO_POINT, pointIds[1]), 1, select(PRO_SURFACE, 9), 0),
       {8, 0, 0},
       {8, 0, -1}},
      {"normal to TOP at distances from its edges",
       {row(0, 386), integerRow(1, 387, 926), row(1, 2015), row(2, 2016), integerRow(3, 2017, 0),
        selectionRow(3, 2018, select(PRO_SURFACE, 4)), row(1, 2019), row(2, 2020), selectionRow(3, 2021, e1),
        numberRow(3, 2022, 5), row(2, 2020), selectionRow(3, 2021, e2), numberRow(3, 2022, -30)},
       {30, 5, 10},
       {30, 5, 11}},
  };
  for (const caseS& c : cases) {
    ProFeature feature{};
    ASSERT_EQ(create(c.rows, feature), PRO_TK_NO_ERROR) << c.label;
    const std::array<vecT, 2> ends = axisOf(feature);
    expectNear(ends[0].data(), c.end1, std::string(c.label) + ", end 1");
    expectNear(ends[1].data(), c.end2, std::string(c.label) + ", end 2");
  }

  // References that place nothing refuse the feature and name the element.
  ProErrorlist errors{};
  ProFeature refused{};
  // TOP lies at z = 10 and FLOOR at z = 0, so they share no line.
  EXPECT_EQ(create(axisTree(select(PRO_SURFACE, 4), 1, select(PRO_SURFACE, 9), 1), refused, &errors),
            PRO_TK_GENERAL_ERROR)
      << "two parallel planes";
  ASSERT_EQ(errors.error_number, 1);
  // The element named is the one that holds both constraints in axisTree(), not either constraint
  // alone, as neither is wrong by itself.
  EXPECT_EQ(errors.errors[0].elem_id, 2015);
  // A point given twice leaves the direction of the axis open.
  EXPECT_EQ(create(axisTree(select(PRO_POINT, pointIds[0]), 1, select(PRO_POINT, pointIds[0]), 1), refused),
            PRO_TK_GENERAL_ERROR)
      << "one point twice";
}

TEST_F(proeDatums, HandlesAnswerTheirItemsAndVisitsGoInFeatureOrder) {
  ProCsys cs0 = nullptr, again = nullptr, unknown = nullptr;
  ASSERT_EQ(ProCsysInit(part_, 2, &cs0), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProCsysInit(part_, 2, &again), PRO_TK_NO_ERROR);
  EXPECT_EQ(cs0, again) << "one handle per item";
  // The id exists in the part, so the lookup has to compare the type as well.
  EXPECT_EQ(ProCsysInit(part_, 4, &unknown), PRO_TK_E_NOT_FOUND) << "a surface is no coordinate system";
  ProGeomitem item{};
  ASSERT_EQ(ProCsysToGeomitem(part_, cs0, &item), PRO_TK_NO_ERROR);
  EXPECT_EQ(item.type, PRO_CSYS);
  EXPECT_EQ(item.id, 2);
  ProGeomitemdata* read = nullptr;
  ASSERT_EQ(ProCsysdataGet(cs0, &read), PRO_TK_NO_ERROR);
  EXPECT_EQ(read->obj_type, PRO_CSYS);
  expectNear(read->data.p_csys_data->z_vector, {0, 0, 1}, "CS0's Z");
  // The free below clears read, so a second pointer is needed to try the same memory again. That
  // attempt has to be refused, not carried out.
  ProGeomitemdata* kept = read;
  ASSERT_EQ(ProGeomitemdataFree(&read), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProGeomitemdataFree(&kept), PRO_TK_BAD_INPUTS) << "freed twice";
  // The compiler accepts one kind of handle for the other, so the kind has to be checked when the
  // call is made.
  EXPECT_EQ(ProAxisDataGet(cs0, &read), PRO_TK_BAD_INPUTS) << "a coordinate system read as an axis";

  ProFeature moved{};
  ASSERT_EQ(create(movesTree(0, 0, 90, {1, 2, 3}), moved), PRO_TK_NO_ERROR);
  struct visitS {
    std::vector<ProCsys> seen;
    // More than the part has coordinate systems, so by default a visit runs to its end.
    size_t stopAfter = 100;
  } visit;
  // The visit takes a plain function pointer, to which only a lambda without captures converts.
  // The record of the visit therefore travels through the data pointer.
  const auto action = [](ProCsys csys, ProError, ProAppData data) -> ProError {
    auto* v = static_cast<visitS*>(data);
    v->seen.push_back(csys);
    // A status other than PRO_TK_NO_ERROR stops the visit and becomes the visit's own result.
    return v->seen.size() >= v->stopAfter ? PRO_TK_USER_ABORT : PRO_TK_NO_ERROR;
  };
  ASSERT_EQ(ProSolidCsysVisit(part_, action, nullptr, &visit), PRO_TK_NO_ERROR);
  // CS0 from the file comes first, then the system made just above.
  ASSERT_EQ(visit.seen.size(), 2u);
  EXPECT_EQ(visit.seen[0], cs0);
  const ProCsys movedCsys = visit.seen[1];
  // Empties the list and stops at the first item, so one entry and PRO_TK_USER_ABORT are expected.
  visit = {{}, 1};
  EXPECT_EQ(ProSolidCsysVisit(part_, action, nullptr, &visit), PRO_TK_USER_ABORT);
  EXPECT_EQ(visit.seen.size(), 1u);

  // Deleting the feature makes its handle answer nothing.
  ASSERT_EQ(ProFeatureDelete(part_, &moved.id, 1, nullptr, 0), PRO_TK_NO_ERROR);
  // The handle was taken before the deletion; it has to be recognised as dead rather than give the
  // old frame.
  EXPECT_EQ(ProCsysDataGet(movedCsys, &read), PRO_TK_BAD_INPUTS);
  // Also brings back the default limit, without which this visit would stop after one item and
  // prove nothing.
  visit = {};
  ASSERT_EQ(ProSolidCsysVisit(part_, action, nullptr, &visit), PRO_TK_NO_ERROR);
  ASSERT_EQ(visit.seen.size(), 1u);
}

TEST_F(proeDatums, DatumGeometryIsSavedAndReopened) {
  ProFeature moved{};
  ASSERT_EQ(create(movesTree(0, 0, 90, {1, 2, 3}), moved), PRO_TK_NO_ERROR);
  const std::array<vecT, 4> before = frameOf(moved);
  ASSERT_EQ(ProMdlSave(part_), PRO_TK_NO_ERROR);
  // Drops the part from memory, so the retrieval below has to read it from the file.
  ASSERT_EQ(ProMdlErase(part_), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"datums", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  // The feature's id is still valid after reopening, but its owner is the erased part's handle and
  // has to be replaced before the feature is used.
  moved.owner = part_;
  // The feature exists only in the saved version, so matching frames also show that the retrieval
  // took that one and not the original.
  const std::array<vecT, 4> after = frameOf(moved);
  for (int k = 0; k < 4; ++k) expectNear(after[k].data(), before[k], "row " + std::to_string(k));
  EXPECT_TRUE(proetest::sameTrees((dir_ / "datums.prt.2").string(), data + "geometry/datums.expected"));
}

}  // namespace
