// The prototypes of the 3D classes: every registration at its level, in this program and in a
// plug-in that carries its own copy of the base library; dispatch through each registry.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <typeinfo>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dCustomDim.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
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

struct registrationS {
  const char* registry;
  metaObjClassRegistryC* const* pointer;
  const char* name;
  const std::type_info& type;
  int32_t level;
};

// clang-format off
const registrationS kRegistrations[] = {
  {"geometric", &metaRegistry3dObjects, "ASSEMBLY", typeid(m3dAsmC), 5},
  {"geometric", &metaRegistry3dObjects, "MEMBER", typeid(m3dMemberC), 5},
  {"geometric", &metaRegistry3dObjects, "TOOLDOC", typeid(m3dToolDocumentC), 5},
  {"geometric", &metaRegistry3dObjects, "TOOLDOCS", typeid(m3dToolDocumentsC), 4},
  {"geometric", &metaRegistry3dObjects, "PART", typeid(m3dPartC), 5},
  {"geometric", &metaRegistry3dObjects, "ITEMS", typeid(m3dPartItemsC), 6},
  {"geometric", &metaRegistry3dObjects, "BASE", typeid(m3dFeatBaseC), 6},
  {"geometric", &metaRegistry3dObjects, "CUT", typeid(m3dFeatCutC), 6},
  {"geometric", &metaRegistry3dObjects, "PLANE", typeid(m3dPlaneC), 5},
  {"geometric", &metaRegistry3dObjects, "FEATPATTERN", typeid(m3dFeatPatternC), 5},
  {"geometric", &metaRegistry3dObjects, "FPSKETCH", typeid(m3dFeatPatternSketchC), 5},
  {"geometric", &metaRegistry3dObjects, "FPBASEFEAT", typeid(m3dFeatPatternBaseFeatC), 4},
  {"geometric", &metaRegistry3dObjects, "DRILLING", typeid(m3dFeatDrillingC), 5},
  {"geometric", &metaRegistry3dObjects, "SKETCH", typeid(m3dSketchC), 5},
  {"geometric", &metaRegistry3dObjects, "COSSKETCH", typeid(m3dCosSketchC), 5},
  {"geometric", &metaRegistry3dObjects, "COSDRAW", typeid(m3dCosmeticDrawsC), 4},
  {"geometric", &metaRegistry3dObjects, "SKETCHON", typeid(m3dSketchOnC), 4},
  {"geometric", &metaRegistry3dObjects, "CONNPOINT", typeid(m3dConnPointC), 4},
  {"geometric", &metaRegistry3dObjects, "CONNECT", typeid(m3dConnectionsC), 4},
  {"geometric", &metaRegistry3dObjects, "BBOX3D", typeid(m3dBoundingBoxC), 4},
  {"geometric", &metaRegistry3dObjects, "MATES", typeid(m3dMatesC), 5},
  {"geometric", &metaRegistry3dObjects, "TRANSZ", typeid(m3dMateTransZC), 5},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONSETS", typeid(m3dAnnotationSetsC), 4},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONSETFACE", typeid(m3dAnnotationSetFaceC), 5},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONSETEDGE", typeid(m3dAnnotationSetEdgeC), 5},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONSETPOINT", typeid(m3dAnnotationSetPointC), 5},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONSETTHREAD", typeid(m3dAnnotationSetThreadC), 5},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONFACE", typeid(m3dAnnotationFaceC), 5},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONEDGE", typeid(m3dAnnotationEdgeC), 5},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONPOINT", typeid(m3dAnnotationPointC), 5},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONTHREAD", typeid(m3dAnnotationThreadC), 5},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONTHREADSPEC", typeid(m3dAnnotationThreadSpecificationContainerC), 4},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONCYLTHREADSPEC", typeid(m3dAnnotationCylinderThreadSpecificationC), 5},
  {"geometric", &metaRegistry3dObjects, "ANNOTATIONCONTHREADSPEC", typeid(m3dAnnotationConicThreadSpecificationC), 5},
  {"document", &metaRegistry3dDocuments, "ASSEMBLY", typeid(m3dAsmC), 5},
  {"document", &metaRegistry3dDocuments, "PART", typeid(m3dPartC), 5},
  {"feature", &metaRegistry3dFeatures, "BASE", typeid(m3dFeatBaseC), 6},
  {"feature", &metaRegistry3dFeatures, "CUT", typeid(m3dFeatCutC), 6},
  {"feature", &metaRegistry3dFeatures, "FEATPATTERN", typeid(m3dFeatPatternC), 5},
  {"feature", &metaRegistry3dFeatures, "SKETCH", typeid(m3dSketchC), 5},
  {"feature", &metaRegistry3dFeatures, "DRILLING", typeid(m3dFeatDrillingC), 5},
  {"customdim", &metaRegistry3dCustomDims, "VERTICAL", typeid(m3dCustomDimVerticalC), 4},
  {"customdim", &metaRegistry3dCustomDims, "HORIZONTAL", typeid(m3dCustomDimHorizontalC), 4},
  {"customdim", &metaRegistry3dCustomDims, "PARALLEL", typeid(m3dCustomDimParallelC), 4},
  {"shape2d", &metaRegistry2dShapes, "CENTER", typeid(m3dCenterLineC), 5},
};
// clang-format on

