// Making Solid Edge ready for a conversion against the Solid Edge stand-in in a simulated host:
// attaching, starting, quitting and the batch restart with the persistent counter in a temporary
// user folder, checked through the stand-in's journal; the online plug-in found through the host.
#include "solidedge/seApplication.h"
#include "solidedge/seLaunch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "hostTestSupport.h"
#include "seStandinTestSupport.h"
#include "selinkTestSupport.h"

namespace {

// A simulated host (the script of the case in tests/data) with the user folder of the restart
// counter emptied for every test, and a running Solid Edge.
class seLaunchTest : public seStandinTest {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(QUIL_TEST_BIN_DIR) / ("seLaunch_user_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ::setenv("tavorin_user", folder_.c_str(), 1);
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(std::string(QUIL_SOURCE_DIR) + "/" + selinkData + "/" + script()));
    seStandinTest::SetUp();
  }
  void TearDown() override {
    seStandinTest::TearDown();
    host_.stop();
    host_.unloadModules();
    ::unsetenv("tavorin_user");
    std::filesystem::remove_all(folder_);
  }
  virtual std::string script() const { return "launch-host.psx"; }
  static QuilCadComm::PersistentCounterC counter() {
    return QuilCadComm::PersistentCounterC(mzComStringC("%tavorin_user%/seiface.cfg"),
                                           mzComStringC("Batchhost"), mzComStringC("RestartCounter"), 0);
  }
  // A copy of the job of the case in launch.psx, owned by the view.
  static metaObjectC job(const char* name) {
    const metaFixtureC fixture(selinkData, "launch.psx");
    return copyTree(metaops::firstChild(fixture.caseNode(name)));
  }
  // Only the application's start flag and quit are journaled.
  static void journalStartAndQuit() {
    seControl().addJournalFilter("Application", "Setting59");
    seControl().addJournalFilter("Application", "Quit");
  }
  void expectFailuresAnswerTheirTexts(bool english);
  std::filesystem::path folder_;
  zentrovaHostC host_;
};

std::string responseOf(const metaObjectC& job) {
  return mDllIfaceExecuteIOC(job.getThis(), false).getResponseText().toStdString();
}

TEST_F(seLaunchTest, TheRestartFollowsTheLimitAndTheCounter) {
  struct caseS {
    const char* name;  // the case of launch-journal.psx
    bool batched;
    const char* job;  // of launch.psx
    int32_t counterBefore;
    int32_t counterAfter;
    bool restarted;
  };
  const caseS cases[] = {
      {"UNBATCHED", false, "LIMIT5", 7, 7, false},
      {"BELOW_LIMIT_0", true, "LIMIT5", 0, 0, false},
      {"BELOW_LIMIT_4", true, "LIMIT5", 4, 4, false},
      {"AT_LIMIT", true, "LIMIT5", 5, 0, true},
      {"OVER_LIMIT", true, "LIMIT5", 9, 0, true},
      // An absent limit reads 0: a restart before every batch job.
      {"NO_LIMIT", true, "NOLIMIT", 0, 0, true},
  };
  const metaFixtureC expected(selinkData, "launch-journal.psx");
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    seControl().reset();
    journalStartAndQuit();
    QuilCadComm::PersistentCounterC restartCounter = counter();
    restartCounter.setExecutionCounter(c.counterBefore);
    const metaObjectC options = job(c.job);
    seGenContextC context;
    context.application = app_;
    ASSERT_TRUE(context.builtFiles.add(mzComStringC("before.par")));
    IDispatch* before = app_.get();
    EXPECT_TRUE(
        prepareSE(c.batched, context, 3, mDllIfaceExecuteIOC(options.getThis(), false), restartCounter));
    EXPECT_EQ(restartCounter.getExecutionCounter(), c.counterAfter);
    EXPECT_EQ(responseOf(options), "");
    ASSERT_TRUE(context.application);
    EXPECT_EQ(context.application.get() != before, c.restarted) << "a new application after a restart";
    EXPECT_EQ(context.builtFiles.count(), c.restarted ? 0u : 1u) << "the context is replaced whole";
    EXPECT_TRUE(sameTree(journal().getThis(), expected.part(c.name, "OUT")));
    app_ = context.application;
    documents_ = secomtools::application::documents(app_.get());
  }
}

TEST_F(seLaunchTest, WithoutAnApplicationSolidEdgeIsStartedWithoutLookingAtTheLimit) {
  seControl().setRunning(0);
  documents_.reset();
  app_.reset();
  seControl().reset();
  journalStartAndQuit();
  QuilCadComm::PersistentCounterC restartCounter = counter();
  restartCounter.setExecutionCounter(9);
  const metaObjectC options = job("LIMIT5");
  seAppRefC appRef;
  appRef.cadInterface = mzComStringC("seiface");
  EXPECT_TRUE(prepareSE(true, appRef, 0, mDllIfaceExecuteIOC(options.getThis(), false), restartCounter));
  EXPECT_TRUE(appRef.application) << "attached to the started one";
  EXPECT_EQ(appRef.cadInterface, mzComStringC("seiface")) << "the 2D reference is reattached";
  EXPECT_EQ(restartCounter.getExecutionCounter(), 9);
  const metaFixtureC expected(selinkData, "launch-journal.psx");
  EXPECT_TRUE(sameTree(journal().getThis(), expected.part("STARTED", "OUT")));
  app_ = appRef.application;
}

