// The part build state and the feature primitives against a stand-in part from its template: the
// work-plane table and its lookups by name and by sketch matrix, the sketch and feature tables;
// extrusions and revolutions (the stand-in's journal and the saved features compared with
// primitives.psx), loops drawn into sketches (the saved sketches compared), work planes from
// matrices and the point and axis of edge and face geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "invToolsTestSupport.h"
#include "inventor/invpart3d.h"
#include "inventor/invprimitives.h"
#include "inventor/invtools.h"

namespace {

using namespace invtoolstest;

const metaFixtureC& fixture() {
  static const metaFixtureC f(invlinkData, "primitives.psx");
  return f;
}

constexpr double unitMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class invPart3dTest : public invToolsTest {
 protected:
  void SetUp() override {
    invToolsTest::SetUp();
    model_ = fixture().input("MODEL");
    document_ = newDocument(12290);
    ASSERT_TRUE(document_);
    part_ = std::make_unique<invPartC>(model_.getThis());
    part_->partDocument = document_;
    part_->componentDefinition = definitionOf(document_.get());
  }
  void TearDown() override {
    part_.reset();
    document_.reset();
    invToolsTest::TearDown();
  }
  dispPtrT originPlane(int32_t k) const {
    return item(child(part_->componentDefinition.get(), idWorkPlanes).get(), k);
  }
  // The neutral item of that name.
  metaTreePtrT neutral(const char* name) const {
    return m3dPartItemsC(childNamed(model_.getThis(), "ITEMS"), false)
        .findFeatureByName(mzComStringC(name))
        .getThis();
  }
  // The saved part's element of that name.
  metaTreePtrT savedPart(const char* element) {
    saved_ = saved(document_.get(), "part.ipt");
    return childNamed(saved_.getThis(), element);
  }

  metaObjectC model_;
  metaObjectC saved_;
  dispPtrT document_;
  std::unique_ptr<invPartC> part_;
};

TEST_F(invPart3dTest, AFreshStateHoldsNothingAndAZeroSketchMatrix) {
  const invPartC fresh(model_.getThis());
  EXPECT_EQ(fresh.workPlanes.count() + fresh.sketches.count() + fresh.features.count(), 0u);
  EXPECT_FALSE(fresh.partDocument || fresh.componentDefinition || fresh.currentSketch);
  for (double element : fresh.currentSketchMatrix) EXPECT_EQ(element, 0.0);
  EXPECT_TRUE(fresh.isValidClass());
  const double point[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
  EXPECT_FALSE(fresh.findPlanarFace(point, normal));
  invPartC empty(model_.getThis());
  EXPECT_THROW(empty.collectWorkPlanes(), _com_error);
}

TEST_F(invPart3dTest, TheOriginPlanesAreRecordedFromGeometryAndFoundByASketchMatrix) {
  part_->collectWorkPlanes();
  ASSERT_EQ(part_->workPlanes.count(), 3u);
  // YZ, XZ and XY: origin at 0, normals along the axes, no names.
  for (uint32_t k = 0; k < 3; ++k) {
    const invWorkPlaneEntryS& entry = part_->workPlanes[k];
    EXPECT_EQ(entry.fromGeometry, 1);
    EXPECT_TRUE(entry.name.isEmpty());
    EXPECT_EQ(entry.plane.get(), originPlane(static_cast<int32_t>(k) + 1).get());
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(entry.origin[c], 0.0);
      EXPECT_NEAR(std::fabs(entry.normal[c]), c == static_cast<int>(k) ? 1.0 : 0.0, 1e-12) << k << c;
    }
  }
  // The plane data are handed out into empty places only.
  const dispPtrT xy = originPlane(3);
  IDispatch* given = xy.get();
  IDispatch* empty[2] = {};
  const auto place = [](IDispatch** at) {
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_BYREF | VT_DISPATCH;
    held.byref = at;
    return _variant_t(held);
  };
  EXPECT_THROW((void)ids::callById(xy.get(), ids::workPlane::getPosition, DISPATCH_METHOD,
                                   {place(&given), place(&empty[0]), place(&empty[1])}),
               _com_error);
  EXPECT_EQ(given, xy.get());
  struct caseS {
    double x, y, z;  // origin
    double nz;       // z axis (0, 0, nz)
    bool found;
  };
  const caseS cases[] = {
      {0, 0, 0, 1, true},         {0, 0, 0, -1, true},      {0.00005, 0, 0, 1, true},
      {0, -0.00005, 0, -1, true}, {0.0002, 0, 0, 1, false}, {0, 0, 0.0002, 1, false},
  };
  for (const caseS& c : cases) {
    double matrix[16] = {1, 0, 0, 0, 0, c.nz, 0, 0, 0, 0, c.nz, 0, c.x, c.y, c.z, 1};
    const dispPtrT found = part_->findWorkPlaneByMatrix(matrix);
    EXPECT_EQ(found.get(), c.found ? xy.get() : nullptr) << c.x << " " << c.y << " " << c.z << " " << c.nz;
  }
  // A z axis off the normal by more than the tolerance finds none.
  const double tilted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0.02, 0.9998, 0, 0, 0, 0, 1};
  EXPECT_FALSE(part_->findWorkPlaneByMatrix(tilted));
  // Recorded planes have no name to be found by.
  EXPECT_FALSE(part_->findWorkPlaneByName(mzComStringC("")));
  EXPECT_FALSE(part_->findWorkPlaneByName(mzComStringC("XY Plane")));
}

