// The Insight connector as a host script uses it: got by name from the link's application proxy
// on the Solid Edge stand-in's application, its members called by name; the stand-in's journal and
// Insight server compared with the fixtures in data/, the log file read back.
#include "insight/insight.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyFactory.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cadWinTestSupport.h"
#include "seConnectorTestSupport.h"
#include "seStandinTestSupport.h"
#include "secomtoolsProxy.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocuments.h"
#include "translatorTestSupport.h"
#include "zentrova/zentrovaHost.h"

namespace {

namespace fs = std::filesystem;

const std::string insightData = std::string(QUIL_SOURCE_DIR) + "/ifaces/solidedge/libs/insight/tests/data";
// The cache folder, relative to the test's folder, so that journals name it the same everywhere.
constexpr const char* cacheFolder = "insight-cache";

// A host with the engine running, a Solid Edge stand-in application with the test's Insight
// server (data/server.insight, paths below data/) and cache folder, and the link's application
// proxy on it.
class insightTest : public connectorTestC {
 protected:
  void prepare() override {
    fs::remove_all(cacheFolder);
    fs::create_directories(cacheFolder);
    resetServer();
  }
  void finish() override { fs::remove_all(cacheFolder); }
  // An empty journal, the server of data/server.insight and the cache folder.
  static void resetServer() {
    seControl().reset();
    seControl().setRoot(insightData.c_str());
    ASSERT_EQ(seControl().readInsight((insightData + "/server.insight").c_str()), 0);
    seControl().setInsightCache(cacheFolder);
  }
  // What a script's GetObject("iface.solidedgeinsight") on the application proxy answers.
  mzIDispatchC connector() const { return connectorNamed("iface.solidedgeinsight"); }
  // The server as the stand-in writes it, owned by the view.
  static metaObjectC server() { return serverWritten(seControl().writeInsight); }
  // Sets the application's flag 18.
  void putFlag18(bool value) {
    (void)secomtools::callById(app_.get(), 18, DISPATCH_PROPERTYPUT, {secomtools::vbool(value)});
  }
  bool flag18() { return static_cast<bool>(secomtools::callById(app_.get(), 18, DISPATCH_PROPERTYGET)); }
  static std::string flagHistory() {
    char buffer[256] = {};
    (void)seControl().flagHistory(buffer, sizeof buffer);
    return buffer;
  }
};

TEST_F(insightTest, GetObjectGivesANewConnectorAtEveryCall) {
  mzIDispatchC first, second;
  ASSERT_NO_FATAL_FAILURE(twoConnectorsNamed("iface.solidedgeinsight", first, second));
  for (const mzIDispatchC& object : {first, second}) {
    const connectorAnswerS answer = callByName(object, "IsInsightSupported", {});
    EXPECT_EQ(answer.status, 0u);
    EXPECT_EQ(answer.result.toInt(), 1);
  }
}

TEST_F(insightTest, EveryMemberCallsTheInsightObjectAsTheFixtureSays) {
  struct caseS {
    const char* fixture;  // the case of data/members.psx
    const char* member;
    std::vector<mzComVariantC> arguments;
    const char* result;  // as text
    std::vector<std::string> messages;
  };
  const std::string bolt = "vault/parts/bolt.par";
  const std::string nut = "vault/parts/nut.par";
  const caseS cases[] = {
      {"FOLDER_PRESENT", "FolderExists", {"vault/parts"}, "1", {}},
      {"FOLDER_ABSENT", "FolderExists", {"vault/tools"}, "0", {}},
      {"FILE_PRESENT", "FileExists", {bolt.c_str()}, "1", {}},
      {"FILE_ABSENT", "FileExists", {nut.c_str()}, "0", {}},
      {"CREATE_FOLDER", "CreateFolder", {"vault/tools"}, "1", {}},
      {"CACHE_PATH", "GetCachePath", {}, cacheFolder, {}},
      {"CHECK_IN_ACTIVE_NONE", "CheckInActiveDoc", {"any text"}, "1", {}},
      {"CHECK_IN", "CheckInDocument", {nut.c_str()}, "1", {}},
      {"CHECK_OUT", "CheckOutDocument", {bolt.c_str()}, "1", {}},
      {"CHECK_OUT_MISSING", "CheckOutDocument", {nut.c_str()}, "0", {nut + " does not exist"}},
      {"SUPPORTED", "IsInsightSupported", {}, "1", {}},
      {"CREDENTIALS", "SetInsightUserNamePassword", {"usr-Q7k", "pw-Z9x", "dom-K4w", "srv-M2j"}, "1", {}},
      {"DEVELOPER_LOG_ON", "EnableDeveloperLog", {mzComVariantC(true)}, "1", {}},
      {"DEVELOPER_LOG_OFF", "EnableDeveloperLog", {mzComVariantC(false)}, "1", {}},
      {"DOWNLOAD",
       "DownloadDocumentFromServer",
       {bolt.c_str()},
       "1",
       {std::string("Local Path:") + cacheFolder, "File exists on server: " + bolt}},
      {"DOWNLOAD_MISSING",
       "DownloadDocumentFromServer",
       {nut.c_str()},
       "0",
       {std::string("Local Path:") + cacheFolder, "not found on server"}},
      {"DOCUMENT_STATE", "setInsightDocumentState", {bolt.c_str(), 3}, "1", {}},
      {"DOCUMENT_STATE_MISSING", "setInsightDocumentState", {nut.c_str(), 3}, "0", {}},
  };
  const metaFixtureC fixture("ifaces/solidedge/libs/insight/tests/data", "members.psx");
  const metaObjectC unchanged = readTree(insightData + "/server.insight");
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.fixture);
    resetServer();
    const mzIDispatchC insight = connector();
    const logCaptureC log;
    const connectorAnswerS answer = callByName(insight, c.member, c.arguments);
    ASSERT_EQ(answer.status, 0u) << descriptionOf(answer.exception.iface());
    EXPECT_EQ(answer.result.toString().toStdString(), c.result);
    EXPECT_EQ(log.messages(), c.messages);
    EXPECT_TRUE(sameTree(journal().getThis(), casePart(fixture, c.fixture, "CALLS")));
    const metaTreePtrT expectedServer = casePart(fixture, c.fixture, "SERVER");
    EXPECT_TRUE(sameTree(server().getThis(), expectedServer ? expectedServer : unchanged.getThis()));
  }
  // The download's copy is the server file's source.
  EXPECT_TRUE(sameTree(readTree(fs::path(cacheFolder) / "bolt.par").getThis(),
                       readTree(insightData + "/bolt.par").getThis()));
}

