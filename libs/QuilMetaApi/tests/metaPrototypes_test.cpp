// The prototypes of the overridable view families: each registered under its class's key at its
// level, once, in this program and in a plug-in that carries its own copy of the base library; the
// class test of each accepts its node and refuses others, and metaDynCast tells them apart.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "QuilMetaApi/docattr/mExtAttr.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/m3d/m3dCustomDim.h"
#include "QuilMetaApi/m3d/m3dDocAttr.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dMate.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/m3d/m3dToolDocument.h"
#include "QuilMetaApi/mbase/mBaseArc2d.h"
#include "QuilMetaApi/mbase/mBaseCircle2d.h"
#include "QuilMetaApi/mbase/mBaseEllipse2d.h"
#include "QuilMetaApi/mbase/mBaseIntCrv2d.h"
#include "QuilMetaApi/mbase/mBaseLine2d.h"
#include "QuilMetaApi/mbase/mBasePoint2d.h"
#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaView.h"
#include "metaTestSupport.h"

namespace {

// One registration of the library: the registry (as the plug-in probe names it), the class and
// its level. The key, the class test and metaDynCast are the class's own.
struct registrationS {
  const char* registry;
  metaObjClassRegistryC* const* pointer;
  const std::type_info& type;
  int32_t level;
  const char* key;
  bool (*accepts)(metaTreePtrT node);
  metaTreePtrT (*cast)(metaTreePtrT node);
};

template <class C>
registrationS row(const char* registry, metaObjClassRegistryC* const* pointer, int32_t level) {
  return {registry,
          pointer,
          typeid(C),
          level,
          C::classKey,
          [](metaTreePtrT node) { return C::isValidClass(metaObjectC(node, false)) != 0; },
          [](metaTreePtrT node) { return metaDynCast<C>(node).getThis(); }};
}

const std::vector<registrationS>& registrations() {
  static const std::vector<registrationS> rows = {
      row<m3dAsmC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dMemberC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dToolDocumentC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dToolDocumentsC>("geometric", &metaRegistry3dObjects, 4),
      row<m3dPartC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dPartItemsC>("geometric", &metaRegistry3dObjects, 6),
      row<m3dFeatBaseC>("geometric", &metaRegistry3dObjects, 6),
      row<m3dFeatCutC>("geometric", &metaRegistry3dObjects, 6),
      row<m3dPlaneC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dFeatPatternC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dFeatPatternSketchC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dFeatPatternBaseFeatC>("geometric", &metaRegistry3dObjects, 4),
      row<m3dFeatDrillingC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dSketchC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dCosSketchC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dCosmeticDrawsC>("geometric", &metaRegistry3dObjects, 4),
      row<m3dSketchOnC>("geometric", &metaRegistry3dObjects, 4),
      row<m3dConnPointC>("geometric", &metaRegistry3dObjects, 4),
      row<m3dConnectionsC>("geometric", &metaRegistry3dObjects, 4),
      row<m3dBoundingBoxC>("geometric", &metaRegistry3dObjects, 4),
      row<m3dMatesC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dMateTransZC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dAnnotationSetsC>("geometric", &metaRegistry3dObjects, 4),
      row<m3dAnnotationSetFaceC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dAnnotationSetEdgeC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dAnnotationSetPointC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dAnnotationSetThreadC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dAnnotationFaceC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dAnnotationEdgeC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dAnnotationPointC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dAnnotationThreadC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dAnnotationThreadSpecificationContainerC>("geometric", &metaRegistry3dObjects, 4),
      row<m3dAnnotationCylinderThreadSpecificationC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dAnnotationConicThreadSpecificationC>("geometric", &metaRegistry3dObjects, 5),
      row<m3dAsmC>("document", &metaRegistry3dDocuments, 5),
      row<m3dPartC>("document", &metaRegistry3dDocuments, 5),
      row<m3dFeatBaseC>("feature", &metaRegistry3dFeatures, 6),
      row<m3dFeatCutC>("feature", &metaRegistry3dFeatures, 6),
      row<m3dFeatPatternC>("feature", &metaRegistry3dFeatures, 5),
      row<m3dSketchC>("feature", &metaRegistry3dFeatures, 5),
      row<m3dFeatDrillingC>("feature", &metaRegistry3dFeatures, 5),
      row<m3dCustomDimVerticalC>("customdim", &metaRegistry3dCustomDims, 4),
      row<m3dCustomDimHorizontalC>("customdim", &metaRegistry3dCustomDims, 4),
      row<m3dCustomDimParallelC>("customdim", &metaRegistry3dCustomDims, 4),
      row<m3dCenterLineC>("shape2d", &metaRegistry2dShapes, 5),
      row<mBaseCircle2dC>("shape2d", &metaRegistry2dShapes, 3),
      row<mBaseLine2dC>("shape2d", &metaRegistry2dShapes, 3),
      row<mBaseArc2dC>("shape2d", &metaRegistry2dShapes, 3),
      row<mBaseIntCrv2dC>("shape2d", &metaRegistry2dShapes, 3),
      row<mBaseEllipse2dC>("shape2d", &metaRegistry2dShapes, 4),
      row<mBaseEllipseArc2dC>("shape2d", &metaRegistry2dShapes, 4),
      row<mBasePoint2dC>("shape2d", &metaRegistry2dShapes, 3),
      row<m2dTextC>("shape2d", &metaRegistry2dShapes, 3),
      row<m2dDrawingC>("document2d", &metaRegistry2dDocuments, 4),
      row<m2dFigureC>("document2d", &metaRegistry2dDocuments, 4),
      row<mMeshPartC>("mesh", &metaRegistryMesh, 4),
      row<mMeshAsmC>("mesh", &metaRegistryMesh, 4),
      row<mExtAttrVarC>("extattr", &metaRegistryExtAttrs, 3),
      row<mExtAttrStrC>("extattr", &metaRegistryExtAttrs, 3),
      row<mExtAttrValC>("extattr", &metaRegistryExtAttrs, 3),
  };
  return rows;
}

// The registries of the view families (the custom-hook registries hold the parts of the
// reference and checksum elements, which their own tests cover).
metaObjClassRegistryC* const* const kFamilyRegistries[] = {
    &metaRegistry3dObjects,    &metaRegistry3dDocuments, &metaRegistry3dFeatures,
    &metaRegistry3dCustomDims, &metaRegistry2dShapes,    &metaRegistry2dDocuments,
    &metaRegistry2dDimensions, &metaRegistryMesh,        &metaRegistryExtAttrs,
};

// An entry of a registry as the library left it when the program started, before any test
// registered a prototype of its own.
struct entryS {
  metaObjClassRegistryC* const* registry;
  std::string name;
  int32_t level;
  const metaObjectVirtualDataBaseC* prototype;
};

std::vector<entryS>& startEntries() {
  static std::vector<entryS> entries;
  return entries;
}

class registrySnapshotC : public ::testing::Environment {
 public:
  void SetUp() override {
    for (metaObjClassRegistryC* const* registry : kFamilyRegistries) {
      for (uint32_t k = 0; *registry && k < (*registry)->count(); ++k) {
        const metaObjClassRegistryC::entryS& e = (*registry)->at(k);
        startEntries().push_back({registry, e.name, e.level, e.prototype});
      }
    }
  }
};
::testing::Environment* const gSnapshot = ::testing::AddGlobalTestEnvironment(new registrySnapshotC);

// A key no class of the library has.
constexpr const char* kNoKey = "NOCLASSKEY";

}  // namespace