TEST_F(invPart3dTest, NamedPlanesSketchesAndFeaturesAreFoundWithoutRegardToCaseTheFirstWinning) {
  part_->collectWorkPlanes();
  const dispPtrT front = originPlane(2), other = originPlane(1);
  ASSERT_TRUE(part_->addWorkPlane(mzComStringC("Front"), front.get()));
  ASSERT_TRUE(part_->addWorkPlane(mzComStringC("FRONT"), other.get()));
  EXPECT_EQ(metaops::utf8(part_->workPlanes[3].name), "front");
  EXPECT_EQ(part_->workPlanes[3].fromGeometry, 0);
  for (const char* name : {"FRONT", "front", "Front"})
    EXPECT_EQ(part_->findWorkPlaneByName(mzComStringC(name)).get(), front.get()) << name;
  EXPECT_FALSE(part_->findWorkPlaneByName(mzComStringC("Fron")));
  // A named plane is never found by geometry, though it lies on the matrix.
  const double xz[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  invPartC named(model_.getThis());
  ASSERT_TRUE(named.addWorkPlane(mzComStringC("Front"), front.get()));
  EXPECT_FALSE(named.findWorkPlaneByMatrix(xz));
  EXPECT_EQ(part_->findWorkPlaneByMatrix(xz).get(), front.get());

  const dispPtrT first = sketchOnXY(document_.get()), second = sketchOnXY(document_.get());
  ASSERT_TRUE(part_->addSketch(mzComStringC("Sketch A"), first.get()));
  ASSERT_TRUE(part_->addSketch(mzComStringC("sketch a"), second.get()));
  EXPECT_EQ(part_->findSketchByName(mzComStringC("SKETCH A")).get(), first.get());
  EXPECT_FALSE(part_->findSketchByName(mzComStringC("Sketch B")));

  ASSERT_TRUE(part_->addFeature(mzComStringC("Boss"), first.get()));
  ASSERT_TRUE(part_->addFeature(mzComStringC("BOSS"), second.get()));
  ASSERT_TRUE(part_->features[0].threadFeatures.add(other));
  invFeatureEntryS entry;
  ASSERT_TRUE(part_->findFeatureByName(mzComStringC("boss"), entry));
  EXPECT_EQ(entry.feature.get(), first.get());
  EXPECT_EQ(metaops::utf8(entry.name), "boss");
  ASSERT_EQ(entry.threadFeatures.count(), 1u);
  EXPECT_EQ(entry.threadFeatures[0].get(), other.get());
  // The copy is the caller's: the table's entry keeps its own.
  entry.threadFeatures.clear();
  EXPECT_EQ(part_->features[0].threadFeatures.count(), 1u);
  EXPECT_FALSE(part_->findFeatureByName(mzComStringC("Cut"), entry));
}

// ---- primitives ----

TEST_F(invPart3dTest, ExtrusionsAndARevolutionPassTheirExtentDirectionOperationAndTaper) {
  const dispPtrT sketch = sketchOnXY(document_.get());
  // A rectangle whose first line is the revolution's axis.
  const m3dLoopC rectangle(childNamed(fixture().part("LOOPS", "IN"), "LOOP"), false);
  invCreateLoopGeometry(sketch.get(), rectangle, geometry_.get(), unitMatrix, nullptr, nullptr);
  // Two profiles: extrusions take the last, the revolution the first.
  (void)method(child(sketch.get(), idProfiles).get(), idAddForSolid);
  (void)method(child(sketch.get(), idProfiles).get(), idAddForSolid);
  control().reset();
  control().addJournalFilter("ExtrudeFeatures", nullptr);
  control().addJournalFilter("RevolveFeatures", nullptr);
  const struct {
    const char* name;
    int32_t operation;
  } extrusions[] = {{"B1", 1}, {"B2", 1}, {"B3", 1}, {"C1", 0}, {"B4", 1}};
  for (const auto& e : extrusions) {
    dispPtrT made;
    invCreateExtrusionFeature(made, sketch.get(), m3dFeatBodyC(neutral(e.name), false),
                              part_->componentDefinition.get(), e.operation);
    ASSERT_TRUE(made) << e.name;
    EXPECT_EQ(ids::asInterface(made.get(), ids::IID_PartFeature).get(), made.get());
  }
  dispPtrT revolution;
  invCreateRevolutionFeature(revolution, sketch.get(), m3dFeatBodyC(neutral("R1"), false),
                             part_->componentDefinition.get(), 1);
  ASSERT_TRUE(revolution);
  EXPECT_TRUE(journalIs(fixture(), "FEATURES"));
  EXPECT_TRUE(sameTree(savedPart("EXTRUDEFEATURES"), fixture().part("FEATURES", "EXTRUDEFEATURES")));
  EXPECT_TRUE(sameTree(childNamed(saved_.getThis(), "REVOLVEFEATURES"),
                       fixture().part("FEATURES", "REVOLVEFEATURES")));
  dispPtrT none;
  EXPECT_THROW(invCreateExtrusionFeature(none, nullptr, m3dFeatBodyC(neutral("B1"), false),
                                         part_->componentDefinition.get(), 1),
               _com_error);
  EXPECT_THROW(invCreateRevolutionFeature(none, sketch.get(), m3dFeatBodyC(neutral("R1"), false), nullptr, 1),
               _com_error);
}

TEST_F(invPart3dTest, ARevolutionNeedsALineInItsSketch) {
  const dispPtrT sketch = sketchOnXY(document_.get());
  const m3dLoopC circle(metaops::nextSibling(childNamed(fixture().part("LOOPS", "IN"), "LOOP")), false);
  invCreateLoopGeometry(sketch.get(), circle, geometry_.get(), unitMatrix, nullptr, nullptr);
  (void)method(child(sketch.get(), idProfiles).get(), idAddForSolid);
  dispPtrT made;
  EXPECT_THROW(invCreateRevolutionFeature(made, sketch.get(), m3dFeatBodyC(neutral("R1"), false),
                                          part_->componentDefinition.get(), 1),
               _com_error);
  EXPECT_FALSE(made);
}

// A reader that counts the node classes it is told of.
class countingReaderC : public metaReaderC {
 public:
  void onNodeClass(int32_t) override { ++calls; }
  int32_t calls = 0;
};

TEST_F(invPart3dTest, LoopsShareTheirSketchPointsAndACircleStandsOnItsOwn) {
  // Each loop into a sketch of its own on XY, its 2D points moved by (1, 0) through the matrix.
  const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
  // The reader compares node classes: a string node sets its last class apart from the loop's, so
  // it hears of the loop node once when a shape is drawn, never without shapes or without node.
  metaTreePtrT text = nullptr;
  ASSERT_EQ(store().getFirstChild(childNamed(model_.getThis(), "NAME"), &text), 0u);
  countingReaderC reader;
  const int32_t heard[] = {1, 1, 0, 1, 1, 1};
  int32_t k = 0;
  for (metaTreePtrT loop = childNamed(fixture().part("LOOPS", "IN"), "LOOP"); loop;
       loop = metaops::nextSibling(loop), ++k) {
    const dispPtrT sketch = sketchOnXY(document_.get());
    reader.updateNodeClass(text);
    reader.calls = 0;
    invCreateLoopGeometry(sketch.get(), m3dLoopC(loop, false), geometry_.get(), moved, &reader, loop);
    EXPECT_EQ(reader.calls, heard[k]) << k;
  }
  EXPECT_EQ(k, 6);
  reader.updateNodeClass(text);
  reader.calls = 0;
  const dispPtrT unheard = sketchOnXY(document_.get());
  invCreateLoopGeometry(unheard.get(), m3dLoopC(childNamed(fixture().part("LOOPS", "IN"), "LOOP"), false),
                        geometry_.get(), moved, &reader, nullptr);
  EXPECT_EQ(reader.calls, 0);
  EXPECT_TRUE(sameTree(savedPart("SKETCHES"), fixture().part("LOOPS_DRAWN", "SKETCHES")));
  const m3dLoopC loop(childNamed(fixture().part("LOOPS", "IN"), "LOOP"), false);
  EXPECT_THROW(invCreateLoopGeometry(nullptr, loop, geometry_.get(), moved, nullptr, nullptr), _com_error);
}

TEST_F(invPart3dTest, AWorkPlaneFromTheUnitMatrixLiesThroughTheOriginAlongXAndY) {
  control().reset();
  control().addJournalFilter("WorkPlanes", nullptr);
  control().addJournalFilter("TransientGeometry", nullptr);
  dispPtrT plane;
  invPlaneFromMatrix(plane, unitMatrix, part_->componentDefinition.get(), geometry_.get(), -1);
  ASSERT_TRUE(plane);
  // The axes are passed as unit vectors; the z row (here off the normal) is not passed.
  const double shifted[16] = {0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 7, 0, 1, 2, 3, 1};
  invPlaneFromMatrix(plane, shifted, part_->componentDefinition.get(), geometry_.get(), -1);
  EXPECT_TRUE(journalIs(fixture(), "PLANES"));
  EXPECT_TRUE(sameTree(savedPart("WORKPLANES"), fixture().part("PLANES", "WORKPLANES")));
  EXPECT_THROW(invPlaneFromMatrix(plane, unitMatrix, nullptr, geometry_.get(), -1), _com_error);
}

TEST_F(invPart3dTest, CircleAndLineEdgesGiveTheirPointAndAxisOtherGeometryNothing) {
  const dispPtrT sketch = sketchOnXY(document_.get());
  const m3dLoopC circle(metaops::nextSibling(childNamed(fixture().part("LOOPS", "IN"), "LOOP")), false);
  invCreateLoopGeometry(sketch.get(), circle, geometry_.get(), unitMatrix, nullptr, nullptr);
  const dispPtrT cylinder = extrudeSketch(document_.get(), sketch.get(), 2);
  ASSERT_TRUE(cylinder);
  // The cap's circle edge: centre (1, 2, 0) or (1, 2, 2), axis z.
  const dispPtrT cap = faceOf(cylinder.get(), 1);
  const dispPtrT rim = item(child(cap.get(), idFaceEdges).get(), 1);
  double point[3] = {7, 7, 7}, direction[3] = {7, 7, 7};
  EXPECT_EQ(invGeometryPointAndAxis(rim.get(), point, direction), 1);
  EXPECT_NEAR(point[0], 1, 1e-12);
  EXPECT_NEAR(point[1], 2, 1e-12);
  EXPECT_NEAR(std::fabs(direction[2]), 1, 1e-12);
  EXPECT_NEAR(std::fabs(direction[0]) + std::fabs(direction[1]), 0, 1e-12);
  // A planar face: 0, the outputs as they were.
  double untouched[3] = {7, 7, 7}, along[3] = {8, 8, 8};
  EXPECT_EQ(invGeometryPointAndAxis(cap.get(), untouched, along), 0);
  EXPECT_EQ(std::vector<double>(untouched, untouched + 3), std::vector<double>(3, 7));
  EXPECT_EQ(std::vector<double>(along, along + 3), std::vector<double>(3, 8));
  // A line edge of a box: its root point and unit direction.
  const dispPtrT box = extrudedPolygon(document_.get(), {{0, 0}, {2, 0}, {2, 1}}, 1);
  const dispPtrT wall = faceOf(box.get(), 3);
  const dispPtrT edge = item(child(wall.get(), idFaceEdges).get(), 1);
  EXPECT_EQ(invGeometryPointAndAxis(edge.get(), point, direction), 1);
  EXPECT_NEAR(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2], 1,
              1e-12);
  EXPECT_THROW(invGeometryPointAndAxis(nullptr, point, direction), _com_error);
}

}  // namespace