TEST_F(insightTest, CheckInActiveDocReadsTheFullNameThroughTheInterfaceOfTheTable) {
  struct caseS {
    long interfaceSet;  // the application's property 76
    long type;          // the active document's "Type"
  };
  // The seven rows of the table, then a document that lacks the interface its row names: the
  // name stays empty.
  const caseS cases[] = {{3, 3}, {10, 6}, {10, 10}, {0, 1}, {7, 4}, {0, 9}, {0, 8}, {0, 3}};
  for (const caseS& c : cases) {
    seControl().setNextKind(c.type);
    const secomtools::dispPtrT document = addDocument("SolidEdge.PartDocument");
    ASSERT_TRUE(document);
    // Saved into the cache folder, which the test removes: the name tells the row.
    const std::string name = "type" + std::to_string(c.type) + "-" + std::to_string(c.interfaceSet) + ".doc";
    secomtools::document::saveAs(document.get(), _bstr_t((std::string(cacheFolder) + "/" + name).c_str()));
  }
  // Each document in turn the active one, the property as its row says; only the check-ins are
  // journaled.
  resetServer();
  seControl().addJournalFilter("Insight", "CheckInDocumentsToServer");
  const mzIDispatchC insight = connector();
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    const secomtools::dispPtrT document =
        secomtools::documents::item(documents_.get(), static_cast<int32_t>(k + 1));
    _variant_t ignored;
    ASSERT_EQ(selink::dispatchCallC().callMethod(document.get(), _bstr_t(u"Activate"), ignored), 0);
    (void)secomtools::callById(app_.get(), 76, DISPATCH_PROPERTYPUT, {_variant_t(cases[k].interfaceSet)});
    const connectorAnswerS answer = callByName(insight, "CheckInActiveDoc", {static_cast<int32_t>(k)});
    EXPECT_EQ(answer.status, 0u);
    EXPECT_EQ(answer.result.toInt(), 1);
  }
  EXPECT_TRUE(sameTree(journal().getThis(), readTree(insightData + "/activeDocuments.journal").getThis()));
}

