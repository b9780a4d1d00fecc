// The program's own registrations in a test program named as a generator (wfgen5, wfgen4 or
// wfgen3, its module name), on the simulated host in-process: at engine start the resource
// bundle, the translation domain and, last, the translator plug-in with the host's format manager;
// the module's user texts in the language of the run; the application proxy's release. Each case
// runs in a process of its own, so each starts the engine once with its language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "QuilCadComm/QuilCadComm.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCore/loader/mzComEngine.h"
#include "proe/ProEWildfireProxy.h"
#include "translatorTestSupport.h"

namespace {

const std::string release = std::to_string(QUIL_WILDFIRE_VERSION);
const char* const userText = "Komponente konnte nicht ersetzt werden";

class wfgenModule : public translatorHostTest {
 protected:
  // Starts the engine in the language, which attaches this program's registrations.
  void startIn(const char* language) {
    ASSERT_EQ(setenv("TAVORIN_LANGUAGE", language, 1), 0);
    mzComPtrT<mzIComEngine> engine;
    ASSERT_EQ(mzComGetEngine(engine), 0u);
  }
  void TearDown() override {
    unsetenv("TAVORIN_LANGUAGE");
    translatorHostTest::TearDown();
  }
};

TEST_F(wfgenModule, ServerInitRegistersResourcesDomainAndLastThePlugin) {
  startIn("en");
  EXPECT_EQ(QuilCadComm::moduleName().toStdString(), "wfgen" + release);
  const long resource = positionOf("registerResource");
  const long domain = positionOf("registerTranslation wfgen" + release);
  const long plugin = positionOf("zkttools.geoformatmgr: registerPlugin ProEWildfirePlugin");
  EXPECT_GE(resource, 0);
  EXPECT_GT(domain, resource);
  EXPECT_GT(plugin, domain);
  EXPECT_EQ(count("zkttools.geoformatmgr: registerPlugin ProEWildfirePlugin"), 1);
}

TEST_F(wfgenModule, UserTextsAreEnglishInEnglish) {
  startIn("en");
  EXPECT_EQ(QuilCadComm::translateModuleText(userText).toStdString(), "The component could not be replaced");
}

TEST_F(wfgenModule, UserTextsStayGermanInGerman) {
  startIn("de");
  EXPECT_EQ(QuilCadComm::translateModuleText(userText).toStdString(), userText);
}

TEST_F(wfgenModule, TheApplicationProxyAnswersTheRelease) {
  startIn("en");
  ProEWildfireProxy proxy;
  mzComStringC version;
  EXPECT_EQ(proxy.getCadVersion(version), 0u);
  EXPECT_EQ(version.toStdString(), release);
}

}  // namespace
