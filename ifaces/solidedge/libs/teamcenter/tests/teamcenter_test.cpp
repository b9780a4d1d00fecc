// The Teamcenter connector as a host script uses it: got by name from the link's application
// proxy on the Solid Edge stand-in's application, a new connector for every call, its members
// called by name; the stand-in's journal and Teamcenter server compared with the fixtures in
// data/, the log file read back.
#include "teamcenter/teamcenter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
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
#include "translatorTestSupport.h"
#include "zentrova/zentrovaHost.h"

namespace {

// The path within the source tree goes to metaFixtureC, the absolute one below to the helpers that
// open a file by its path.
const std::string teamcenterDataInSource = "ifaces/solidedge/libs/teamcenter/tests/data";
const std::string teamcenterData = std::string(QUIL_SOURCE_DIR) + "/" + teamcenterDataInSource;

// The five login texts, each unlike any other text of the tests.
const std::vector<mzComVariantC>& credentials() {
  // Built on first use, so other function-local tables, such as requiringMembers, can copy from it
  // without depending on the order of static initialization.
  static const std::vector<mzComVariantC> texts = {"usr-T3q", "pw-R8v", "grp-L5n", "role-W2d", "vol-J6s"};
  return texts;
}
// The same five texts as credentials(), as plain strings to search for. Both lists must change
// together: a text altered in only one of them would be searched for without ever having been
// sent, and the search would pass without proving anything.
constexpr const char* secrets[] = {"usr-T3q", "pw-R8v", "grp-L5n", "role-W2d", "vol-J6s"};

// A host with the engine running, a Solid Edge stand-in application with the test's Teamcenter
// server (data/server.teamcenter), and the link's application proxy on it.
class teamcenterTest : public connectorTestC {
 protected:
  void prepare() override { resetServer(); }
  // An empty journal and the server of data/server.teamcenter, or the tree given.
  static void resetServer(metaTreePtrT start = nullptr) {
    // Tests with several cases call this again before each one, so that neither the journal nor
    // the server state of one case shows up in the next. It answers void because gtest's fatal
    // assertions need that.
    seControl().reset();
    std::string path = teamcenterData + "/server.teamcenter";
    if (start) {
      // The simulated Solid Edge reads its server from a file, so a tree given in memory takes a
      // detour through a temporary one. The process id in the name keeps test processes that run
      // side by side from overwriting each other's file.
      path = std::string(QUIL_TEST_BIN_DIR) + "/start." + std::to_string(getpid()) + ".teamcenter";
      int32_t written = 0;
      ASSERT_EQ(store().writeFile(start, path.c_str(), 1, 1, &written), 0u);
    }
    ASSERT_EQ(seControl().readTeamcenter(path.c_str()), 0);
    if (start) std::remove(path.c_str());
  }
  // What a script's GetObject("iface.solidedgeteamcenter") on the application proxy answers.
  mzIDispatchC connector() const { return connectorNamed("iface.solidedgeteamcenter"); }
  // The server as the stand-in writes it, owned by the view.
  static metaObjectC server() { return serverWritten(seControl().writeTeamcenter); }
};

TEST_F(teamcenterTest, GetObjectGivesANewConnectorAtEveryCall) {
  mzIDispatchC first, second;
  // A fatal failure inside a helper ends only that helper; the macro makes it end this test too,
  // before the two connectors are used.
  ASSERT_NO_FATAL_FAILURE(twoConnectorsNamed("iface.solidedgeteamcenter", first, second));
  for (const mzIDispatchC& object : {first, second}) {
    EXPECT_EQ(static_cast<proxyObjectC*>(object.iface())->className().toStdString(), "prxTcxInterfaceC");
    const connectorAnswerS answer = callByName(object, "TeamcenterMode", mzDispatchPropertyGet, {});
    EXPECT_EQ(answer.status, 0u);
    // A 0 alone does not tell a mode that is off from a missing Teamcenter object. The next test
    // separates them, as it also expects the message "tcApp ok", which is logged only when the
    // object is there.
    EXPECT_EQ(answer.result.toInt(), 0);
  }
}

// Each row names a case of the fixture file with up to three parts: START, the server before the
// call, CALLS, the journal expected, and SERVER, the server expected afterwards. Rows may share a
// case when different script calls must lead to the same automation calls, as a put of 2, a put of
// 0 and a call with -1 all do for MODE_OFF.
TEST_F(teamcenterTest, EveryMemberCallsTheTeamcenterObjectAsTheFixtureSays) {
  struct caseS {
    const char* fixture;  // the case of data/members.psx
    const char* member;
    unsigned flags;
    std::vector<mzComVariantC> arguments;
    const char* result;  // as text
    std::vector<std::string> messages;
  };
  const unsigned call = mzDispatchMethod, get = mzDispatchPropertyGet, put = mzDispatchPropertyPut;
  // One message even where the mode is set: setting fetches the Teamcenter object twice, once to
  // write and once to read back, but only the reading side logs.
  const std::vector<std::string> tcAppOk = {"tcApp ok"};
  const caseS cases[] = {
      {"MODE_GET", "TeamcenterMode", get, {}, "0", tcAppOk},
      // Set by put and by call: 1 switches on, any other value off; the answer is the mode read back.
      {"MODE_ON", "TeamcenterMode", put, {1}, "1", tcAppOk},
      {"MODE_ON", "TeamcenterMode", call, {1}, "1", tcAppOk},
      {"MODE_OFF", "TeamcenterMode", put, {2}, "0", tcAppOk},
      {"MODE_OFF", "TeamcenterMode", put, {0}, "0", tcAppOk},
      {"MODE_OFF", "TeamcenterMode", call, {2}, "0", tcAppOk},
      {"MODE_OFF", "TeamcenterMode", call, {-1}, "0", tcAppOk},
      // Check-out: true only for mode 1, always "" and 0 last; failures inside answer 0.
      {"CHECKOUT_TRUE", "CheckoutDocumentFromTeamcenter", call, {"000123", "A", 1}, "1", {}},
      {"CHECKOUT_FALSE", "CheckoutDocumentFromTeamcenter", call, {"000123", "A", 0}, "1", {}},
      {"CHECKOUT_FALSE", "CheckoutDocumentFromTeamcenter", call, {"000123", "A", 2}, "1", {}},
      {"CHECKOUT_MISSING", "CheckoutDocumentFromTeamcenter", call, {"000999", "A", 1}, "0", {}},
      {"CHECKOUT_STATUS", "CheckoutDocumentFromTeamcenter", call, {"000123", "A", 1}, "0", {}},
      {"FILE_PRESENT", "DoesTeamcenterFileExist", call, {"000123", "a"}, "1", {}},
      {"FILE_ABSENT", "DoesTeamcenterFileExist", call, {"000123", "B"}, "0", {}},
      // The raw text logged, the path service's normal form answered.
      {"LOCAL_CACHE", "LocalCache", get, {}, "tc-cache/parts", {"Local Cache=tc-cache/./parts/"}},
      {"USERLOG_TEXT", "UserLogMessages", get, {}, "2 parts checked in", {}},
      {"USERLOG_NUMBER", "UserLogMessages", get, {}, "42", {}},
      {"USERLOG_DOUBLE", "UserLogMessages", get, {}, "2.5", {}},
      {"CHECKIN", "CheckinDocumentToTeamcenter", call, {"vault/nut.par"}, "1", {"vault/nut.par"}},
      {"CHECKIN_STATUS", "CheckinDocumentToTeamcenter", call, {"vault/nut.par"}, "0", {"vault/nut.par"}},
      {"LOGIN", "Login", call, credentials(), "1", {}},
      {"LOGIN_STATUS", "Login", call, credentials(), "0", {}},
  };
  const metaFixtureC fixture(teamcenterDataInSource, "members.psx");
  const metaObjectC unchanged = readTree(teamcenterData + "/server.teamcenter");
  for (const caseS& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.member);
    const metaTreePtrT start = casePart(fixture, c.fixture, "START");
    resetServer(start);
    // Created after the reset and right before the call, so that the messages compared below are
    // those of the script call alone.
    const logCaptureC log;
    const connectorAnswerS answer = callByName(connector(), c.member, c.flags, c.arguments);
    ASSERT_EQ(answer.status, 0u) << reportOf(answer.exception);
    // Compared as text, so that one table can hold numbers and strings alike: the status 1 is
    // expected as "1", the cache folder as "tc-cache/parts".
    EXPECT_EQ(answer.result.toString().toStdString(), c.result);
    EXPECT_EQ(log.messages(), c.messages);
    EXPECT_TRUE(sameTree(journal().getThis(), casePart(fixture, c.fixture, "CALLS")));
    const metaTreePtrT after = casePart(fixture, c.fixture, "SERVER");
    // A case without a SERVER part expects no change: the server must then equal the START tree if
    // the case has one, or else the tree of the default server file.
    EXPECT_TRUE(sameTree(server().getThis(), after ? after : start ? start : unchanged.getThis()));
  }
}