std::string line(const char* registry, const std::string& name, int32_t level, const char* type) {
  return std::string(registry) + " " + name + " " + std::to_string(level) + " " + type;
}

const metaObjClassRegistryC::entryS* entryOf(const metaObjClassRegistryC* registry, const std::string& name) {
  for (uint32_t i = 0; registry && i < registry->count(); ++i) {
    if (registry->at(i).name == name) return &registry->at(i);
  }
  return nullptr;
}

TEST(m3dPrototypes, EveryPrototypeIsRegisteredOnceAtItsLevel) {
  ASSERT_EQ(std::size(kRegistrations), 45u);
  std::set<const metaObjectVirtualDataBaseC*> prototypes;
  for (const registrationS& r : kRegistrations) {
    const metaObjClassRegistryC::entryS* e = entryOf(*r.pointer, r.name);
    ASSERT_NE(e, nullptr) << r.registry << " " << r.name;
    EXPECT_EQ(e->level, r.level) << r.registry << " " << r.name;
    EXPECT_TRUE(typeid(*e->prototype) == r.type) << r.registry << " " << r.name;
    // A class listed in two registries has a separate object in each.
    EXPECT_TRUE(prototypes.insert(e->prototype).second) << r.registry << " " << r.name;
  }
  // The 3D registries hold these entries and nothing else.
  EXPECT_EQ(metaRegistry3dObjects->count(), 34u);
  EXPECT_EQ(metaRegistry3dDocuments->count(), 2u);
  EXPECT_EQ(metaRegistry3dFeatures->count(), 5u);
  EXPECT_EQ(metaRegistry3dCustomDims->count(), 3u);
}

TEST(m3dPrototypes, APluginRegistersTheSamePrototypesWhenItLoads) {
  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/modules/m3d_probe.so";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using probeT = int (*)(char*, int);
  auto probe = reinterpret_cast<probeT>(dlsym(module, "m3dProbeRegistrations"));
  ASSERT_NE(probe, nullptr);
  std::string report(static_cast<size_t>(probe(nullptr, 0)) + 1, '\0');
  (void)probe(report.data(), static_cast<int>(report.size()));
  std::set<std::string> lines;
  std::istringstream in(report.c_str());
  for (std::string l; std::getline(in, l);) {
    // The plug-in's 2D shape registry also holds the base shapes.
    if (l.rfind("shape2d ", 0) == 0 && l.rfind("shape2d CENTER ", 0) != 0) continue;
    lines.insert(l);
  }
  std::set<std::string> expected;
  for (const registrationS& r : kRegistrations)
    expected.insert(line(r.registry, r.name, r.level, r.type.name()));
  EXPECT_EQ(lines, expected);
  // Its registries are its own: this program's entries are other objects.
  EXPECT_EQ(dlclose(module), 0);
  EXPECT_NE(metaRegistry3dObjects, nullptr);
}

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
