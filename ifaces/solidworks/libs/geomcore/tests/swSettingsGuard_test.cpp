// The build settings guard against the SolidWorks stand-in: the order of its calls, the settings
// during and after a build, and what a failure while switching or restoring leaves.
#include <string>
#include <vector>

#include "solidworks/swSettingsGuard.h"
#include "swLinkTestSupport.h"

namespace {

using swtest::heldC;

// The settings the guard saves and restores.
struct settingsS {
  // The numbers in the names are the preference numbers passed to the application, and preference3
  // is integer preference 3. The two flags belong to the document, so the guard's state is spread
  // over two objects.
  bool toggle11 = false, toggle77 = false, toggle97 = false;
  long preference3 = 0;
  bool flagA = false, flagB = false;
  // Compares every field, so one EXPECT_EQ covers the whole state.
  bool operator==(const settingsS&) const = default;
};

// Makes failures and SCOPED_TRACE readable: {true, false, true, 7, false, true} prints as "toggles
// 101 preference 7 flags 01".
std::ostream& operator<<(std::ostream& out, const settingsS& s) {
  return out << "toggles " << s.toggle11 << s.toggle77 << s.toggle97 << " preference " << s.preference3
             << " flags " << s.flagA << s.flagB;
}

// Fixture with one new part open. The tests write a starting state with set, run a guard, and read
// the state back with current, through the same application and document the guard works on.
class swSettingsGuardTest : public swtest::solidWorksTest {
 protected:
  void SetUp() override {
    solidWorksTest::SetUp();
    const int32_t position = newPart();
    ASSERT_GT(position, 0);
    documentAt(position, doc);
  }
  void set(const settingsS& s) {
    ASSERT_EQ(app_->SetUserPreferenceToggle(11, s.toggle11 ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    ASSERT_EQ(app_->SetUserPreferenceToggle(77, s.toggle77 ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    ASSERT_EQ(app_->SetUserPreferenceToggle(97, s.toggle97 ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(app_->SetUserPreferenceIntegerValue(3, s.preference3, &done), S_OK);
    ASSERT_EQ(doc->SetDocumentFlagA(s.flagA ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    ASSERT_EQ(doc->SetDocumentFlagB(s.flagB ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
  }
  // Reads all six settings into one value to compare. It uses EXPECT because ASSERT cannot stand
  // in a function that returns a value, so a failed read is reported and the rest still run.
  settingsS current() {
    settingsS s;
    VARIANT_BOOL value = VARIANT_FALSE;
    EXPECT_EQ(app_->GetUserPreferenceToggle(11, &value), S_OK);
    s.toggle11 = value != VARIANT_FALSE;
    EXPECT_EQ(app_->GetUserPreferenceToggle(77, &value), S_OK);
    s.toggle77 = value != VARIANT_FALSE;
    EXPECT_EQ(app_->GetUserPreferenceToggle(97, &value), S_OK);
    s.toggle97 = value != VARIANT_FALSE;
    // No test starts from preference -1, so a read that leaves the number alone does not pass for
    // a real value.
    LONG number = -1;
    EXPECT_EQ(app_->GetUserPreferenceIntegerValue(3, &number), S_OK);
    s.preference3 = number;
    EXPECT_EQ(doc->GetDocumentFlagA(&value), S_OK);
    s.flagA = value != VARIANT_FALSE;
    EXPECT_EQ(doc->GetDocumentFlagB(&value), S_OK);
    s.flagB = value != VARIANT_FALSE;
    return s;
  }
  // The journal's calls as "member slot".
  std::vector<std::string> calls() {
    // The slot is kept beside the name so that a call through the wrong interface entry shows even
    // if the name matches.
    std::vector<std::string> all;
    for (const swtest::journalCallS& call : journal())
      all.push_back(call.member + " " + std::to_string(call.slot));
    return all;
  }
  heldC<ISwModelDoc> doc;
};

TEST_F(swSettingsGuardTest, TheGuardSwitchesAndRestoresInItsOrderWithTheCall240FirstAndLast) {
  set({true, false, true, 7, false, true});
  // set calls the same setters as the guard; without the reset they would head the compared list.
  swtest::swControl().reset();
  // Counts taken before the guard are compared after it, so a reference it keeps or releases once
  // too often on any of the four objects shows up.
  const long appReferences = ledgerCount("app"), docReferences = ledgerCount("doc1");
  const long viewReferences = ledgerCount("doc1.view"),
             creationReferences = ledgerCount("doc1.featureManager");
  { const swBuildSettingsGuard guard(app_.p, doc.p, 0); }
  // The old values are read before they are overwritten: both flags at the start, each toggle and
  // the preference just before its own set. The flags are set A then B and restored B then A,
  // while toggles and preference go back in the order they were switched. DocumentCall389 and 390
  // stand around the view and creation switches.
  const std::vector<std::string> expected{
      "DocumentCall240 240",
      "GetDocumentFlagA 236",
      "GetDocumentFlagB 234",
      "GetUserPreferenceToggle 52",
      "SetUserPreferenceToggle 53",
      "GetUserPreferenceToggle 52",
      "SetUserPreferenceToggle 53",
      "GetUserPreferenceToggle 52",
      "SetUserPreferenceToggle 53",
      "GetUserPreferenceIntegerValue 59",
      "SetUserPreferenceIntegerValue 60",
      "SetDocumentFlagA 237",
      "SetDocumentFlagB 235",
      "DocumentCall389 389",
      "ActiveView 10",
      "SetViewFlag 92",
      "FeatureManager 796",
      "SetCreationFlag 28",
      "DocumentCall390 390",
      "SetDocumentFlagB 235",
      "SetDocumentFlagA 237",
      "SetUserPreferenceToggle 53",
      "SetUserPreferenceToggle 53",
      "SetUserPreferenceToggle 53",
      "SetUserPreferenceIntegerValue 60",
      "DocumentCall240 240",
  };
  EXPECT_EQ(calls(), expected);
  EXPECT_EQ(ledgerCount("app"), appReferences);
  EXPECT_EQ(ledgerCount("doc1"), docReferences);
  EXPECT_EQ(ledgerCount("doc1.view"), viewReferences);
  EXPECT_EQ(ledgerCount("doc1.featureManager"), creationReferences);
}

// The state during the build is the same whatever it was before: toggles off, preference 0, flags
// on. The starts cover all on, all off and a mixture with a negative preference, which must come
// back with its sign.
TEST_F(swSettingsGuardTest, SettingsAreSwitchedDuringTheBuildAndAsBeforeAfterIt) {
  const settingsS starts[] = {
      {true, true, true, 5, true, true},
      {false, false, false, 0, false, false},
      {true, false, true, -3, false, true},
  };
  for (const settingsS& before : starts) {
    SCOPED_TRACE(::testing::PrintToString(before));
    set(before);
    {
      // The inner block sets the guard's lifetime: the settings are read once while it lives and
      // once after its destructor has run.
      const swBuildSettingsGuard guard(app_.p, doc.p);
      EXPECT_EQ(current(), (settingsS{false, false, false, 0, true, true}));
    }
    EXPECT_EQ(current(), before);
  }
}

TEST_F(swSettingsGuardTest, AFailedRestoreIsLoggedAndTheOthersStillRun) {
  const settingsS before{true, true, true, 4, false, false};
  set(before);
  // Rules count calls from here, so the sets made by the line above must not be included.
  swtest::swControl().reset();
  // The fifth toggle set is the second restore (the constructor set three).
  swtest::swControl().addRule("SwApplication", "SetUserPreferenceToggle", 5, static_cast<int32_t>(E_FAIL));
  // The restore runs in a destructor, where an escaping exception would end the program. The
  // failure may therefore only be logged.
  EXPECT_NO_THROW({ const swBuildSettingsGuard guard(app_.p, doc.p); });
  const std::vector<std::string> all = calls();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), "DocumentCall240 240");
  settingsS after = before;
  // Sets one to three switch, four restores toggle 11, five is the refused restore of 77 and six
  // restores 97. Only 77 keeps its build value, false; the preference is back at 4 and both flags
  // are off again.
  after.toggle77 = false;
  EXPECT_EQ(current(), after);
}

// C++ runs no destructor for an object whose constructor throws, so the constructor has to undo
// its own switches before the error leaves it. The cases stop it at different depths to check
// that.
TEST_F(swSettingsGuardTest, AFailedSwitchPutsBackWhatWasSwitchedAndPassesOn) {
  struct caseS {
    const char* what;
    const char* cls;
    const char* member;
    // True when the call is to succeed but hand back no object; status and iid then describe the
    // pointer error expected from the guard, not a status returned by the call.
    bool null;
    HRESULT status;
    IID iid;
  };
  // The second toggle fails with one toggle switched, the preference with three. The view and the
  // creation flag come last, when toggles, preference and document flags have all been changed and
  // must all go back.
  const caseS cases[] = {
      {"the preference set", "SwApplication", "SetUserPreferenceIntegerValue", false, E_FAIL,
       ISwApplication::iid},
      {"the second toggle set", "SwApplication", "SetUserPreferenceToggle", false, E_FAIL,
       ISwApplication::iid},
      {"no view", "SwPart", "ActiveView", true, E_POINTER, IID_NULL},
      {"the creation flag", "SwFeatureManager", "SetCreationFlag", false, E_FAIL, ISwFeatureManager::iid},
  };
  // Apart from toggle 77, each value differs from its build value, so a switch that is not undone
  // changes the comparison below.
  const settingsS before{true, false, true, 9, false, false};
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    set(before);
    swtest::swControl().reset();
    const long appReferences = ledgerCount("app"), docReferences = ledgerCount("doc1");
    if (c.null)
      swtest::swControl().addNullResultRule(c.cls, c.member, 0);
    else
      swtest::swControl().addRule(c.cls, c.member, std::string(c.member) == "SetUserPreferenceToggle" ? 2 : 0,
                                  static_cast<int32_t>(c.status));
    try {
      const swBuildSettingsGuard guard(app_.p, doc.p);
      ADD_FAILURE() << "no error raised";
    } catch (const _com_error& error) {
      // The error must be the one of the failed call, status and interface both, and not one from
      // the undoing that follows it.
      EXPECT_EQ(error.Error(), c.status);
      EXPECT_TRUE(IsEqualIID(error.GUID(), c.iid));
    }
    // Drops the rule before the next round, whose set uses the same setters and expects each to
    // succeed.
    swtest::swControl().reset();
    EXPECT_EQ(current(), before);
    EXPECT_EQ(ledgerCount("app"), appReferences);
    EXPECT_EQ(ledgerCount("doc1"), docReferences);
  }
  // A missing document raises the pointer error from the constructor as well.
  try {
    const swBuildSettingsGuard guard(app_.p, nullptr);
    ADD_FAILURE() << "no error raised";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
}

}  // namespace