TEST_F(insightTest, CheckInActiveDocMakesTheCallsOfTheFixture) {
  seControl().setNextKind(3);
  const secomtools::dispPtrT document = addDocument("SolidEdge.AssemblyDocument");
  ASSERT_TRUE(document);
  secomtools::document::saveAs(document.get(), _bstr_t((std::string(cacheFolder) + "/frame.asm").c_str()));
  (void)secomtools::callById(app_.get(), 76, DISPATCH_PROPERTYPUT, {_variant_t(3L)});
  resetServer();
  const connectorAnswerS answer = callByName(connector(), "CheckInActiveDoc", {"ignored"});
  EXPECT_EQ(answer.status, 0u);
  EXPECT_EQ(answer.result.toInt(), 1);
  const metaFixtureC fixture("ifaces/solidedge/libs/insight/tests/data", "members.psx");
  EXPECT_TRUE(sameTree(journal().getThis(), casePart(fixture, "CHECK_IN_ACTIVE", "CALLS")));
  EXPECT_TRUE(sameTree(server().getThis(), casePart(fixture, "CHECK_IN_ACTIVE", "SERVER")));
}

TEST_F(insightTest, CheckInDocumentLeavesFlag18AsItWas) {
  struct caseS {
    bool before;
    bool failing;  // the check-in call fails
    int32_t result;
  };
  const caseS cases[] = {{true, false, 1}, {false, false, 1}, {true, true, 0}, {false, true, 0}};
  for (const caseS& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + (c.failing ? " failing" : ""));
    putFlag18(c.before);
    resetServer();
    if (c.failing) seControl().addRule("Insight", "CheckInDocumentsToServer", 0, E_FAIL);
    const logCaptureC log;
    const connectorAnswerS answer = callByName(connector(), "CheckInDocument", {"vault/parts/bolt.par"});
    EXPECT_EQ(answer.status, 0u);
    EXPECT_EQ(answer.result.toInt(), c.result);
    EXPECT_EQ(flag18(), c.before);
    // Every value put to 18 since the history began: the test's, false for the call, the old one.
    const std::string was = c.before ? "1\n" : "0\n";
    EXPECT_EQ(flagHistory().substr(flagHistory().size() - 6), was + "0\n" + was);
    EXPECT_EQ(log.messages(), c.failing
                                  ? std::vector<std::string>{"Exception in insight->CheckInDocumentsToServer"}
                                  : std::vector<std::string>{});
  }
}

TEST_F(insightTest, WithoutAnInsightObjectSevenMembersSaySoAndAllAnswer0) {
  struct caseS {
    const char* member;
    std::vector<mzComVariantC> arguments;
    bool logged;
  };
  const caseS cases[] = {
      {"FolderExists", {"vault/parts"}, true},
      {"FileExists", {"vault/parts/bolt.par"}, true},
      {"CreateFolder", {"vault/tools"}, true},
      {"CheckInDocument", {"vault/parts/bolt.par"}, true},
      {"CheckInActiveDoc", {""}, true},
      {"CheckOutDocument", {"vault/parts/bolt.par"}, true},
      {"IsInsightSupported", {}, true},
      {"EnableDeveloperLog", {mzComVariantC(true)}, false},
      {"SetInsightUserNamePassword", {"a", "b", "c", "d"}, false},
      {"DownloadDocumentFromServer", {"vault/parts/bolt.par"}, false},
      {"setInsightDocumentState", {"vault/parts/bolt.par", 2}, false},
  };
  seControl().setInsightPresent(0);
  seControl().addJournalFilter("Insight", nullptr);
  const mzIDispatchC insight = connector();
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.member);
    const logCaptureC log;
    const connectorAnswerS answer = callByName(insight, c.member, c.arguments);
    EXPECT_EQ(answer.status, 0u);
    EXPECT_EQ(answer.result.toInt(), 0);
    EXPECT_EQ(log.messages(), c.logged ? std::vector<std::string>{"Insight Interface is not available"}
                                       : std::vector<std::string>{});
  }
  EXPECT_TRUE(sameTree(journal().getThis(), readTree(insightData + "/none.journal").getThis()))
      << "no call reached an Insight object";
}

