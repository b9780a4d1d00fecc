// Placement geometry of surfaces, edges, faces and mate references, the searches through an
// assembly's components and the placements from selections and rays, against the SolidWorks
// stand-in's fixture solids and the assemblies of data/placement.
#include <cmath>
#include <string>
#include <vector>

#include "cad/automation/autoValue.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swPlacement.h"
#include "swPlacementSupport.h"

namespace {

using swcom::swPtrC;
using swlinktest::dataFolder;
using swlinktest::featureWhere;
using swlinktest::journalArguments;
using swtest::heldC;
using pointT = vectorC3d<double>;
using matrixT = matrixC4x4<double>;

// Tests of single solids build bare parts with partWith. Tests that need components, picks or rays
// call placementAssembly first, which fills all four fields; until then position_ is 0 and the
// pointers are empty.
class swPlacementGeometryTest : public swlinktest::swPlacementTest {
 protected:
  // The assembly of data/placement with solids on its parts' documents: a block 2 x 3 x 1 from
  // the origin (Block-1 at x + 10), a cylinder of radius 1 and height 4 (Pin-1 at y + 20).
  void placementAssembly() {
    // The assembly is opened first, because the part documents that get the solids are looked up
    // by title among the open documents. Positions count from 1, and openAssembly answers 0 when
    // it does not find the document.
    position_ = openAssembly(assembly_, "placement.sldasm");
    ASSERT_GT(position_, 0);
    attach(positionOf(u"block.sldprt"), "", "block", {2, 3, 1});
    attach(positionOf(u"pin.sldprt"), "", "cylinder", {1, 4});
    documentAt(positionOf(u"block.sldprt"), block_);
    // The tests rely on this order: index 0 is Block-1 and index 1 is Pin-1.
    components_ = componentsOf(assembly_.p);
    ASSERT_EQ(components_.size(), 3u);
    // The picks below spell these journal names out as literals. Checking them here makes a
    // changed numbering fail at the set-up and not as a puzzling pick result later.
    ASSERT_EQ(liveName("doc1.components.1"), "doc1.components.1") << "the assembly's journal name";
    ASSERT_EQ(liveName("member1.bodies.1.edges.1"), "member1.bodies.1.edges.1") << "the block's document";
  }
  // The pointer returned by SelectionManager already carries a reference, which the smart pointer
  // takes over and releases.
  swPtrC<ISwSelectionManager> selection() {
    ISwSelectionManager* made = nullptr;
    EXPECT_EQ(assembly_->SelectionManager(&made), S_OK);
    return swPtrC<ISwSelectionManager>(made);
  }
  // Adds a selection to the assembly: object and component are journal names, component may be "",
  // and the point is in assembly coordinates. The block's edge point at x 0.5 is therefore picked
  // at x 10.5 on Block-1.
  void pick(const std::string& object, const std::string& component, const pointT& at, int32_t type) {
    const double point[3] = {at.x, at.y, at.z};
    ASSERT_EQ(swtest::swControl().addPick(position_, object.c_str(), component.c_str(), point, type), 0)
        << object;
  }
  // Rows 0 to 2 of a placement are its x, y and z axes in world coordinates, and the translation
  // is its origin, stored at elements 12 to 14 of the flat matrix.
  static void expectRows(const matrixT& m, const pointT& x, const pointT& y, const pointT& z,
                         const pointT& t) {
    expectNear(m.getRow(0), x);
    expectNear(m.getRow(1), y);
    expectNear(m.getRow(2), z);
    expectNear(m.getTranslation(), t);
  }
  // Position of the assembly among the open documents, counted from 1; pick needs it to address
  // the right document.
  int32_t position_ = 0;
  heldC<ISwModelDoc> assembly_, block_;
  std::vector<swPtrC<ISwComponent>> components_;
};

// Runs surfaceAxis and faceAxis on the same face. They differ only on a reversed face, where
// faceAxis turns the surface's direction round.
TEST_F(swPlacementGeometryTest, AxesOfPlanesCylindersReversedFacesAndCones) {
  struct rowS {
    const char* name;
    const char* shape;
    std::vector<double> values;
    // Index into facesOf, from 0. A cylinder has its bottom end at 0, its top end at 1 and its
    // mantle at 2.
    size_t face;
    const char* rule;  // a surface member answering the array below, or null
    std::vector<double> answer;
    int32_t found;
    // The value 7 marks an output that must stay untouched: the cone row answers 0 and expects all
    // three to be 7 still.
    pointT point, surfaceDirection, faceDirection;
  };
  // The plane array holds the normal and then the point, and its normal (0, 0, 2) comes back
  // unscaled. The cylinder array holds the point, the axis and the radius, and its axis (0, 0, 4)
  // comes back with length 1.
  const rowS rows[] = {
      {"plane as given",
       "block",
       {2, 3, 1},
       1,
       "GetPlaneParams",
       {0, 0, 2, 1, 1, 1},
       1,
       {1, 1, 1},
       {0, 0, 2},
       {0, 0, 2}},
      {"cylinder normalised",
       "cylinder",
       {5, 10},
       2,
       "GetCylinderParams",
       {1, 2, 3, 0, 0, 4, 5},
       1,
       {1, 2, 3},
       {0, 0, 1},
       {0, 0, 1}},
      {"reversed inner mantle", "washer", {5, 3, 2}, 3, nullptr, {}, 1, {0, 0, 0}, {0, 0, 1}, {0, 0, -1}},
      {"cone", "cone", {4, 2, 3}, 2, nullptr, {}, 0, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}},
  };
  for (const rowS& row : rows) {
    SCOPED_TRACE(row.name);
    heldC<ISwModelDoc> doc;
    partWith(doc, row.shape, row.values);
    // Removes the rule of the previous row, which would otherwise answer for this row's surface
    // too.
    swtest::swControl().reset();
    // Call number 0 makes the rule answer every call, so surfaceAxis and faceAxis below both read
    // the same array.
    if (row.rule)
      swtest::swControl().addArrayResultRule("SwSurface", row.rule, 0, row.answer.data(),
                                             static_cast<int32_t>(row.answer.size()));
    const faceP face = facesOf(doc.p).at(row.face);
    pointT point{7, 7, 7}, direction{7, 7, 7};
    EXPECT_EQ(surfaceAxis(surfaceOf(face.get()).get(), point, direction), row.found);
    expectNear(point, row.point);
    expectNear(direction, row.surfaceDirection);
    // Back to the marker, so that the check of faceAxis cannot pass on a direction left by
    // surfaceAxis.
    point = direction = {7, 7, 7};
    EXPECT_EQ(faceAxis(face.get(), point, direction), row.found);
    expectNear(direction, row.faceDirection);
  }
}