TEST_F(teamcenterTest, AssignItemIdAnswersAnItemWhoseTextsOnlyTheObjectKeeps) {
  const metaFixtureC fixture(teamcenterDataInSource, "members.psx");
  const logCaptureC log;
  const connectorAnswerS answer = callByName(connector(), "AssignItemID", mzDispatchMethod, {"Part"});
  ASSERT_EQ(answer.status, 0u) << reportOf(answer.exception);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"ItemType=Part"});
  EXPECT_TRUE(sameTree(journal().getThis(), casePart(fixture, "ASSIGN", "CALLS")));
  // Read before the second assignment further down, which would move the server on and spoil the
  // comparison.
  const metaObjectC assigned = server();
  EXPECT_TRUE(sameTree(assigned.getThis(), casePart(fixture, "ASSIGN", "SERVER")));
  const mzIDispatchC item = answer.result.toDispatch();
  ASSERT_TRUE(item.isValid());
  EXPECT_EQ(static_cast<proxyObjectC*>(item.iface())->className().toStdString(), "prxTcxItemC");
  // Reads through the script member and not the C++ getter, so the item's member table and the
  // conversion of the result are tested along with the stored text.
  const auto text = [&](const char* member) {
    const connectorAnswerS read = callByName(item, member, mzDispatchPropertyGet, {});
    EXPECT_EQ(read.status, 0u) << member;
    return read.result.toString().toStdString();
  };
  EXPECT_EQ(text("ItemID"), "ID0001");
  EXPECT_EQ(text("RevisionID"), "A");
  // A second assignment (the type in another case) draws the series' next id.
  const connectorAnswerS next = callByName(connector(), "AssignItemID", mzDispatchMethod, {"part"});
  // The server was not reset since the first assignment, so its numbering goes on: ID0001 went to
  // the first item and ID0002 must come now, for "part" just as for "Part".
  ASSERT_EQ(next.status, 0u) << reportOf(next.exception);
  EXPECT_EQ(callByName(next.result.toDispatch(), "ItemID", mzDispatchPropertyGet, {})
                .result.toString()
                .toStdString(),
            "ID0002");
  // Put and call replace a text and answer 1; nothing reaches Teamcenter.
  resetServer();
  struct caseS {
    const char* member;
    unsigned flags;
    const char* value;
    const char* itemId;
    const char* revisionId;
  };
  // The rows build on one another, since all of them change the same item. ID0778 from the second
  // row must still be there after the third and fourth, which shows that setting the revision
  // leaves the item id alone. The lower-case name in the last row shows that members are found
  // whatever their case.
  const caseS cases[] = {
      {"ItemID", mzDispatchPropertyPut, "ID0777", "ID0777", "A"},
      {"ItemID", mzDispatchMethod, "ID0778", "ID0778", "A"},
      {"RevisionID", mzDispatchPropertyPut, "B", "ID0778", "B"},
      {"revisionid", mzDispatchMethod, "C", "ID0778", "C"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " " + c.value);
    const connectorAnswerS set = callByName(item, c.member, c.flags, {c.value});
    EXPECT_EQ(set.status, 0u);
    EXPECT_EQ(set.result.toInt(), 1);
    EXPECT_EQ(text("ItemID"), c.itemId);
    EXPECT_EQ(text("RevisionID"), c.revisionId);
  }
  // The journal was emptied just before the rows, so an entry here could only come from reading or
  // setting the item's texts.
  EXPECT_TRUE(sameTree(journal().getThis(), readTree(teamcenterData + "/none.journal").getThis()));
}

