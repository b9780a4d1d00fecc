// The Pro/TOOLKIT stand-in's solid geometry: faces and edges of the body fixtures in
// data/geometry against hand-computed values. block.prt.1 is the block 0 <= x <= 100,
// 0 <= y <= 20, 0 <= z <= 10 (BOTTOM and the faces at y = 20 and x = 0 flagged -1); bore.prt.1
// the same block with a through bore of diameter 5 at (50, 10); split.prt.1 a cylinder of radius
// 10 and height 20 in two halves with its axis A_1; slot.prt.1 a plate 5 thick with straight
// sides at y = -10 and 10 from x = -20 to 20 and half-round ends of radius 10.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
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
// An absolute tolerance. Coordinates here reach 100, where neighbouring doubles lie about 1.4e-14
// apart, so 1e-12 leaves room for some dozens of rounding steps and for little else.
constexpr double pi = std::numbers::pi, within = 1e-12;

// Reads three doubles from actual, so toolkit points and vectors, which are plain arrays, can be
// passed as they are. The checks do not stop the test: a wrong vector reports each component that
// is off, with its index after the label.
void expectNear(const double* actual, const vecT& expected, const std::string& label,
                double tolerance = within) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << label << " [" << k << "]";
}

// Gives each test its own copy of the parts in a new temporary folder, which is also the session's
// working directory. Saves write the next version beside the file read, so working on copies keeps
// them out of the fixture data.
class proeGeometry : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body but still run TearDown. The control is
  // reset first, so that models and settings of an earlier test do not reach this one.
  void SetUp() override {
    ASSERT_NE(&proetest::store(), nullptr);
    quilProeControl()->reset();
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quil-proe-geometry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The copies keep their version suffix: a part is retrieved by its bare name, and a save of
    // version 1 then writes ".prt.2".
    for (const char* name : {"block", "bore", "split", "slot"})
      fs::copy_file(data + "geometry/" + name + ".prt.1", dir_ / (std::string(name) + ".prt.1"));
    // Parts are retrieved by bare name below, so the working directory must be the folder that
    // holds the copies before a test calls part().
    ASSERT_EQ(ProDirectoryChange(wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
  }
  // The session is reset before its folder is removed. The error_code overload does not throw, so
  // a folder that cannot be removed does not turn into a test failure.
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  // Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
  // function that returns one. After a failed retrieve the failure is recorded and the caller goes
  // on with whatever the call left in model, which starts as null.
  ProMdl part(const char16_t* name) {
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(name, PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    return model;
  }
  // The handle comes from the model and the id together; the id is added to the failure text
  // because one test asks for many faces.
  ProSurface surface(ProMdl model, int id) {
    ProSurface made = nullptr;
    EXPECT_EQ(ProSurfaceInit(model, id, &made), PRO_TK_NO_ERROR) << id;
    return made;
  }
  ProEdge edge(ProMdl model, int id) {
    ProEdge made = nullptr;
    EXPECT_EQ(ProEdgeInit(model, id, &made), PRO_TK_NO_ERROR) << id;
    return made;
  }
  // The ids of a surface and of an edge (-1 for none).
  int idOf(ProSurface s) {
    // The start value is what the caller sees if the call fails without writing an id, and no
    // expected id is -1.
    int id = -1;
    EXPECT_EQ(ProSurfaceIdGet(s, &id), PRO_TK_NO_ERROR);
    return id;
  }
  // Takes a null edge and answers -1 without recording a failure, whereas idOf passes its surface
  // on to the toolkit unchecked.
  int edgeId(ProEdge e) {
    int id = -1;
    if (e) {
      EXPECT_EQ(ProEdgeIdGet(e, &id), PRO_TK_NO_ERROR);
    }
    return id;
  }

  // Filled in SetUp once the folder exists; the write-back test also builds the paths of saved
  // files from it.
  fs::path dir_;
};

// Takes each face through one chain: type, stored data, evaluation at a chosen uv, and back from
// the point to that uv. Then it checks the spline form, the cylinder data and the handles of an
// erased part.
TEST_F(proeGeometry, FacesGiveTheirSurfaceDataAndEvaluations) {
  ProMdl block = part(u"block"), split = part(u"split");
  struct caseS {
    const char* label;
    ProMdl model;
    int face;
    ProSrftype type;
    int orient;
    // In the order lowest u, lowest v, highest u, highest v; the loop below puts the toolkit's two
    // corner pairs into the same order.
    std::array<double, 4> range;
    // The direction as stored, before the orientation flag is applied. The block's bottom stores
    // (0, 0, 1) with flag -1, so its normal out of the body is (0, 0, -1).
    vecT e3;
    std::array<double, 2> uv;
    // What evaluating at uv must give: the point, the outward unit normal and the derivatives by u
    // and by v. A derivative is not a unit vector in general: on the cylinder u is an angle in
    // radians, so du is as long as the radius, 10.
    vecT point, normal, du, dv;
  };
  // The cylinder row traced: u = 1.5 pi and v = 5 give (10 cos u, 10 sin u, v) = (0, -10, 5). The
  // derivative by u is (-10 sin u, 10 cos u, 0) = (10, 0, 0), and the normal (cos u, sin u, 0) is
  // (0, -1, 0). On the front plane u runs along x and v along z, so (50, 10) is the point (50, 0,
  // 10).
  const std::vector<caseS> cases{
      {"the block's top",
       block,
       4,
       PRO_SRF_PLANE,
       1,
       {0, 0, 100, 20},
       {0, 0, 1},
       {30, 7},
       {30, 7, 10},
       {0, 0, 1},
       {1, 0, 0},
       {0, 1, 0}},
      {"its bottom, flagged -1",
       block,
       5,
       PRO_SRF_PLANE,
       -1,
       {0, 0, 100, 20},
       {0, 0, 1},
       {10, 5},
       {10, 5, 0},
       {0, 0, -1},
       {1, 0, 0},
       {0, 1, 0}},
      {"its front",
       block,
       6,
       PRO_SRF_PLANE,
       1,
       {0, 0, 100, 10},
       {0, -1, 0},
       {50, 10},
       {50, 0, 10},
       {0, -1, 0},
       {1, 0, 0},
       {0, 0, 1}},
      {"the second half cylinder",
       split,
       5,
       PRO_SRF_CYL,
       1,
       {pi, 0, 2 * pi, 20},
       {0, 0, 1},
       {1.5 * pi, 5},
       {0, -10, 5},
       {0, -1, 0},
       {10, 0, 0},
       {0, 0, 1}},
  };
  for (const caseS& c : cases) {
    ProSurface s = surface(c.model, c.face);
    ProSrftype type = 0;
    ASSERT_EQ(ProSurfaceTypeGet(s, &type), PRO_TK_NO_ERROR) << c.label;
    EXPECT_EQ(type, c.type) << c.label;
    // The toolkit allocates this block and the caller gives it back with ProGeomitemdataFree, so
    // everything needed from it is read out before that call.
    ProGeomitemdata* data = nullptr;
    ASSERT_EQ(ProSurfaceDataGet(s, &data), PRO_TK_NO_ERROR) << c.label;
    ProSrftype dataType = 0;
    ProUvParam low{}, high{};
    int orient = 0, id = 0;
    ProSurfaceshapedata shape{};
    // low and high are array types and are filled in place without an address operator. The type
    // and id from this data must agree with those of the handle, which shows that both ways
    // describe the same face.
    ASSERT_EQ(ProSurfacedataGet(data->data.p_surface_data, &dataType, low, high, &orient, &shape, &id),
              PRO_TK_NO_ERROR);
    EXPECT_EQ(dataType, c.type) << c.label;
    EXPECT_EQ(orient, c.orient) << c.label;
    EXPECT_EQ(id, c.face) << c.label;
    const double range[4] = {low[0], low[1], high[0], high[1]};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(range[k], c.range[k], within) << c.label << " range " << k;
    // The same member holds the normal for a plane and the axis for a cylinder, so one check
    // serves both kinds of face.
    expectNear(shape.e3, c.e3, std::string(c.label) + ", e3 as stored");
    ASSERT_EQ(ProGeomitemdataFree(&data), PRO_TK_NO_ERROR);

    ProPoint3d point{};
    // first takes the derivatives by u and by v. The second derivatives are asked for as well, but
    // their values are not compared.
    ProVector first[2]{}, second[3]{}, normal{};
    ASSERT_EQ(ProSurfaceXyzdataEval(s, c.uv.data(), point, first, second, normal), PRO_TK_NO_ERROR)
        << c.label;
    expectNear(point, c.point, std::string(c.label) + ", point");
    // Here the orientation flag has been applied, unlike in e3 above; the bottom face is the row
    // where the two differ in sign.
    expectNear(normal, c.normal, std::string(c.label) + ", normal out of the body");
    expectNear(first[0], c.du, std::string(c.label) + ", by u");
    expectNear(first[1], c.dv, std::string(c.label) + ", by v");
    // The way back must land in the face's own range. For the cylinder point (0, -10, 5) a plain
    // arctangent gives -pi/2, while the range runs from pi to 2 pi, so 1.5 pi is the answer
    // expected.
    ProUvParam back{};
    ASSERT_EQ(ProSurfaceParamEval(c.model, s, point, back), PRO_TK_NO_ERROR);
    EXPECT_NEAR(back[0], c.uv[0], within) << c.label;
    EXPECT_NEAR(back[1], c.uv[1], within) << c.label;
  }

  // The spline form's lower corner is the range's, and it evaluates to the face's corner.
  ProSurface top = surface(block, 4);
  // Unlike the item data above, this block is released with ProSurfaceDataFree, which takes the
  // pointer itself and not its address.
  ProSurfacedata* nurbs = nullptr;
  ASSERT_EQ(ProSurfaceToNURBS(top, &nurbs), PRO_TK_NO_ERROR);
  ProPoint3d corner{};
  ProVector normal{};
  // Null is accepted for the derivatives that are not wanted.
  ASSERT_EQ(ProSurfaceXyzdataEval(top, nurbs->uv_min, corner, nullptr, nullptr, normal), PRO_TK_NO_ERROR);
  expectNear(corner, {0, 0, 10}, "the top's corner");
  ASSERT_EQ(ProSurfaceDataFree(nurbs), PRO_TK_NO_ERROR);
  // nurbs still holds its old address here, since the first call received the pointer by value.
  // The second call must recognise that the block has already been given back.
  EXPECT_EQ(ProSurfaceDataFree(nurbs), PRO_TK_BAD_INPUTS) << "freed twice";

  // Cylinder data of the half cylinder.
  ProGeomitemdata* data = nullptr;
  ASSERT_EQ(ProSurfaceDataGet(surface(split, 4), &data), PRO_TK_NO_ERROR);
  ProVector e3{};
  ProPoint3d origin{};
  double radius = 0;
  // The two nulls skip the axes across the cylinder; the axis along it, the origin and the radius
  // are asked for.
  ASSERT_EQ(ProCylinderdataGet(&data->data.p_surface_data->srf_shape, nullptr, nullptr, e3, origin, &radius),
            PRO_TK_NO_ERROR);
  // Compared exactly, since the radius is a stored number and not the result of a calculation.
  EXPECT_EQ(radius, 10);
  expectNear(e3, {0, 0, 1}, "the cylinder's axis");
  ASSERT_EQ(ProGeomitemdataFree(&data), PRO_TK_NO_ERROR);

  // An item that is no face, and a face of a part that is gone.
  ProSurface none = nullptr;
  // Faces and edges share one numbering within a part. Id 10 exists in the block but belongs to an
  // edge, so it is reported as not found and not as bad input.
  EXPECT_EQ(ProSurfaceInit(block, 10, &none), PRO_TK_E_NOT_FOUND) << "an edge's id";
  // After this, split still holds the old handle. The block must go on working, while a call with
  // the erased part's handle must be refused as bad input.
  ASSERT_EQ(ProMdlErase(split), PRO_TK_NO_ERROR);
  ProSrftype type = 0;
  EXPECT_EQ(ProSurfaceTypeGet(surface(block, 4), &type), PRO_TK_NO_ERROR);
  ProSurface gone = nullptr;
  EXPECT_EQ(ProSurfaceInit(split, 4, &gone), PRO_TK_BAD_INPUTS);
}

// Follows one straight edge through its neighbours, length, parameters and end points, then the
// contour it lies on, and last an arc whose points can be worked out by hand.
TEST_F(proeGeometry, EdgesGiveNeighboursLengthsPointsAndTessellations) {
  ProMdl block = part(u"block"), slot = part(u"slot");
  // The top front edge of the block, from (0, 0, 10) to (100, 0, 10), between TOP and FRONT.
  ProEdge front = edge(block, 10);
  ProEdge next1 = nullptr, next2 = nullptr;
  ProSurface face1 = nullptr, face2 = nullptr;
  // The results come in pairs: next1 follows this edge on face1, and next2 follows it on face2.
  // The same order returns in the uv pairs further down.
  ASSERT_EQ(ProEdgeNeighborsGet(front, &next1, &next2, &face1, &face2), PRO_TK_NO_ERROR);
  EXPECT_EQ(idOf(face1), 4);
  EXPECT_EQ(idOf(face2), 6);
  EXPECT_EQ(edgeId(next1), 11) << "after it in TOP's contour";
  EXPECT_EQ(edgeId(next2), 18) << "after it in FRONT's contour";
  int type = 0;
  ASSERT_EQ(ProEdgeTypeGet(front, &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, PRO_ENT_LINE);
  double length = 0;
  ASSERT_EQ(ProEdgeLengthEval(front, &length), PRO_TK_NO_ERROR);
  EXPECT_NEAR(length, 100, within);
  double middle = 0;
  ProPoint3d at{};
  // Walks half the length, 50, from parameter 0. The edge's parameter runs from 0 to 1 over its
  // length of 100, so the answer is 50 / 100 = 0.5.
  ASSERT_EQ(ProEdgeParamByLengthEval(front, 0.0, 0.5 * length, &middle, at), PRO_TK_NO_ERROR);
  EXPECT_NEAR(middle, 0.5, within);
  expectNear(at, {50, 0, 10}, "the middle");
  ProUvParam uv[2]{};
  // uv[0] lies on face1 and uv[1] on face2. The one point (50, 0, 10) is (50, 0) on TOP, where v
  // is y, and (50, 10) on FRONT, where v is z.
  ASSERT_EQ(ProEdgeUvdataEval(front, middle, uv, nullptr, nullptr), PRO_TK_NO_ERROR);
  EXPECT_NEAR(uv[0][0], 50, within);
  EXPECT_NEAR(uv[0][1], 0, within) << "on TOP";
  EXPECT_NEAR(uv[1][0], 50, within);
  EXPECT_NEAR(uv[1][1], 10, within) << "on FRONT";
  ProGeomitemdata* data = nullptr;
  ASSERT_EQ(ProEdgeDataGet(front, &data), PRO_TK_NO_ERROR);
  expectNear(data->data.p_curve_data->line.end1, {0, 0, 10}, "end 1");
  expectNear(data->data.p_curve_data->line.end2, {100, 0, 10}, "end 2");
  ASSERT_EQ(ProGeomitemdataFree(&data), PRO_TK_NO_ERROR);

  // TOP's one contour runs through its four edges in order.
  struct seenS {
    std::vector<ProContour> contours;
    std::vector<int> edges;
  } seen;
  ProSurface top = surface(block, 4);
  ASSERT_EQ(ProSurfaceContourVisit(
                top,
                [](ProContour contour, ProError, ProAppData data) -> ProError {
                  static_cast<seenS*>(data)->contours.push_back(contour);
                  // Returning PRO_TK_NO_ERROR lets the visit go on to the next contour; another
                  // status would end it.
                  return PRO_TK_NO_ERROR;
                },
                nullptr, &seen),
            PRO_TK_NO_ERROR);
  // Has to stop the test on failure, because contours[0] is used right below.
  ASSERT_EQ(seen.contours.size(), 1u);
  ASSERT_EQ(ProContourEdgeVisit(
                top, seen.contours[0],
                [](ProEdge e, ProError, ProAppData data) -> ProError {
                  // Stays 0 if the id cannot be read, which would then show as a wrong entry in
                  // the list of edges.
                  int id = 0;
                  (void)ProEdgeIdGet(e, &id);
                  static_cast<seenS*>(data)->edges.push_back(id);
                  return PRO_TK_NO_ERROR;
                },
                nullptr, &seen),
            PRO_TK_NO_ERROR);
  // The order counts as well as the members: edge 11 after 10 agrees with the neighbour found on
  // TOP above.
  EXPECT_EQ(seen.edges, (std::vector<int>{10, 11, 12, 13}));
  // Both handles are valid by themselves, but the contour was taken from face 4 and is passed with
  // face 5. The pair is refused, so no edges of the wrong face are visited.
  EXPECT_EQ(ProContourEdgeVisit(
                surface(block, 5), seen.contours[0],
                [](ProEdge, ProError, ProAppData) -> ProError { return PRO_TK_NO_ERROR; }, nullptr, nullptr),
            PRO_TK_BAD_INPUTS)
      << "a contour of another face";

  // The slot's right end arc on top: radius 10 about (20, 0, 5) from -90 to 90 degrees, a half turn
  // in 16 segments.
  ProEdge arc = edge(slot, 9);
  ASSERT_EQ(ProEdgeTypeGet(arc, &type), PRO_TK_NO_ERROR);
  EXPECT_EQ(type, PRO_ENT_ARC);
  ASSERT_EQ(ProEdgeLengthEval(arc, &length), PRO_TK_NO_ERROR);
  EXPECT_NEAR(length, 10 * pi, 1e-12);
  ProPoint3d* points = nullptr;
  double* params = nullptr;
  int count = 0;
  ASSERT_EQ(ProEdgeTessellationGet(arc, &points, &params, &count), PRO_TK_NO_ERROR);
  // 16 segments have 17 points. The test must stop on another count, because points[16] is read
  // below.
  ASSERT_EQ(count, 17);
  expectNear(points[0], {20, -10, 5}, "the arc's start", 1e-12);
  expectNear(points[8], {30, 0, 5}, "its middle", 1e-12);
  expectNear(points[16], {20, 10, 5}, "its end", 1e-12);
  // Each segment turns by 180 / 16 = 11.25 degrees. Point 8 is at -90 + 8 * 11.25 = 0 degrees,
  // which is (30, 0, 5), and point 1 is at -78.75 degrees, about (21.951, -9.808, 5).
  const double step = pi / 16;
  expectNear(points[1], {20 + 10 * std::cos(-pi / 2 + step), 10 * std::sin(-pi / 2 + step), 5}, "the second",
             1e-12);
  // The parameter runs from 0 to 1 along the arc, so point 8 of 16 steps has 8 / 16 = 0.5.
  EXPECT_NEAR(params[8], 0.5, within);
  (void)ProArrayFree(reinterpret_cast<ProArray*>(&points));
  (void)ProArrayFree(reinterpret_cast<ProArray*>(&params));
  // A line: its two ends.
  ASSERT_EQ(ProEdgeTessellationGet(front, &points, nullptr, &count), PRO_TK_NO_ERROR);
  EXPECT_EQ(count, 2);
  (void)ProArrayFree(reinterpret_cast<ProArray*>(&points));
}

// Checks relations between faces: which faces lie on one surface, which face an axis belongs to,
// and how far apart two faces are.
TEST_F(proeGeometry, SameSurfacesAxesAndDistances) {
  ProMdl split = part(u"split"), block = part(u"block"), bore = part(u"bore");
  struct caseS {
    const char* label;
    ProMdl model;
    int face;
    // The expected ids in order, with the face that was asked about first: face 4 gives 4, 5 and
    // face 5 gives 5, 4. A face that shares its surface with no other is its own single entry.
    std::vector<int> same;
  };
  for (const caseS& c : {caseS{"a half cylinder", split, 4, {4, 5}},
                         caseS{"the other half", split, 5, {5, 4}}, caseS{"the cap", split, 6, {6}},
                         caseS{"the bore", bore, 23, {23}}, caseS{"the block's front", block, 6, {6}}}) {
    ProSurface* same = nullptr;
    // The caller supplies the array, here with two elements and a growth step of one. It goes to
    // the search by address, which lets the search replace it.
    ASSERT_EQ(ProArrayAlloc(2, sizeof(ProSurface), 1, reinterpret_cast<ProArray*>(&same)), PRO_TK_NO_ERROR);
    int count = 0;
    ASSERT_EQ(ProSurfaceSameSrfsFind(c.model, surface(c.model, c.face), &same, &count), PRO_TK_NO_ERROR)
        << c.label;
    std::vector<int> ids;
    // Reads just the entries covered by count: the array starts with two elements, and the cap,
    // the bore and the front fill one.
    for (int k = 0; k < count; ++k) ids.push_back(idOf(same[k]));
    EXPECT_EQ(ids, c.same) << c.label;
    (void)ProArrayFree(reinterpret_cast<ProArray*>(&same));
  }
  ProAxis axis = nullptr;
  ASSERT_EQ(ProAxisInit(split, 15, &axis), PRO_TK_NO_ERROR);
  ProSurface onAxis = nullptr;
  // Both halves of the cylinder lie around this axis; the call returns one face, and the first
  // half is expected.
  ASSERT_EQ(ProAxisSurfaceGet(split, axis, &onAxis), PRO_TK_NO_ERROR);
  EXPECT_EQ(idOf(onAxis), 4);

  struct distanceS {
    const char* label;
    int first, second;
    double distance;
  };
  // The distances follow from the block's size: z = 10 to z = 0 is 10, y = 0 to y = 20 is 20, and
  // x = 0 to x = 100 is 100. TOP and FRONT share edge 10, so their distance is 0 although the
  // planes are at right angles.
  for (const distanceS& c :
       {distanceS{"top and bottom", 4, 5, 10}, distanceS{"front and back", 6, 7, 20},
        distanceS{"left and right", 8, 9, 100}, distanceS{"top and front meet", 4, 6, 0}}) {
    // The fields are kind, id and owning model; a selection is made from such an item. The
    // component path passed with it is null because the block is not used inside an assembly.
    ProModelitem a{PRO_SURFACE, c.first, block}, b{PRO_SURFACE, c.second, block};
    ProSelection sa = nullptr, sb = nullptr;
    ASSERT_EQ(ProSelectionAlloc(nullptr, &a, &sa), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSelectionAlloc(nullptr, &b, &sb), PRO_TK_NO_ERROR);
    // Starts at a value no distance can have. A call that left it unwritten would otherwise pass
    // for the two faces that meet, where 0 is expected.
    double distance = -1;
    ASSERT_EQ(ProGeomitemDistanceEval(sa, sb, &distance), PRO_TK_NO_ERROR) << c.label;
    EXPECT_NEAR(distance, c.distance, within) << c.label;
    (void)ProSelectionFree(&sa);
    (void)ProSelectionFree(&sb);
  }
}

}  // namespace

namespace {

// The body fixtures write back as they were read: faces with loops and contours, lines and arcs.
TEST_F(proeGeometry, BodyFixturesWriteBackEqual) {
  for (const char16_t* name : {u"block", u"bore", u"split", u"slot"}) {
    ProMdl model = part(name);
    // Nothing was changed since the retrieve, yet the save must write a new version, ".prt.2",
    // since that is the file compared next.
    ASSERT_EQ(ProMdlSave(model), PRO_TK_NO_ERROR);
    const std::string file = proetest::narrow(name);
    // Compares with the fixture in the data folder and not with the temporary copy, so a save that
    // damaged the copy could not hide a difference.
    EXPECT_TRUE(
        proetest::sameTrees((dir_ / (file + ".prt.2")).string(), data + "geometry/" + file + ".prt.1"));
  }
}

}  // namespace