// Each array is shorter than its reader needs: five values where a plane has six and a cylinder
// seven, and six where a circle has seven. The readers must throw and not read past the end.
TEST_F(swPlacementGeometryTest, ShortParameterArraysRaiseInvalidArgument) {
  heldC<ISwModelDoc> plate, pin;
  partWith(plate, "block", {2, 3, 1});
  partWith(pin, "cylinder", {5, 10});
  const double five[5] = {0, 0, 1, 0, 0}, six[6] = {0, 0, 0, 0, 0, 1};
  pointT point, direction;
  // Turns a thrown _com_error into its HRESULT and gives S_OK when nothing is thrown, so a missing
  // error fails the comparison. Other exceptions pass through to the test framework.
  const auto status = [](auto&& call) -> HRESULT {
    try {
      call();
    } catch (const _com_error& error) {
      return error.Error();
    }
    return S_OK;
  };
  swtest::swControl().addArrayResultRule("SwSurface", "GetPlaneParams", 0, five, 5);
  EXPECT_EQ(status([&] { (void)surfaceAxis(surfaceOf(facesOf(plate.p)[1].get()).get(), point, direction); }),
            E_INVALIDARG);
  swtest::swControl().reset();
  swtest::swControl().addArrayResultRule("SwSurface", "GetCylinderParams", 0, five, 5);
  EXPECT_EQ(status([&] { (void)surfaceAxis(surfaceOf(facesOf(pin.p)[2].get()).get(), point, direction); }),
            E_INVALIDARG);
  swtest::swControl().reset();
  swtest::swControl().addArrayResultRule("SwCurve", "GetCircleParams", 0, six, 6);
  // The rule on GetCircleParams answers every call, so it serves both readers below:
  // circularEdgeDiameter, which starts from the edge, and circleCentre, which starts from the
  // curve.
  const edgeP rim = edgesOf(pin.p)[0];
  EXPECT_EQ(status([&] { (void)circularEdgeDiameter(rim.get()); }), E_INVALIDARG);
  ISwCurve* curve = nullptr;
  ASSERT_EQ(rim->GetCurve(&curve), S_OK);
  const swPtrC<ISwCurve> held(curve);
  EXPECT_EQ(status([&] { (void)circleCentre(held.get()); }), E_INVALIDARG);
}