// An error reaches the script in up to two layers: the outer one carries the member's own source
// and description, the inner one is the general report of the failed call. The rows fix the outer
// texts and whether the inner layer exists. AssignItemID appears with two sources, because a call
// that raises is reported under the member's name, while a call that answers a non-zero status
// gets the connector's own error.
TEST_F(teamcenterTest, FailuresOfTheCallsFailTheScriptCallAsTheMemberSays) {
  struct caseS {
    const char* what;
    const char* fixture;        // its START, or null: the test's server
    const char* failingMember;  // a rule failing every call of this Teamcenter member, or null
    const char* member;
    unsigned flags;
    std::vector<mzComVariantC> arguments;
    const char* source;
    const char* description;  // null: the text of E_FAIL
    bool report;              // the machinery's report of the call follows
  };
  const unsigned call = mzDispatchMethod, get = mzDispatchPropertyGet, put = mzDispatchPropertyPut;
  const caseS cases[] = {
      {"a non-zero assignment status",
       "ASSIGN_STATUS",
       nullptr,
       "AssignItemID",
       call,
       {"Part"},
       "could not assign item id",
       "Assign Item ID",
       true},
      {"a user log without a text form",
       "USERLOG_ARRAY",
       nullptr,
       "UserLogMessages",
       get,
       {},
       "UserLogMessages",
       "",
       true},
      {"a failing cache call", nullptr, "GetLocalCache", "LocalCache", get, {}, "LocalCache", nullptr, true},
      {"a failing mode read", nullptr, "GetMode", "TeamcenterMode", get, {}, "TeamcenterMode", nullptr, true},
      {"a failing mode write",
       nullptr,
       "SetMode",
       "TeamcenterMode",
       put,
       {1},
       "TeamcenterMode",
       nullptr,
       true},
      {"a failing check-in",
       nullptr,
       "CheckIn",
       "CheckinDocumentToTeamcenter",
       call,
       {"vault/nut.par"},
       "CheckinDocumentToTeamcenter",
       nullptr,
       true},
      {"a failing existence test",
       nullptr,
       "FileExists",
       "DoesTeamcenterFileExist",
       call,
       {"000123", "A"},
       "DoesTeamcenterFileExist",
       nullptr,
       true},
      {"an unknown item type", nullptr, nullptr, "AssignItemID", call, {"Tool"}, "AssignItemID", "", true},
      // The credentials call: its own error alone, no report naming the arguments.
      {"a failing login", nullptr, "Login", "Login", call, credentials(), "Login", nullptr, false},
  };
  const metaFixtureC fixture(teamcenterDataInSource, "members.psx");
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    resetServer(c.fixture ? casePart(fixture, c.fixture, "START") : nullptr);
    // The rule goes in after the reset, which would otherwise leave the server without it. The
    // member is named as Teamcenter knows it, for example "GetLocalCache", and not by its script
    // name "LocalCache".
    if (c.failingMember) seControl().addRule("Teamcenter", c.failingMember, 0, E_FAIL);
    const connectorAnswerS answer = callByName(connector(), c.member, c.flags, c.arguments);
    EXPECT_EQ(answer.status, 1u);
    EXPECT_EQ(sourceOf(answer.exception.iface()), c.source);
    // Three ways to check: null expects the system's text for E_FAIL, a text with characters must
    // match exactly, and a text without characters leaves the description uncompared.
    if (!c.description) {
      EXPECT_EQ(descriptionOf(answer.exception.iface()), _com_error(E_FAIL).ErrorMessage());
    } else if (*c.description) {
      EXPECT_EQ(descriptionOf(answer.exception.iface()), c.description);
    }
    const mzComPtrT<mzIException> report = innerOf(answer.exception.iface());
    // Whether the inner report exists follows from the code the connector raises with: 1 brings
    // it, 0 does not. Only the login uses 0.
    EXPECT_EQ(report.isValid(), c.report);
    if (c.report) {
      // Only a part of the text is looked for, the one that names the connector's class as the
      // object of the failed call.
      EXPECT_NE(sourceOf(report.iface()).find("' on object 'prxTcxInterfaceC'"), std::string::npos)
          << sourceOf(report.iface());
    }
  }
  // The journal of the one with a fixture of its own.
  resetServer(casePart(fixture, "ASSIGN_STATUS", "START"));
  (void)callByName(connector(), "AssignItemID", mzDispatchMethod, {"Part"});
  // The loop above looks at the errors only, so these two cases run once more to compare what was
  // sent. The call must have reached Teamcenter and failed on its answer, not before it.
  EXPECT_TRUE(sameTree(journal().getThis(), casePart(fixture, "ASSIGN_STATUS", "CALLS")));
  resetServer(casePart(fixture, "USERLOG_ARRAY", "START"));
  (void)callByName(connector(), "UserLogMessages", mzDispatchPropertyGet, {});
  EXPECT_TRUE(sameTree(journal().getThis(), casePart(fixture, "USERLOG_ARRAY", "CALLS")));
}

