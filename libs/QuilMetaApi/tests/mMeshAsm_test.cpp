// Mesh assemblies: a nested assembly through changes of unit, a translation and the recomputation
// of its box against expected files, single cases of the operations, the members' documents and
// matrices, and the forwarding into member documents through the mesh class registry.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "QuilMetaApi/mesh/mMeshAsm.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "QuilMetaApi/mesh/mMeshSize.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "meshTestSupport.h"
#include "metaTestSupport.h"

namespace {

using matrix4 = matrixC4x4<double>;
using vec3 = vectorC3d<double>;
using stateE = metaObjectVirtualDataBaseC::attrStateE;

const metaFixtureC& cases() {
  static const metaFixtureC f("samples/mesh", "asmcases.psx");
  return f;
}

const metaFixtureC& assemblyFixture() {
  static const metaFixtureC f("samples/mesh", "assembly.psx");
  return f;
}

// A quarter turn about z followed by a translation by (5, 6, 7).
matrix4 turnedAndMoved() {
  matrix4 m = quarterTurnZ();
  m.setTranslation({5.0, 6.0, 7.0});
  return m;
}

std::vector<double> values(const matrix4& m) { return {std::begin(m.m), std::end(m.m)}; }

// ---- the nested assembly through a chain of steps

TEST(mMeshAsmC, NestedAssemblyThroughUnitChangesMoveAndBoxEqualsEachExpectedFile) {
  const metaObjectC doc = assemblyFixture().input("ASSEMBLY");
  const mMeshAsmC assembly(doc.getThis(), false);
  const struct {
    const char* expected;
    std::function<void()> step;
  } steps[] = {
      {"UNIT", [&] { assembly.changeUnitBase(25.4, 0); }},
      // Every document already has unit 25.4: nothing changes.
      {"UNIT", [&] { assembly.changeUnitBase(25.4, 0); }},
      // Only the box and the members' placements move.
      {"MOVE", [&] { assembly.transf(translation(10.0, -20.0, 5.0)); }},
      {"SIZE", [&] { assembly.calcMeshSize(); }},
  };
  for (const auto& s : steps) {
    s.step();
    EXPECT_TRUE(sameTree(doc.getThis(), assemblyFixture().part("ASSEMBLY", s.expected))) << s.expected;
  }
}

// The same chain entered through a plain document view, as an exporter reaches a member's
// document: the assembly prototype does the work and is free again afterwards.
TEST(mMeshAsmC, PlainDocumentViewOfTheAssemblyForwardsToThePrototype) {
  const metaObjectC doc = assemblyFixture().input("ASSEMBLY");
  const mMeshDocC plain(doc.getThis(), false);
  plain.changeUnitBase(25.4, 0);
  EXPECT_TRUE(sameTree(doc.getThis(), assemblyFixture().part("ASSEMBLY", "UNIT")));
  plain.transf(translation(10.0, -20.0, 5.0));
  EXPECT_TRUE(sameTree(doc.getThis(), assemblyFixture().part("ASSEMBLY", "MOVE")));
  EXPECT_EQ(mMeshDocC::findPrototype(mzComStringC("MESHASM"))->getThis(), nullptr);
}

// ---- single cases: each acts on the case's IN and must end with OUT

// The eight corners of the box (a, b) mapped by matrix lie in the box (lo, hi).
::testing::AssertionResult holdsMappedCorners(const vec3& lo, const vec3& hi, const vec3& a, const vec3& b,
                                              const matrix4& matrix) {
  for (int corner = 0; corner < 8; ++corner) {
    const vec3 p =
        matrix.transformPoint({(corner & 1) ? b.x : a.x, (corner & 2) ? b.y : a.y, (corner & 4) ? b.z : a.z});
    if (p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z) {
      return ::testing::AssertionFailure()
             << "corner " << corner << " maps to (" << p.x << ", " << p.y << ", " << p.z << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(mMeshAsmC, SingleCasesEndWithTheExpectedTrees) {
  using actT = std::function<void(const mMeshAsmC& assembly)>;
  const actT calcMeshSize = [](const mMeshAsmC& assembly) { assembly.calcMeshSize(); };
  const struct {
    const char* name;
    actT act;
  } table[] = {
      {"UNIT_ZERO", [](const mMeshAsmC& assembly) { assembly.changeUnitBase(0.0, 0); }},
      {"AT_UNIT", [](const mMeshAsmC& assembly) { assembly.changeUnitBase(4.0, 0); }},
      {"NO_MAT_TRANSF", [](const mMeshAsmC& assembly) { assembly.transf(turnedAndMoved()); }},
      {"NO_MAT_UNIT", [](const mMeshAsmC& assembly) { assembly.changeUnitBase(2.0, 0); }},
      {"NO_MEMBERS", calcMeshSize},
      {"NO_BOXES", calcMeshSize},
      {"ONE_CORNER", calcMeshSize},
      {"TURN_90", calcMeshSize},
      {"TURN_45",
       [](const mMeshAsmC& assembly) {
         assembly.calcMeshSize();
         const mMeshMemberC member = assembly.getMembers().getItem(0);
         const mMeshSizeC box = mMeshPartC(member.getDocument().getThis(), false).getMeshSize();
         const mMeshSizeC size = assembly.getMeshSize();
         EXPECT_TRUE(holdsMappedCorners(size.getMinPk(), size.getMaxPk(), box.getMinPk(), box.getMaxPk(),
                                        member.getMatrix()));
       }},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.name);
    const metaObjectC in = cases().input(c.name);
    c.act(mMeshAsmC(in.getThis(), false));
    EXPECT_TRUE(sameTree(in.getThis(), cases().expected(c.name)));
  }
}

// ---- members

TEST(mMeshMemberC, DocumentPrefersTheAssemblyAndTheTestsAddNothing) {
  const metaObjectC member = metaObjectC::create(mzComStringC("MESHMEM"), true);
  const mMeshMemberC view(member.getThis(), false);
  EXPECT_FALSE(view.hasAsm());
  EXPECT_FALSE(view.hasPart());
  EXPECT_FALSE(view.getDocument().isValidObj());

  const metaTreePtrT part = member.addAttr(mzComStringC("MESHPART"));
  EXPECT_TRUE(view.hasPart());
  EXPECT_EQ(view.getDocument().getThis(), part);
  const metaTreePtrT assembly = member.addAttr(mzComStringC("MESHASM"));
  EXPECT_TRUE(view.hasAsm());
  EXPECT_EQ(view.getDocument().getThis(), assembly);
  // Nothing but the two documents.
  EXPECT_EQ(metaObjListContainerC(member.getThis(), false).countItems(), 2);
}

TEST(mMeshMemberC, MatrixReadsAsTheIdentityUnlessItHoldsSixteenNumbersAndIsWrittenWhole) {
  const metaObjectC member = metaObjectC::create(mzComStringC("MESHMEM"), true);
  const mMeshMemberC view(member.getThis(), false);
  EXPECT_FALSE(view.hasAttr(mzComStringC("MAT")));
  EXPECT_EQ(values(view.getMatrix()), values(matrix4::identity()));
  EXPECT_TRUE(view.hasAttr(mzComStringC("MAT")));
  const matrix4 m = turnedAndMoved();
  view.setMatrix(m);
  EXPECT_EQ(view.getMatrixItem().getAttrCount(), 16);
  EXPECT_EQ(values(view.getMatrix()), values(m));
  view.getExplosionMatrix().setValues(m.m, 3);
  stateE state = stateE::attrFound;
  EXPECT_EQ(values(view.getExplosionMatrix().get(state)), values(matrix4::identity()));
  EXPECT_EQ(state, stateE::attrNotFound);
}

TEST(mMeshAsmC, ViewsOfTheAssemblyReadItsElements) {
  const metaObjectC doc = assemblyFixture().input("ASSEMBLY");
  const mMeshAsmC assembly(doc.getThis(), false);
  stateE state = stateE::attrNotFound;
  EXPECT_DOUBLE_EQ(assembly.getAsmPrefs().getUnitBase(state), 1.0);
  EXPECT_EQ(state, stateE::attrFound);
  EXPECT_EQ(assembly.getAsmAttr().getClassificationInfo(state), mzComStringC("a1"));
  const mMeshMembersC members = assembly.getMembers();
  ASSERT_EQ(members.countItems(), 6);
  EXPECT_TRUE(mMeshAsmC::isValidClass(members.getItem(1).getDocument()));
  EXPECT_TRUE(mMeshPartC::isValidClass(members.getItem(2).getDocument()));
  EXPECT_FALSE(members.getItem(6).isValidObj());
  EXPECT_EQ(members.getItem(0).getExplosionMatrix().get(state).getTranslation(), vec3(0.0, 0.0, 50.8));
}

TEST(mMeshAsmC, ClassKeyTestHeapFactoryAndRegisteredPrototype) {
  const metaObjectC assembly = metaObjectC::create(mzComStringC("MESHASM"), true);
  const metaObjectC part = metaObjectC::create(mzComStringC("MESHPART"), true);
  EXPECT_TRUE(mMeshAsmC::isValidClass(assembly));
  EXPECT_FALSE(mMeshAsmC::isValidClass(part));
  EXPECT_FALSE(mMeshAsmC::isValidClass(mMeshAsmC()));
  mMeshAsmC* made = mMeshAsmC::newObject();
  EXPECT_FALSE(made->isValidObj());
  delete made;
  EXPECT_NE(dynamic_cast<mMeshAsmC*>(mMeshDocC::findPrototype(mzComStringC("MESHASM"))), nullptr);
  // Both prototypes stay registered side by side.
  EXPECT_NE(dynamic_cast<mMeshPartC*>(mMeshDocC::findPrototype(mzComStringC("MESHPART"))), nullptr);
}

// ---- forwarding into member documents

// Stands in for the part prototype: records each call and throws when bound to throwAt.
class probePartC : public mMeshPartC {
 public:
  struct callS {
    metaTreePtrT node;
    double unit;
    int32_t flag;
  };
  mutable std::vector<callS> calls;
  metaTreePtrT throwAt = nullptr;

  void changeUnitBase(double unit, int32_t flag) const override {
    calls.push_back({getThis(), unit, flag});
    if (throwAt && getThis() == throwAt) throw std::runtime_error("store failure");
  }
};

// An assembly whose second member is an assembly of one part; the first member is a part.
struct nestedAssemblyS {
  metaObjectC root = metaObjectC::create(mzComStringC("MESHASM"), true);
  metaTreePtrT outerPart = nullptr;
  metaTreePtrT innerPart = nullptr;

  nestedAssemblyS() {
    const mMeshMembersC members = mMeshAsmC(root.getThis(), false).getMembers();
    outerPart = members.addItem().addAttr(mzComStringC("MESHPART"));
    const mMeshAsmC inner(members.addItem().addAttr(mzComStringC("MESHASM")), false);
    innerPart = inner.getMembers().addItem().addAttr(mzComStringC("MESHPART"));
  }
};

TEST(mMeshAsmC, UnitChangeReachesEveryMemberDocumentWithTheFlagAndFreesThePrototypes) {
  registryOverlayC overlay(metaRegistryMesh);
  probePartC probe;
  registerPrototypeUtf8(metaRegistryMesh, "MESHPART", &probe, 5);
  const nestedAssemblyS doc;
  const mMeshDocC* assemblyPrototype = mMeshDocC::findPrototype(mzComStringC("MESHASM"));
  ASSERT_NE(assemblyPrototype, nullptr);

  mMeshDocC(doc.root.getThis(), false).changeUnitBase(2.0, 7);
  ASSERT_EQ(probe.calls.size(), 2u);
  EXPECT_EQ(probe.calls[0].node, doc.outerPart);
  EXPECT_EQ(probe.calls[1].node, doc.innerPart);
  for (const auto& call : probe.calls) {
    EXPECT_EQ(call.unit, 2.0);
    EXPECT_EQ(call.flag, 7);
  }
  EXPECT_EQ(assemblyPrototype->getThis(), nullptr);
  EXPECT_EQ(probe.getThis(), nullptr);

  // A failure deep inside the nesting leaves both prototypes free as well.
  probe.throwAt = doc.innerPart;
  probe.calls.clear();
  EXPECT_THROW(mMeshDocC(doc.root.getThis(), false).changeUnitBase(4.0, 0), std::runtime_error);
  EXPECT_EQ(probe.calls.size(), 2u);
  EXPECT_EQ(assemblyPrototype->getThis(), nullptr);
  EXPECT_EQ(probe.getThis(), nullptr);
}

}  // namespace
