// The PDM server connector as a host script reaches it (GetObject("iface.proewindchill") on the
// application proxy, its methods called by name) against the Pro/TOOLKIT stand-in's server: the
// answers, the script variables written back and the stand-in's journal compared with the cases of
// data/proxies/windchill.psx; the session layer's CheckoutTargetModel against the same server.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <string>
#include <vector>

#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "proe/tkproe.h"
#include "proe/windchill.h"
#include "tkproeLogSupport.h"
#include "wfgenProxiesTestSupport.h"

namespace {

using namespace wfgenproxytest;

const metaFixtureC& windchill() {
  // Built at the first call and then shared by the tests of this program.
  static const metaFixtureC fixture(dataFolder, "windchill.psx");
  return fixture;
}

// The check-in options a script passes: "Item"("TARGETFOLDER") answers the folder, or fails when
// it has none. Counts the live objects, so a test sees that the connector keeps none.
class checkinOptionsC : public proxyObjectC {
 public:
  explicit checkinOptionsC(std::string folder, bool fails) : folder_(std::move(folder)), fails_(fails) {
    ++alive;
  }
  ~checkinOptionsC() override { --alive; }
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
  // The key is recorded before the failure is raised, so a failed lookup counts in items too.
  mzComStringC Item(const mzComStringC& key) {
    items.push_back(key.toStdString());
    if (fails_) proxyThrowExecuteException(mzComStringC("options"), mzComStringC("no such item"), 5);
    return mzComStringC(folder_.c_str());
  }
  static const proxyMemberDescListS descriptor;
  // Static, so the tests can read them after the object itself is gone; SetUp must reset them
  // because they outlive a test.
  static inline int alive = 0;
  static inline std::vector<std::string> items;