// Every member but the mode's, with its arguments.
struct memberS {
  // The name a script uses, not that of the C++ method: "AssignItemID" leads to asignItemId.
  const char* name;
  unsigned flags;
  std::vector<mzComVariantC> arguments;
};
const std::vector<memberS>& requiringMembers() {
  static const std::vector<memberS> members = {
      {"Login", mzDispatchMethod, credentials()},
      {"LocalCache", mzDispatchPropertyGet, {}},
      {"UserLogMessages", mzDispatchPropertyGet, {}},
      {"AssignItemID", mzDispatchMethod, {"Part"}},
      {"CheckinDocumentToTeamcenter", mzDispatchMethod, {"vault/nut.par"}},
      {"CheckoutDocumentFromTeamcenter", mzDispatchMethod, {"000123", "A", 1}},
      {"DoesTeamcenterFileExist", mzDispatchMethod, {"000123", "A"}},
  };
  return members;
}

// Three different causes must look the same to a script: the application has no Teamcenter object,
// reading it raises an error, or the connector was made without an application. All of them end in
// getTCApp as an empty pointer.
TEST_F(teamcenterTest, WithoutATeamcenterObjectTheModeReads0AndEveryOtherMemberSaysItIsDisabled) {
  enum wayE { none, failingRead, noApplication };
  for (const wayE way : {none, failingRead, noApplication}) {
    SCOPED_TRACE(way == none          ? "no Teamcenter object"
                 : way == failingRead ? "a failing read"
                                      : "no application");
    resetServer();
    if (way == none) seControl().setTeamcenterPresent(0);
    if (way == failingRead) seControl().addRule("Application", "Teamcenter", 0, E_FAIL);
    // Looking for the object is itself a call on the application in two of the three ways. The
    // filter limits the journal to the Teamcenter object, so that the comparison with an empty
    // journal at the end asks only about calls on that object.
    seControl().addJournalFilter("Teamcenter", nullptr);
    // Built by hand because connector() goes through the fixture's own proxy, while one of the
    // ways needs a proxy without an application. The pointer on the next line holds the proxy for
    // the rest of the round.
    auto* proxy = new SolidEdgeBaseProxyC(way == noApplication ? nullptr : app_.get());
    const mzComPtrC proxyHeld(proxy->getControllingObject());
    mzIDispatchC teamcenter;
    ASSERT_EQ(proxy->getObject(mzComStringC("iface.solidedgeteamcenter"), teamcenter), 0u);
    ASSERT_TRUE(teamcenter.isValid());
    const logCaptureC log;
    for (const unsigned flags : {mzDispatchPropertyGet, mzDispatchPropertyPut, mzDispatchMethod}) {
      // The put and the call ask for mode 1 and still answer 0 without an error: nothing is sent,
      // and the value read back is that of a missing object.
      const connectorAnswerS mode = callByName(
          teamcenter, "TeamcenterMode", flags,
          flags == mzDispatchPropertyGet ? std::vector<mzComVariantC>{} : std::vector<mzComVariantC>{1});
      EXPECT_EQ(mode.status, 0u) << flags;
      EXPECT_EQ(mode.result.toInt(), 0) << flags;
    }
    for (const memberS& m : requiringMembers()) {
      SCOPED_TRACE(m.name);
      const connectorAnswerS answer = callByName(teamcenter, m.name, m.flags, m.arguments);
      EXPECT_EQ(answer.status, 1u);
      // The same two texts for every member, so the description "doLogin" does not mean that the
      // login was called.
      EXPECT_EQ(sourceOf(answer.exception.iface()), "Teamcenter is disabled");
      EXPECT_EQ(descriptionOf(answer.exception.iface()), "doLogin");
      // Code 1: the machinery's report follows, except for the credentials call.
      const bool login = std::string(m.name) == "Login";
      EXPECT_EQ(innerOf(answer.exception.iface()).isValid(), !login);
    }
    // This also fixes an order inside the connector: the item type and the check-in file are
    // logged only after the Teamcenter object has been found, so a disabled connector leaves
    // neither in the log.
    EXPECT_TRUE(log.messages().empty()) << "no tcApp ok, no other message";
    EXPECT_TRUE(sameTree(journal().getThis(), readTree(teamcenterData + "/none.journal").getThis()))
        << "no call reached a Teamcenter object";
  }
}

