// The layer and geometry lookups, datum points, groups, coordinate-system selections, matrices,
// dimensions, feature points and notes at points against the Pro/TOOLKIT stand-in's fixtures.
// Saved models and journals are compared as trees with data/queries/ and data/journal/, logs with
// data/log/.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tkfeatQueriesSupport.h"

namespace {

using namespace tkproetest;
using proetest::integerRow;
using proetest::numberRow;
using proetest::row;
using proetest::selectionRow;

// Adds nothing to queriesFixture; the separate type gives these tests a suite name of their own,
// and GoogleTest builds a fresh fixture object for each of them.
class tkfeatLookups : public queriesFixture {};

TEST_F(tkfeatLookups, LayersAreFoundByNameAndAxisFeaturesMovedOntoThem) {
  ProMdl part = open("axes", PRO_MDL_PART);
  ProLayer layer{};
  // The answer is a flag, tkTrue or tkFalse, and not a ProError status, so it must not be compared
  // with PRO_TK_NO_ERROR.
  EXPECT_EQ(GetModelLayer(part, "axes", &layer), tkTrue);
  ProLayer none{};
  EXPECT_EQ(GetModelLayer(part, "OTHER", &none), tkFalse);
  const ProFeature axis = feature(part, u"A_1");
  EXPECT_EQ(MoveFeatureToLayer(nullptr, &layer), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(MoveAxisFeatureToLayer(&axis, nullptr), PRO_TK_BAD_INPUTS);
  int32_t count = 2;
  EXPECT_EQ(CountAxesInFeature(&axis, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(CountAxesInFeature(&axis, nullptr), PRO_TK_BAD_INPUTS);
  // A failing axis visit: its status, the feature not moved; then moved, also without axes.
  quilProeControl()->addRule("ProFeatureGeomitemVisit", 2, -3000);
  EXPECT_EQ(MoveAxisFeatureToLayer(&axis, &layer), -3000);
  // The same arguments succeed on the second call: the rule no longer applies by then, and the
  // failed attempt left nothing behind that blocks a retry.
  EXPECT_EQ(MoveAxisFeatureToLayer(&axis, &layer), 0);
  const ProFeature cs0 = feature(part, u"CS0");
  EXPECT_EQ(MoveAxisFeatureToLayer(&cs0, &layer), 0);
  // The statuses alone do not show what reached the toolkit; the journal, compared after all the
  // calls, also covers the failed attempt.
  EXPECT_TRUE(journalAs("layers-axis-move.journal"));
}

TEST_F(tkfeatLookups, SurfacesAndCoordinateSystemsOfFeaturesAndSolids) {
  ProMdl block = open("block", PRO_MDL_PART);
  ProMdl bare = open("bare", PRO_MDL_PART);
  const ProFeature cs0 = feature(block, u"CS0"), body = feature(block, u"BLOCK");
  // A feature without surfaces: -23 with the id -1; with several, the first one visited.
  ProGeomitem item{PRO_SURFACE, 5, block};
  EXPECT_EQ(GetSurfaceFromFeature(&cs0, &item), PRO_TK_NOT_EXIST);
  // The item went in with id 5, a real face of the block, so -1 shows that the call overwrites the
  // id even when it finds nothing.
  EXPECT_EQ(item.id, -1);
  EXPECT_EQ(GetSurfaceFromFeature(&body, &item), 0);
  EXPECT_EQ(item.type, PRO_SURFACE);
  EXPECT_EQ(item.id, 4);
  EXPECT_EQ(item.owner, block);

  EXPECT_EQ(idOf(GetFeatureFirstSurface(&body)), 4);
  EXPECT_EQ(idOf(getFirstSurface(&body)), 4);
  EXPECT_EQ(idOf(GetFeatureSecondSurface(&body)), 5);
  EXPECT_EQ(GetFeatureFirstSurface(&cs0), nullptr);
  EXPECT_EQ(GetFeatureSecondSurface(&cs0), nullptr);
  // The body has six faces and still gives null here: its solid faces are not taken for quilts.
  EXPECT_EQ(GetFeatureFirstQuilt(&body), nullptr);

  ProCsys first = GetFirstCSysFromSolid(block);
  ASSERT_NE(first, nullptr);
  ProGeomitem csysItem{};
  // A ProCsys is an opaque handle without a readable id, so it is turned into a geometry item
  // before the id is compared.
  EXPECT_EQ(ProCsysToGeomitem(block, first, &csysItem), PRO_TK_NO_ERROR);
  EXPECT_EQ(csysItem.id, 2);
  EXPECT_EQ(GetFirstCSysFromSolid(bare), nullptr);
  ProFeature coord{PRO_FEATURE, 77, bare};
  EXPECT_EQ(getFirstModelCoordFeature(block, &coord), 0);
  EXPECT_EQ(coord.id, 1);
  // A model without a coordinate system is not an error for this function: the status stays 0 and
  // the feature, preset to id 77 on bare, is cleared. Callers must look at the id or owner, not at
  // the status.
  EXPECT_EQ(getFirstModelCoordFeature(bare, &coord), 0);
  EXPECT_EQ(coord.id, 0);
  EXPECT_EQ(coord.owner, nullptr);
  ProCsys viaCallback = nullptr;
  // The visit callback is called by hand, with the address of the result as its application data.
  // It must give the same handle as GetFirstCSysFromSolid, because the two are compared as
  // pointers.
  EXPECT_EQ(GetCsysFromFeatureItemCallback(&csysItem, 0, &viaCallback), 0);
  EXPECT_EQ(viaCallback, first);
}

TEST_F(tkfeatLookups, NthDatumPlanesAndAxesOfTheVisibleFeatures) {
  for (const char* file : {"block.prt.1", "split.prt.1"}) copyIn(file);
  ProMdl top = open("top", PRO_MDL_ASSEMBLY);
  ProGeomitem item{};
  EXPECT_EQ(GetNthDatumPlaneSurface(top, 0, &item), 0);
  EXPECT_EQ(item.id, 6);
  // The index counts from 0. The assembly yields a single datum plane, so index 1 is already past
  // the end and gives an error instead of the last plane.
  EXPECT_EQ(GetNthDatumPlaneSurface(top, 1, &item), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(GetNthDatumAxis(top, 0, &item), 0);
  EXPECT_EQ(item.type, PRO_AXIS);
  EXPECT_EQ(item.id, 10);
  EXPECT_EQ(GetNthDatumAxis(top, 1, &item), PRO_TK_GENERAL_ERROR);
}

TEST_F(tkfeatLookups, TheSurfaceAtAPoint) {
  ProMdl block = open("block", PRO_MDL_PART);
  // A point on an edge lies on two faces, and the face with the lower id is expected: {50, 0, 10}
  // gives 4 (TOP) and not FRONT, {100, 10, 0} gives 5 (BOTTOM) and not RIGHT.
  const struct {
    const char* name;
    double point[3];
    ProError status;
    int surface;  // 0: none
  } cases[] = {
      {"inside TOP", {50, 10, 10}, 0, 4},
      {"on the edge of TOP and FRONT", {50, 0, 10}, 0, 4},
      {"on the edge of BOTTOM and RIGHT", {100, 10, 0}, 0, 5},
      {"in empty space", {500, 500, 500}, PRO_TK_GENERAL_ERROR, 0},
  };
  for (const auto& c : cases) {
    // A non-null marker that is never dereferenced: after a miss, null can only have been written
    // by the call itself.
    ProSurface found = reinterpret_cast<ProSurface>(1);
    EXPECT_EQ(GetSurfaceAtPoint(block, c.point, &found), c.status) << c.name;
    EXPECT_EQ(c.surface ? idOf(found) : 0, c.surface) << c.name;
    if (!c.surface) {
      EXPECT_EQ(found, nullptr) << c.name;
    }
  }
  const double onEdge[3] = {50, 0, 10};
  ProSurface found = nullptr;
  // The result for this point is already checked in the table above; this call is repeated for its
  // log alone.
  EXPECT_TRUE(logIs("surface-at-edge-point.log", logText([&] { GetSurfaceAtPoint(block, onEdge, &found); })));
}

TEST_F(tkfeatLookups, PlanarSurfacesAtSelections) {
  ProMdl split = open("split", PRO_MDL_PART);
  ProMdl block = open("block", PRO_MDL_PART);
  // Makes a selection of an item directly in the model, the null first argument meaning no
  // component path. EXPECT is used because the lambda returns a value, and the ASSERT macros
  // compile only in functions returning void.
  const auto select = [](ProMdl model, int type, int id) {
    ProModelitem item{type, id, model};
    ProSelection selection = nullptr;
    EXPECT_EQ(ProSelectionAlloc(nullptr, &item, &selection), PRO_TK_NO_ERROR);
    return selection;
  };
  ProEdge edgeOut = reinterpret_cast<ProEdge>(1);
  ProSurface surfaceOut = nullptr;
  // A selection whose item cannot be read is skipped: the next one counts.
  ProSelection gone[] = {select(block, PRO_SURFACE, 4), select(split, PRO_SURFACE, 6)};
  quilProeControl()->addRule("ProSelectionModelitemGet", 1, -1);
  EXPECT_EQ(FindPlanarSurfaceAtSelection(split, 2, gone, &edgeOut, &surfaceOut), tkTrue);
  // Face 6 can only come from the second selection; the first one names face 4 of the block.
  EXPECT_EQ(idOf(surfaceOut), 6);
  // An edge between two cylinder halves, then the planar CAP: only the surface is set.
  ProSelection picks[] = {select(split, PRO_EDGE, 8), select(split, PRO_SURFACE, 6)};
  // The marker is set again so that the null checked below is known to come from this call and not
  // from the one before.
  edgeOut = reinterpret_cast<ProEdge>(1);
  EXPECT_EQ(FindPlanarSurfaceAtSelection(split, 2, picks, &edgeOut, &surfaceOut), tkTrue);
  // The edge is reported only when the surface was found through it. Edge 8 has no planar
  // neighbour, so the search goes on to the CAP and leaves the edge null.
  EXPECT_EQ(edgeOut, nullptr);
  EXPECT_EQ(idOf(surfaceOut), 6);
  // An edge of the CAP's arc: its first planar neighbour and the edge.
  ProSelection arc[] = {select(split, PRO_EDGE, 10)};
  EXPECT_EQ(FindPlanarSurfaceAtSelection(split, 1, arc, &edgeOut, &surfaceOut), tkTrue);
  EXPECT_EQ(idOf(edgeOut), 10);
  EXPECT_EQ(idOf(surfaceOut), 6);
  // A cylinder, another item, no selection: 0.
  ProSelection cylinder[] = {select(split, PRO_SURFACE, 4), select(split, PRO_SURFACE, 6)};
  // A readable face that is not planar ends the search, although the planar CAP is next in the
  // list. This differs from an unreadable item or an edge without planar neighbours, which are
  // passed over. The surface, still face 6 from the call before, is reset to null.
  EXPECT_EQ(FindPlanarSurfaceAtSelection(split, 2, cylinder, &edgeOut, &surfaceOut), tkFalse);
  EXPECT_EQ(surfaceOut, nullptr);
  ProSelection axis[] = {select(split, PRO_AXIS, 15)};
  EXPECT_EQ(FindPlanarSurfaceAtSelection(split, 1, axis, &edgeOut, &surfaceOut), tkFalse);
  EXPECT_EQ(FindPlanarSurfaceAtSelection(split, 0, axis, &edgeOut, &surfaceOut), tkFalse);
}

TEST_F(tkfeatLookups, DatumPointsInACoordinateSystem) {
  ProMdl bare = open("bare", PRO_MDL_PART);
  blockListT<vectorC3d<double>> points;
  ProFeature none{PRO_FEATURE, -1, nullptr};
  // No coordinate system at all: -1 before any datum point call.
  EXPECT_TRUE(logIs("datum-points-no-csys.log", logText([&] {
                      EXPECT_EQ(createDatumPoints(bare, points, &none), PRO_TK_GENERAL_ERROR);
                    })));
  EXPECT_EQ(none.id, -1);
  EXPECT_TRUE(journalAs("datum-points-no-csys.journal"));

  // An empty list: the six fixed rows; two points: three rows more per point, the points placed.
  ProMdl block = open("block", PRO_MDL_PART);
  ProFeature empty{}, two{};
  EXPECT_EQ(createDatumPoints(block, points, &empty), 0);
  tkAppend(points, vectorC3d<double>(1, 2, 3));
  tkAppend(points, vectorC3d<double>(-4.5, 0, 10));
  ProCsys cs0 = GetFirstCSysFromSolid(block);
  // This overload is given the coordinate system; the shorter one finds it in the model, which is
  // why it fails on a part that has none.
  EXPECT_EQ(createDatumPoints(block, cs0, points, &two), 0);
  EXPECT_EQ(empty.type, PRO_FEATURE);
  EXPECT_EQ(two.type, PRO_FEATURE);
  blockListT<ProPoint> made;
  tkAppend(made, ProPoint{});
  // The result is the number of points, not a status. The list went in with one placeholder: had
  // it been kept, made[1] would be the first point (1, 2, 3) instead of the second, (-4.5, 0, 10).
  EXPECT_EQ(GetFeaturePoints(&two, made), 2);
  ProPoint3d at{};
  ASSERT_EQ(ProPointCoordGet(made[1], at), PRO_TK_NO_ERROR);
  EXPECT_EQ(std::vector<double>(at, at + 3), (std::vector<double>{-4.5, 0, 10}));
  EXPECT_EQ(GetFeaturePoints(&empty, made), 0);
  EXPECT_EQ(made.count(), 0u);
  EXPECT_TRUE(savedAs(block, "datum-points.prt.expected"));
}

TEST_F(tkfeatLookups, GroupsTakeEveryFeatureInOrder) {
  ProMdl block = open("block", PRO_MDL_PART);
  std::vector<ProFeature> features(9);
  for (ProFeature& f : features) ASSERT_EQ(quilProeControl()->addFeature(block, 917, &f), PRO_TK_NO_ERROR);
  // The first and last features change places so that the array no longer follows the order of
  // creation. A group sorted by creation or by id would then fail the comparison.
  std::swap(features[0], features[8]);
  ProGroup group{};
  EXPECT_EQ(CreateGroup(block, features.data(), 9, u"NINE", &group), 0);
  ProFeature* members = nullptr;
  ASSERT_EQ(ProGroupFeaturesCollect(&group, &members), PRO_TK_NO_ERROR);
  int size = 0;
  ProArraySizeGet(members, &size);
  std::vector<int> got, expected;
  for (int i = 0; i < size; ++i) got.push_back(members[i].id);
  for (const ProFeature& f : features) expected.push_back(f.id);
  // The array belongs to the caller and goes back through ProArrayFree; the ids were copied out
  // before that.
  ProArrayFree(reinterpret_cast<ProArray*>(&members));
  EXPECT_EQ(got, expected);
  // A feature already in a group: the toolkit's status.
  EXPECT_EQ(CreateGroup(block, features.data(), 1, u"AGAIN", &group), PRO_TK_GENERAL_ERROR);
}

// The selection's item id, its path's ids and the name of the item's model.
struct pickedS {
  int id = 0;
  std::vector<int> path;
  std::string model;
  // Compares member by member, which lets a test case state its whole expected answer as one
  // value.
  bool operator==(const pickedS&) const = default;
};
// If the item or the path cannot be read, the result stays at its defaults. Its id 0 then fails
// against the expected id 2, so a bad selection does not pass unnoticed.
pickedS picked(ProSelection selection) {
  pickedS out;
  ProModelitem item{};
  ProAsmcomppath path{};
  if (ProSelectionModelitemGet(selection, &item) != PRO_TK_NO_ERROR ||
      ProSelectionAsmcomppathGet(selection, &path) != PRO_TK_NO_ERROR)
    return out;
  out.id = item.id;
  // Only the first table_num entries of the fixed-size id table are meaningful. An item directly
  // in the model has none, which gives an empty path.
  out.path.assign(path.comp_id_table, path.comp_id_table + path.table_num);
  ProName name{};
  // The name is that of the item's owner, the model that really holds the coordinate system. For
  // one found in a component this is the component's model, skel2 for instance, and not the
  // assembly at the root of the path.
  ProMdlNameGet(item.owner, name);
  out.model = proetest::narrow(name);
  return out;
}

TEST_F(tkfeatLookups, TheDefaultReferenceCoordinateSystemOfAModel) {
  for (const char* file : {"block.prt.1", "split.prt.1", "skel.prt.1", "skel2.prt.1", "sub2.asm.1"})
    copyIn(file);
  ProMdl skels = open("skels", PRO_MDL_ASSEMBLY);
  ProMdl coll = open("coll", PRO_MDL_ASSEMBLY);
  ProMdl block = nullptr, bare = open("bare", PRO_MDL_PART);
  // ProMdlInit gives the handle of a model already in the session and does not read the file, so
  // the assemblies that bring the block in have to be opened first.
  ASSERT_EQ(ProMdlInit(u"block", PRO_MDL_PART, &block), PRO_TK_NO_ERROR);
  const struct {
    const char* name;
    ProMdl model;
    int32_t skeletons;
    ProError status;
    pickedS expected;
  } cases[] = {
      {"a part", block, 1, 0, {2, {}, "block"}},
      {"first skeleton without one, the next skeleton's", skels, 1, 0, {2, {4}, "skel2"}},
      {"flag 0: the assembly's own", skels, 0, 0, {2, {}, "skels"}},
      {"a skeleton without one only: the assembly's own", coll, 1, 0, {2, {}, "coll"}},
      {"none anywhere", bare, 1, PRO_TK_GENERAL_ERROR, {}},
      {"no model", nullptr, 1, PRO_TK_GENERAL_ERROR, {}},
  };
  for (const auto& c : cases) {
    ProSelection selection = nullptr;
    EXPECT_EQ(getFirstModelCoordSelection(c.model, c.skeletons, &selection), c.status) << c.name;
    // Only a successful call hands over a selection, which the caller then has to free.
    if (c.status == 0) {
      EXPECT_EQ(picked(selection), c.expected) << c.name;
      ProSelectionFree(&selection);
    }
  }
}

TEST_F(tkfeatLookups, ComponentPathMatrices) {
  // The component files must be in place before the assembly is opened, because its components are
  // read from them.
  for (const char* file : {"block.prt.1", "split.prt.1", "skel.prt.1", "sub2.asm.1"}) copyIn(file);
  ProMdl coll = open("coll", PRO_MDL_ASSEMBLY);
  ProAsmcomppath path{};
  const int ids[] = {3};
  ASSERT_EQ(ProAsmcomppathInit(coll, ids, 1, &path), PRO_TK_NO_ERROR);
  ProMatrix matrix{};
  EXPECT_EQ(GetAsmcomppathMatrix(path, true, matrix), 0);
  // The translation stands in row 3, as the toolkit multiplies row vectors from the left. The flag
  // picks the direction: with true, the component's origin lies at x = 5 in the assembly; with
  // false, the inverse gives -5.
  EXPECT_EQ(matrix[3][0], 5.0);
  EXPECT_EQ(GetAsmcomppathMatrix(path, false, matrix), 0);
  EXPECT_EQ(matrix[3][0], -5.0);
  // A path through a component that is gone: -1, the matrix as it was.
  const int gone[] = {77};
  // The path is built without checking that component 77 exists, so the error shows only when its
  // matrix is asked for.
  ASSERT_EQ(ProAsmcomppathInit(coll, gone, 1, &path), PRO_TK_NO_ERROR);
  EXPECT_EQ(GetAsmcomppathMatrix(path, true, matrix), PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(matrix[3][0], -5.0);
}

TEST_F(tkfeatLookups, RotationAnglesOfMatrices) {
  const struct {
    const char* name;
    ProMatrix m;
    double first, second, third;
  } cases[] = {
      {"identity", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 0, 0, 0},
      {"m(0, 2) = 1", {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}}, 0, -90, 0},
      {"m(0, 2) = -1", {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}, 0, 90, 0},
  };
  for (const auto& c : cases) {
    // Preset to 7 so that the expected zeros have to be written by the call.
    double a = 7, b = 7, d = 7;
    MatrixToRotationAngles(c.m, &a, &b, &d);
    EXPECT_NEAR(a, c.first, 1e-12) << c.name;
    EXPECT_NEAR(b, c.second, 1e-12) << c.name;
    // When m(0, 2) is 1 or -1, the first and third rotations turn about the same axis and only
    // their combination is determined. The third angle is then set to exactly 0, so it is compared
    // without a tolerance.
    EXPECT_EQ(d, c.third) << c.name;
  }
  // result = b · a: a moves by (1, 0, 0), b turns 90 degrees about Z.
  const ProMatrix move = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}};
  const ProMatrix turn = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  ProMatrix product{};
  // The result is the middle argument. With row vectors, turn times move turns a point first and
  // then moves it, so the translation stays (1, 0, 0).
  MultiplyMatrix4x4(move, product, turn);
  EXPECT_EQ(product[0][1], 1.0);
  EXPECT_EQ(product[3][0], 1.0);
  EXPECT_EQ(product[3][1], 0.0);
  // With the inputs exchanged the move comes first: the origin goes to (1, 0, 0) and is then
  // turned to (0, 1, 0), hence 1 at [3][1].
  MultiplyMatrix4x4(turn, product, move);
  EXPECT_EQ(product[3][1], 1.0);
  ProMatrix same = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // One matrix serves as input and result. The entries must equal those of the call before, so an
  // input may not be spoiled before it has been fully used.
  MultiplyMatrix4x4(same, same, move);
  EXPECT_EQ(same[3][1], 1.0);
  EXPECT_EQ(same[0][1], 1.0);
}

TEST_F(tkfeatLookups, CoordinateSystemsMadeFromMovesGiveTheirMovesBack) {
  ProMdl block = open("block", PRO_MDL_PART);
  ProModelitem reference{PRO_CSYS, 2, block};
  ProSelection cs0 = nullptr;
  ASSERT_EQ(ProSelectionAlloc(nullptr, &reference, &cs0), PRO_TK_NO_ERROR);
  // At a second angle of +90 or -90 the third angle always comes back as 0, its share merged into
  // the first. Those two cases therefore use c = 0; any other value could not be recovered,
  // although the matrix would be right.
  const struct {
    const char* name;
    double a, b, c;
    double t[3];
  } cases[] = {
      {"general", 30, -20, 75, {1, 2, 3}},
      {"second +90", 40, 90, 0, {0, 0, 5}},
      {"second -90", -65, -90, 0, {-2, 0, 0}},
  };
  for (const auto& c : cases) {
    // The first number of a row is its depth in the element tree, and a row belongs to the nearest
    // row before it that is one level higher. The order of the rows is therefore part of the data.
    std::vector<ProUtilElemtreeRow> rows{row(0, 386),  integerRow(1, 387, 979),    row(1, 2134),
                                         row(2, 2135), selectionRow(3, 2136, cs0), integerRow(1, 2147, 0),
                                         row(1, 2137)};
    // Kinds 3 to 5 carry the three angles and kinds 0 to 2 the translation along x, y and z.
    const std::pair<int, double> moves[] = {{3, c.a},    {4, c.b},    {5, c.c},
                                            {0, c.t[0]}, {1, c.t[1]}, {2, c.t[2]}};
    // Each move takes three rows: a parent at depth 2, then its kind and its value at depth 3. Six
    // moves give 18 rows, which with the 7 before and the 1 after makes 26.
    for (const auto& [kind, value] : moves) {
      rows.push_back(row(2, 2138));
      rows.push_back(integerRow(3, 2140, kind));
      rows.push_back(numberRow(3, 2141, value));
    }
    // Back at depth 1, this row ends the list of moves, so it has to follow the loop.
    rows.push_back(integerRow(1, 3050, 1));
    ProElement tree = nullptr;
    ASSERT_EQ(ProUtilElemtreeCreate(rows.data(), static_cast<int>(rows.size()), nullptr, &tree),
              PRO_TK_NO_ERROR);
    ProModelitem modelItem{};
    ProMdlToModelitem(block, &modelItem);
    // The new feature goes into the part itself, so the context is a selection of the model
    // without a component path.
    ProSelection context = nullptr;
    ProSelectionAlloc(nullptr, &modelItem, &context);
    ProFeature made{};
    ProErrorlist errors{};
    ASSERT_EQ(ProFeatureCreate(context, tree, nullptr, 0, &made, &errors), PRO_TK_NO_ERROR) << c.name;
    // The tree and the context serve one creation and are freed in every round; cs0 is the
    // reference of all the cases and is freed only after the loop.
    ProElementFree(&tree);
    ProSelectionFree(&context);
    ProGeomitem item{};
    ProCsys csys = nullptr;
    ProGeomitem* items = nullptr;
    ASSERT_EQ(ProUtilCollectFeatureGeomitems(&made, PRO_CSYS, &items), PRO_TK_NO_ERROR);
    // The item is copied out of the array before the array is freed.
    item = items[0];
    ProArrayFree(reinterpret_cast<ProArray*>(&items));
    ASSERT_EQ(ProGeomitemToCsys(&item, &csys), PRO_TK_NO_ERROR);
    ProMatrix matrix{};
    GetCsysMatrix(csys, matrix);
    EXPECT_EQ(matrix[0][3], 0.0);
    // The matrix started as all zeros, so this 1 shows that GetCsysMatrix fills the fourth column
    // too and the result can be used directly as a 4x4 transformation.
    EXPECT_EQ(matrix[3][3], 1.0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(matrix[3][k], c.t[k], 1e-12) << c.name;
    double a = 0, b = 0, d = 0;
    MatrixToRotationAngles(matrix, &a, &b, &d);
    // The angles pass through sines, cosines and back, so they are compared with a wider tolerance
    // than the translation.
    EXPECT_NEAR(a, c.a, 1e-9) << c.name;
    EXPECT_NEAR(b, c.b, 1e-9) << c.name;
    EXPECT_NEAR(d, c.c, 1e-9) << c.name;
  }
  ProSelectionFree(&cs0);
}

TEST_F(tkfeatLookups, DimensionsOfTheSolidAndSurfacesOfAFeature) {
  ProMdl dims = open("dims", PRO_MDL_PART);
  blockListT<ProDimension> dimensions;
  tkAppend(dimensions, ProDimension{PRO_DIMENSION, 99, nullptr});
  EXPECT_EQ(GetAllModelDimensions(dims, dimensions), 0);
  // The placeholder with id 99 is gone: the list is emptied before it is filled.
  EXPECT_EQ(itemIds(dimensions), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(dimensions[0].type, PRO_DIMENSION);
  EXPECT_EQ(dimensions[0].owner, dims);
  // The visit's status, what it collected kept.
  quilProeControl()->addRule("ProSolidDimensionVisit", 0, -5);
  EXPECT_EQ(GetAllModelDimensions(dims, dimensions), -5);
  // The three dimensions of the first call are gone as well, so after a failure the list does not
  // hold stale entries.
  EXPECT_EQ(dimensions.count(), 0u);

  ProMdl block = open("block", PRO_MDL_PART);
  const ProFeature body = feature(block, u"BLOCK"), cs0 = feature(block, u"CS0");
  const blockListT<ProSurface> faces = GetFeatureSurfaces(&body);
  std::vector<int> got;
  for (uint32_t i = 0; i < faces.count(); ++i) got.push_back(idOf(faces[i]));
  EXPECT_EQ(got, (std::vector<int>{4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(GetFeatureSurfaces(&cs0).count(), 0u);
  const ProFeature second = feature(dims, u"SECOND");
  blockListT<ProPoint> points;
  EXPECT_EQ(GetFeaturePoints(&second, points), 1);

  int32_t count = 0;
  // The callback is called by hand without a feature, so it must not read one. Both calls return
  // 0, which lets a visit go on, but only one of the two adds to the count.
  EXPECT_EQ(CountFeaturesActionCallback(nullptr, 0, &count), 0);
  EXPECT_EQ(CountFeaturesActionCallback(nullptr, -1, &count), 0);
  EXPECT_EQ(count, 1);
  blockListT<ProDimension> visited;
  ProDimension one{PRO_DIMENSION, 5, dims};
  // The status -1 passed in does not keep the dimension out of the list.
  EXPECT_EQ(GetFeatureDimsCallback(&one, -1, &visited), 0);
  EXPECT_EQ(visited.count(), 1u);
}

TEST_F(tkfeatLookups, NotesAreAttachedToTheSurfaceAtThePoint) {
  ProMdl block = open("block", PRO_MDL_PART);
  // Nothing at the point: 0 and no note.
  EXPECT_EQ(CreateNoteOnSurfaceAtPoint(block, {500, 500, 500}, "nowhere"), 0);
  // On the edge of TOP and FRONT: attached to TOP; a text of 90 characters cut to 80.
  const std::string ninety(90, 'x');
  EXPECT_TRUE(logIs("note-on-edge.log", logText([&] {
                      EXPECT_EQ(CreateNoteOnSurfaceAtPoint(block, {50, 0, 10}, ninety.c_str()), 0);
                    })));
  // Inside a face.
  EXPECT_EQ(CreateNoteOnSurfaceAtPoint(block, {90, 10, 0}, "unten"), 0);
  // The file is compared after all three calls, so it also shows that the point in empty space
  // left no note behind.
  EXPECT_TRUE(savedAs(block, "notes-block.prt.expected"));
  EXPECT_TRUE(journalAs("notes-block.journal"));

  // A flat part: 0.5 in its flat coordinate.
  ProMdl sheet = open("sheet", PRO_MDL_PART);
  EXPECT_EQ(CreateNoteOnSurfaceAtPoint(sheet, {10, 10, 0}, "flat"), 0);
  EXPECT_TRUE(savedAs(sheet, "notes-sheet.prt.expected"));
  // Id 3 here and id 4 below are the ones given to the first two notes made in the sheet, so they
  // depend on which items the fixture already holds.
  ProNote note{PRO_NOTE, 3, sheet};
  ProLine* lines = nullptr;
  ASSERT_EQ(ProNoteTextGet(&note, &lines), PRO_TK_NO_ERROR);
  EXPECT_EQ(proetest::narrow(lines[0]), "flat");
  ProArrayFree(reinterpret_cast<ProArray*>(&lines));

  // A failing placement keeps the note made; the result is -1.
  quilProeControl()->addRule("ProNotePlacementSet", 0, -1);
  EXPECT_EQ(CreateNoteOnSurfaceAtPoint(sheet, {20, 10, 0}, "unplaced"), PRO_TK_GENERAL_ERROR);
  ProNote kept{PRO_NOTE, 4, sheet};
  // The second note can be read in spite of the error, so a failed call does not mean an unchanged
  // model.
  EXPECT_EQ(ProNoteTextGet(&kept, &lines), PRO_TK_NO_ERROR);
  ProArrayFree(reinterpret_cast<ProArray*>(&lines));
}

}  // namespace

namespace {

using namespace tkproetest;

// Adds nothing to queriesFixture; it keeps the checks of notes in the model file in a suite of
// their own.
class tkfeatNoteFiles : public queriesFixture {};

// Notes and their attachments go through the model file whole; broken note fields refuse the file.
TEST_F(tkfeatNoteFiles, NotesAreReadBackFromTheModelFileAndBrokenOnesRefused) {
  ProMdl sheet = open("sheet", PRO_MDL_PART);
  ASSERT_EQ(CreateNoteOnSurfaceAtPoint(sheet, {10, 10, 0}, "flat"), 0);
  ProModelitem own{};
  ProMdlToModelitem(sheet, &own);
  ProLine* lines = nullptr;
  // The text of a note is a ProArray with one ProLine per line, allocated here with two entries to
  // be filled.
  ASSERT_EQ(ProArrayAlloc(2, sizeof(ProLine), 1, reinterpret_cast<ProArray*>(&lines)), PRO_TK_NO_ERROR);
  StringToProLine("first", lines[0]);
  StringToProLine("second", lines[1]);
  ProNote unplaced{};
  ASSERT_EQ(ProNoteCreate(sheet, &own, lines, &unplaced), PRO_TK_NO_ERROR);
  // The array can go as soon as the note exists; the text read back further down does not depend
  // on it.
  ProArrayFree(reinterpret_cast<ProArray*>(&lines));
  ASSERT_TRUE(savedAs(sheet, "notes-read-back.prt.expected"));
  // Without the erase, the retrieval could answer with the model still in the session and the file
  // would not be read at all.
  ASSERT_EQ(ProMdlErase(sheet), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"sheet", PRO_MDL_PART, &sheet), PRO_TK_NO_ERROR);
  // Erasing the part ended the old handle, so the note is named again by its id and the handle
  // just retrieved.
  ProNote note{PRO_NOTE, unplaced.id, sheet};
  ASSERT_EQ(ProNoteTextGet(&note, &lines), PRO_TK_NO_ERROR);
  int size = 0;
  ProArraySizeGet(lines, &size);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(proetest::narrow(lines[1]), "second");
  ProArrayFree(reinterpret_cast<ProArray*>(&lines));
  // Saving what was read must give the same tree as the first save, which shows that text and
  // attachments survive a full round trip.
  EXPECT_TRUE(savedAs(sheet, "notes-read-back.prt.expected"));

  // Each entry breaks one thing: no id, no text, a number as text, an attachment without its
  // selection, without its free point or with only two coordinates, an unexpected SHOWN, id 2
  // already taken by the geometry item, and id 9 beyond ITEMS(4).
  const char* broken[] = {
      "NOTE( TEXT(\"x\") )",
      "NOTE( ID(3) )",
      "NOTE( ID(3) TEXT(1) )",
      "NOTE( ID(3) TEXT(\"x\") ATTACH( TYPE(0) ) FREE(0 0 0) )",
      "NOTE( ID(3) TEXT(\"x\") ATTACH( SELECTION(5 2 \"broken\" 2) TYPE(0) ) )",
      "NOTE( ID(3) TEXT(\"x\") ATTACH( SELECTION(5 2 \"broken\" 2) TYPE(0) ) FREE(0 0) )",
      "NOTE( ID(3) TEXT(\"x\") SHOWN )",
      "NOTE( ID(2) TEXT(\"x\") )",
      "NOTE( ID(9) TEXT(\"x\") )",
  };
  for (const char* note : broken) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is retrieved. Each round overwrites the same file.
    std::ofstream(root_ + "broken.prt.1")
        << "PROEMODEL( UNITS(\"mmKs\") ITEMS(4) FEATURE( ID(1) NAME(\"F\") STATUS(0) FLAGS(0) GEOMITEM(5 2) "
           "TREE( ROW(0 386 -1) ROW(1 387 1 917) ) ) "
        << note << " )\n";
    // Every retrieval is expected to fail, so no model of this name should stay in the session and
    // answer for the next round.
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"broken", PRO_MDL_PART, &model), PRO_TK_BAD_FILE) << note;
  }
}

}  // namespace