// Walks every prototype the library registered: each is the object of exactly one registration,
// of its class, under that class's key and at its level, without node; every registration is met.
TEST(metaPrototypes, EveryRegisteredPrototypeIsItsClassUnderItsKeyAtItsLevel) {
  const std::vector<registrationS>& rows = registrations();
  std::set<const registrationS*> met;
  std::set<const metaObjectVirtualDataBaseC*> prototypes;
  for (const entryS& e : startEntries()) {
    SCOPED_TRACE(e.name);
    const registrationS* match = nullptr;
    for (const registrationS& r : rows) {
      if (r.pointer == e.registry && typeid(*e.prototype) == r.type) {
        EXPECT_EQ(match, nullptr) << "two registrations of one class in one registry";
        match = &r;
      }
    }
    ASSERT_NE(match, nullptr) << "a prototype of no registration: " << typeid(*e.prototype).name();
    SCOPED_TRACE(match->registry);
    EXPECT_EQ(e.name, match->key);
    EXPECT_EQ(e.level, match->level);
    EXPECT_EQ(e.prototype->getThis(), nullptr);
    // A class listed in two registries has a separate object in each.
    EXPECT_TRUE(prototypes.insert(e.prototype).second);
    met.insert(match);
  }
  EXPECT_EQ(met.size(), rows.size());
  // The library registers nothing for the 2D dimensions.
  EXPECT_EQ(metaRegistry2dDimensions, nullptr);
}