TEST_F(teamcenterTest, AnExceptionInsideTheCheckOutAnswers0) {
  // Two different error statuses show that the answer does not depend on the kind of failure: the
  // check-out catches whatever is raised.
  for (const HRESULT status : {E_FAIL, DISP_E_TYPEMISMATCH}) {
    resetServer();
    seControl().addRule("Teamcenter", "CheckOut", 0, status);
    const logCaptureC log;
    const connectorAnswerS answer =
        callByName(connector(), "CheckoutDocumentFromTeamcenter", mzDispatchMethod, {"000123", "A", 1});
    // For the script the call itself succeeds and only the 0 tells of the failure. That 0 looks
    // the same as the one for a non-zero status, which the CHECKOUT_STATUS row covers.
    EXPECT_EQ(answer.status, 0u);
    EXPECT_EQ(answer.result.toInt(), 0);
    EXPECT_TRUE(log.messages().empty());
  }
}

// Follows the five login texts along each route by which they could come out: a login that works,
// one that Teamcenter fails, and one that ends before any automation call because there is no
// Teamcenter object.
TEST_F(teamcenterTest, NoCredentialTextReachesTheLogTheJournalOrAFailureReport) {
  enum wayE { succeeding, failing, disabled };
  for (const wayE way : {succeeding, failing, disabled}) {
    SCOPED_TRACE(way == succeeding ? "succeeding" : way == failing ? "failing" : "disabled");
    resetServer();
    if (way == failing) seControl().addRule("Teamcenter", "Login", 0, E_FAIL);
    if (way == disabled) seControl().setTeamcenterPresent(0);
    // Tracing is switched on so that the search below covers the trace entries as well as the
    // ordinary messages.
    const logCaptureC log(true);
    log.control()->setDefaultThreshold(0);
    const connectorAnswerS answer = callByName(connector(), "Login", mzDispatchMethod, credentials());
    EXPECT_EQ(answer.status, way == succeeding ? 0u : 1u);
    // The operation's trace names it alone.
    std::vector<std::string> own;
    for (const std::string& line : log.traces())
      if (line.find("doLogin") != std::string::npos || line.find("Login") != std::string::npos)
        own.push_back(line);
    // The filter takes in each trace line that mentions the login in any form, so exactly one
    // match also shows that no other trace names the call. The entry for getTCApp contains neither
    // word and is not collected.
    EXPECT_EQ(own, std::vector<std::string>{"0 doLogin"});
    const std::string logged = log.text();
    const std::string journaled = canon(journal().getThis());
    const std::string reported = reportOf(answer.exception);
    if (way != succeeding) {
      // An inner report would quote the arguments of the failed call, so for the login it must be
      // absent both when the call fails and when Teamcenter is missing.
      EXPECT_FALSE(innerOf(answer.exception.iface()).isValid()) << reported;
    }
    for (const char* secret : secrets) {
      EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " in the log";
      EXPECT_EQ(journaled.find(secret), std::string::npos) << secret << " in the journal";
      EXPECT_EQ(reported.find(secret), std::string::npos) << secret << " in the report";
    }
    // Guards against a search that passes because nothing was recorded. The journal writes "***"
    // for the login's arguments, so the mark must be there whenever the call reached Teamcenter,
    // also when it failed, and must be missing when it was stopped before.
    EXPECT_EQ(journaled.find("***") != std::string::npos, way != disabled);
  }
}