 private:
  std::string folder_;
  bool fails_;
};

// Makes the method reachable under the script name "Item". The descriptor is what getProxyTypeInfo
// hands out, so a member left out of this table is not described to callers by name.
constexpr auto optionMembers = proxyMemberTable<checkinOptionsC>(proxyMethod<&checkinOptionsC::Item>("Item"));
const proxyMemberDescListS checkinOptionsC::descriptor =
    proxyDescribe<checkinOptionsC, proxyObjectC>("checkinOptionsC", optionMembers);

class windchillConnector : public proxiesFixture {
 protected:
  void SetUp() override {
    proxiesFixture::SetUp();
    checkinOptionsC::alive = 0;
    checkinOptionsC::items.clear();
  }
  // The server of every case: two aliases (the first active), three objects in the first's
  // workspace, conflicts for "clash.prt".
  static void server() {
    const proeControlS* control = quilProeControl();
    control->setServerAlias("main", "http://pdm.example/Windchill", "parts-ws", "ctx-main", "/Default/Parts");
    control->setServerAlias("other", "http://pdm2.example/Windchill", "tools-ws", "ctx-other", "/Tools");
    control->setServer("main", "parts-ws");
    // The last two numbers are the checked-out and the modified state, in that order: bracket.prt
    // is modified but not checked out, housing.prt is checked out but unmodified. The status test
    // reads the same pairs back.
    control->setServerObject("main", "parts-ws", "bracket.prt", 0, 1);
    control->setServerObject("main", "parts-ws", "housing.prt", 1, 0);
    control->setServerObject("main", "parts-ws", "clash.prt", 0, 0);
    control->setServerConflicts("clash.prt", "clash.prt is checked out by another user");
  }
  void freshServer() const {
    fresh();
    server();
  }
  mzIDispatchC connector() const { return objectNamed("iface.proewindchill"); }
  static mzComVariantC options(const char* folder, bool fails = false) {
    // The object is owned through its references, not by the test: it lives while the variant or a
    // callee holds one. That is why alive can show whether the connector kept a reference.
    const mzComPtrC held((new checkinOptionsC(folder, fails))->getControllingObject());
    return mzComVariantC(held);
  }
  static answerS call(const mzIDispatchC& object, const char* member,
                      const std::vector<mzComVariantC>& arguments) {
    return callByName(object, member, proxyKindMethod, arguments);
  }
};

// The member expected holds the answers in call order, each as its type and value, joined by " |
// ". An empty string answer therefore shows as "string " with nothing after the space.
struct windchillCaseS {
  const char* name;  // the case of windchill.psx
  std::function<std::string(const mzIDispatchC& connector)> run;
  const char* expected;
};

// A script variable holding the value.
mzComVariantC variable(int32_t value) {
  // The value is wrapped in a symbol so that the called method can write to it; a plain number
  // offers nothing to write back to.
  const mzComPtrT<mzScriptSymbolRefI> symbol = mzComSymbolCreate(mzComVariantC(value));
  return mzComVariantC(static_cast<const mzComPtrC&>(symbol));
}
int32_t valueOf(const mzComVariantC& symbol) { return symbol.toDispatch().symbolValue().toInt(); }

TEST_F(windchillConnector, MethodsCalledByNameAnswerFromTheServerAsTheFixtureSays) {
  const std::string longAlias(300, 'a');
  const windchillCaseS cases[] = {
      {"QUERIES",
       [&](const mzIDispatchC& c) {
         // An unknown alias gives an empty context and no error. ServerAliasGet needs the address
         // and the workspace to match the same alias: the second address with "tools-ws" gives
         // "other", but with "parts-ws", which belongs to the first alias, it gives an empty
         // string. The calls in the braces are evaluated from left to right, which the cases rely
         // on.
         return shownAll({call(c, "ServerActiveGet", {}), call(c, "ServerWorkspaceGet", {"other"}),
                          call(c, "ServerContextGet", {"main"}), call(c, "ServerContextGet", {"nowhere"}),
                          call(c, "ServerLocationGet", {"other"}),
                          call(c, "ServerAliasGet", {"http://pdm2.example/Windchill", "tools-ws"}),
                          call(c, "ServerAliasGet", {"http://pdm2.example/Windchill", "parts-ws"})});
       },
       "string main | string tools-ws | string ctx-main | string  | string /Tools | string other | string "},
      {"LONG_ALIAS",
       [&](const mzIDispatchC& c) {
         // An alias of 300 characters is answered with an empty string, as an unknown one is.
         return shownAll({call(c, "ServerContextGet", {longAlias.c_str()}),
                          call(c, "ServerAliasGet", {longAlias.c_str(), "parts-ws"})});
       },
       "string  | string "},
      {"CHECKIN_FOLDER",
       [&](const mzIDispatchC& c) {
         (void)bracket(false);
         // The part is brought into the session first; a check-in without that answers 0, as
         // CHECKIN_NOT_IN_SESSION shows.
         return shownAll({call(c, "ServerObjectsCheckin", {"bracket.prt", options("/Default/Brackets")}),
                          call(c, "ServerGetConflicts", {})});
       },
       "int 1 | string "},
      {"CHECKIN_NO_ITEM",
       [&](const mzIDispatchC& c) {
         (void)bracket(false);
         // The options object fails on Item, and the check-in still succeeds: a target folder that
         // cannot be read does not stop it.
         return shownAll({call(c, "ServerObjectsCheckin", {"bracket.prt", options("", true)})});
       },
       "int 1"},
      {"CHECKIN_NOT_IN_SESSION",
       [&](const mzIDispatchC& c) {
         return shownAll({call(c, "ServerObjectsCheckin", {"bracket.prt", options("/Default/Brackets")})});
       },
       "int 0"},
      {"CHECKIN_CONFLICTS",
       [&](const mzIDispatchC& c) {
         // The part file is written here and then retrieved, so that the check-in fails because of
         // the server's conflict and not because the model is missing from the session.
         std::ofstream(root_ + "clash.prt.1") << "PROEMODEL( UNITS(\"mmKs\") )\n";
         ProMdl clash = nullptr;
         EXPECT_EQ(ProMdlRetrieve(u"clash", PRO_MDL_PART, &clash), PRO_TK_NO_ERROR);
         // The conflict text is handed out once: the first ServerGetConflicts returns it, the
         // second an empty string.
         return shownAll({call(c, "ServerObjectsCheckin", {"clash.prt", options("/Default/Brackets")}),
                          call(c, "ServerGetConflicts", {}), call(c, "ServerGetConflicts", {})});
       },
       "int 0 | string clash.prt is checked out by another user | string "},
      {"CHECKOUT",
       [&](const mzIDispatchC& c) {
         // The name is matched without regard to case, "Bracket.PRT" finding bracket.prt, and the
         // case does not retrieve the part first. A name the server does not know gives 0.
         return shownAll({call(c, "ServerObjectsCheckout", {"Bracket.PRT", 1, options("")}),
                          call(c, "ServerObjectsCheckout", {"missing.prt", 0, options("")})});
       },
       "int 1 | int 0"},
      {"UPLOAD",
       [&](const mzIDispatchC& c) {
         (void)bracket(false);
         // The upload is called on a connector object made directly, not by name through the
         // dispatch interface. Its bool answers print as 1 and 0 ahead of the answer of the
         // scripted connector.
         proEWindchillC direct;
         const bool uploaded = direct.ServerObjectsUpload(mzComStringC("bracket.prt"));
         const bool missing = direct.ServerObjectsUpload(mzComStringC("gone.prt"));
         return std::to_string(uploaded) + " " + std::to_string(missing) + " " +
                shownAll({call(c, "ServerActiveGet", {})});
       },
       "1 0 string main"},
  };
  for (const windchillCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its server anew, so a check-in or a conflict of one case does not reach the
    // next.
    freshServer();
    {
      // The inner scope releases the connector before the checks below, so that an options object
      // it still held would be freed by then and the journal includes what its release does.
      const mzIDispatchC object = connector();
      EXPECT_EQ(c.run(object), c.expected);
    }
    EXPECT_EQ(checkinOptionsC::alive, 0) << "the options object is released";
    EXPECT_TRUE(journalIs(windchill(), c.name));
  }
  // The list is not cleared between the cases, so it holds the lookups of the whole table: three,
  // although four check-ins and two check-outs were passed options. The failed lookup of
  // CHECKIN_NO_ITEM raises no further attempt under another key.
  EXPECT_EQ(checkinOptionsC::items,
            (std::vector<std::string>{"TARGETFOLDER", "TARGETFOLDER", "TARGETFOLDER"}));
}

TEST_F(windchillConnector, TheObjectStatusIsWrittenIntoBothVariablesAlsoWhenTheQueryFails) {
  freshServer();
  const mzIDispatchC c = connector();
  // The starting values 7 and 9 are neither 0 nor 1, so the checks below fail if a variable is
  // left unwritten.
  const mzComVariantC checkedOut = variable(7);
  const mzComVariantC modified = variable(9);
  EXPECT_EQ(
      shown(call(c, "ServerObjectStatusGet", {"main", "parts-ws", "bracket.prt", checkedOut, modified})),
      "int 1");
  EXPECT_EQ(valueOf(checkedOut), 0);
  EXPECT_EQ(valueOf(modified), 1);
  EXPECT_EQ(
      shown(call(c, "ServerObjectStatusGet", {"main", "parts-ws", "housing.prt", checkedOut, modified})),
      "int 1");
  EXPECT_EQ(valueOf(checkedOut), 1);
  EXPECT_EQ(valueOf(modified), 0);
  // Unknown: 0, and both variables 0.
  const mzComVariantC state = variable(5);
  const mzComVariantC changed = variable(5);
  EXPECT_EQ(shown(call(c, "ServerObjectStatusGet", {"main", "parts-ws", "nothing.prt", state, changed})),
            "int 0");
  EXPECT_EQ(valueOf(state), 0);
  EXPECT_EQ(valueOf(changed), 0);
  EXPECT_TRUE(journalIs(windchill(), "STATUS"));
}

TEST_F(windchillConnector, AnIntegerByValueForAReferenceIsTheTypeErrorBeforeTheMethodRuns) {
  freshServer();
  // The fourth argument is a plain 0 where the method writes its checked-out state. The call is
  // refused while the arguments are converted, and the journal must match the NO_CALL case.
  const answerS answer =
      call(connector(), "ServerObjectStatusGet", {"main", "parts-ws", "bracket.prt", 0, variable(0)});
  EXPECT_EQ(answer.status, 4u);
  EXPECT_NE(descriptionOf(answer.exception).find("type mismatch on parameter"), std::string::npos)
      << descriptionOf(answer.exception);
  EXPECT_TRUE(journalIs(windchill(), "NO_CALL"));
}

TEST_F(windchillConnector, ConflictsStillHeldAreReleasedWithTheConnector) {
  freshServer();
  std::ofstream(root_ + "clash.prt.1") << "PROEMODEL( UNITS(\"mmKs\") )\n";
  {
    const mzIDispatchC c = connector();
    // The failed check-out leaves conflicts with the connector, and they are not fetched with
    // ServerGetConflicts. The end of this scope then releases them, which has to happen before the
    // journal is compared.
    EXPECT_EQ(shown(call(c, "ServerObjectsCheckout", {"clash.prt", 1, options("")})), "int 0");
  }
  EXPECT_TRUE(journalIs(windchill(), "CONFLICTS_RELEASED"));
}

TEST_F(windchillConnector, CheckoutTargetModelChecksOutOnlyAModelNotCheckedOut) {
  freshServer();
  std::ofstream(root_ + "housing.prt.1") << "PROEMODEL( UNITS(\"mmKs\") )\n";
  ProMdl housing = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"housing", PRO_MDL_PART, &housing), PRO_TK_NO_ERROR);
  const ProMdl free = bracket(false);
  // Both models answer 0, the checked-out housing.prt and the bracket.prt that is not, so the
  // answers do not tell whether a check-out took place. The journal compared at the end does.
  EXPECT_EQ(CheckoutTargetModel(housing), 0);
  EXPECT_EQ(CheckoutTargetModel(free), 0);
  quilProeControl()->setServer("", "");
  EXPECT_EQ(CheckoutTargetModel(free), -1);
  EXPECT_TRUE(journalIs(windchill(), "CHECKOUT_TARGET"));
}

