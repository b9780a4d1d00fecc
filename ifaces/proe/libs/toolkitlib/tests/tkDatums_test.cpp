// Coordinate-system and axis features, their readers, the matching of existing datums and the
// distance functions, against the Pro/TOOLKIT stand-in: trees read back from the saved models
// (data/datums/*.expected), journals (data/journal/) and logs (data/log/).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "proe/tkAnalysis.h"
#include "proe/tkAxes.h"
#include "proe/tkCsys.h"
#include "proe/tkDistance.h"
#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;
using vec3 = vectorC3d<double>;

class tkDatums : public queriesFixture {
 protected:
  // The model retrieved from the folder, its file copied from data/datums/ (else as the queries do).
  ProMdl model(const std::string& name, ProMdlType type = PRO_MDL_PART) const {
    const std::string file = name + (type == PRO_MDL_ASSEMBLY ? ".asm.1" : ".prt.1");
    const std::string own = testData + "datums/" + file;
    if (!std::filesystem::exists(own)) return open(name, type);
    std::filesystem::copy_file(own, root_ + file, std::filesystem::copy_options::overwrite_existing);
    ProMdl made = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), type, &made), PRO_TK_NO_ERROR) << name;
    return made;
  }
  // The saved model equals data/datums/<expected>.
  ::testing::AssertionResult savedIs(ProMdl saved, const std::string& expected) const {
    return savedAs(saved, "../datums/" + expected);
  }
  // A selection of the face (with the path when given) and its picked point.
  static ProSelection faceSelection(ProMdl owner, int face, const vec3& picked,
                                    const ProAsmcomppath* path = nullptr) {
    ProGeomitem item{PRO_SURFACE, face, owner};
    ProSelection selection = nullptr;
    EXPECT_EQ(ProSelectionAlloc(path, &item, &selection), PRO_TK_NO_ERROR);
    ProPoint3d point{picked.x, picked.y, picked.z};
    EXPECT_EQ(ProSelectionPoint3dSet(point, selection), PRO_TK_NO_ERROR);
    return selection;
  }
  // The millimetre assembly with the inch block as component 3.
  ProMdl ownerAssembly() const {
    std::filesystem::copy_file(testData + "datums/blockin.prt.1", root_ + "blockin.prt.1",
                               std::filesystem::copy_options::overwrite_existing);
    return model("owner", PRO_MDL_ASSEMBLY);
  }
  // The inch block of the assembly and its path.
  static bool component(ProMdl owner, ProMdl& blockin, ProAsmcomppath& path) {
    int id = 3;
    return ProMdlInit(u"blockin", PRO_MDL_PART, &blockin) == 0 &&
           ProAsmcomppathInit(owner, &id, 1, &path) == 0;
  }
  static int featureCount(ProMdl solid) {
    int32_t count = 0;
    ProSolidFeatVisit(solid, CountFeaturesActionCallback, nullptr, &count);
    return count;
  }
  static vec3 axisLine(const ProFeature& feature, vec3& end2) {
    ProGeomitem item{};
    ProAxis axis = nullptr;
    ProGeomitemdata* data = nullptr;
    EXPECT_EQ(GetAxisFromFeature(&feature, &item), 0);
    EXPECT_EQ(ProGeomitemToAxis(&item, &axis), 0);
    EXPECT_EQ(ProAxisDataGet(axis, &data), 0);
    const ProLinedata line = data->data.p_curve_data->line;
    ProGeomitemdataFree(&data);
    end2 = {line.end2[0], line.end2[1], line.end2[2]};
    return {line.end1[0], line.end1[1], line.end1[2]};
  }
};

constexpr ProMatrix identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

