// The feature-tree reader against the SolidWorks stand-in: a part built with the link's creation
// calls read into a fresh neutral part and compared with an expected file, the written part read
// back through the neutral classes, and the reader's cases on a fixture document.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "solidworks/swFeatureReader.h"
#include "solidworks/swFeatures.h"
#include "swLinkDocs.h"

namespace {

using swcom::swPtrC;
using swtest::heldC;

class swFeatureReaderTest : public swlinktest::swDocumentsTest {
 protected:
  void SetUp() override {
    swDocumentsTest::SetUp();
    bodies_ = metaObjectC::createFromFile(
        mzComStringC((swlinktest::dataFolder + "features/bodies.psx").c_str()), true, 0);
    ASSERT_TRUE(bodies_.isValidObj());
    read_ = metaObjectC::createFromString(mzComStringC("PART( NAME(\"read\") )"), true, 0);
    ASSERT_TRUE(read_.isValidObj());
  }
  m3dFeatBodyC body(const char* name) const {
    return m3dFeatBodyC(
        m3dPartC(bodies_.getThis(), false).getItems().findFeatureByName(mzComStringC(name)).getThis(), false);
  }
  m3dPartC readPart() const { return m3dPartC(read_.getThis(), false); }
  m3dFeatGenC readItem(const char* name) const {
    const m3dFeatGenC item = readPart().getItems().findFeatureByName(mzComStringC(name));
    EXPECT_TRUE(item.isValidObj()) << name;
    return item;
  }
  m3dSketchC readSketch(const char* name) const { return m3dSketchC(readItem(name).getThis(), false); }

  // A closed sketch on the plane of the segments (x1 y1 x2 y2 construction per line; a circle as
  // x y r with construction -1).
  static void sketchOn(ISwModelDoc* doc, const char16_t* plane,
                       const std::vector<std::vector<double>>& shapes) {
    VARIANT_BOOL selected = VARIANT_FALSE;
    ASSERT_EQ(doc->ClearSelection(VARIANT_FALSE), S_OK);
    ASSERT_EQ(doc->SelectByName(_bstr_t(plane).GetBSTR(), _bstr_t(u"PLANE").GetBSTR(), 0, 0, 0, &selected),
              S_OK);
    ASSERT_EQ(doc->SketchEditingSwitch(VARIANT_FALSE), S_OK);
    for (const std::vector<double>& s : shapes) {
      heldC<ISwSketchSegment> segment;
      if (s.size() == 3) {
        ASSERT_EQ(doc->CreateSketchCircle(s[0], s[1], 0, s[2], segment.out()), S_OK);
      } else {
        ASSERT_EQ(doc->CreateSketchLine(s[0], s[1], 0, s[2], s[3], 0, segment.out()), S_OK);
        if (s[4] != 0) {
          ASSERT_EQ(segment->SetConstructionGeometry(VARIANT_TRUE), S_OK);
        }
      }
    }
    ASSERT_EQ(doc->SketchEditingSwitch(VARIANT_TRUE), S_OK);
  }
  static swPtrC<ISwModelDoc> held(heldC<ISwModelDoc>& doc) {
    doc.p->AddRef();
    return swPtrC<ISwModelDoc>(doc.p);
  }
  static swPtrC<ISwFeature> firstFeature(ISwModelDoc* doc) {
    ISwFeature* first = nullptr;
    EXPECT_EQ(doc->FirstFeature(&first), S_OK);
    return swPtrC<ISwFeature>(first);
  }
  // The read part written and compared with the expected file (recorded with
  // QUIL_RECORD_EXPECTED).
  bool readAs(const std::string& expected) {
    const std::string file = at("read.psx");
    EXPECT_EQ(read_.saveToFile(mzComStringC(file.c_str()), 1, 1), 1);
    if (std::getenv("QUIL_RECORD_EXPECTED"))
      std::filesystem::copy_file(file, swlinktest::dataFolder + expected,
                                 std::filesystem::copy_options::overwrite_existing);
    return cadtest::sameTreeAsFile(file, swlinktest::dataFolder + expected);
  }