// The diameter is twice the radius, 2 x 5 = 10, and -1 stands for an edge that is not a circle or
// has no curve.
TEST_F(swPlacementGeometryTest, DiametersAndCircleCentresOfFaces) {
  heldC<ISwModelDoc> pin, plate;
  partWith(pin, "cylinder", {5, 10});
  partWith(plate, "block", {2, 3, 1});
  EXPECT_EQ(circularEdgeDiameter(edgesOf(pin.p)[0].get()), 10);
  EXPECT_EQ(circularEdgeDiameter(edgesOf(plate.p)[0].get()), -1);
  swtest::swControl().addNullResultRule("SwEdge", "GetCurve", 0);
  EXPECT_EQ(circularEdgeDiameter(edgesOf(pin.p)[0].get()), -1) << "no curve";
  // Without this the edges would go on returning no curve, and the mantle below would show no
  // circles.
  swtest::swControl().reset();

  const faceP mantle = facesOf(pin.p)[2];
  pointT first{7, 7, 7}, second{7, 7, 7};
  // The mantle is bounded by two rims, so the two centres are the ends of its axis: z 0 and z 10
  // for height 10.
  EXPECT_EQ(faceCircleCentres(mantle.get(), first, second), 1);
  expectNear(first, {0, 0, 0});
  expectNear(second, {0, 0, 10});
  // The centres placed at (1, 2, 3): the point's foot on the placed axis.
  expectNear(projectOntoFaceCircleAxis(mantle.get(), {5, 5, 4}, translation(1, 2, 3)), {1, 2, 4});
  const faceP flat = facesOf(plate.p)[1];
  // A block's face has no circular edge, so no centres are found. The projection then answers the
  // zero point, without applying the translation (1, 2, 3).
  EXPECT_EQ(faceCircleCentres(flat.get(), first, second), 0);
  expectNear(projectOntoFaceCircleAxis(flat.get(), {5, 5, 4}, translation(1, 2, 3)), {0, 0, 0});
}

