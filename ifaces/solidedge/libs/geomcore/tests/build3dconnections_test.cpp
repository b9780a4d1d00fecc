// The connection points' handler through the 3D driver against the Solid Edge stand-in and the
// simulated host: each case of connections.psx builds its part (IN) in a folder of its own; the
// coordinate systems of the saved part (SAVED), the handler's log (LOG) and the calls of the
// coordinate systems (SOLIDEDGE) are compared with the case's trees.
#include "solidedge/build3dconnections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/tests/m3dLogSupport.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "seCaseFolderTestSupport.h"
#include "seStandinTestSupport.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seDocument.h"
#include "solidedge/segen3d.h"

namespace {

namespace fs = std::filesystem;
using namespace selink;

const metaFixtureC& fixture() {
  static const metaFixtureC f(dataFolderInSource, "connections.psx");
  return f;
}

class build3dConnectionsTest : public seCaseFolderTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    enterOwnFolder("build3dconnections", {fromData("template part.par")});
    seStandinTest::SetUp();
  }
};

TEST_P(build3dConnectionsTest, EachPointGetsASystemNamedAfterIt) {
  const char* name = GetParam();
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));
  ASSERT_TRUE(host_.startSimulation(dataFolder + "/gen3dHost.psx"));
  seControl().reset();
  seControl().addJournalFilter("CoordinateSystems", nullptr);
  seControl().addJournalFilter("CoordinateSystem", nullptr);
  const m3dMessageLogC log;
  ASSERT_TRUE(log.ready());
  seGenContextC context;
  context.application = app_;
  context.cadInterface = mzComStringC("seiface");
  const metaObjectC document = copyTree(fixture().part(name, "IN"));
  adjustableFlags occProps;
  EXPECT_EQ(seGen3d(context, document.getThis(), occProps), 1) << context.errorText.toLocal8Bit();
  const metaObjectC saved = readTree(dir_ / "out" / "bolt.par");
  EXPECT_TRUE(sameTree(childNamed(saved.getThis(), "COORDINATESYSTEMS"), fixture().part(name, "SAVED")));
  EXPECT_EQ(log.messages("build3dconnections.cpp"), textsOf(childNamed(fixture().caseNode(name), "LOG")));
  const metaObjectC calls = journal();
  EXPECT_TRUE(sameTree(calls.getThis(), fixture().part(name, "SOLIDEDGE")));
}

INSTANTIATE_TEST_SUITE_P(points, build3dConnectionsTest, ::testing::Values("NONE", "SAME_NAME", "EMPTY_NAME"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// A point for which no coordinate system is made ends the handler; the systems before it keep
// their names.
TEST_F(seStandinTest, AConnectionPointWithoutSystemEndsTheHandler) {
  const dispPtrT part = addDocument("SolidEdge.PartDocument");
  const metaObjectC connections = parseTree(
      "CONNECT( CONNPOINT( NAME(\"a\") MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0) "
      ") "
      "CONNPOINT( NAME(\"b\") MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 1.0 0.0 0.0 1.0) ) )");
  const metaObjectC neutral = parseTree("PART( NAME(\"bolt\") )");
  gen3dPartC built(m3dPartC(neutral.getThis(), false), part.get());
  seControl().addResultRule("CoordinateSystems", "AddByMatrixReference", 2, 0);
  meta3dComConnectionsC handler;
  myMetaReaderC reader;
  try {
    handler.execute(reader, metaops::firstChild(connections.getThis()), &built);
    ADD_FAILURE() << "no failure";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
  const dispPtrT systems = document::coordinateSystems(part.get());
  // The stand-in made the second one, which the handler did not receive.
  ASSERT_EQ(static_cast<LONG>(callById(systems.get(), 5, DISPATCH_PROPERTYGET)), 2);
  const auto nameOf = [&](int32_t index) {
    return mzComStringC(static_cast<_bstr_t>(
                            callById(collection::item(systems.get(), index).get(), 5, DISPATCH_PROPERTYGET)))
        .toLocal8Bit();
  };
  EXPECT_EQ(nameOf(1), "a_SYS");
  EXPECT_EQ(nameOf(2), "");
}

}  // namespace