TEST_F(tkDatums, CoordSystemFeatureTrees) {
  ProMdl block = model("block");
  // The identity without a reference and without a name: the model's default reference, angles
  // and translations 0, row 27 with a null value (the default name).
  ProFeature plain{};
  EXPECT_EQ(CreateCoordSystemFeature(nullptr, block, nullptr, identity, &plain), 0);
  // A name of 40 characters: 31 kept, the cut logged.
  ProFeature named{};
  const ProMatrix moved = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
  const std::string log = logText([&] {
    EXPECT_EQ(CreateCoordSystemFeature(nullptr, block, nullptr, moved,
                                       "A_NAME_OF_FORTY_CHARACTERS_0123456789ABC", &named),
              0);
  });
  EXPECT_TRUE(logIs("csys-named.log", log));
  // With a reference selection: no default fetched, the matrix taken relative to it.
  ProGeomitem referenceItem{};
  ProFeature first = feature(block, u"CS0");
  ASSERT_EQ(GetCsysFromFeature(&named, &referenceItem), 0);
  ProSelection reference = nullptr;
  ASSERT_EQ(ProSelectionAlloc(nullptr, &referenceItem, &reference), 0);
  ProFeature relative{};
  EXPECT_EQ(CreateCoordSystemFeature(nullptr, block, reference, moved, &relative), 0);
  ProPoint3d origin{};
  EXPECT_EQ(GetCsysFeatureOrigin(&relative, origin), 0);
  EXPECT_EQ(std::vector<double>(origin, origin + 3), (std::vector<double>{10, 12, 14}));
  EXPECT_EQ(first.id, 1);
  EXPECT_TRUE(savedIs(block, "csys-trees.prt.expected"));

  // Null model or output: -2, nothing but the trace.
  EXPECT_TRUE(logIs(
      "csys-null-arguments.log", logText([&] {
        EXPECT_EQ(CreateCoordSystemFeature(nullptr, nullptr, nullptr, identity, &plain), PRO_TK_BAD_INPUTS);
        EXPECT_EQ(CreateCoordSystemFeature(nullptr, block, nullptr, identity, nullptr), PRO_TK_BAD_INPUTS);
      })));
}

TEST_F(tkDatums, CoordSystemFeatureInAnExternalContext) {
  ProMdl owner = ownerAssembly(), blockin = nullptr;
  ProAsmcomppath path{};
  ASSERT_TRUE(component(owner, blockin, path));
  // The component's model item through the assembly's path: the creation's first argument.
  ProModelitem item{};
  ASSERT_EQ(ProMdlToModelitem(blockin, &item), 0);
  ProSelection context = nullptr;
  ASSERT_EQ(ProSelectionAlloc(&path, &item, &context), 0);
  // The assembly's default reference; the feature goes into the component's model.
  ProFeature made{};
  EXPECT_EQ(CreateCoordSystemFeature(context, owner, nullptr, identity, &made), 0);
  EXPECT_EQ(made.owner, blockin);
  EXPECT_TRUE(journalAs("csys-external-context.journal"));
}

TEST_F(tkDatums, CreatedFrameEqualsTheMatrix) {
  ProMdl block = model("block");
  const double third = 1.0 / 3;
  const struct {
    const char* name;
    ProMatrix matrix;
  } cases[] = {
      {"general",
       {{2 * third, 2 * third, third, 0},
        {-2 * third, third, 2 * third, 0},
        {third, -2 * third, 2 * third, 0},
        {10, -20, 30, 1}}},
      {"row 0 = (0, 0, 1)", {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {1, 2, 3, 1}}},
      {"row 0 = (0, 0, -1)", {{0, 0, -1, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}, {-4, 0, 8, 1}}},
  };
  for (const auto& c : cases) {
    ProFeature made{};
    ASSERT_EQ(CreateCoordSystemFeature(nullptr, block, nullptr, c.matrix, &made), 0) << c.name;
    ProMatrix frame{};
    ASSERT_EQ(GetCsysFeatureMatrix(made, frame), 0) << c.name;
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(frame[r][k], c.matrix[r][k], 1e-9) << c.name << " " << r << k;
  }
}