TEST_F(teamcenterTest, EachOperationWritesItsTraceText) {
  struct caseS {
    const char* member;
    unsigned flags;
    std::vector<mzComVariantC> arguments;
    // The entries appear in the order in which the operations begin. Setting the mode shows four:
    // the setter, its search for the object, then the getter it ends with and that one's own
    // search. The getter's text has parentheses because it is traced under "getTeamcenterMode()".
    std::vector<std::string> traces;  // the connector's own, in order
  };
  const caseS cases[] = {
      {"TeamcenterMode", mzDispatchPropertyGet, {}, {"0 getTeamcenterMode()", "0 getTCApp"}},
      {"TeamcenterMode",
       mzDispatchPropertyPut,
       {1},
       {"0 setTeamcenterMode", "0 getTCApp", "0 getTeamcenterMode()", "0 getTCApp"}},
      {"Login", mzDispatchMethod, credentials(), {"0 doLogin", "0 getTCApp"}},
      {"LocalCache", mzDispatchPropertyGet, {}, {"0 getLocalCache", "0 getTCApp"}},
      {"UserLogMessages", mzDispatchPropertyGet, {}, {"0 getUserLogMessages", "0 getTCApp"}},
      {"AssignItemID", mzDispatchMethod, {"Part"}, {"0 asignItemId", "0 getTCApp"}},
      {"CheckinDocumentToTeamcenter",
       mzDispatchMethod,
       {"vault/nut.par"},
       {"0 checkinDocument", "0 getTCApp"}},
      {"CheckoutDocumentFromTeamcenter",
       mzDispatchMethod,
       {"000123", "A", 1},
       {"0 checkoutDocument", "0 getTCApp"}},
      {"DoesTeamcenterFileExist", mzDispatchMethod, {"000123", "A"}, {"0 checkTCFile", "0 getTCApp"}},
  };
  // The names that mark a trace line as the connector's own; lines from other layers contain none
  // of them and are left out of the comparison.
  const std::vector<std::string> texts = {
      "getTeamcenterMode",  "setTeamcenterMode", "getTCApp",        "doLogin",          "getLocalCache",
      "getUserLogMessages", "asignItemId",       "checkinDocument", "checkoutDocument", "checkTCFile"};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.member);
    resetServer();
    // Fetched before the capture begins, so that whatever the lookup of the connector traces stays
    // out of the lists.
    const mzIDispatchC teamcenter = connector();
    const logCaptureC log(true);
    EXPECT_EQ(callByName(teamcenter, c.member, c.flags, c.arguments).status, 0u);
    std::vector<std::string> own;
    for (const std::string& line : log.traces())
      for (const std::string& text : texts)
        if (line.find(text) != std::string::npos) {
          own.push_back(line);
          // One match is enough: without the break, a line containing two of the names would be
          // collected twice and the order compared below would be off.
          break;
        }
    EXPECT_EQ(own, c.traces);
  }
  // Without tracing, no trace entry at all.
  const mzIDispatchC teamcenter = connector();
  const logCaptureC log(false);
  // The member works the same without tracing; only the entries must be missing.
  EXPECT_EQ(callByName(teamcenter, "TeamcenterMode", mzDispatchPropertyGet, {}).status, 0u);
  EXPECT_TRUE(log.traces().empty());
}

