// Dispatch of the 3D classes through each of their registries (the registrations themselves are
// walked in metaPrototypes_test.cpp).
#include <gtest/gtest.h>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dCustomDim.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/mbase/mBaseShape2d.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "metaTestSupport.h"

namespace {

TEST(m3dPrototypes, EachRegistryDispatchesByTheNodeName) {
  const metaObjectC tree = metaObjectC::createFromString(
      mzComStringC("X( BASE CUT PLANE PART( NAME(\"p\") ) CENTER( POINT(0 0) POINT(3 4) ) VERTICAL )"), true,
      0);
  ASSERT_TRUE(tree.isValidObj());
  metaTreePtrT node = metaops::firstChild(tree.getThis());
  // Feature registry: the boolean type of a body, 2 for other items.
  EXPECT_EQ(m3dFeatGenC(node, false).getBooleanType(), 0);
  node = metaops::nextSibling(node);
  EXPECT_EQ(m3dFeatGenC(node, false).getBooleanType(), 1);
  // A view with two feature branches: the first dispatches by the node, the second answers as an
  // added body; geometry goes through the first.
  const m3dFeatBaseExtrudeC twoBranches(node, false);
  EXPECT_EQ(static_cast<const m3dFeatExtrudeC&>(twoBranches).getBooleanType(), 1);
  EXPECT_EQ(static_cast<const m3dFeatBaseC&>(twoBranches).getBooleanType(), 0);
  EXPECT_EQ(twoBranches.scale(2.0), 1);
  node = metaops::nextSibling(node);
  EXPECT_EQ(m3dFeatGenC(node, false).getBooleanType(), 2);
  EXPECT_EQ(m3dFeatGenC(node, false).resolve(), 1);
  // Document registry: a plain document view over a part answers with the part's blocks.
  node = metaops::nextSibling(node);
  const m3dDocAttrC attributes = m3dDocumentC(node, false).getDocumentAttr();
  EXPECT_EQ(keyOf(attributes.getThis()), "PARTATTR");
  EXPECT_EQ(keyOf(m3dDocumentC(node, false).getDocPrefs().getThis()), "PARTPREFS");
  EXPECT_EQ(metaops::utf8(m3dDocumentC(node, false).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF)), "p");
  // 2D shape registry: a centre line measures as a line.
  node = metaops::nextSibling(node);
  EXPECT_DOUBLE_EQ(mBaseShape2dC(node, false).getLength(), 5.0);
  // Custom dimension registry: the prototype is found by the dimension's name.
  node = metaops::nextSibling(node);
  EXPECT_NE(dynamic_cast<m3dCustomDimVerticalC*>(m3dCustomDimBaseC::findPrototype(mzComStringC("VERTICAL"))),
            nullptr);
  m3dCustomDimBaseC(node, false).renameConnectionPoint(mzComStringC("a"), mzComStringC("b"));
  EXPECT_EQ(keyOf(node), "VERTICAL");
}

// A sketch class of another module. A sketch is a sketch and a feature at once; it is still one
// geometric object, so the geometric registry hands it out.
class probeSketchC : public m3dSketchC {
 public:
  int32_t scale(double factor) const override {
    seen = getThis();
    return factor > 0 ? 3 : 0;
  }
  int32_t collectReferences(m3dNameListT& names) const override {
    EXPECT_TRUE(names.add(mzComStringC("probe")));
    return 5;
  }
  mutable metaTreePtrT seen = nullptr;
};

TEST(m3dPrototypes, ASketchPrototypeServesTheGeometricAndTheFeatureRegistry) {
  const metaObjectC tree = metaObjectC::createFromString(mzComStringC("SKETCH( NAME(\"s\") )"), true, 0);
  ASSERT_TRUE(tree.isValidObj());
  // The library's own sketch prototype scales the sketch.
  EXPECT_EQ(m3dGeomOpBaseC(tree.getThis(), false).scale(2.0), 1);
  EXPECT_NE(m3dGeomOpBaseC::findPrototype(mzComStringC("SKETCH")), nullptr);

  registryOverlayC geometric(metaRegistry3dObjects);
  registryOverlayC features(metaRegistry3dFeatures);
  probeSketchC forGeometry;
  probeSketchC forFeatures;
  registerPrototype(metaRegistry3dObjects, mzComStringC("SKETCH"), &forGeometry, 6);
  registerPrototype(metaRegistry3dFeatures, mzComStringC("SKETCH"), &forFeatures, 6);
  EXPECT_EQ(m3dGeomOpBaseC(tree.getThis(), false).scale(2.0), 3);
  EXPECT_EQ(forGeometry.seen, tree.getThis());
  EXPECT_EQ(forGeometry.getThis(), nullptr);
  m3dNameListT names;
  EXPECT_EQ(m3dFeatGenC(tree.getThis(), false).collectReferences(names), 5);
  ASSERT_EQ(names.count(), 1u);
  EXPECT_EQ(metaops::utf8(names[0]), "probe");
  EXPECT_EQ(forFeatures.seen, nullptr);
}

}  // namespace