TEST_F(swPlacementGeometryTest, PlacementMatricesOnFacesAndEdges) {
  heldC<ISwModelDoc> plate, pin;
  partWith(plate, "block", {2, 3, 1});
  partWith(pin, "cylinder", {5, 10});
  // The top face (normal +z) against it: x along the world x, y = n x x.
  pointT position{1, 1, 1};
  // The last argument is a factor on the face normal: -1 turns (0, 0, 1) into (0, 0, -1), and (0,
  // 0, -1) x (1, 0, 0) gives the y row (0, -1, 0).
  expectRows(facePlacementMatrix(facesOf(plate.p)[1].get(), position, matrixT::identity(), -1), {1, 0, 0},
             {0, -1, 0}, {0, 0, -1}, {1, 1, 1});
  // On the mantle the position is projected onto the axis.
  position = {3, 0, 4};
  // The position is passed by reference and rewritten: (3, 0, 4) becomes (0, 0, 4), which is also
  // the origin of the matrix.
  const matrixT onMantle = facePlacementMatrix(facesOf(pin.p)[2].get(), position, matrixT::identity(), 1);
  expectNear(position, {0, 0, 4});
  expectRows(onMantle, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 4});

  // Which face of an edge places it: the rules make the surface tests answer otherwise.
  struct rowS {
    const char* name;
    bool rim;  // the cylinder's bottom rim (plane, then cylinder), else the block's first edge
    const char* member;
    // Which call the rule answers: 0 for every call, 1 for the first only. With IsPlane denied on
    // call 1, the first face fails the test and the second is chosen.
    int32_t call;
    int32_t answer;
    int chosen;  // 0 the first face, 1 the second, -1 none
  };
  const rowS rows[] = {
      {"plane first", false, nullptr, 0, 0, 0},
      {"plane second", false, "IsPlane", 1, 0, 1},
      {"cylinder first", true, "IsCylinder", 1, -1, 0},
      {"cylinder second", true, "IsPlane", 0, 0, 1},
      {"none", false, "IsPlane", 0, 0, -1},
  };
  for (const rowS& row : rows) {
    SCOPED_TRACE(row.name);
    const edgeP edge = row.rim ? edgesOf(pin.p)[0] : edgesOf(plate.p)[0];
    ISwFace *first = nullptr, *second = nullptr;
    // The faces are fetched before the rules are set and held as the reference for the identity
    // check. Both returned pointers are owned here and released by faceP.
    ASSERT_EQ(edge->GetTwoAdjacentFaces(&first, &second), S_OK);
    const faceP faces[2] = {faceP(first), faceP(second)};
    swtest::swControl().reset();
    // Denies every plane test on the rim, whose first face is a flat end, so that the cylinder
    // test decides. The mantle is then chosen, unless a rule makes the first face answer as a
    // cylinder.
    if (row.rim) swtest::swControl().addResultRule("SwSurface", "IsPlane", 0, 0);
    if (row.member) swtest::swControl().addResultRule("SwSurface", row.member, row.call, row.answer);
    faceP chosen;
    position = {1, 1, 1};
    const matrixT placed = edgePlacementMatrix(edge.get(), position, matrixT::identity(), chosen);
    // With neither a plane nor a cylinder the result is the identity and no face; even the
    // position (1, 1, 1) is not taken as the origin.
    if (row.chosen < 0) {
      EXPECT_FALSE(chosen);
      expectRows(placed, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    } else {
      EXPECT_TRUE(same(chosen.get(), faces[row.chosen].get()));
    }
  }
  swtest::swControl().reset();
  // A circular edge: its centre placed by the matrix is the position and the origin.
  faceP chosen;
  // A start value far from the rim shows that the position is replaced: the top rim's centre (0,
  // 0, 10) moved by (1, 2, 3) gives (1, 2, 13).
  position = {9, 9, 9};
  const matrixT onRim = edgePlacementMatrix(edgesOf(pin.p)[1].get(), position, translation(1, 2, 3), chosen);
  expectNear(position, {1, 2, 13});
  expectNear(onRim.getTranslation(), {1, 2, 13});
  EXPECT_TRUE(same(chosen.get(), facesOf(pin.p)[1].get())) << "the top end, a plane";
}

// The offset is measured along the face's normal and returned times 1000. The result tells whether
// it counts as an offset at all.
TEST_F(swPlacementGeometryTest, OffsetsOfFacesAndEdgesFromAFacePlane) {
  // The top face of a block lies at z = 1; the entity is that face or one of its edges, moved up.
  heldC<ISwModelDoc> plate;
  partWith(plate, "block", {2, 3, 1});
  const faceP top = facesOf(plate.p)[1];
  edgeP topEdge;
  // An edge belongs to the top face when one of its two neighbours is the same COM object; the
  // first such edge is kept.
  for (const edgeP& edge : edgesOf(plate.p)) {
    ISwFace *a = nullptr, *b = nullptr;
    ASSERT_EQ(edge->GetTwoAdjacentFaces(&a, &b), S_OK);
    const faceP held[2] = {faceP(a), faceP(b)};
    if (!topEdge && (same(a, top.get()) || same(b, top.get()))) topEdge = edge;
  }
  ASSERT_TRUE(topEdge);
  struct rowS {
    // Kind 2 is a face and kind 1 an edge; the entity passed has to match.
    int32_t kind;
    double distance;
    int32_t result;
  };
  // These rows pin the limit from both sides: 9e-8 still counts as lying in the plane, 1e-7 counts
  // as an offset. The value is written in both cases, here 9e-5 and 1e-4.
  for (const rowS& row : {rowS{2, 9e-8, 0}, rowS{2, 1e-7, 1}, rowS{1, 9e-8, 0}, rowS{1, 1e-7, 1}}) {
    SCOPED_TRACE(std::to_string(row.kind) + " " + std::to_string(row.distance));
    IDispatch* entity = row.kind == 2 ? static_cast<IDispatch*>(top.get()) : topEdge.get();
    double value = -1;
    EXPECT_EQ(entityOffsetFromFacePlane(top.get(), matrixT::identity(), entity,
                                        translation(0, 0, row.distance), row.kind, value),
              row.result);
    EXPECT_NEAR(value, 1000 * row.distance, 1e-12);
  }
  // Kind 3 does not use the entity's own geometry. The moved top face would lie at z 6 and give
  // 5000, while the moved origin at z 5 gives 4 x 1000.
  double value = -1;
  EXPECT_EQ(
      entityOffsetFromFacePlane(top.get(), matrixT::identity(), top.get(), translation(0, 0, 5), 3, value), 1)
      << "another kind takes the origin twice";
  EXPECT_NEAR(value, 4000, 1e-9) << "the origin placed at z 5, the plane at z 1";
}