// Compares the registered tables with lists written out here, entry by entry and in order. A
// member added, dropped or moved in the connector's tables therefore needs the same change below.
TEST_F(teamcenterTest, BothClassesAreRegisteredWithTheirTablesAndCannotBeCreatedByName) {
  struct entryS {
    const char* name;
    uint32_t kind;
    // The number of arguments a script passes: 5 for the login, 0 for a get and 1 for a put.
    int32_t count;
  };
  struct classS {
    const char* name;
    const proxyMemberDescListS* descriptor;
    std::vector<entryS> entries;
  };
  const classS classes[] = {
      {"prxTcxInterfaceC",
       &prxTcxInterfaceC::descriptor,
       {{"Login", proxyKindMethod, 5},
        {"LocalCache", proxyKindGet, 0},
        {"UserLogMessages", proxyKindGet, 0},
        {"AssignItemID", proxyKindMethod, 1},
        {"CheckinDocumentToTeamcenter", proxyKindMethod, 1},
        {"CheckoutDocumentFromTeamcenter", proxyKindMethod, 3},
        {"DoesTeamcenterFileExist", proxyKindMethod, 2},
        {"TeamcenterMode", proxyKindGet, 0},
        {"TeamcenterMode", proxyKindPut, 1},
        {"TeamcenterMode", proxyKindMethod, 1}}},
      {"prxTcxItemC",
       &prxTcxItemC::descriptor,
       {{"ItemID", proxyKindGet, 0},
        {"ItemID", proxyKindPut, 1},
        {"ItemID", proxyKindMethod, 1},
        {"RevisionID", proxyKindGet, 0},
        {"RevisionID", proxyKindPut, 1},
        {"RevisionID", proxyKindMethod, 1}}},
  };
  for (const classS& c : classes) {
    SCOPED_TRACE(c.name);
    const proxyMemberDescListS* found = proxyFactoryC::instance()->findClass(c.name);
    // Compares addresses, not contents: the factory must know the very descriptor the class
    // declares. This also makes sure that found is not null before it is read below.
    ASSERT_EQ(found, c.descriptor);
    EXPECT_STREQ(found->name, c.name);
    EXPECT_FALSE(proxyFactoryC::instance()->canCreate(c.name));
    // Neither class has a create function, so the factory answers null. A script gets the
    // connector from the application proxy and an item from AssignItemID.
    EXPECT_EQ(proxyFactoryC::instance()->createObject(c.name), nullptr);
    EXPECT_EQ(found->alias, nullptr);
    EXPECT_EQ(found->flags, 0u);
    EXPECT_EQ(found->create, nullptr);
    EXPECT_EQ(found->bases[0], &proxyObjectC::descriptor);
    // The list of bases ends with a null pointer, so a null in second place proves that
    // proxyObjectC is the only one.
    EXPECT_EQ(found->bases[1], nullptr);
    size_t k = 0;
    for (; found->members[k].name; ++k) {
      // The table ends at an entry without a name, not at a known length. This check stops the
      // loop before it indexes past the expected entries; the comparison after the loop catches a
      // table that is too short.
      ASSERT_LT(k, c.entries.size());
      EXPECT_STREQ(found->members[k].name, c.entries[k].name);
      EXPECT_EQ(found->members[k].kind, c.entries[k].kind) << k;
      EXPECT_EQ(found->members[k].argumentCount, c.entries[k].count) << k;
    }
    EXPECT_EQ(k, c.entries.size());
  }
  // A connector may be made without an application, and the cast needs none. The pointer on the
  // next line holds the new object until the test ends.
  auto* connector = new prxTcxInterfaceC(nullptr);
  const mzComPtrC connectorHeld(connector->getControllingObject());
  // The cast answers an untyped pointer, so the object's address is compared as void*. Equality
  // means that going through the descriptor does not shift it.
  EXPECT_EQ(prxTcxInterfaceC::descriptor.cast(connector), static_cast<void*>(connector))
      << "the object unchanged";
  auto* item = new prxTcxItemC(mzComStringC("ID0001"), mzComStringC("A"));
  const mzComPtrC itemHeld(item->getControllingObject());
  EXPECT_EQ(prxTcxItemC::descriptor.cast(item), static_cast<void*>(item)) << "the object unchanged";
}

TEST_F(teamcenterTest, TheCreatorHandsOutTheConnectorsDispatchAndLetsGoOfWhatTheObjectHeld) {
  // The creator is passed as a function, so the shared helper makes the connector itself and can
  // watch both the object it fills and the application's references.
  expectCreatorHandsOutAConnector(&createTeamcenterProxy, app_.get());
}

}  // namespace