TEST_F(tkDatums, CoordinateSystemOnAFace) {
  ProMdl block = model("block");
  ProMdl slot = model("slot");
  const struct {
    const char* name;
    ProMdl solid;
    int face;
    int32_t axisNr;
    vec3 origin;
    ProError status;
    int added;
  } cases[] = {
      // TOP with axisFlip 0: edge 1 is edge 11 (x = 100), edge 2 edge 10 (y = 0); beyond edge 1 and
      // inside edge 2 is the third sign pair, the two trials before it deleted.
      {"beyond edge 1, inside edge 2, axisNr 2", block, 4, 2, {110, 5, 10}, 0, 1},
      {"inside both, axisNr 0", block, 4, 0, {90, 5, 10}, 0, 1},
      {"no two non-parallel straight edges", slot, 4, 2, {0, 0, 0}, PRO_TK_GENERAL_ERROR, 0},
      {"axisNr 3", block, 4, 3, {90, 5, 10}, PRO_TK_BAD_INPUTS, 0},
  };
  for (const auto& c : cases) {
    const int before = featureCount(c.solid);
    ProSelection base = faceSelection(c.solid, c.face, c.origin);
    const ProPoint3d origin{c.origin.x, c.origin.y, c.origin.z};
    ProFeature made{};
    EXPECT_EQ(CreateCoordinateSystemOnPlane(c.solid, base, c.axisNr, false, origin, &made), c.status)
        << c.name;
    EXPECT_EQ(featureCount(c.solid) - before, c.added) << c.name;
    if (c.status != 0) continue;
    ProPoint3d found{};
    EXPECT_EQ(GetCsysFeatureOrigin(&made, found), 0);
    EXPECT_TRUE(isSamePoint3d(vec3{found[0], found[1], found[2]}, c.origin, 1e-9)) << c.name;
  }
  EXPECT_TRUE(savedIs(block, "csys-on-face.prt.expected"));
  EXPECT_TRUE(journalAs("csys-on-face.journal"));
  ProSelection top = faceSelection(block, 4, {0, 0, 10});
  const ProPoint3d origin{0, 0, 10};
  ProFeature made{};
  EXPECT_TRUE(logIs("csys-on-face-axis-3.log", logText([&] {
                      EXPECT_EQ(CreateCoordinateSystemOnPlane(block, top, 3, false, origin, &made),
                                PRO_TK_BAD_INPUTS);
                    })));
}