TEST_F(swPlacementGeometryTest, MateReferencePlacementsAtFacesAndReferenceEntities) {
  placementAssembly();
  const int32_t part = positionOf(u"block.sldprt");
  // The solid goes to a feature of the part and not to the part itself, so that the mate reference
  // Face-Ref has a face to refer to.
  attach(part, "features.5", "block", {1, 1, 1});
  const swPtrC<ISwFeature> axisFeature = featureWhere(
      block_.p, [](const std::u16string& name, const std::u16string&) { return name == u"Axis-Ref"; });
  const swPtrC<ISwFeature> faceFeature = featureWhere(
      block_.p, [](const std::u16string& name, const std::u16string&) { return name == u"Face-Ref"; });
  ASSERT_TRUE(axisFeature && faceFeature);
  pointT position{4, 5, 6};
  // The origin is the position passed in, and the rows form a right-handed frame: (0, 1, 0) x (0,
  // 0, 1) = (1, 0, 0).
  expectRows(mateReferencePlacementMatrix(swcom::queryAs<ISwMateReference>(axisFeature.get()).get(), position,
                                          {0, 0, 1}, matrixT::identity()),
             {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {4, 5, 6});
  // The face is the attached block's bottom (normal -z): against the direction factor 1, along it -1.
  const swPtrC<ISwMateReference> onFace = swcom::queryAs<ISwMateReference>(faceFeature.get());
  // Element (2, 2) is the z part of the z row. The direction +z runs against the normal -z, so
  // factor 1 keeps -1; the direction -z runs along it, and factor -1 turns it to 1. Either way the
  // placement's z axis opposes the direction passed.
  EXPECT_NEAR(mateReferencePlacementMatrix(onFace.get(), position, {0, 0, 1}, matrixT::identity()).at(2, 2),
              -1, 1e-12);
  EXPECT_NEAR(mateReferencePlacementMatrix(onFace.get(), position, {0, 0, -1}, matrixT::identity()).at(2, 2),
              1, 1e-12);
}

TEST_F(swPlacementGeometryTest, SearchesThroughTheComponentsOfAnAssembly) {
  placementAssembly();
  faceP face;
  // Block-1 spans x 10 to 12, y 0 to 3 and z 0 to 1, so this point lies inside its top face. The
  // face returned is the one of the part document, not a copy in the assembly.
  EXPECT_EQ(findFaceAtPointInComponents(assembly_.p, nullptr, {11, 1, 1}, face), 1);
  EXPECT_TRUE(same(face.get(), facesOf(block_.p)[1].get())) << "the block's top";
  faceP none;
  // The point must lie on the face almost exactly: 2e-8 above the top is already a miss.
  EXPECT_EQ(findFaceAtPointInComponents(assembly_.p, nullptr, {11, 1, 1 + 2e-8}, none), 0);
  EXPECT_EQ(findFaceAtPointInComponents(assembly_.p, components_[0].get(), {11, 1, 1 - 2e-8}, none), 0);
  EXPECT_FALSE(none);
  // (1, 1, 1) lies on the block that Sub-1's own component shows: a child of a child is not searched.
  EXPECT_EQ(findFaceAtPointInComponents(assembly_.p, nullptr, {1, 1, 1}, none), 0);

  edgeP rim;
  findCircularEdgeInComponent(rim, components_[1].get(), {0, 0, -1});
  heldC<ISwModelDoc> pin;
  documentAt(positionOf(u"pin.sldprt"), pin);
  EXPECT_TRUE(same(rim.get(), edgesOf(pin.p)[0].get())) << "the antiparallel bottom rim";
  // The variable still holds the pin's rim here, so the check below also shows that a search
  // without a result empties its output.
  findCircularEdgeInComponent(rim, components_[0].get(), {0, 0, 1});
  EXPECT_FALSE(rim) << "a block has no circles";

  swPtrC<ISwComponent> found;
  // Pin-1 stands at y 20 with height 4, so in the pin's own coordinates this is (0.5, 0.5, 4),
  // within radius 1 on the top end.
  findComponentWithFaceAtPoint(assembly_.p, found, {0.5, 20.5, 4});
  EXPECT_TRUE(same(found.get(), components_[1].get())) << "the pin's top end";

  EXPECT_EQ(documentHasComponents(assembly_.p), 1);
  heldC<ISwModelDoc> bare;
  openFile(bare, "placement/empty.sldasm");
  EXPECT_EQ(documentHasComponents(bare.p), 0);
  EXPECT_EQ(documentHasComponents(block_.p), 0) << "a part has no root component";
}

// Reading a straight edge answers 0 and still fills every output, so a caller cannot take 0 to
// mean that nothing was written.
TEST_F(swPlacementGeometryTest, AStraightEdgeReadAsAnEdgeSelectionGivesNothingButIsRead) {
  placementAssembly();
  // The order of the picks fixes their numbers: selection 1 is the block's straight edge,
  // selection 2 the pin's bottom rim.
  pick("member1.bodies.1.edges.1", "doc1.components.1", {10.5, 0, 0}, 1);
  pick("member2.bodies.1.edges.1", "doc1.components.2", {1, 20, 0}, 1);
  const swPtrC<ISwSelectionManager> selected = selection();
  swPtrC<IDispatch> object;
  swPtrC<ISwComponent> component;
  pointT point;
  matrixT matrix;
  EXPECT_EQ(readSelectedObject(selected.get(), 1, 1, 1, object, component, point, matrix), 0);
  EXPECT_TRUE(same(object.get(), edgesOf(block_.p)[0].get()));
  EXPECT_TRUE(same(component.get(), components_[0].get()));
  expectNear(point, {10.5, 0, 0});
  expectRows(matrix, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10.5, 0, 0});
  // The third argument is 0 here and was 1 above. Without it the matrix stays the identity, with
  // neither the pick point nor the component's y 20 in it.
  EXPECT_EQ(readSelectedObject(selected.get(), 2, 0, 1, object, component, point, matrix), 1) << "a rim";
  expectRows(matrix, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});

  pageMemC<selectionRecord, 8> records;
  // Both edges are recorded, although reading the first one answers 0; the curve in the field
  // fourth is what tells a circle from a line.
  collectSelectionsOfType(selected.get(), 1, 1, records);
  ASSERT_EQ(records.count(), 2u);
  EXPECT_FALSE(records[0].fourth) << "no curve for the straight edge";
  EXPECT_TRUE(records[1].fourth) << "the rim's circle";
  EXPECT_EQ(records[1].number, 1);
  // Element 13 is the y part of the translation. It is 20 from the pick point (1, 20, 0); adding
  // the component's own offset as well would give 40.
  EXPECT_DOUBLE_EQ(records[1].matrix[13], 20) << "the pick point as the origin";
}