// A failed start, quit or restart: false, the case's text (German, or English with the module's
// catalogs registered under the installation language "en") and the counter at 0.
void seLaunchTest::expectFailuresAnswerTheirTexts(bool english) {
  struct caseS {
    const char* name;
    bool attached;      // the context holds the running application
    bool refuseQuit;    // the application's Quit fails
    bool notInstalled;  // no registry entry for Solid Edge
    const char* text;
    const char* englishText;
  };
  const caseS cases[] = {
      {"start", false, false, true, "Cad System sollte gestartet werden.",
       "The CAD system should have been started."},
      {"quit", true, true, false, "Cad System konnte nicht geschlossen werden.",
       "The CAD system could not be closed."},
      {"restart", true, false, true, "Cad System konnte nicht gestartet werden.",
       "The CAD system could not be started."},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    seControl().reset();
    seControl().setRunning(1);
    seAppRefC running;
    (void)getRunningSolidEdge(running);
    QuilCadComm::PersistentCounterC restartCounter = counter();
    restartCounter.setExecutionCounter(6);
    if (c.refuseQuit) seControl().addRule("Application", "Quit", 0, static_cast<int32_t>(E_FAIL));
    if (!c.attached) {
      seControl().setRunning(0);
      running.application.reset();
    }
    seGenContextC context;
    context.application = running.application;
    running.application.reset();
    // Without the registry entry, neither a start nor the check for a running one finds Solid Edge.
    if (c.notInstalled) win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    const metaObjectC options = job("LIMIT5");
    EXPECT_FALSE(prepareSE(true, context, 0, mDllIfaceExecuteIOC(options.getThis(), false), restartCounter));
    EXPECT_EQ(responseOf(options), english ? c.englishText : c.text);
    EXPECT_EQ(restartCounter.getExecutionCounter(), 0);
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
  }
  seControl().reset();
  seControl().setRunning(1);
  seAppRefC running;
  app_ = getRunningSolidEdge(running).application;
}

TEST_F(seLaunchTest, AFailedStartOrQuitAnswersFalseWithItsText) { expectFailuresAnswerTheirTexts(false); }

TEST_F(seLaunchTest, TheTextsComeFromTheModulesCatalogsInTheInstallationLanguage) {
  ASSERT_EQ(::setenv("TAVORIN_LANGUAGE", "en", 1), 0);
  // Loaded into the running host, the module registers its catalogs at once.
  ASSERT_TRUE(host_.loadModules({"selink103.so"}));
  expectFailuresAnswerTheirTexts(true);
  ::unsetenv("TAVORIN_LANGUAGE");
}

TEST_F(seLaunchTest, LaunchAndQuitAnswerWhatTheTableOfRunningObjectsShows) {
  documents_.reset();
  app_.reset();
  EXPECT_EQ(quitSE(), 1);
  EXPECT_FALSE(createForLocal().application) << "none runs";
  EXPECT_EQ(quitSE(), 1) << "nothing to quit";
  EXPECT_EQ(LaunchSE(), 1);
  const seGenContextC context = createForLocal();
  EXPECT_TRUE(context.application);
  EXPECT_EQ(context.builtFiles.count(), 0u);
  EXPECT_EQ(context.cadInterface, mzComStringC(""));
  EXPECT_EQ(context.errorText, mzComStringC(""));
  app_ = context.application;
}

TEST_F(seLaunchTest, ACallMarshalledToTheWaitingThreadCompletesWhileTheStartIsHeld) {
  seControl().setRunning(0);
  documents_.reset();
  app_.reset();
  const pingOwnedConnectionS connection = connectionOwnedByPing();
  ASSERT_TRUE(connection.conn.isValid());
  mzIDispatchC conn = connection.conn;
  pingC* const owner = connection.owner;
  seControl().holdStartup(1);
  // The host calls the owner back once registered; the start is released only after that call
  // has come through (or, should it never come, after a minute, so that the test ends).
  std::atomic<bool> pingedWhileHeld{false};
  std::thread releaser([&] {
    for (int round = 0; round < 600 && owner->pinged == 0; ++round)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pingedWhileHeld = owner->pinged == 7;
    seControl().holdStartup(0);
  });
  mzComVariantC result;
  ASSERT_EQ(conn.invoke(mzComStringC("Register"), mzComVariantArrayC(), result), 0u);
  EXPECT_EQ(LaunchSE(), 1);
  releaser.join();
  EXPECT_TRUE(pingedWhileHeld) << "the call was served while the worker waited";
  EXPECT_EQ(owner->thread, std::this_thread::get_id()) << "on the waiting thread";
  host_.simulation()->waitForCallbacks();
  seAppRefC running;
  app_ = getRunningSolidEdge(running).application;
  EXPECT_TRUE(app_);
}

// The host of launch-online.psx has the online plug-in's running object.
class seOnlinePluginTest : public seLaunchTest {
 protected:
  std::string script() const override { return "launch-online.psx"; }
};

TEST_F(seLaunchTest, WithoutTheOnlinePluginsObjectVerifyAnswersZero) {
  mzComPtrC onlinePlugin;
  EXPECT_EQ(VerifyOnlinePluginRunning(onlinePlugin), 0);
  EXPECT_FALSE(onlinePlugin.isValid());
}

TEST_F(seOnlinePluginTest, TheOnlinePluginsObjectIsFoundAndKept) {
  mzComPtrC onlinePlugin;
  EXPECT_EQ(VerifyOnlinePluginRunning(onlinePlugin), 1);
  EXPECT_TRUE(onlinePlugin.isValid());
  mzComVariantC answer;
  EXPECT_EQ(mzIDispatchC(onlinePlugin).invoke(mzComStringC("Ping"), mzComVariantArrayC(), answer), 0u)
      << "the host's object";
}

}  // namespace

TEST(VerifyOnlinePluginRunning, WithoutAnEngineAnswersZero) {
  mzComPtrC onlinePlugin;
  EXPECT_EQ(VerifyOnlinePluginRunning(onlinePlugin), 0);
  EXPECT_FALSE(onlinePlugin.isValid());
}