TEST_F(tkDatums, AxesFromTwoConstraints) {
  ProMdl block = model("block");
  ProSurface top = surface(block, 4), bottom = surface(block, 5), front = surface(block, 6);
  ProFeature axis{};
  // Parallel planes: the creation's status, nothing made.
  const int before = featureCount(block);
  EXPECT_EQ(CreateAxisFromPlanes(block, top, bottom, &axis), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(featureCount(block), before);
  EXPECT_EQ(CreateAxisFromPlanes(block, top, front, &axis), 0);
  EXPECT_EQ(CreateAxisFromPlanes(block, top, nullptr, &axis), PRO_TK_BAD_INPUTS);
  // Coordinates without a coordinate system: measured in the model's first; the point feature
  // stays and is handed out.
  ProFeature points{}, through{};
  EXPECT_EQ(CreateAxisThroughPoints(block, vec3{10, 0, 0}, vec3{10, 0, 10}, &points, &through), 0);
  blockListT<ProPoint> made;
  ASSERT_EQ(GetFeaturePoints(&points, made), 2);
  vec3 end2;
  EXPECT_EQ(axisLine(through, end2), (vec3{10, 0, 0}));
  EXPECT_EQ(end2, (vec3{10, 0, 10}));
  // The model's first coordinate system is CS_LEFT of frames, at (1, 2, 3) with Z downwards.
  ProMdl frames = model("frames");
  ProFeature framePoints{}, frameAxis{};
  EXPECT_EQ(CreateAxisThroughPoints(frames, vec3{0, 0, 0}, vec3{0, 0, 1}, &framePoints, &frameAxis), 0);
  EXPECT_EQ(axisLine(frameAxis, end2), (vec3{1, 2, 3}));
  EXPECT_EQ(end2, (vec3{1, 2, 2}));
  // A point and a plane, by handles.
  ProFeature normal{};
  EXPECT_EQ(CreateAxisFromSurfacePoint(block, top, made[1], &normal), 0);
  EXPECT_EQ(CreateAxisThroughPoints(block, made[0], nullptr, &normal), PRO_TK_BAD_INPUTS);
  EXPECT_TRUE(savedIs(block, "axes-two-constraints.prt.expected"));
  EXPECT_TRUE(journalAs("axes-two-constraints.journal"));
}

TEST_F(tkDatums, AxisOnAFace) {
  // TOP with axisDir 0: edge 1 is edge 11, edge 2 edge 10; 10 from edge 1 and 5 from edge 2 on
  // the far side of edge 2 is the second sign pair, the first trial deleted.
  ProMdl block = model("block");
  const int before = featureCount(block);
  ProFeature axis{};
  EXPECT_EQ(CreateAxisOnPlane(block, faceSelection(block, 4, {90, -5, 10}), 0, &axis), 0);
  EXPECT_EQ(featureCount(block) - before, 1);
  vec3 end2;
  EXPECT_EQ(axisLine(axis, end2), (vec3{90, -5, 10}));
  EXPECT_TRUE(savedIs(block, "axis-on-face.prt.expected"));

  // A face of an inch component under a millimetre assembly: the edge selections carry the path,
  // the distances are converted (x 25.4) and the check uses the picked point in the root.
  ProMdl owner = ownerAssembly(), blockin = nullptr;
  ProAsmcomppath path{};
  ASSERT_TRUE(component(owner, blockin, path));
  ProFeature inAssembly{};
  EXPECT_EQ(CreateAxisOnPlane(owner, faceSelection(blockin, 4, {90, 5, 10}, &path), 0, &inAssembly), 0);
  const vec3 start = axisLine(inAssembly, end2);
  EXPECT_LT(pointLineDistance(vec3{500 + 90 * 25.4, 5 * 25.4, 10 * 25.4}, start, end2), 1e-6);
  EXPECT_TRUE(savedIs(owner, "axis-on-component-face.asm.expected"));
}

TEST_F(tkDatums, AxisFinders) {
  ProMdl halfcyl = model("halfcyl");
  ProMdl lines = model("lines");
  // Two axes on the surface's feature: the one whose cylinder is one of HALF_2's same surfaces.
  ProAxis axis = nullptr;
  EXPECT_EQ(GetAxisFromSurface(halfcyl, surface(halfcyl, 5), &axis), 0);
  ProGeomitem item{};
  ASSERT_EQ(ProAxisToGeomitem(halfcyl, axis, &item), 0);
  EXPECT_EQ(item.id, 8);
  // One axis: that one, without a test.
  EXPECT_EQ(GetAxisFromSurface(halfcyl, surface(halfcyl, 10), &axis), 0);
  ASSERT_EQ(ProAxisToGeomitem(halfcyl, axis, &item), 0);
  EXPECT_EQ(item.id, 11);
  EXPECT_EQ(GetAxisFromSurface(halfcyl, surface(halfcyl, 10), nullptr), PRO_TK_BAD_INPUTS);

  // The way back at a direction error of 1e-7 is accepted, the same way at 1e-7 is not.
  ProFeature tilted = feature(lines, u"TILTED");
  ProGeomitem found{};
  EXPECT_EQ(GetAxisThroughPointsFromFeature(&tilted, vec3{0, 0, 0}, vec3{0, 0, 5}, &found), 0);
  EXPECT_EQ(found.id, 9);
  // Downwards SAME_WAY is the one running the other way.
  EXPECT_EQ(GetAxisThroughPointsFromFeature(&tilted, vec3{0, 0, 0}, vec3{0, 0, -5}, &found), 0);
  EXPECT_EQ(found.id, 8);
  EXPECT_TRUE(logIs("axis-through-equal-points.log", logText([&] {
                      EXPECT_EQ(
                          GetAxisThroughPointsFromFeature(&tilted, vec3{1, 1, 1}, vec3{1, 1, 1}, &found),
                          PRO_TK_BAD_INPUTS);
                    })));
  ProFeature cs0 = feature(lines, u"CS0");
  EXPECT_EQ(GetAxisThroughPointsFromFeature(&cs0, vec3{0, 0, 0}, vec3{0, 0, 5}, &found), PRO_TK_NOT_EXIST);
  // A feature without an axis: -23 and the id -1.
  EXPECT_EQ(GetAxisFromFeature(&cs0, &found), PRO_TK_NOT_EXIST);
  EXPECT_EQ(found.id, -1);
}

TEST_F(tkDatums, CoordinateSystemReaders) {
  ProMdl block = model("block");
  ProMdl frames = model("frames");
  ProFeature body = feature(block, u"BLOCK");
  ProCsys csys = nullptr;
  ProGeomitem item{};
  EXPECT_EQ(GetCoordSystemFromFeature(&body, &csys), PRO_TK_NOT_EXIST);
  EXPECT_EQ(GetCsysHandleFromFeature(&body, &csys), PRO_TK_NOT_EXIST);
  EXPECT_EQ(GetCsysFromFeature(&body, &item), PRO_TK_NOT_EXIST);
  EXPECT_EQ(item.id, -1);
  ProFeature left = feature(frames, u"CS_LEFT");
  ASSERT_EQ(GetCoordSystemFromFeature(&left, &csys), 0);
  ASSERT_EQ(ProCsysToGeomitem(frames, csys, &item), 0);
  EXPECT_EQ(item.id, 2);

  // A left-handed stored frame gives a right-handed matrix: row 2 is X x Y.
  ProMatrix matrix{};
  EXPECT_EQ(GetCsysFeatureMatrix(left, matrix), 0);
  const ProMatrix rightHanded = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(matrix[r][k], rightHanded[r][k]) << r << k;

  // A failing release: the origin is written, the matrix is not.
  quilProeControl()->addRule("ProGeomitemdataFree", 0, PRO_TK_GENERAL_ERROR);
  ProPoint3d origin{};
  EXPECT_EQ(GetCsysFeatureOrigin(&left, origin), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(std::vector<double>(origin, origin + 3), (std::vector<double>{1, 2, 3}));
  ProMatrix untouched = {{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}};
  EXPECT_EQ(GetCsysFeatureMatrix(left, untouched), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(untouched[3][0], 7);
}

TEST_F(tkDatums, MatchingExistingDatums) {
  ProMdl block = model("block");
  ProMdl frames = model("frames");
  ProMdl lines = model("lines");
  ProMdl bare = model("bare");
  ProSurface top = surface(block, 4), bottom = surface(block, 5);
  blockListT<ProSurface> none, parallel, topOnly;
  tkAppend(parallel, top);
  tkAppend(parallel, bottom);
  tkAppend(topOnly, top);
  const struct {
    const char* name;
    const blockListT<ProSurface>* planes;
    vec3 origin, normal;
    ProError status;
    int surface;
    double offset;
  } planeCases[] = {
      {"an empty plane list", &none, {0, 0, 0}, {0, 0, 1}, PRO_TK_NOT_EXIST, 0, 0},
      // TOP at z = 10 and BOTTOM at z = 0 (flagged -1, e3 still +Z): the first wins.
      {"parallel planes, the origin above the first", &parallel, {0, 0, 15}, {0, 0, 1}, 0, 4, 5},
      {"parallel planes, the origin below the first", &parallel, {0, 0, 5}, {0, 0, 1}, 0, 4, -5},
      {"the first wins over a later plane through the origin", &parallel, {0, 0, 0}, {0, 0, 1}, 0, 4, -10},
      {"an opposite normal", &topOnly, {0, 0, 10}, {0, 0, -1}, PRO_TK_NOT_EXIST, 0, 0},
      {"a normal of length 2", &topOnly, {0, 0, 10}, {0, 0, 2}, PRO_TK_NOT_EXIST, 0, 0},
  };
  for (const auto& c : planeCases) {
    ProFeature feature{};
    ProSurface surface = nullptr;
    double offset = 99;
    EXPECT_EQ(GetMatchingPlane(block, c.origin, c.normal, *c.planes, &feature, &surface, &offset), c.status)
        << c.name;
    if (c.status != 0) {
      EXPECT_EQ(offset, 99) << c.name;
      continue;
    }
    EXPECT_EQ(idOf(surface), c.surface) << c.name;
    EXPECT_EQ(feature.id, 3) << c.name;
    EXPECT_NEAR(offset, c.offset, 1e-12) << c.name;
  }
  ProFeature unused{};
  ProSurface unusedSurface = nullptr;
  double unusedOffset = 0;
  EXPECT_TRUE(logIs("matching-plane-empty-list.log", logText([&] {
                      GetMatchingPlane(block, {}, {0, 0, 1}, none, &unused, &unusedSurface, &unusedOffset);
                    })));

  // Coordinate systems: CS_LEFT (Z the other way) is passed over, CS_AT4 matches wherever it lies.
  const ProMatrix wanted = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 0, 0, 1}};
  ProFeature csysFeature{};
  ProCsys csys = nullptr;
  double offsets[3] = {};
  EXPECT_EQ(GetMatchingCsys(frames, wanted, &csysFeature, &csys, offsets), 0);
  EXPECT_EQ(csysFeature.id, 3);
  EXPECT_EQ(std::vector<double>(offsets, offsets + 3), (std::vector<double>{6, 0, 0}));
  const ProMatrix leftHanded = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
  EXPECT_EQ(GetMatchingCsys(block, leftHanded, &csysFeature, &csys, offsets), PRO_TK_NOT_EXIST);
  EXPECT_EQ(GetMatchingCsys(bare, wanted, &csysFeature, &csys, offsets), PRO_TK_NOT_EXIST);

  // Axes: AX_NEAR lies 1e-7 beside the line, AX_DOWN runs the other way on it.
  ProFeature axisFeature{};
  EXPECT_EQ(GetMatchingAxis(lines, {0, 0, 0}, {0, 0, 5}, &axisFeature), 0);
  EXPECT_EQ(axisFeature.id, 5);
  EXPECT_EQ(GetMatchingAxis(lines, {2e-7, 0, 0}, {2e-7, 0, 5}, &axisFeature), PRO_TK_NOT_EXIST);
  EXPECT_EQ(GetMatchingAxis(bare, {0, 0, 0}, {0, 0, 5}, &axisFeature), PRO_TK_NOT_EXIST);
  EXPECT_TRUE(
      logIs("matching-axis-equal-points.log", logText([&] {
              EXPECT_EQ(GetMatchingAxis(lines, {1, 2, 3}, {1, 2, 3}, &axisFeature), PRO_TK_BAD_INPUTS);
            })));
  // A failing visit is a failure, not the absence of a match.
  quilProeControl()->addRule("ProSolidFeatVisit", 0, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(GetMatchingAxis(lines, {0, 0, 0}, {0, 0, 5}, &axisFeature), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(GetMatchingCsys(frames, wanted, &csysFeature, &csys, offsets), PRO_TK_GENERAL_ERROR);
}

TEST(tkDistance, DistancesWithTheirDegenerateCases) {
  const vec3 o{0, 0, 0}, x2{2, 0, 0};
  const vec3 a{0, 0, 0}, b{3, 0, 0}, c{0, 3, 0};
  const double root2 = std::sqrt(2.0);
  const struct {
    const char* name;
    double value, expected;
  } cases[] = {
      {"(0, 1, 0) from the line", pointLineDistance({0, 1, 0}, o, x2), 1},
      {"(0, 1, 0) from the segment", pointSegmentDistance({0, 1, 0}, o, x2), 1},
      {"(3, 1, 0) from the line", pointLineDistance({3, 1, 0}, o, x2), 1},
      {"(3, 1, 0) from the segment", pointSegmentDistance({3, 1, 0}, o, x2), root2},
      {"parallel lines one apart", lineLineDistance(o, x2, {0, 1, 0}, {5, 1, 0}), 1},
      {"skew lines", lineLineDistance(o, x2, {0, -1, 3}, {0, 1, 3}), 3},
      {"parallel segments", segmentSegmentDistance(o, x2, {3, 1, 0}, {5, 1, 0}), root2},
      {"crossing segments", segmentSegmentDistance({-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}), 2},
      {"a point 2 above the plane", pointPlaneDistance({1, 1, 2}, a, b, c), 2},
      {"2 above the triangle's centre", pointTriangleDistance({1, 1, 2}, a, b, c), 2},
      {"in the plane outside the triangle", pointTriangleDistance({-1, 1, 0}, a, b, c), 1},
      {"segment above the triangle", segmentTriangleDistance({1, 1, 1}, {1, 1, 4}, a, b, c), 1},
      {"triangles 2 apart", triangleTriangleDistance(a, b, c, {0, 0, 2}, {3, 0, 2}, {0, 3, 2}), 2},
      {"line through the triangle", lineTriangleSpread({1, 1, -1}, {1, 1, 4}, a, b, c), 1},
      {"parallel triangles", triangleTriangleSpread(a, b, c, {0, 0, 2}, {3, 0, 2}, {0, 3, 2}), 2},
      // Degenerate input: a line or segment of two equal points is the point; collinear points of
      // a plane or triangle are their line or segment.
      {"a line of two equal points", pointLineDistance({0, 4, 0}, o, o), 4},
      {"a segment of two equal points", pointSegmentDistance({0, 4, 0}, o, o), 4},
      {"lines, the first of equal points", lineLineDistance({0, 1, 0}, {0, 1, 0}, o, x2), 1},
      {"segments, the second of equal points", segmentSegmentDistance(o, x2, {3, 0, 0}, {3, 0, 0}), 1},
      {"a plane of collinear points", pointPlaneDistance({1, 2, 0}, o, {1, 0, 0}, x2), 2},
      {"a triangle of collinear points", pointTriangleDistance({4, 0, 0}, o, {1, 0, 0}, x2), 2},
      {"a triangle of one point", pointTriangleDistance({0, 0, 3}, o, o, o), 3},
      {"spread of a collinear triangle",
       triangleTriangleSpread(o, {1, 0, 0}, x2, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}), 1},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(std::isfinite(c.value)) << c.name;
    EXPECT_NEAR(c.value, c.expected, 1e-12) << c.name;
  }
}

}  // namespace
