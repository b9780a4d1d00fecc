// The stand-in's Teamcenter object by dispatch id: its server as the control reads and writes it,
// the calls it refuses and the statuses it answers (changing nothing), the work of the others,
// the login texts journaled as "***", and the control's presence and reset.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "solidEdgeTest.h"

namespace setest {
namespace {

// Drives the Teamcenter object, which the application hands out as property 102, through
// late-bound calls and checks its work against fixtures. The control table loads a server state
// from a file, a test calls the object, and the control writes the state back out to be compared
// as a tree. A call that answers the right status but alters the state therefore still fails.
// Loading again inside a test replaces the server and fetches the object anew.
const std::string teamcenterData = std::string(QUIL_SOURCE_DIR) + "/platform/cad/solidedge/tests/data";

class seTeamcenterTest : public solidEdgeTest {
 protected:
  // The base SetUp has to come first. It creates the application, which loads the module that
  // seControl() looks up, and it resets the control, which would empty a server read before it.
  void SetUp() override {
    solidEdgeTest::SetUp();
    read("server.teamcenter");
  }
  void read(const char* fixture) {
    ASSERT_EQ(seControl().readTeamcenter((teamcenterData + "/" + fixture).c_str()), 0);
    teamcenter_ = object(call(app_, nullptr, 102, DISPATCH_PROPERTYGET));
    ASSERT_NE(teamcenter_, nullptr);
  }
  // The server is the fixture's.
  ::testing::AssertionResult serverIs(const std::string& fixture) {
    // The qualified name is needed because this one-argument serverIs hides the base's
    // two-argument one. The control's writer is passed as a plain function pointer.
    return solidEdgeTest::serverIs(seControl().writeTeamcenter, fixture);
  }
  // AssignItemId of the type: its status and the two texts.
  struct assignedS {
    HRESULT status;
    std::string itemId;
    std::string revisionId;
  };
  assignedS assign(const char* type) {
    BSTR item = nullptr;
    BSTR revision = nullptr;
    // Braced initialisers run left to right, so the call has filled both BSTRs before the texts
    // are read from them. Passing false makes each _bstr_t take over the string without copying it
    // and free it afterwards.
    assignedS out{call(teamcenter_, nullptr, 0x60010009, DISPATCH_METHOD,
                       {_variant_t(type), place(VT_BSTR, &item), place(VT_BSTR, &revision)})
                      .status,
                  _bstr_t(item, false).toUtf8(), _bstr_t(revision, false).toUtf8()};
    return out;
  }
  // Borrowed: object() returns the pointer out of a temporary result that then releases its own
  // reference, so the object lives only as long as the application side holds it.
  IDispatch* teamcenter_ = nullptr;
};

TEST_F(seTeamcenterTest, RefusedCallsChangeNothing) {
  BSTR item = nullptr;
  BSTR revision = nullptr;
  // The list has the accepted form, an array of variants by reference, but its element is a
  // number, so what is refused is the content.
  byReferenceC numbers(VT_VARIANT, {_variant_t(1L)});
  struct caseS {
    const char* what;
    DISPID id;
    std::vector<_variant_t> arguments;
    HRESULT status;
  };
  // The expected status tells the kinds of refusal apart: E_INVALIDARG for a well-formed argument
  // with an unusable value, DISP_E_TYPEMISMATCH where a by-reference place is needed and a plain
  // value comes, DISP_E_BADPARAMCOUNT for a login with four of its five texts.
  const caseS cases[] = {
      {"a check-out of a file the server lacks",
       0x60010002,
       {_variant_t("000123"), _variant_t("B"), _variant_t(true), _variant_t(""), _variant_t(0L)},
       E_INVALIDARG},
      {"a check-in of no texts", 0x60010001, {numbers.reference(), _variant_t(false)}, E_INVALIDARG},
      {"a check-in list passed by value",
       0x60010001,
       {arrayValue(VT_VARIANT, {_variant_t("/parts/nut.par")}), _variant_t(false)},
       DISP_E_TYPEMISMATCH},
      {"an item type without a series",
       0x60010009,
       {_variant_t("Tool"), place(VT_BSTR, &item), place(VT_BSTR, &revision)},
       E_INVALIDARG},
      {"a file query without its out flag",
       0x60010005,
       {_variant_t("000123"), _variant_t("A"), _variant_t(true)},
       DISP_E_TYPEMISMATCH},
      {"a mode read without its out flag", 0x60010006, {_variant_t(true)}, DISP_E_TYPEMISMATCH},
      {"a login of four texts",
       0x60010008,
       {_variant_t("a"), _variant_t("b"), _variant_t("c"), _variant_t("d")},
       DISP_E_BADPARAMCOUNT},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call(teamcenter_, nullptr, c.id, DISPATCH_METHOD, c.arguments).status, c.status);
  }
  // Compared once after the whole table, so a change made by one refused call shows here without
  // telling which.
  EXPECT_TRUE(serverIs("server.teamcenter"));
}

TEST_F(seTeamcenterTest, TheMembersWorkOnTheServer) {
  // Mode on, read back.
  VARIANT_BOOL mode = VARIANT_FALSE;
  EXPECT_EQ(call(teamcenter_, nullptr, 0x60010007, DISPATCH_METHOD, {_variant_t(true)}).status, S_OK);
  EXPECT_EQ(call(teamcenter_, nullptr, 0x60010006, DISPATCH_METHOD, {place(VT_BOOL, &mode)}).status, S_OK);
  EXPECT_EQ(mode, VARIANT_TRUE);
  // The cache folder as written, the user log value of its own type.
  BSTR cache = nullptr;
  EXPECT_EQ(call(teamcenter_, nullptr, 0x60010000, DISPATCH_METHOD, {place(VT_BSTR, &cache)}).status, S_OK);
  EXPECT_EQ(_bstr_t(cache, false).toUtf8(), "C:\\tc\\cache\\");
  VARIANT userLog;
  VariantInit(&userLog);
  // The place refers to a whole VARIANT, so the callee sets the type as well as the value; the two
  // checks below need both.
  EXPECT_EQ(call(teamcenter_, nullptr, 0x60010011, DISPATCH_METHOD, {place(VT_VARIANT, &userLog)}).status,
            S_OK);
  EXPECT_EQ(userLog.vt, VT_I4);
  EXPECT_EQ(userLog.lVal, 7);
  // Files: a check-in adds one, a check-out marks one, the query finds them in any case.
  byReferenceC files(VT_VARIANT, {_variant_t("/parts/nut.par")});
  EXPECT_EQ(
      call(teamcenter_, nullptr, 0x60010001, DISPATCH_METHOD, {files.reference(), _variant_t(false)}).status,
      S_OK);
  // The revision is given as "a" while the query below asks for "A", so the check-out too has to
  // match without regard to case.
  EXPECT_EQ(call(teamcenter_, nullptr, 0x60010002, DISPATCH_METHOD,
                 {_variant_t("000123"), _variant_t("a"), _variant_t(false), _variant_t(""), _variant_t(0L)})
                .status,
            S_OK);
  struct fileS {
    const char* first;
    const char* second;
    bool found;
  };
  // The path was checked in without a revision: it is found with an empty second text, but not
  // with "A". The second text takes part in the match and is not ignored for paths.
  const fileS queries[] = {
      {"000123", "A", true}, {"/PARTS/NUT.PAR", "", true}, {"/parts/nut.par", "A", false}};
  for (const fileS& q : queries) {
    SCOPED_TRACE(std::string(q.first) + " " + q.second);
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_EQ(call(teamcenter_, nullptr, 0x60010005, DISPATCH_METHOD,
                   {_variant_t(q.first), _variant_t(q.second), place(VT_BOOL, &found)})
                  .status,
              S_OK);
    EXPECT_EQ(found != VARIANT_FALSE, q.found);
  }
  // Item ids: each type's series counts on from its own number.
  struct idS {
    const char* type;
    const char* itemId;
    const char* revisionId;
  };
  // "Part" and "PART" draw from one series: ID0009, then ID0010, although a drawing id was drawn
  // in between. The number keeps its four digits when it carries.
  const idS ids[] = {{"Part", "ID0009", "A"}, {"drawing", "ID0001", "01"}, {"PART", "ID0010", "A"}};
  for (const idS& id : ids) {
    SCOPED_TRACE(id.type);
    const assignedS assigned = assign(id.type);
    EXPECT_EQ(assigned.status, S_OK);
    EXPECT_EQ(assigned.itemId, id.itemId);
    EXPECT_EQ(assigned.revisionId, id.revisionId);
  }
  EXPECT_EQ(call(teamcenter_, nullptr, 0x60010008, DISPATCH_METHOD,
                 {_variant_t("a"), _variant_t("b"), _variant_t("c"), _variant_t("d"), _variant_t("e")})
                .status,
            S_OK);
  // The fixture holds the sum of the calls above, so a change to what they check in, check out or
  // draw needs the fixture changed with it.
  EXPECT_TRUE(serverIs("worked.teamcenter"));
}

TEST_F(seTeamcenterTest, TheControlsStatusesAreAnsweredAndNothingElseHappens) {
  read("statuses.teamcenter");
  byReferenceC files(VT_VARIANT, {_variant_t("/parts/nut.par")});
  struct caseS {
    DISPID id;
    std::vector<_variant_t> arguments;
    HRESULT status;
  };
  // The statuses 1 (S_FALSE), 2, 3 and, for the item id below, 4 differ per member, so a mix-up
  // shows. All are positive and pass SUCCEEDED, hence the exact comparison.
  const caseS cases[] = {
      {0x60010008,
       {_variant_t("a"), _variant_t("b"), _variant_t("c"), _variant_t("d"), _variant_t("e")},
       S_FALSE},
      {0x60010001, {files.reference(), _variant_t(false)}, 2},
      {0x60010002,
       {_variant_t("000123"), _variant_t("A"), _variant_t(true), _variant_t(""), _variant_t(0L)},
       3},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(call(teamcenter_, nullptr, c.id, DISPATCH_METHOD, c.arguments).status, c.status);
  }
  const assignedS assigned = assign("Part");
  EXPECT_EQ(assigned.status, 4);
  EXPECT_EQ(assigned.itemId, "") << "no id drawn";
  EXPECT_TRUE(serverIs("statuses.teamcenter"));
}

TEST_F(seTeamcenterTest, LoginTextsAreJournaledAsStarsAndKeptNowhere) {
  ASSERT_EQ(call(teamcenter_, u"Login", 0, DISPATCH_METHOD,
                 {_variant_t("usr-T3q"), _variant_t("pw-R8v"), _variant_t("grp-L5n"), _variant_t("role-W2d"),
                  _variant_t("vol-J6s")})
                .status,
            S_OK);
  ASSERT_EQ(seControl().writeJournal(at("calls.journal").c_str()), 0);
  EXPECT_TRUE(fileIsFixture(at("calls.journal"), "login.journal"));
  // The login was accepted, yet the server still equals the file it was loaded from.
  EXPECT_TRUE(serverIs("server.teamcenter"));
}

TEST_F(seTeamcenterTest, TheControlSetsPresenceAndServerAndResetEmptiesThem) {
  seControl().setTeamcenterPresent(0);
  const outcomeS none = call(app_, nullptr, 102, DISPATCH_PROPERTYGET);
  // An absent Teamcenter is a successful call with a null object, so a caller has to test the
  // pointer and not just the status.
  EXPECT_EQ(none.status, S_OK);
  EXPECT_EQ(none.result.vt, VT_DISPATCH);
  EXPECT_EQ(none.result.pdispVal, nullptr);
  // A file the reader refuses leaves an empty server.
  std::ofstream(at("refused.teamcenter")) << "TEAMCENTER( MODE( BOOL(1) ) )";
  // SetUp had loaded a full server, so the empty state checked next shows that a refused file also
  // clears what was there before.
  EXPECT_EQ(seControl().readTeamcenter(at("refused.teamcenter").c_str()), 1);
  EXPECT_TRUE(serverIs("empty.teamcenter"));
  ASSERT_EQ(seControl().readTeamcenter((teamcenterData + "/server.teamcenter").c_str()), 0);
  EXPECT_TRUE(serverIs("server.teamcenter"));
  seControl().reset();
  // Presence was switched off at the start of the test, so getting an object here shows that reset
  // restores it as well as emptying the server.
  EXPECT_NE(object(call(app_, nullptr, 102, DISPATCH_PROPERTYGET)), nullptr);
  EXPECT_TRUE(serverIs("empty.teamcenter"));
}

}  // namespace
}  // namespace setest