// For each registered class: its test accepts an element of its key and refuses one of another
// key; metaDynCast views the one and not the other, and a class of another key refuses the first.
TEST(metaPrototypes, TheClassTestOfEachPrototypeAcceptsItsNodeAndRefusesOthers) {
  const std::vector<registrationS>& rows = registrations();
  for (size_t k = 0; k < rows.size(); ++k) {
    const registrationS& r = rows[k];
    SCOPED_TRACE(std::string(r.registry) + " " + r.key);
    const metaObjectC own = metaObjectC::create(mzComStringC(r.key), true);
    const metaObjectC other = metaObjectC::create(mzComStringC(kNoKey), true);
    EXPECT_TRUE(r.accepts(own.getThis()));
    EXPECT_FALSE(r.accepts(other.getThis()));
    EXPECT_FALSE(r.accepts(nullptr));
    EXPECT_EQ(r.cast(own.getThis()), own.getThis());
    EXPECT_EQ(r.cast(other.getThis()), nullptr);
    // The next registration of another key, as the wrong class.
    const registrationS* wrong = nullptr;
    for (size_t step = 1; step < rows.size() && !wrong; ++step) {
      const registrationS& candidate = rows[(k + step) % rows.size()];
      if (std::string(candidate.key) != r.key) wrong = &candidate;
    }
    ASSERT_NE(wrong, nullptr);
    EXPECT_FALSE(wrong->accepts(own.getThis())) << wrong->key;
    EXPECT_EQ(wrong->cast(own.getThis()), nullptr) << wrong->key;
  }
}

// The plug-in's own 3D registries, which it reports through its probe, hold the same
// registrations; its 2D shape registry also holds the other families' shapes.
TEST(metaPrototypes, APluginRegistersTheSame3dPrototypesWhenItLoads) {
  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/modules/m3d_probe.so";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using probeT = int (*)(char*, int);
  auto probe = reinterpret_cast<probeT>(dlsym(module, "m3dProbeRegistrations"));
  ASSERT_NE(probe, nullptr);
  std::string report(static_cast<size_t>(probe(nullptr, 0)) + 1, '\0');
  (void)probe(report.data(), static_cast<int>(report.size()));
  auto line = [](const std::string& registry, const std::string& name, int32_t level, const char* type) {
    return registry + " " + name + " " + std::to_string(level) + " " + type;
  };
  const std::string centre = std::string("shape2d ") + m3dCenterLineC::classKey + " ";
  std::set<std::string> lines;
  std::istringstream in(report.c_str());
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("shape2d ", 0) == 0 && l.rfind(centre, 0) != 0) continue;
    lines.insert(l);
  }
  std::set<std::string> expected;
  for (const registrationS& r : registrations()) {
    const bool reported = r.pointer == &metaRegistry3dObjects || r.pointer == &metaRegistry3dDocuments ||
                          r.pointer == &metaRegistry3dFeatures || r.pointer == &metaRegistry3dCustomDims ||
                          r.type == typeid(m3dCenterLineC);
    if (reported) expected.insert(line(r.registry, r.key, r.level, r.type.name()));
  }
  EXPECT_EQ(expected.size(), 45u);
  EXPECT_EQ(lines, expected);
  // Its registries are its own: this program's entries are other objects.
  EXPECT_EQ(dlclose(module), 0);
  EXPECT_NE(metaRegistry3dObjects, nullptr);
}
