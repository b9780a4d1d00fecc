// Script modules of the host's script manager and expressions of its communication service.
#include "QuilCadComm/scriptModules.h"

#include <gtest/gtest.h>

#include "QuilCore/loader/mzComLastError.h"
#include "commTestSupport.h"

namespace {

// Checks loading, finding and evaluating scripts through the host's script objects, once with a
// script's answers and once on a bare engine. Modules come back as objects that are empty on
// failure, while an expression returns 1 or 0 and writes its result into the caller's variant.
class scriptModulesTest : public commHostTest {
 protected:
  void TearDown() override {
    commHostTest::TearDown();
    mzComGetLastErrorSlot()->detach();
  }
};

TEST_F(scriptModulesTest, ModulesAreLoadedAndFoundThroughTheScriptManagerAndExpressionsEvaluated) {
  startWith("modules.psx");
  EXPECT_FALSE(
      QuilCadComm::loadVBSModule(mzComStringC("Sub Main : End Sub"), mzComStringC("broken")).isValid());
  const mzIDispatchC tools = QuilCadComm::loadVBSModule(mzComStringC("tools.vbs"), mzComStringC("tools"));
  ASSERT_TRUE(tools.isValid());
  // Looking a module up by its name gives the very object that loading returned.
  EXPECT_EQ(QuilCadComm::getVBSModule(mzComStringC("tools")).iface(), tools.iface());
  EXPECT_FALSE(QuilCadComm::getVBSModule(mzComStringC("never")).isValid());
  // Filled beforehand so that a result written by the evaluation can be told from a variant left
  // alone.
  mzComVariantC value("unchanged");
  EXPECT_EQ(QuilCadComm::evalVBSExpression(mzComStringC("6*7"), value), 1);
  EXPECT_EQ(value.toInt(), 42);
  // Set back, as the variant holds 42 by now.
  value = "unchanged";
  // The failed evaluation returns 0 and must leave the caller's value as it was.
  EXPECT_EQ(QuilCadComm::evalVBSExpression(mzComStringC("6*"), value), 0);
  EXPECT_EQ(value.toString().toStdString(), "unchanged");
  EXPECT_TRUE(journalIsFile(simulation(), commDataPath("modules.journal.psx")));
}

TEST_F(scriptModulesTest, WithoutTheHostsObjectsNothingIsLoadedOrEvaluated) {
  ASSERT_TRUE(host_.start(QUIL_INST_DIR));  // an engine without the host's services and classes
  // Without a script manager the two module functions below have nothing to ask and give empty
  // objects.
  EXPECT_FALSE(QuilCadComm::getScriptManager().isValid());
  EXPECT_FALSE(QuilCadComm::loadVBSModule(mzComStringC("tools.vbs"), mzComStringC("tools")).isValid());
  EXPECT_FALSE(QuilCadComm::getVBSModule(mzComStringC("tools")).isValid());
  mzComVariantC value("unchanged");
  EXPECT_EQ(QuilCadComm::evalVBSExpression(mzComStringC("6*7"), value), 0);
  EXPECT_EQ(value.toString().toStdString(), "unchanged");
}

}  // namespace