// Every member with its arguments, for the failure tests.
struct memberS {
  const char* name;
  std::vector<mzComVariantC> arguments;
};
const std::vector<memberS>& everyMember() {
  static const std::vector<memberS> members = {
      {"FolderExists", {"vault/parts"}},
      {"FileExists", {"vault/parts/bolt.par"}},
      {"CreateFolder", {"vault/tools"}},
      {"GetCachePath", {}},
      {"CheckInActiveDoc", {""}},
      {"CheckInDocument", {"vault/parts/bolt.par"}},
      {"CheckOutDocument", {"vault/parts/bolt.par"}},
      {"IsInsightSupported", {}},
      {"SetInsightUserNamePassword", {"usr-Q7k", "pw-Z9x", "dom-K4w", "srv-M2j"}},
      {"EnableDeveloperLog", {mzComVariantC(true)}},
      {"DownloadDocumentFromServer", {"vault/parts/bolt.par"}},
      {"setInsightDocumentState", {"vault/parts/bolt.par", 2}},
  };
  return members;
}

TEST_F(insightTest, WithoutAnApplicationEveryMemberFailsWithEPointerBeforeAnyCatchAll) {
  auto* empty = new SolidEdgeBaseProxyC(nullptr);
  const mzComPtrC held(empty->getControllingObject());
  mzIDispatchC out;
  ASSERT_EQ(empty->getObject(mzComStringC("iface.solidedgeinsight"), out), 0u);
  ASSERT_TRUE(out.isValid());
  for (const memberS& m : everyMember()) {
    SCOPED_TRACE(m.name);
    const logCaptureC log;
    const connectorAnswerS answer = callByName(out, m.name, m.arguments);
    EXPECT_EQ(answer.status, 1u);
    EXPECT_EQ(sourceOf(answer.exception.iface()), m.name);
    EXPECT_EQ(descriptionOf(answer.exception.iface()), _com_error(E_POINTER).ErrorMessage());
    EXPECT_TRUE(log.messages().empty()) << "no catch-all text";
  }
}

