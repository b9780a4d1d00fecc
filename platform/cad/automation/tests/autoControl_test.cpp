// The control of a stand-in: failure rules set in process or by a control file, the control file
// read by a stand-in's first object in a process of its own, and its journal written at unload.
#include "cad/automation/autoControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "cad/automation/autoObject.h"
#include "cad/automation/autoValue.h"
#include "toyStandin.h"

namespace {

namespace fs = std::filesystem;
using cadauto::autoObjectC;
using cadauto::autoRefC;
using cadauto::autoRuleS;

// Drives a toy automation object through IDispatch and checks how the rules of its control change
// the answers, how calls are counted and which control texts are refused. The in-process tests
// make a control, hand it to autoObjectC::create and then add rules, so the object meets them at
// its next call. The two autoControlChild tests skip themselves in an ordinary run:
// autoControlFileTest starts this same program again with one of them selected and names the
// control file in the environment. The parent then judges the child by its exit code, its output
// and the journal it leaves.
constexpr char childMarker[] = "QUIL_AUTOMATION_TEST_CHILD";
// The parent sets this variable in runChild and toyModule names it as its setting; the two must
// agree or the child starts without its control file.
constexpr char controlSetting[] = "QUIL_TOY_CONTROL";

// The toy stand-in as a module would hold it: its control file named by QUIL_TOY_CONTROL, its
// journal written when the process ends.
// Its own control element: TEMPLATES("folder").
cadauto::autoModuleControlC& toyModule() {
  // Made at the first call, which only the child tests reach, and shared by later calls in that
  // process.
  static cadauto::autoModuleControlC module(
      {"toy", controlSetting,
       [](IMetaTreeApi& store, metaTreePtrT element, const std::string&, std::string& error) {
         std::string key;
         (void)store.getKeyText(element, &key);
         // Accepts the element without keeping anything of it. For another key, such as LOUD, the
         // answer is false with the error "LOUD: unknown element".
         if (key == "TEMPLATES") return true;
         error = key + ": unknown element";
         return false;
       }});
  return module;
}

// One rule and what three equal calls must show. The first call need only succeed, so S_FALSE
// passes there; status and result type are compared for the second.
struct ruleCaseS {
  const char* label;
  // Filled in the order class, member, call number (0 for every call), kind of answer, failure
  // status, argument position and replacement value. In the "moved" case E_FAIL only fills the
  // place before the value: the call still answers S_OK.
  autoRuleS rule;
  // What the second of three calls of Move(1, 2) answers.
  HRESULT status;
  // VT_EMPTY stands both for a failed call and for a null result in place of the number Move
  // answers.
  VARTYPE resultType;
  // The moves the handler counted after the three calls.
  long moves;
};

TEST(autoControlC, TheNthCallOrEveryCallAnswersAsTheRuleSays) {
  // The member is spelled move, Move and MOVE, so the cases also show that a rule matches without
  // regard to case. A fail rule keeps the handler from running, while the other kinds let it run
  // and change only what the caller gets.
  const std::vector<ruleCaseS> cases = {
      {"the second call fails", {"ToyPart", u"move", 2, autoRuleS::fail, E_FAIL}, E_FAIL, VT_EMPTY, 2},
      {"every call answers S_FALSE", {"ToyPart", u"Move", 0, autoRuleS::falseOk}, S_FALSE, VT_R8, 3},
      {"the second call answers null", {"ToyPart", u"MOVE", 2, autoRuleS::nullResult}, S_OK, VT_EMPTY, 3},
      {"the second call answers another value",
       {"ToyPart", u"Move", 2, autoRuleS::result, E_FAIL, 0, _variant_t("moved")},
       S_OK,
       VT_BSTR,
       3},
      {"a rule of another class does nothing",
       {"ToyPlane", u"Move", 0, autoRuleS::fail, E_FAIL},
       S_OK,
       VT_R8,
       3},
  };
  for (const ruleCaseS& c : cases) {
    // Rules and call counts live in the control, so each case needs a new one; counts left from
    // the case before would shift which call is the second.
    auto control = toy::newControl();
    autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
    control->addRule(c.rule);
    std::vector<toy::callOutcomeS> outcomes;
    // The third call shows only in the totals. With the rule failing call 2, the handler runs for
    // calls 1 and 3, so Moves is 2 while the control counts 3 calls.
    for (int k = 0; k < 3; ++k)
      outcomes.push_back(
          toy::call(made->dispatch(), nullptr, toy::idMove, DISPATCH_METHOD, {1.0, 2.0}, false));
    EXPECT_TRUE(SUCCEEDED(outcomes[0].status)) << c.label;
    EXPECT_EQ(outcomes[1].status, c.status) << c.label;
    EXPECT_EQ(outcomes[1].result.vt, c.resultType) << c.label;
    EXPECT_EQ(made->property("Moves").lVal, c.moves) << c.label << ": a failing call runs no handler";
    EXPECT_EQ(control->callsCounted("ToyPart", u"move"), 3) << c.label;
  }
}

// The calls of a class's member are counted together over its objects, live or gone, and a class
// whose objects are all gone answers as before when it makes another.
TEST(autoControlC, CallsOfAClassAreCountedOverAllItsObjects) {
  auto control = toy::newControl();
  // The third call is the second object's second one, after one by id on the first object and one
  // by name on the second. Counting per object would never reach 3 here.
  control->addRule({"ToyPart", u"Move", 3, autoRuleS::fail, E_FAIL});
  {
    autoRefC first = autoObjectC::create(control, toy::partClass(), "part1");
    autoRefC second = autoObjectC::create(control, toy::partClass(), "part2");
    EXPECT_EQ(toy::call(first->dispatch(), nullptr, toy::idMove, DISPATCH_METHOD, {1.0, 2.0}, false).status,
              S_OK);
    EXPECT_EQ(toy::call(second->dispatch(), u"move", 0, DISPATCH_METHOD, {1.0, 2.0}, true).status, S_OK);
    EXPECT_EQ(toy::call(second->dispatch(), nullptr, toy::idMove, DISPATCH_METHOD, {1.0, 2.0}, false).status,
              E_FAIL);
    EXPECT_EQ(control->callsCounted("ToyPart", u"MOVE"), 3);
    EXPECT_EQ(control->callsCounted("ToyPart", u"Scale"), 0);
  }
  // This is the fourth call of Move for the class, past the rule for call 3, so it succeeds.
  autoRefC later = autoObjectC::create(control, toy::partClass(), "part3");
  EXPECT_EQ(toy::call(later->dispatch(), u"Move", 0, DISPATCH_METHOD, {1.0, 2.0}, true).status, S_OK);
  EXPECT_EQ(control->callsCounted("ToyPart", u"move"), 4) << "the count outlives the objects";
  control->reset();
  EXPECT_EQ(control->callsCounted("ToyPart", u"move"), 0);
  EXPECT_EQ(toy::call(later->dispatch(), nullptr, toy::idMove, DISPATCH_METHOD, {1.0, 2.0}, false).status,
            S_OK);
  EXPECT_EQ(control->callsCounted("ToyPart", u"move"), 1);
  // One move before the reset and one after it: reset clears the control's counts and rules but
  // leaves the object's own state alone.
  EXPECT_EQ(later->property("Moves").lVal, 2);
}

TEST(autoControlC, RulesReplaceAnOutValueOrANullObject) {
  auto control = toy::newControl();
  autoRefC made = autoObjectC::create(control, toy::partClass(), "part1");
  made->setProperty("Scale", _variant_t(1.0));
  _variant_t replacement;
  // With type and pointer set by hand the variant owns the array and destroys it when it is
  // cleared.
  replacement.vt = VT_ARRAY | VT_R8;
  replacement.parray = SafeArrayCreateVector(VT_R8, 0, 3);
  // The 0 after E_FAIL is the position of the argument that receives the replacement; the call
  // itself still answers S_OK.
  control->addRule({"ToyPart", u"GetRange", 1, autoRuleS::outValue, E_FAIL, 0, replacement});
  control->addRule({"ToyPart", u"Planes", 0, autoRuleS::nullResult});

  toy::placeS range;
  range.value.vt = VT_ARRAY | VT_R8;
  // Starts null, so a pointer found after the call proves that the place was written.
  range.value.parray = nullptr;
  ASSERT_EQ(
      toy::call(made->dispatch(), nullptr, toy::idRange, DISPATCH_METHOD, {range.reference()}, false).status,
      S_OK);
  ASSERT_NE(range.value.parray, nullptr);
  EXPECT_EQ(range.value.parray->rgsabound[0].cElements, 3u) << "the rule's array, not the member's";

  const toy::callOutcomeS planes =
      toy::call(made->dispatch(), nullptr, toy::idPlanes, DISPATCH_PROPERTYGET, {}, false);
  EXPECT_EQ(planes.status, S_OK);
  // A null answer of an object property keeps the type VT_DISPATCH with a null pointer, unlike
  // Move, whose null answer is VT_EMPTY.
  EXPECT_EQ(planes.result.vt, VT_DISPATCH);
  EXPECT_EQ(planes.result.pdispVal, nullptr);

  control->reset();
  const toy::callOutcomeS after =
      toy::call(made->dispatch(), nullptr, toy::idPlanes, DISPATCH_PROPERTYGET, {}, false);
  EXPECT_NE(after.result.pdispVal, nullptr) << "reset drops the rules";
}

// A control text and the complete error it must give; the two are compared for equality, so a
// changed wording shows here.
struct badControlS {
  const char* text;
  const char* message;
};

TEST(autoControlC, AControlTextThatIsNotUnderstoodIsRefusedWithTheElementNamed) {
  // The texts parse as trees, so each refusal comes from readControlTree and not from the parser.
  // FAIL takes negative numbers only, because a failing HRESULT has its top bit set: -1 is in
  // range, 5 would be a success code.
  const std::vector<badControlS> cases = {
      {"RULE( CLASS(\"ToyPart\") MEMBER(\"Move\") FAIL(-1) )", "RULE: CALL or EVERY is required"},
      {"RULE( CLASS(\"ToyPart\") MEMBER(\"Move\") CALL(0) FAIL(-1) )",
       "RULE: CALL 0 is out of the range 1 to 2147483647"},
      {"RULE( CLASS(\"ToyPart\") MEMBER(\"Move\") EVERY FAIL(5) )",
       "RULE: FAIL 5 is out of the range -2147483648 to -1"},
      {"RULE( CLASS(\"ToyPart\") MEMBER(\"Move\") EVERY SFALSE NULLRESULT )",
       "RULE: one of FAIL, SFALSE, NULLRESULT, OUT, RESULT is allowed"},
      {"RULE( CLASS(\"ToyPart\") EVERY SFALSE )", "RULE: CLASS and MEMBER are required"},
      {"RULE( CLASS(\"ToyPart\") MEMBER(\"GetRange\") EVERY OUT(0) )",
       "RULE: OUT holds an argument position from 0 and a value"},
      {"RULE( CLASS(\"ToyPart\") MEMBER(\"Scale\") EVERY RESULT(OBJECT(\"x\")) )",
       "RULE RESULT: OBJECT is no value"},
      {"JOURNAL( FILE(12) )", "JOURNAL: FILE holds one text"},
      {"JOURNAL( FILTER( MEMBER(\"Move\") ) )", "JOURNAL FILTER: CLASS is required"},
      {"JOURNAL( LOUD )", "JOURNAL: unknown element LOUD"},
      {"TEMPLATES(\"x\")", "TEMPLATES: unknown element"},
      {"12", "12: no element"},
  };
  auto control = toy::newControl();
  IMetaTreeApi& store = *control->store();
  for (const badControlS& c : cases) {
    metaTreePtrT first = nullptr;
    ASSERT_EQ(store.parseString(c.text, &first), 0u) << c.text;
    std::string error;
    EXPECT_FALSE(control->readControlTree(first, "/tmp", error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
    (void)store.releaseNode(first);
  }
}

TEST(autoControlC, AStandInsOwnElementsReachItsReader) {
  // Declared before the control, whose reader refers to it, so that it is destroyed after the
  // control.
  std::vector<std::string> seen;
  auto control = cadauto::autoControlC::create(
      {"toy", "", [&](IMetaTreeApi& store, metaTreePtrT element, const std::string& folder, std::string&) {
         std::string key;
         (void)store.getKeyText(element, &key);
         seen.push_back(key + " in " + folder);
         return true;
       }});
  std::string error;
  ASSERT_TRUE(control->readControlFile(toy::fixture("control/toy.control"), error)) << error;
  // Exactly one entry: the reader is called once, and the folder it gets is the one holding the
  // control file.
  EXPECT_EQ(seen, (std::vector<std::string>{"TEMPLATES in " + toy::fixture("control")}));
}

// In the child: the first object reads the control file; its rule fails the second Move.
TEST(autoControlChild, TheFirstObjectReadsTheControlFile) {
  if (!std::getenv(childMarker))
    GTEST_SKIP() << "runs in the child of autoControlC.AControlFileSetsUpAStandInInAProcessOfItsOwn";
  autoRefC made = autoObjectC::create(toyModule().control(), toy::partClass(), "part1");
  ASSERT_TRUE(made);
  EXPECT_EQ(toy::call(made->dispatch(), nullptr, toy::idMove, DISPATCH_METHOD, {1.0, 2.0}, false).status,
            S_OK);
  EXPECT_EQ(toy::call(made->dispatch(), nullptr, toy::idMove, DISPATCH_METHOD, {1.0, 2.0}, false).status,
            static_cast<HRESULT>(0x80004005u));
  // The parent compares the journal this process leaves with control/toy.journal, so changing the
  // calls of this test can need a change of that fixture.
  EXPECT_EQ(toy::call(made->dispatch(), nullptr, toy::idScale, DISPATCH_PROPERTYPUT, {2.0}, false).status,
            S_OK);
}

// In the child: a control file that is refused stops the stand-in from starting.
TEST(autoControlChild, ARefusedControlFileMakesNoObject) {
  if (!std::getenv(childMarker))
    GTEST_SKIP() << "runs in the child of autoControlC.ARefusedControlFileStopsTheStandIn";
  // A refusal shows as an empty reference, not as an exception.
  EXPECT_FALSE(autoObjectC::create(toyModule().control(), toy::partClass(), "part1"));
}

// Runs one autoControlChild test in a new process of this same program, which the link
// /proc/self/exe leads to. Colour is off so that the parent can search the output for plain text.
childResultS runChild(const std::string& test, const std::string& controlFile) {
  childRunS run;
  run.program = fs::read_symlink("/proc/self/exe").string();
  run.arguments = {"--gtest_filter=autoControlChild." + test, "--gtest_color=no"};
  run.settings = {{childMarker, "1"}, {controlSetting, controlFile}};
  return runChildProcess(run);
}

class autoControlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quil-automation-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(autoControlFileTest, AControlFileSetsUpAStandInInAProcessOfItsOwn) {
  // Its journal file is named relative to it.
  fs::copy_file(toy::fixture("control/toy.control"), dir_ / "toy.control");
  const childResultS child = runChild("TheFirstObjectReadsTheControlFile", (dir_ / "toy.control").string());
  ASSERT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
  // Exit code 0 alone would not do: a skipped test or a filter that matches nothing ends with 0
  // too. This line shows that the test ran and passed.
  ASSERT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
  auto control = toy::newControl();
  IMetaTreeApi& store = *control->store();
  metaTreePtrT written = nullptr, expected = nullptr;
  ASSERT_EQ(store.readFile((dir_ / "toy.journal").c_str(), &written), 0u)
      << "the journal is written at unload";
  ASSERT_EQ(store.readFile(toy::fixture("control/toy.journal").c_str(), &expected), 0u);
  int32_t equal = 0;
  // The return value says only whether the comparison could be made; the outcome is in equal, so
  // both are checked.
  EXPECT_EQ(store.compareTrees(written, expected, 0, &equal), 0u);
  EXPECT_TRUE(equal) << toy::contents(dir_ / "toy.journal");
  (void)store.releaseNode(written);
  (void)store.releaseNode(expected);
}

TEST_F(autoControlFileTest, ARefusedControlFileStopsTheStandIn) {
  // Cut inside an element: the store's reader refuses it.
  const std::string whole = toy::contents(toy::fixture("control/toy.control"));
  // Keeps the text up to and including "FIL", so the fixture must go on containing the word
  // FILTER.
  const std::string truncated = whole.substr(0, whole.find("FILTER") + 3);
  std::ofstream(dir_ / "toy.control") << truncated;
  const childResultS child = runChild("ARefusedControlFileMakesNoObject", (dir_ / "toy.control").string());
  ASSERT_TRUE(child.finished && child.exitCode == 0) << child.how() << "\n" << child.out << child.err;
  // The expected text stops before the line number, so the fixture can change without changing
  // this test.
  EXPECT_NE(child.err.find("toy: control file " + (dir_ / "toy.control").string() + ": line "),
            std::string::npos)
      << child.err;
}

}  // namespace