// The first list names components whose hits are dropped, and the excluded entities drop single
// faces. The return value is the number of records in the output, not the number added by the
// call.
TEST_F(swPlacementGeometryTest, RayHitsSkipListedComponentsAndExcludedEntities) {
  placementAssembly();
  const swPtrC<ISwSelectionManager> selected = selection();
  pageMemC<swPtrC<ISwComponent>, 8> listed, unlisted;
  ASSERT_TRUE(listed.add(components_[0]));
  const pageMemC<swPtrC<IDispatch>, 8> nothing;
  pageMemC<raySelectionRecord, 8> hits;
  // Along x through the block at x 10 to 12: its left and right faces.
  EXPECT_EQ(
      collectRayHits(assembly_.p, listed, selected.get(), {8, 1, 0.5}, {1, 0, 0}, 1e-6, 2, nothing, hits), 0);
  // The selection is emptied before each further ray, so that what is collected comes from that
  // ray alone.
  ASSERT_EQ(assembly_->ClearSelection2(), S_OK);
  EXPECT_EQ(
      collectRayHits(assembly_.p, unlisted, selected.get(), {8, 1, 0.5}, {1, 0, 0}, 1e-6, 2, nothing, hits),
      2);
  // The hits come in order along the ray: the left face at x 10 first, then the right one at x 12.
  EXPECT_TRUE(same(hits[0].entity.get(), facesOf(block_.p)[4].get()));
  EXPECT_TRUE(same(hits[0].component.get(), components_[0].get()));
  EXPECT_DOUBLE_EQ(hits[0].point[0], 10);
  EXPECT_DOUBLE_EQ(hits[1].point[0], 12);

  struct rowS {
    const char* name;
    IDispatch* excluded;
  };
  const faceP left = facesOf(block_.p)[4];
  // The first row passes the pointer the ray itself returned, the second the same face fetched
  // afresh from the body. Both must be recognised, so the exclusion has to go by COM identity.
  for (const rowS& row :
       {rowS{"the same object", hits[0].entity.get()}, rowS{"the same identity", left.get()}}) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(assembly_->ClearSelection2(), S_OK);
    pageMemC<swPtrC<IDispatch>, 8> excluded;
    // The smart pointer takes over a reference without adding one, so one is added first;
    // otherwise its release would drop a reference that still belongs to the row's owner.
    row.excluded->AddRef();
    ASSERT_TRUE(excluded.add(swPtrC<IDispatch>(row.excluded)));
    pageMemC<raySelectionRecord, 8> found;
    EXPECT_EQ(collectRayHits(assembly_.p, unlisted, selected.get(), {8, 1, 0.5}, {1, 0, 0}, 1e-6, 2, excluded,
                             found),
              1);
    ASSERT_EQ(assembly_->ClearSelection2(), S_OK);
    // The same exclusion as an array of dispatch pointers. _variant_t adds its own reference here,
    // so no AddRef is needed.
    _variant_t array = cadauto::arrayOf(VT_DISPATCH, {_variant_t(row.excluded)});
    pageMemC<raySelectionRecord, 8> fromArray;
    EXPECT_EQ(collectRayHitsFromArray(assembly_.p, unlisted, selected.get(), {8, 1, 0.5}, {1, 0, 0}, 1e-6, 2,
                                      array, fromArray),
              1);
    EXPECT_DOUBLE_EQ(fromArray[0].point[0], 12);
  }
  // The ray at y 100 passes the block, which ends at y 3. The output still holds the two earlier
  // records, hence the 2.
  ASSERT_EQ(assembly_->ClearSelection2(), S_OK);
  EXPECT_EQ(
      collectRayHits(assembly_.p, unlisted, selected.get(), {8, 100, 0.5}, {1, 0, 0}, 1e-6, 2, nothing, hits),
      2)
      << "a miss leaves the count";
}

