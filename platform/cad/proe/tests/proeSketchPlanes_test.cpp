// The Pro/TOOLKIT stand-in's datum planes made from their trees (on a coordinate system's axis or
// parallel to a planar face, flipped, redefined, refused), the section a sketch feature's tree
// gets, and points in sections, on the session's template part.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::integerRow;
using proetest::numberRow;
using proetest::row;
using proetest::selectionRow;

// Builds datum planes and a sketch feature from element trees and reads the resulting geometry
// back from the session. plane() turns a reference, an axis or face offset and a flip into a tree
// and creates the feature; faceOf() then returns the id and frame of the feature's face, which the
// tests compare with expected numbers. Both work on part_ and model_, the part and the selection
// of it, so a test that changes to another part must replace the two together. Refusals are
// checked through the error list, which names the element at fault.
class proeSketchPlanes : public ::testing::Test {
 protected:
  // The selection of the whole part is made last, from the retrieved model, and serves plane() and
  // the sketch test as the model to create features in.
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-sketchplanes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::copy_file(fs::path(QUIL_SOURCE_DIR) / "platform/cad/proe/templates/part.prt.1", dir_ / "part.prt.1");
    ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"part", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
    ProModelitem item{};
    ASSERT_EQ(ProMdlToModelitem(part_, &item), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSelectionAlloc(nullptr, &item, &model_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The item belongs to whatever part_ holds at the time of the call, so the same id means another
  // face after part_ is replaced.
  ProSelection selectionOf(int type, int id) const {
    ProGeomitem item{type, id, part_};
    ProSelection made = nullptr;
    EXPECT_EQ(ProSelectionAlloc(nullptr, &item, &made), PRO_TK_NO_ERROR);
    return made;
  }
  // A datum plane's tree on the reference: at the offset along the coordinate system's axis
  // (1 to 3) or, with axis 0, along the face's normal.
  ProError plane(ProSelection reference, int axis, double offset, int flip, ProFeature& made,
                 ProErrorlist& errors) const {
    // The first number of a row is its depth, and a row belongs to the nearest row above it with a
    // smaller depth. The level 3 rows therefore sit under 411, and their order after it matters.
    std::vector<ProUtilElemtreeRow> rows = {row(0, 386),           integerRow(1, 387, 923),
                                            row(1, 410),           row(2, 411),
                                            integerRow(3, 412, 3), selectionRow(3, 413, reference)};
    // An axis other than 0 takes this branch, even one out of range, so a wrong number such as 4
    // reaches the feature creation and is refused there, not here.
    if (axis) {
      rows.push_back(integerRow(3, 417, axis));
      rows.push_back(numberRow(3, 418, offset));
    } else {
      rows.push_back(numberRow(3, 414, offset));
    }
    // Back at level 1, this row closes the nested group. Added before the offset rows it would cut
    // them off from 411.
    rows.push_back(integerRow(1, 3123, flip));
    ProElement tree = nullptr;
    EXPECT_EQ(ProUtilElemtreeCreate(rows.data(), static_cast<int>(rows.size()), nullptr, &tree),
              PRO_TK_NO_ERROR);
    const ProFeatureCreateOptions options[] = {4};
    const ProError status = ProFeatureCreate(model_, tree, options, 1, &made, &errors);
    // The status is kept in a variable so that the tree is freed after a refused creation too.
    ProElementFree(&tree);
    return status;
  }
  // The face of the feature: its id, frame rows X, Y, Z and origin.
  static std::vector<double> faceOf(const ProFeature& feature, int& id) {
    ProGeomitem* items = nullptr;
    id = -1;
    // A feature without a face gives an empty frame and the id -1, which lets the comparison in
    // the test fail instead of reading an array that isn't there.
    if (ProUtilCollectFeatureGeomitems(&feature, PRO_SURFACE, &items) != PRO_TK_NO_ERROR) return {};
    id = items[0].id;
    ProSurface surface = nullptr;
    EXPECT_EQ(ProGeomitemToSurface(&items[0], &surface), PRO_TK_NO_ERROR);
    // Only the first face is looked at, and the array can go as soon as its surface handle has
    // been taken.
    ProArrayFree(reinterpret_cast<ProArray*>(&items));
    ProSrftype type = 0;
    EXPECT_EQ(ProSurfaceTypeGet(surface, &type), PRO_TK_NO_ERROR);
    EXPECT_EQ(type, 34);
    ProGeomitemdata* data = nullptr;
    EXPECT_EQ(ProSurfaceDataGet(surface, &data), PRO_TK_NO_ERROR);
    ProVector e1, e2, e3;
    ProPoint3d origin;
    EXPECT_EQ(ProPlanedataGet(&data->data.p_surface_data->srf_shape, e1, e2, e3, origin), PRO_TK_NO_ERROR);
    // Twelve numbers in a row: 0 to 2 are the first axis, 3 to 5 the second, 6 to 8 the normal and
    // 9 to 11 the origin. They are copied out before the surface data that was read is freed.
    std::vector<double> out;
    for (const double* v : std::initializer_list<const double*>{e1, e2, e3, origin})
      out.insert(out.end(), v, v + 3);
    ProGeomitemdataFree(&data);
    return out;
  }

  fs::path dir_;
  ProMdl part_ = nullptr;
  ProSelection model_ = nullptr;
};

TEST_F(proeSketchPlanes, PlanesOnAnAxisOrParallelToAFaceFlippedOrNot) {
  struct caseS {
    const char* name;
    int referenceType, referenceId, axis;
    double offset;
    int flip;
    std::vector<double> frame;
  };
  // The normal is the chosen axis and the other two follow in cyclic order: for X they are Y and
  // Z. A flip negates the second axis and the normal and keeps the first, so the frame stays
  // right-handed: "X at -5 flipped" has Y, -Z and -X. The origin is not affected by the flip; it
  // stays at -5 on X, and "10 off ZX flipped" still lies at Y = 10.
  const caseS cases[] = {
      {"Z at 30", PRO_CSYS, 2, 3, 30, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 30}},
      {"X at -5 flipped", PRO_CSYS, 2, 1, -5, 1, {0, 1, 0, 0, 0, -1, -1, 0, 0, -5, 0, 0}},
      {"Y at 15", PRO_CSYS, 2, 2, 15, 0, {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 15, 0}},
      {"10 off ZX", PRO_SURFACE, 8, 0, 10, 0, {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 10, 0}},
      {"10 off ZX flipped", PRO_SURFACE, 8, 0, 10, 1, {0, 0, 1, -1, 0, 0, 0, -1, 0, 0, 10, 0}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    ProFeature made{};
    ProErrorlist errors{};
    ASSERT_EQ(plane(selectionOf(c.referenceType, c.referenceId), c.axis, c.offset, c.flip, made, errors),
              PRO_TK_NO_ERROR);
    int id = 0;
    // Exact comparison works because the expected values are whole numbers, and a -0.0 left by a
    // negation equals 0.0.
    EXPECT_EQ(faceOf(made, id), c.frame);
    // The face takes the id right after its feature's.
    EXPECT_EQ(id, made.id + 1);
  }
}

TEST_F(proeSketchPlanes, ARedefinedPlaneKeepsItsFaceAndABadTreeIsRefused) {
  ProFeature made{};
  ProErrorlist errors{};
  ASSERT_EQ(plane(selectionOf(PRO_CSYS, 2), 3, 5, 0, made, errors), PRO_TK_NO_ERROR);
  // faceOf() is called for the id alone here; the frame at offset 5 is dropped.
  int before = 0;
  (void)faceOf(made, before);
  // Redefined at 7: the same face id, moved.
  std::vector<ProUtilElemtreeRow> rows = {row(0, 386),
                                          integerRow(1, 387, 923),
                                          row(1, 410),
                                          row(2, 411),
                                          selectionRow(3, 413, selectionOf(PRO_CSYS, 2)),
                                          integerRow(3, 417, 3),
                                          numberRow(3, 418, 7.0)};
  ProElement tree = nullptr;
  ASSERT_EQ(ProUtilElemtreeCreate(rows.data(), static_cast<int>(rows.size()), nullptr, &tree),
            PRO_TK_NO_ERROR);
  // This tree leaves out the 412 and 3123 rows that plane() writes, and the redefinition is
  // accepted without them.
  ASSERT_EQ(ProFeatureRedefine(nullptr, &made, tree, nullptr, 0, &errors), PRO_TK_NO_ERROR);
  int after = 0;
  const std::vector<double> frame = faceOf(made, after);
  EXPECT_EQ(after, before);
  ASSERT_EQ(frame.size(), 12u);
  // Index 11 is the Z of the origin, which moved from 5 to 7 along the third axis.
  EXPECT_EQ(frame[11], 7.0);
  // The unchanged id alone would not show a second face beside the first, so the faces are counted
  // as well.
  ProGeomitem* items = nullptr;
  ASSERT_EQ(ProUtilCollectFeatureGeomitems(&made, PRO_SURFACE, &items), PRO_TK_NO_ERROR);
  int count = 0;
  ProArraySizeGet(items, &count);
  EXPECT_EQ(count, 1);
  ProArrayFree(reinterpret_cast<ProArray*>(&items));
  // An axis number outside 1 to 3, and a reference that is no plane or coordinate system.
  ProFeature refused{};
  EXPECT_EQ(plane(selectionOf(PRO_CSYS, 2), 4, 0, 0, refused, errors), PRO_TK_GENERAL_ERROR);
  ASSERT_EQ(errors.error_number, 1);
  EXPECT_EQ(errors.errors[0].elem_id, 417);
  fs::copy_file(proetest::data + "geometry/bore.prt.1", dir_ / "bore.prt.1");
  // From here on selectionOf() and plane() must work on the bore part, so part_ and then model_
  // are overwritten. The selections made earlier still refer to the template part.
  ASSERT_EQ(ProMdlRetrieve(u"bore", PRO_MDL_PART, &part_), PRO_TK_NO_ERROR);
  ProModelitem bore{};
  ASSERT_EQ(ProMdlToModelitem(part_, &bore), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProSelectionAlloc(nullptr, &bore, &model_), PRO_TK_NO_ERROR);
  // The bore's cylinder.
  EXPECT_EQ(plane(selectionOf(PRO_SURFACE, 23), 0, 0, 0, refused, errors), PRO_TK_GENERAL_ERROR);
  // Axis 0 took the branch along a face's normal, which a cylinder doesn't offer as a plane does,
  // so the error names the reference row 413.
  ASSERT_EQ(errors.error_number, 1);
  EXPECT_EQ(errors.errors[0].elem_id, 413);
}

TEST_F(proeSketchPlanes, ASketchFeatureHoldsANewSectionThatTakesPoints) {
  std::vector<ProUtilElemtreeRow> rows = {
      row(0, 386),           integerRow(1, 387, 949),
      integerRow(1, 511, 0), row(1, 447),
      row(2, 450),           selectionRow(3, 451, selectionOf(PRO_SURFACE, 4))};
  ProElement tree = nullptr;
  ASSERT_EQ(ProUtilElemtreeCreate(rows.data(), static_cast<int>(rows.size()), nullptr, &tree),
            PRO_TK_NO_ERROR);
  ProFeature sketch{};
  ProErrorlist errors{};
  ASSERT_EQ(ProFeatureCreate(model_, tree, nullptr, 0, &sketch, &errors), PRO_TK_NO_ERROR);
  ProElement copy = nullptr;
  ASSERT_EQ(ProFeatureElemtreeCreate(&sketch, &copy), PRO_TK_NO_ERROR);
  // The tree given to the creation has no 458 row. It appears under 447 only in the tree read back
  // from the feature, and its pointer value is the new section.
  const ProElempathItem path[] = {{PRO_ELEM_PATH_ITEM_TYPE_ID, 447}, {PRO_ELEM_PATH_ITEM_TYPE_ID, 458}};
  ProElement element = nullptr;
  ASSERT_EQ(ProUtilElemtreeElementGet(copy, path, 2, &element), PRO_TK_NO_ERROR);
  ProValue value = nullptr;
  ProValueData data{};
  ASSERT_EQ(ProElementValueGet(element, &value), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProValueDataGet(value, &data), PRO_TK_NO_ERROR);
  ASSERT_EQ(data.type, PRO_VALUE_TYPE_POINTER);
  const auto section = static_cast<ProSection>(data.v.p);
  ProMdlType type = PRO_MDL_UNUSED;
  // The section handle is also a model handle, so the general model call can tell its type.
  ASSERT_EQ(ProMdlTypeGet(section, &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, PRO_MDL_2DSECTION);
  // A point is a reference: with it alone the section has nothing to solve.
  Pro2dPointdef point{PRO_2D_POINT, {2, 3}};
  int id = 0;
  // The entity call takes the general definition; the type PRO_2D_POINT at the head of the
  // structure tells which kind of entity follows.
  ASSERT_EQ(ProSectionEntityAdd(section, reinterpret_cast<Pro2dEntdef*>(&point), &id), PRO_TK_NO_ERROR);
  EXPECT_EQ(id, 1);
  ProWSecerror sectionErrors = nullptr;
  ASSERT_EQ(ProSecerrorAlloc(&sectionErrors), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProSectionSolveRigid(section, &sectionErrors), PRO_TK_GENERAL_ERROR);
  ProSecerrorFree(&sectionErrors);
  // The redefinition with the tree keeps its section: no second one is made.
  ASSERT_EQ(ProFeatureRedefine(nullptr, &sketch, copy, nullptr, 0, &errors), PRO_TK_NO_ERROR);
  ProMdl* sections = nullptr;
  int count = 0;
  // The list covers the whole session, so a section made by the redefinition would be counted here
  // even if the sketch did not refer to it.
  ASSERT_EQ(ProSessionMdlList(PRO_MDL_2DSECTION, &sections, &count), PRO_TK_NO_ERROR);
  EXPECT_EQ(count, 1);
  ProArrayFree(reinterpret_cast<ProArray*>(&sections));
  ProElementFree(&copy);
  ProElementFree(&tree);
}

}  // namespace