TEST_F(insightTest, InjectedFailuresGiveTheCatchAllTextsOrTheMachinerysReport) {
  struct caseS {
    const char* member;
    std::vector<mzComVariantC> arguments;
    const char* failingClass;
    const char* failingMember;
    std::vector<std::string> messages;  // a catch-all's: the call answers 0
    bool report;                        // else the call fails with the machinery's report
  };
  const std::string bolt = "vault/parts/bolt.par";
  const std::string localPath = std::string("Local Path:") + cacheFolder;
  const caseS cases[] = {
      {"FolderExists",
       {"vault/parts"},
       "Insight",
       "FolderExists",
       {"Exception in insight->FolderExists"},
       false},
      {"FileExists", {bolt.c_str()}, "Insight", "FileExists", {"Exception in insight->FileExists"}, false},
      {"CreateFolder",
       {"vault/tools"},
       "Insight",
       "CreateFolders",
       {"Exception in insight->CreateFolder"},
       false},
      {"CheckInDocument",
       {bolt.c_str()},
       "Insight",
       "CheckInDocumentsToServer",
       {"Exception in insight->CheckInDocumentsToServer"},
       false},
      {"CheckInDocument",
       {bolt.c_str()},
       "Application",
       "Setting18",
       {"Exception in insight->CheckInDocumentsToServer"},
       false},
      {"CheckInActiveDoc",
       {""},
       "Insight",
       "CheckInDocumentsToServer",
       {"Exception in insight->CheckInDocumentsToServer"},
       false},
      // A failing read of the active document leaves the name empty; the check-in goes on.
      {"CheckInActiveDoc", {""}, "Application", "ActiveDocument", {}, false},
      {"CheckOutDocument",
       {bolt.c_str()},
       "Insight",
       "CheckOutDocumentsFromServer",
       {"Exception in insight->CheckOutDocumentsFromServer"},
       false},
      {"CheckOutDocument",
       {bolt.c_str()},
       "Insight",
       "FileExists",
       {"Exception in insight->FileExists", bolt + " does not exist"},
       false},
      {"DownloadDocumentFromServer",
       {bolt.c_str()},
       "Insight",
       "FileExists",
       {localPath, "exception on download"},
       false},
      {"DownloadDocumentFromServer",
       {bolt.c_str()},
       "Insight",
       "DownloadDocument",
       {localPath, "File exists on server: " + bolt, "exception on download"},
       false},
      {"DownloadDocumentFromServer", {bolt.c_str()}, "Application", "GetGlobalParameter", {}, true},
      {"GetCachePath", {}, "Application", "GetGlobalParameter", {}, true},
      {"IsInsightSupported", {}, "Insight", "IsSupported", {}, true},
      {"EnableDeveloperLog", {mzComVariantC(true)}, "Insight", "EnableDeveloperLog", {}, true},
      {"setInsightDocumentState", {bolt.c_str(), 2}, "Insight", "SetDocumentState", {}, true},
      // Reading the Insight object comes before every catch-all.
      {"FolderExists", {"vault/parts"}, "Application", "Insight", {}, true},
      {"CheckOutDocument", {bolt.c_str()}, "Application", "Insight", {}, true},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " with " + c.failingClass + "." + c.failingMember);
    resetServer();
    seControl().addRule(c.failingClass, c.failingMember, 0, E_FAIL);
    const logCaptureC log;
    const connectorAnswerS answer = callByName(connector(), c.member, c.arguments);
    EXPECT_EQ(log.messages(), c.messages);
    if (!c.report) {
      EXPECT_EQ(answer.status, 0u);
      const bool goesOn = std::string(c.failingMember) == "ActiveDocument";
      EXPECT_EQ(answer.result.toInt(), goesOn ? 1 : 0);
      continue;
    }
    // The member's failure, then the report of the call on the object.
    EXPECT_EQ(answer.status, 1u);
    EXPECT_EQ(sourceOf(answer.exception.iface()), c.member);
    EXPECT_EQ(descriptionOf(answer.exception.iface()), _com_error(E_FAIL).ErrorMessage());
    const mzComPtrT<mzIException> report = innerOf(answer.exception.iface());
    EXPECT_NE(sourceOf(report.iface()).find("' on object 'insightProxyC'"), std::string::npos)
        << sourceOf(report.iface());
    EXPECT_EQ(descriptionOf(report.iface()), "runtime error");
  }
}

TEST_F(insightTest, NoCredentialTextReachesTheLogTheJournalOrAFailureReport) {
  const std::vector<mzComVariantC> credentials = {"usr-Q7k", "pw-Z9x", "dom-K4w", "srv-M2j"};
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "failing" : "succeeding");
    resetServer();
    if (failing) seControl().addRule("Insight", "SetCredentials", 0, E_FAIL);
    const logCaptureC log(true);
    log.control()->setDefaultThreshold(0);
    const connectorAnswerS answer = callByName(connector(), "SetInsightUserNamePassword", credentials);
    EXPECT_EQ(answer.status, failing ? 1u : 0u);
    // The member's trace names it alone.
    std::vector<std::string> own;
    for (const std::string& line : log.traces())
      if (line.find("SetInsight") != std::string::npos) own.push_back(line);
    EXPECT_EQ(own, std::vector<std::string>{"0 SetInsightUserNamePassword"});
    const std::string logged = log.text();
    const std::string journaled = canon(journal().getThis());
    std::string reported;
    for (mzComPtrT<mzIException> e = answer.exception; e.isValid(); e = innerOf(e.iface()))
      reported += sourceOf(e.iface()) + " " + descriptionOf(e.iface()) + "\n";
    if (failing) {
      EXPECT_EQ(sourceOf(answer.exception.iface()), "SetInsightUserNamePassword");
      EXPECT_FALSE(innerOf(answer.exception.iface()).isValid()) << "no report naming the arguments";
    }
    for (const char* secret : {"usr-Q7k", "pw-Z9x", "dom-K4w", "srv-M2j"}) {
      EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " in the log";
      EXPECT_EQ(journaled.find(secret), std::string::npos) << secret << " in the journal";
      EXPECT_EQ(reported.find(secret), std::string::npos) << secret << " in the report";
    }
    EXPECT_NE(journaled.find("***"), std::string::npos);
  }
}