// The log of a check-in, a refused alias, a refused check-out name and a status query, traced,
// compared with data/proxies/log/connector.log; and the application proxy's own trace entries.
TEST_F(windchillConnector, TheMethodsLogTheirTracesCallTextsAndRefusals) {
  freshServer();
  (void)bracket(false);
  const mzIDispatchC c = connector();
  const std::string longAlias(256, 'a');
  const std::string longName(1024, 'n');
  // The part was retrieved before logging starts, so its retrieval is not in the compared text.
  // The answers are dropped because the log is what this test checks, and the order of the calls
  // must stay that of connector.log.
  const std::string log = tkproetest::joined(tkproetest::normalised(tkproetest::logOf(true, [&] {
    (void)call(c, "ServerObjectsCheckin", {"bracket.prt", options("/Default/Brackets")});
    (void)call(c, "ServerContextGet", {longAlias.c_str()});
    (void)call(c, "ServerObjectsCheckout", {longName.c_str(), 1, options("")});
    (void)call(c, "ServerObjectStatusGet", {"main", "parts-ws", "nothing.prt", variable(0), variable(0)});
    (void)getByName(application(), "CadVersion");
  })));
  EXPECT_EQ(log, tkproetest::joined(tkproetest::expectedLog("connector.log", dataFolder + "/log/")));
}

}  // namespace