// Builds a selectionRecord by hand for each type and checks which entity and matrix
// placementFromSelection makes of it.
TEST_F(swPlacementGeometryTest, PlacementBySelectionType) {
  placementAssembly();
  const swPtrC<IDispatch> top = asDispatch(facesOf(block_.p)[1].get());
  const swPtrC<IDispatch> line = asDispatch(edgesOf(block_.p)[0].get());
  // The vertex is obtained through a pick and read back from the selection manager, where
  // selections count from 1.
  pick("member1.bodies.1.vertices.1", "", {0, 0, 0}, 3);
  IDispatch* picked = nullptr;
  ASSERT_EQ(selection()->GetSelectedObject(1, &picked), S_OK);
  const swPtrC<IDispatch> vertex(picked);
  ASSERT_TRUE(vertex);
  const swPtrC<ISwFeature> topPlane = featureWhere(
      block_.p, [](const std::u16string& name, const std::u16string&) { return name == u"Top Plane"; });
  IDispatch* specific = nullptr;
  ASSERT_EQ(topPlane->GetSpecificFeature(&specific), S_OK);
  const swPtrC<IDispatch> plane(specific);
  _variant_t corner;
  // The corner is read in the part's own coordinates; the vertex row compares it with its place in
  // the assembly.
  ASSERT_EQ(swcom::queryAs<ISwVertex>(vertex.get())->GetPoint(&corner), S_OK);
  const std::vector<double> at = cadauto::doublesOf(corner);
  ASSERT_EQ(at.size(), 3u);

  struct rowS {
    const char* name;
    int32_t type;
    IDispatch* entity;
    pointT point;
    bool nullEdges;
    int32_t result;
  };
  // Type 11 is handled as a face: its record comes back with number 2 and the same matrix as the
  // face row. A vertex needs an edge to be placed, and an unknown type answers 0.
  const rowS rows[] = {
      {"face", 2, top.get(), {11, 1, 1}, false, 1},
      {"edge", 1, line.get(), {10.5, 0, 0}, false, 1},
      {"vertex with an edge", 3, vertex.get(), {10, 0, 0}, false, 1},
      {"vertex without one", 3, vertex.get(), {10, 0, 0}, true, 0},
      {"plane", 4, plane.get(), {3, 4, 5}, false, 1},
      {"sketch point", 11, top.get(), {11, 1, 1}, false, 1},
      {"unknown", 7, top.get(), {11, 1, 1}, false, 0},
  };
  for (const rowS& row : rows) {
    SCOPED_TRACE(row.name);
    // Drops the rule of the row without edges before the next row runs.
    swtest::swControl().reset();
    if (row.nullEdges) swtest::swControl().addNullResultRule("SwVertex", "GetEdges", 0);
    selectionRecord record;
    // Every row but the sketch point names Block-1 as its component; that one leaves the field
    // first empty.
    if (row.type != 11) record.first = asDispatch(components_[0].get());
    // As a selection of Block-1 reads it: its transform with the pick point as the origin.
    const matrixT placed = translation(row.point.x, row.point.y, row.point.z);
    for (int32_t k = 0; k < 16; ++k) record.matrix[k] = placed[k];
    record.point = {row.point.x, row.point.y, row.point.z};
    // Adds the reference that the record's smart pointer will release at the end of the row.
    row.entity->AddRef();
    record.third = swPtrC<IDispatch>(row.entity);
    record.number = row.type;
    matrixT matrix = matrixT::identity();
    swPtrC<IDispatch> entity;
    EXPECT_EQ(placementFromSelection(record, matrix, entity, assembly_.p), row.result);
    if (!row.result) continue;
    switch (row.type) {
      case 2:
      case 11:
        EXPECT_EQ(record.number, 2);
        EXPECT_TRUE(same(entity.get(), top.get()));
        // The z row opposes the top face's normal +z, the same frame that facePlacementMatrix
        // gives for factor -1.
        expectRows(matrix, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {11, 1, 1});
        break;
      case 1:
        EXPECT_TRUE(same(entity.get(), line.get()));
        expectNear(matrix.getTranslation(), {10.5, 0, 0});
        break;
      case 3: {
        _variant_t edges;
        ASSERT_EQ(swcom::queryAs<ISwVertex>(vertex.get())->GetEdges(&edges), S_OK);
        EXPECT_TRUE(same(entity.get(), swcom::arrayObjects(edges).at(0).get())) << "its first edge";
        // Block-1's offset is added to the part's corner: a corner at x 0 is expected at x 10.
        expectNear(matrix.getTranslation(), {at[0] + 10, at[1], at[2]});
        break;
      }
      case 4:
        // The z row is the plane's normal, +y, and the frame is right-handed: (1, 0, 0) x (0, 0,
        // -1) = (0, 1, 0). The origin is the pick point.
        expectRows(matrix, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {3, 4, 5});
        break;
    }
  }
}

TEST_F(swPlacementGeometryTest, APlanarFaceAlongADirectionIsFoundOnlyInItsSense) {
  placementAssembly();
  heldC<ISwModelDoc> below;
  // The last three values are the block's origin, so this block spans z -1 to 0 and its top lies
  // in the same plane as the bottom of the other block.
  partWith(below, "block", {1, 1, 1, 0, 0, -1});
  // The surface supplies both a point and a direction, and a face must match both. The bottom's
  // own surface fits; the top below shares the plane z 0 but points to +z against -z, so nothing
  // is found.
  const swPtrC<ISwFace> found =
      findPlanarFaceAlongDirection(components_[0].get(), surfaceOf(facesOf(block_.p)[0].get()).get());
  EXPECT_TRUE(same(found.get(), facesOf(block_.p)[0].get())) << "the bottom along the bottom";
  EXPECT_FALSE(findPlanarFaceAlongDirection(components_[0].get(), surfaceOf(facesOf(below.p)[1].get()).get()))
      << "the top of the block below points against the bottom that holds its point";
}

}  // namespace