  metaObjectC bodies_, read_;
};

const std::vector<std::vector<double>> square{
    {0, 0, 10, 0, 0}, {10, 0, 10, 10, 0}, {10, 10, 0, 10, 0}, {0, 10, 0, 0, 0}};

TEST_F(swFeatureReaderTest, TwoExtrusionsAndARevolvedCutBecomeBaseBaseAndCut) {
  heldC<ISwModelDoc> doc;
  const int32_t position = newPart();
  document(position, doc);
  const swPtrC<ISwModelDoc> model = held(doc);
  const int32_t added = 0, cut = 1, first = 1, later = 0, multibody = 0;
  _bstr_t type;
  swPtrC<ISwFeature> feature;
  // The base extrusion of 40 whose solid is 30 high, a reversed boss of 25 whose solid reaches 22
  // below the plane, a revolved cut on the right plane about its centre line.
  sketchOn(doc.p, u"Front Plane", square);
  ASSERT_EQ(createExtrusionFeature(body("pbase"), &added, &first, model, type, feature, &multibody), 0);
  const double base[] = {10, 10, 30};
  ASSERT_EQ(swtest::swControl().attachSolid(position, "features.8", "block", base, 3), 0);
  sketchOn(doc.p, u"Front Plane", square);
  ASSERT_EQ(createExtrusionFeature(body("pboss"), &added, &later, model, type, feature, &multibody), 0);
  const double boss[] = {10, 10, 22, 20, 0, -22};
  ASSERT_EQ(swtest::swControl().attachSolid(position, "features.9", "block", boss, 6), 0);
  sketchOn(doc.p, u"Right Plane", {{0, 0, 0, 10, 1}, {4, 2, 1}});
  ASSERT_EQ(createRevolutionFeature(body("pcut"), &cut, &later, model, type, feature, &multibody), 0);
  EXPECT_TRUE(writtenAs(position, "features/built.sldprt"));

  readFeatureTree(firstFeature(doc.p), readPart());
  EXPECT_TRUE(readAs("features/built.expected"));

  // Read back through the neutral classes: the items in order, each sketch on its plane with the
  // plane's frame, the bodies' sketches and parameters.
  const m3dPartItemsC items = readPart().getItems();
  const char* order[] = {"PlaneABS0", "Sketch0",   "BASE0",   "PlaneABS1", "Sketch1",
                         "BASE1",     "PlaneABS2", "Sketch2", "CUT2"};
  for (int32_t k = 0; k < 9; ++k) {
    metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
    EXPECT_EQ(items.getFeature(k).getName(state), mzComStringC(order[k])) << k;
  }
  EXPECT_FALSE(items.getFeature(9).isValidObj());
  for (int32_t k = 0; k < 3; ++k) {
    const std::string index = std::to_string(k);
    const m3dPlaneC plane(readItem(("PlaneABS" + index).c_str()).getThis(), false);
    const m3dSketchC sketch = readSketch(("Sketch" + index).c_str());
    EXPECT_TRUE(plane.isAbsPlane());
    EXPECT_EQ(sketch.getSketchOn().getPlaneName(), mzComStringC(("PlaneABS" + index).c_str()));
    const matrixC4x4<double> a = sketch.getPlaneMatrix(), b = plane.getPlaneMatrix();
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(a.at(r, c), b.at(r, c)) << k << " " << r << " " << c;
  }
  // The right plane's frame: x along -z, y along y, its normal along x.
  const matrixC4x4<double> right = readSketch("Sketch2").getPlaneMatrix();
  EXPECT_EQ(right.getRow(0), vectorC3d<double>(0, 0, -1));
  EXPECT_EQ(right.getRow(1), vectorC3d<double>(0, 1, 0));
  EXPECT_EQ(right.getRow(2), vectorC3d<double>(1, 0, 0));
  // The depths from the solids' edges (not 40 and 25), the modes along and reversed; the cut's
  // whole turn about the centre line, which its sketch keeps (the extrusions' lose theirs).
  const m3dFeatGenC base0 = readItem("BASE0"), base1 = readItem("BASE1"), cut2 = readItem("CUT2");
  EXPECT_EQ(base0.getParamField().getVector(), vectorC3d<double>(30, 0, 0));
  EXPECT_EQ(base1.getParamField().getVector(), vectorC3d<double>(22, 1, 0));
  EXPECT_EQ(cut2.getParamField().getVector(), vectorC3d<double>(360, 0, 0));
  EXPECT_EQ(cut2.getType(), mzComStringC("ROTATE"));
  EXPECT_EQ(base1.getUsed(), mzComStringC("Sketch1"));
  EXPECT_EQ(readSketch("Sketch0").getLoopCount(), 1);
  EXPECT_EQ(m3dShapesC(readSketch("Sketch0").getLoop(0).getThis(), false).countItems(), 4);
  EXPECT_FALSE(readSketch("Sketch1").hasCenter());
  ASSERT_TRUE(readSketch("Sketch2").hasCenter());
  const m3dCenterLineC centre = readSketch("Sketch2").getCenterLine();
  EXPECT_EQ(centre.getSecondPoint(), vectorC2d<double>(0, 10));
  const m3dCircleC circle(m3dShapesC(readSketch("Sketch2").getLoop(0).getThis(), false).getItemNode(0),
                          false);
  EXPECT_EQ(circle.getCenter(), vectorC2d<double>(4, 2));
  EXPECT_DOUBLE_EQ(circle.getRadius(), 1.0);
}

TEST_F(swFeatureReaderTest, ModesOfAddedAndCutExtrusionsRoundTrip) {
  // Each body extruded (a boss or a cut) and read back: the kind it was made with.
  for (const char* name : {"d0", "k1", "k2"}) {
    for (const int32_t isCut : {0, 1}) {
      SCOPED_TRACE(std::string(name) + (isCut ? " cut" : " boss"));
      swtest::swControl().closeDocuments();
      read_ = metaObjectC::createFromString(mzComStringC("PART( NAME(\"read\") )"), true, 0);
      heldC<ISwModelDoc> doc;
      const int32_t position = newPart();
      document(position, doc);
      sketchOn(doc.p, u"Front Plane", square);
      const int32_t first = 0, multibody = 0;
      _bstr_t type;
      swPtrC<ISwFeature> feature;
      ASSERT_EQ(createExtrusionFeature(body(name), &isCut, &first, held(doc), type, feature, &multibody), 0);
      const double block[] = {10, 10, 15};
      ASSERT_EQ(swtest::swControl().attachSolid(position, "features.8", "block", block, 3), 0);
      readFeatureTree(firstFeature(doc.p), readPart());
      const m3dFeatGenC read = readItem(isCut ? "CUT0" : "BASE0");
      EXPECT_EQ(read.getParamField().getAxisKind(), body(name).getParamField().getAxisKind());
      EXPECT_EQ(read.getParamField().getVector().x, 15);
    }
  }
}

TEST_F(swFeatureReaderTest, CirclesArcsAndTheRevolutionTypesOfAFixtureDocument) {
  heldC<ISwModelDoc> doc;
  openFile(doc, "features/reader-cases.sldprt");
  readFeatureTree(firstFeature(doc.p), readPart());
  EXPECT_TRUE(readAs("features/reader-cases.expected"));
  // The mid-plane revolution of 90: 45 both ways. A closed arc is a circle of its radius; both
  // open arcs run through (6, 2) halfway; the construction arc is left out.
  EXPECT_EQ(readItem("BASE0").getParamField().getVector(), vectorC3d<double>(45, 0, 1));
  const m3dShapesC shapes(readSketch("Sketch0").getLoop(0).getThis(), false);
  ASSERT_EQ(shapes.countItems(), 3);
  const m3dCircleC closed(shapes.getItemNode(0), false);
  EXPECT_TRUE(m3dCircleC::isValidClass(closed));
  EXPECT_EQ(closed.getCenter(), vectorC2d<double>(3, 0));
  EXPECT_DOUBLE_EQ(closed.getRadius(), 2.0);
  for (int32_t k = 1; k <= 2; ++k) {
    const m3dArcC arc(shapes.getItemNode(k), false);
    EXPECT_TRUE(m3dArcC::isValidClass(arc)) << k;
    EXPECT_NEAR(arc.getSecondPoint().x, 6, 1e-12) << k;
    EXPECT_NEAR(arc.getSecondPoint().y, 2, 1e-12) << k;
  }
  EXPECT_EQ(m3dArcC(shapes.getItemNode(1), false).getFirstPoint(), vectorC2d<double>(8, 0));
  EXPECT_EQ(m3dArcC(shapes.getItemNode(1), false).getThirdPoint(), vectorC2d<double>(4, 0));
  // One way with the circle on the left of the centre line: mode 1; reversed: 0; type 2: the
  // whole angle both ways; no centre line: the orientation flag stays 0.
  EXPECT_EQ(readItem("BASE1").getParamField().getVector(), vectorC3d<double>(90, 1, 0));
  EXPECT_EQ(readItem("CUT2").getParamField().getVector(), vectorC3d<double>(90, 0, 0));
  EXPECT_EQ(readItem("BASE3").getParamField().getVector(), vectorC3d<double>(180, 0, 1));
}

TEST_F(swFeatureReaderTest, APartOfPlanesAndSketchesWritesNothingAndAHoleIsARotatedCut) {
  heldC<ISwModelDoc> doc;
  const int32_t position = newPart();
  document(position, doc);
  sketchOn(doc.p, u"Front Plane", square);
  const mzComStringC before = read_.toText();
  readFeatureTree(firstFeature(doc.p), readPart());
  EXPECT_EQ(read_.toText(), before);

  // A hole made from a drilling on a block's top face.
  const double block[] = {50, 50, 30};
  ASSERT_EQ(swtest::swControl().attachSolid(position, "", "block", block, 3), 0);
  metaObjectC tree = metaObjectC::create(mzComStringC("DRILLING"), true);
  const m3dFeatDrillingC drilling(tree.getThis(), false);
  drilling.setDiameter(8);
  drilling.setDepth(12);
  drilling.setStartPoint(vectorC3d<double>(25, 25, 30));
  drilling.setDirection(vectorC3d<double>(0, 0, -1));
  ASSERT_TRUE(createDrillingHole(held(doc), drilling));
  readFeatureTree(firstFeature(doc.p), readPart());
  EXPECT_TRUE(readAs("features/hole.expected"));
  const m3dFeatGenC hole = readItem("CUT0");
  EXPECT_EQ(hole.getType(), mzComStringC("ROTATE"));
  EXPECT_EQ(hole.getParamField().getVector(), vectorC3d<double>(360, 0, 0));
  EXPECT_TRUE(readSketch("Sketch0").hasCenter());

  // A null feature is passed over by the walk's end; a null sketch raises E_POINTER.
  swFeatureNameCountersS counters;
  int32_t orientation = 0;
  EXPECT_THROW(readSketchIntoPart(nullptr, readPart(), counters, orientation), _com_error);
  double minimum = 1, maximum = 1;
  EXPECT_THROW(measureFeatureExtent(nullptr, matrixC4x4<double>::identity(), minimum, maximum), _com_error);
}

}  // namespace