TEST_F(insightTest, IsRegisteredWithTheFactoryAndCannotBeCreatedByName) {
  const proxyMemberDescListS* found = proxyFactoryC::instance()->findClass("insightProxyC");
  ASSERT_EQ(found, &insightProxyC::descriptor);
  EXPECT_FALSE(proxyFactoryC::instance()->canCreate("insightProxyC"));
  EXPECT_EQ(proxyFactoryC::instance()->createObject("insightProxyC"), nullptr);
  EXPECT_EQ(found->alias, nullptr);
  EXPECT_EQ(found->flags, 0u);
  EXPECT_EQ(found->create, nullptr);
  EXPECT_EQ(found->bases[0], &proxyObjectC::descriptor);
  EXPECT_EQ(found->bases[1], nullptr);
  struct entryS {
    const char* name;
    int32_t count;
  };
  const entryS entries[] = {
      {"FolderExists", 1},
      {"FileExists", 1},
      {"CreateFolder", 1},
      {"GetCachePath", 0},
      {"CheckInActiveDoc", 1},
      {"CheckInDocument", 1},
      {"CheckOutDocument", 1},
      {"IsInsightSupported", 0},
      {"SetInsightUserNamePassword", 4},
      {"EnableDeveloperLog", 1},
      {"DownloadDocumentFromServer", 1},
      {"setInsightDocumentState", 2},
  };
  size_t k = 0;
  for (; found->members[k].name; ++k) {
    ASSERT_LT(k, std::size(entries));
    EXPECT_STREQ(found->members[k].name, entries[k].name);
    EXPECT_EQ(found->members[k].kind, proxyKindMethod) << entries[k].name;
    EXPECT_EQ(found->members[k].argumentCount, entries[k].count) << entries[k].name;
  }
  EXPECT_EQ(k, std::size(entries));
  auto* proxy = new insightProxyC(nullptr);
  const mzComPtrC held(proxy->getControllingObject());
  EXPECT_EQ(found->cast(proxy), static_cast<void*>(proxy)) << "the object unchanged";
}

TEST_F(insightTest, TracesItsConstructionMembersAndDestruction) {
  const logCaptureC log(true);
  {
    const mzIDispatchC insight = connector();
    EXPECT_EQ(callByName(insight, "FileExists", {"vault/parts/bolt.par"}).status, 0u);
    EXPECT_EQ(callByName(insight, "setInsightDocumentState", {"vault/parts/bolt.par", 1}).status, 0u);
  }
  std::vector<std::string> own;
  for (const std::string& line : log.traces())
    if (line.find("insightProxyC") != std::string::npos || line.find("FileExists") != std::string::npos ||
        line.find("setInsightDocumentState") != std::string::npos)
      own.push_back(line);
  const std::vector<std::string> expected = {"0 insightProxyC ctor", "0 FileExists",
                                             "0 setInsightDocumentState(fileName,docState)", "0 FileExists",
                                             "0 insightProxyC dtor"};
  EXPECT_EQ(own, expected);
}

TEST_F(insightTest, TheCreatorHandsOutTheConnectorsDispatchAndLetsGoOfWhatTheObjectHeld) {
  expectCreatorHandsOutAConnector(&createInsightProxy, app_.get());
}

}  // namespace
