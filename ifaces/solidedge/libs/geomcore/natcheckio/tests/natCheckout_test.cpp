// The check-out's writing of values, properties and family members into the Solid Edge stand-in's
// documents (data/*.par, data/*.asm): the stand-in's journals compared as trees with
// data/checkout.psx, written member documents read back and compared with it; objects of unit
// kinds the stand-in does not make are automation objects of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "natcheckio/natCheckinVars.h"
#include "natcheckio/natCheckoutFamily.h"
#include "natcheckio/natCheckoutVars.h"
#include "natcheckioStandin.h"
#include "natcheckioTrace.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocuments.h"
#include "solidedge/seVariables.h"
#include "win32/winuser.h"

namespace {

namespace fs = std::filesystem;
using secomtools::dispPtrT;

// Relative to the source tree: SetUp joins it to QUIL_SOURCE_DIR to copy the documents, while
// metaFixtureC takes it as it stands.
const char* const kData = "ifaces/solidedge/libs/geomcore/natcheckio/tests/data";
constexpr double kPi = 3.141592653589793;

using natcheckioTest::fakeVariable;
using natcheckioTest::text;
using natcheckioTest::variablesOf;

// A variables collection whose query of any name finds the one item.
dispPtrT fakeVariables(const dispPtrT& item) {
  // Two nested objects stand in for the collection: Query answers a list, and that list has a
  // Count of 1 and an Item that ignores its index. The handlers capture their pointers by value,
  // so the item lives as long as the list and the list as long as the variables object.
  win32::automationObjectC* list = win32::automationObjectC::create();
  list->addProperty(u"Count", 50, _variant_t(1L));
  list->addMember(u"Item", 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, [item](auto& call) {
    // The temporary variant takes its own reference and Detach hands that to the caller; without
    // Detach its destructor would release the reference the caller is about to use. Query does the
    // same with the list.
    if (call.result) *call.result = _variant_t(item.get()).Detach();
    return S_OK;
  });
  const dispPtrT held(list);
  win32::automationObjectC* variables = win32::automationObjectC::create();
  variables->addMember(u"Query", 27, DISPATCH_METHOD, [held](auto& call) {
    if (call.result) *call.result = _variant_t(held.get()).Detach();
    return S_OK;
  });
  return dispPtrT(variables);
}

class natCheckoutTest : public seStandinTest {
 protected:
  void SetUp() override {
    // The running test's name is part of the path, so the tests of this fixture do not share a
    // folder.
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / "natCheckout" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // SetUp runs repeatedly within one test. The old folder has to go first, since copy_file
    // without options fails on a file that exists, and a member document from an earlier case
    // would pass for a new one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* file : {"vars.par", "family.asm", "checkout.par", "checkout.asm"})
      fs::copy_file(fs::path(QUIL_SOURCE_DIR) / kData / file, dir_ / file);
    seStandinTest::SetUp();
  }
  // Opens the copy in the test's folder, so that a save in a test does not reach the source data.
  dispPtrT open(const char* file) const {
    return secomtools::documents::open(documents_.get(), _bstr_t((dir_ / file).c_str()));
  }
  // The tree with the test's folder written "@".
  metaObjectC inFolder(metaTreePtrT node) const { return natcheckioTest::inFolder(node, dir_); }
  ::testing::AssertionResult journalIs(const char* expected) const {
    const metaFixtureC fixture(kData, "checkout.psx");
    return sameTree(inFolder(journal().getThis()).getThis(), fixture.expected(expected));
  }
  ::testing::AssertionResult fileIs(const fs::path& file, const char* expected) const {
    const metaFixtureC fixture(kData, "checkout.psx");
    return sameTree(inFolder(readTree(file).getThis()).getThis(), fixture.expected(expected));
  }
  static metaObjectC input(const char* name) { return metaFixtureC(kData, "checkout.psx").input(name); }
  // Callers keep the tree in a local, or in a temporary that lasts to the end of the call, for as
  // long as they use this wrapper.
  static pShellDocBaseC documentOf(const metaObjectC& tree) { return pShellDocBaseC(tree.getThis(), false); }

  // Holds the copied documents and whatever the test writes; inFolder replaces this path in the
  // trees that are compared.
  fs::path dir_;
};

// The answer of setDocumentVariables is true when nothing had to be written: SAME expects true,
// METRIC and INCH expect false. The journal then shows which values were put.
TEST_F(natCheckoutTest, SetDocumentVariablesConvertsWritesOnlyWhatDiffersAndSkipsNoNumbers) {
  struct caseS {
    const char* fixture;  // input and expected journal
    bool inch;
    bool unchanged;
  };
  const caseS cases[] = {{"METRIC", false, false}, {"INCH", true, false}, {"SAME", false, true}};
  for (const caseS& c : cases) {
    SetUp();
    const dispPtrT part = open("vars.par");
    ASSERT_TRUE(part);
    if (c.inch) {
      // Zeroes the first item the query for Turn finds, counting from 1, so that the inch case
      // starts from a known value.
      const dispPtrT turn = secomtools::variables::listItem(
          secomtools::variables::query(variablesOf(part.get()).get(), _bstr_t(u"Turn")).get(), 1);
      secomtools::dimension::putValue(turn.get(), 0);
    }
    // Comes after the part is opened and Turn is zeroed, and before the filters are added, so that
    // the preparation stays out of the compared journal.
    seControl().reset();
    seControl().addJournalFilter("Dimension", "Value");
    seControl().addJournalFilter("Variable", "Value");
    const metaObjectC tree = input(c.fixture);
    EXPECT_EQ(setDocumentVariables(documentOf(tree).getCurVarSet(), variablesOf(part.get()).get(), c.inch),
              c.unchanged)
        << c.fixture;
    EXPECT_TRUE(journalIs(c.fixture)) << c.fixture;
    TearDown();
  }
  // The last case ended with TearDown; this gives the one gtest runs after the body something to
  // tear down.
  SetUp();
}

// Runs the METRIC input again, this time for the messages: a value that cannot be read as a number
// is skipped with a log line naming its variable.
TEST_F(natCheckoutTest, AValueThatIsNoNumberIsLoggedWithTheVariablesName) {
  const auto control = coreExport<quilcoreLogControlF>("quilcoreLogControl");
  ASSERT_NE(control, nullptr);
  const quilcoreLogControlS* log = control();
  const std::string file = (dir_ / "messages.log").string();
  log->setMessages(true);
  // Asserted, because without the file there would be no lines to look at below.
  ASSERT_TRUE(log->setOutputFile(file.c_str()));
  const dispPtrT part = open("vars.par");
  const metaObjectC tree = input("METRIC");
  (void)setDocumentVariables(documentOf(tree).getCurVarSet(), variablesOf(part.get()).get(), false);
  log->reset();
  std::ifstream in(file);
  std::vector<std::string> skipped;
  // Keeps just the lines about skipped values, as other messages may land in the same file.
  // Exactly two are expected, Depth before Width.
  for (std::string line; std::getline(in, line);)
    if (line.find("is no number") != std::string::npos) skipped.push_back(line);
  ASSERT_EQ(skipped.size(), 2u) << "the empty Depth and the Width \"wide\"";
  EXPECT_NE(skipped[0].find("\"Depth\""), std::string::npos) << skipped[0];
  EXPECT_NE(skipped[1].find("\"Width\""), std::string::npos) << skipped[1];
}

TEST_F(natCheckoutTest, SetDocumentVariablesTakesOtherUnitKindsUnconvertedAndLetsOtherItemsFail) {
  const metaObjectC tree = input("OTHER_KIND");
  const pShellCurVarSetC values = documentOf(tree).getCurVarSet();
  struct caseS {
    const char* why;
    long unitsType;
    double written;
  };
  const caseS cases[] = {{"a count: unconverted", 5, 12.5}, {"a length: millimetres", 1, 0.0125}};
  for (const caseS& c : cases) {
    const dispPtrT variable = fakeVariable(u"Count", 0, c.unitsType);
    // The fake variable starts at 0, so both cases count as a change and the answer is false.
    EXPECT_FALSE(setDocumentVariables(values, fakeVariables(variable).get(), false)) << c.why;
    // Reads the value back from the fake itself by its dispatch id 3, as the seControl journal is
    // not used for objects the test makes.
    EXPECT_DOUBLE_EQ(
        static_cast<double>(static_cast<win32::automationObjectC*>(variable.get())->propertyValue(3)),
        c.written)
        << c.why;
  }
  // An object with no members added is neither kind of item. The error must leave
  // setDocumentVariables as a _com_error; raised starts as S_OK, so a call that ends normally
  // fails the check as well.
  const dispPtrT other(win32::automationObjectC::create());
  HRESULT raised = S_OK;
  try {
    (void)setDocumentVariables(values, fakeVariables(other).get(), false);
  } catch (const _com_error& error) {
    raised = error.Error();
  }
  EXPECT_EQ(raised, E_POINTER) << "neither a dimension nor a variable";
}

// Lengths and angles are converted: 10 mm gives 0.01, 10 inch gives 10 * 0.0254 = 0.254, and 90
// deg gives pi / 2. The density, the area and the empty unit come back unchanged. For lengthToSi
// the flag alone chooses between inch and millimetre.
TEST(natCheckoutUnits, ConvertToSiByTheUnitText) {
  const struct {
    const char* unit;
    double value;
    double si;
  } cases[] = {{"mm", 10, 0.01},       {"inch", 10, 0.254}, {"deg", 90, kPi / 2},
               {"kg/m^3", 7850, 7850}, {"", 3, 3},          {"m^2", 0.5, 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(convertToSi(c.value, text(c.unit)), c.si) << c.unit;
  EXPECT_DOUBLE_EQ(lengthToSi(10, true), 0.254);
  EXPECT_DOUBLE_EQ(lengthToSi(10, false), 0.01);
}

// The answer is true only if neither a property nor a variable changed. Journalling the save of
// the property sets next to the value writes shows whether a save took place in each case.
TEST_F(natCheckoutTest, SetupPropsAndVarsSavesThePropertySetsOnlyWhenSomethingChanged) {
  struct caseS {
    const char* fixture;
    bool unchanged;
  };
  const caseS cases[] = {{"PROPS_SAME", true}, {"PROPS_CHANGED", false}, {"VARS_CHANGED", false}};
  for (const caseS& c : cases) {
    SetUp();
    const dispPtrT part = open("vars.par");
    ASSERT_TRUE(part);
    seControl().reset();
    seControl().addJournalFilter("PropertySets", "Save");
    seControl().addJournalFilter("Property", "Value");
    seControl().addJournalFilter("Dimension", "Value");
    const metaObjectC tree = input(c.fixture);
    EXPECT_EQ(setupPropsAndVars(documentOf(tree), part.get()), c.unchanged) << c.fixture;
    EXPECT_TRUE(journalIs(c.fixture)) << c.fixture;
    TearDown();
  }
  SetUp();
}

// Each case compares the calls made on the family and the document written for the member.
// FAMILY_NO_NUMBER also compares checkout.par on disk, which shows what was saved into the master.
TEST_F(natCheckoutTest, CreateFamilyMemberUsesOrAddsTheMemberAndWritesItsDocument) {
  struct caseS {
    const char* fixture;  // input, expected journal and, with "_FILE", the member's document
    bool master;          // the saved master compared too, with "_MASTER"
  };
  // The fixture name is also the stem of the other expected trees: FAMILY_ADDED goes with
  // FAMILY_ADDED_FILE, FAMILY_NO_NUMBER also with FAMILY_NO_NUMBER_MASTER.
  const caseS cases[] = {{"FAMILY_FOUND", false}, {"FAMILY_ADDED", false}, {"FAMILY_NO_NUMBER", true}};
  for (const caseS& c : cases) {
    SetUp();
    const dispPtrT part = open("checkout.par");
    ASSERT_TRUE(part);
    seControl().reset();
    seControl().addJournalFilter("PartFamilyMembers", "Add");
    for (const char* member : {"Value", "Operation26", "Path", "WriteDocument"})
      seControl().addJournalFilter("PartFamilyMember", member);
    seControl().addJournalFilter("PartDocument", "Save");
    const metaObjectC tree = input(c.fixture);
    const fs::path target = dir_ / "member.par";
    (void)QuilWinTakeDispatchedMessages(nullptr, 0);
    // Puts one message into this thread's own queue, after the call above has emptied the record
    // of dispatched ones. It can be dispatched only if createFamilyMember pumps messages while it
    // works.
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0));
    createFamilyMember(secomtools::document::partFamilyMembers(part.get()).get(), documentOf(tree),
                       text(target.string()), part.get());
    MSG dispatched[2]{};
    // Room for two, though one is expected. The answer is the number dispatched, so both a missing
    // pump and an extra message fail here.
    EXPECT_EQ(QuilWinTakeDispatchedMessages(dispatched, 2), 1u) << c.fixture << ": the posted message";
    EXPECT_TRUE(journalIs(c.fixture)) << c.fixture;
    EXPECT_TRUE(fileIs(target, (std::string(c.fixture) + "_FILE").c_str())) << c.fixture;
    if (c.master) {
      EXPECT_TRUE(fileIs(dir_ / "checkout.par", (std::string(c.fixture) + "_MASTER").c_str())) << c.fixture;
    }
    TearDown();
  }
  SetUp();
  // Writing the member fails: the message was dispatched before, once the path was set.
  const dispPtrT part = open("checkout.par");
  seControl().addRule("PartFamilyMember", "WriteDocument", 0, static_cast<int32_t>(E_FAIL));
  const metaObjectC tree = input("FAMILY_FOUND");
  (void)QuilWinTakeDispatchedMessages(nullptr, 0);
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0));
  // A failed write leaves createFamilyMember as an exception, whereas createAsmFamilyMember turns
  // the same failure into the answer 0.
  EXPECT_THROW(createFamilyMember(secomtools::document::partFamilyMembers(part.get()).get(), documentOf(tree),
                                  text((dir_ / "member.par").string()), part.get()),
               _com_error);
  EXPECT_EQ(QuilWinTakeDispatchedMessages(nullptr, 0), 1u) << "dispatched before the member is written";
}

// The answer is 1 when the member's document was written and 0 when it was not, and the file on
// disk must agree with it.
TEST_F(natCheckoutTest, CreateAsmFamilyMemberFindsOrAddsTheMemberAndRecoversFromErrors) {
  struct caseS {
    const char* fixture;  // input and expected journal
    const char* file;     // the master
    const char* failing;  // the member made to fail at its first call, or none
    int32_t result;
    bool written;
  };
  // ASM_INJECTED and ASM_WRITE_FAILS show the two outcomes of an error: a failing SetValue is
  // recovered from and the document is still written, a failing WriteDocument ends with 0 and no
  // file. ASM_CASE ends with 0 without any injected failure.
  const caseS cases[] = {
      {"ASM_FOUND", "checkout.asm", nullptr, 1, true},
      {"ASM_ADDED", "checkout.asm", nullptr, 1, true},
      {"ASM_INJECTED", "checkout.asm", "SetValue", 1, true},
      {"ASM_WRITE_FAILS", "checkout.asm", "WriteDocument", 0, false},
      {"ASM_CASE", "checkout.asm", nullptr, 0, false},
      {"ASM_NOT_DIMENSION", "family.asm", nullptr, 1, true},
  };
  for (const caseS& c : cases) {
    SetUp();
    const dispPtrT assembly = open(c.file);
    ASSERT_TRUE(assembly);
    seControl().reset();
    for (const char* member : {"Add", "Apply", "Remove", "Operation13", "WriteDocument"})
      seControl().addJournalFilter("AssemblyFamilyMembers", member);
    seControl().addJournalFilter("AssemblyFamilyMember", "SetValue");
    if (c.failing) {
      // SetValue belongs to the single member and WriteDocument to the collection, so the rule
      // needs the matching class name to take effect.
      const char* cls =
          std::string(c.failing) == "SetValue" ? "AssemblyFamilyMember" : "AssemblyFamilyMembers";
      // The 1 limits the failure to the first call; a later SetValue succeeds, which ASM_INJECTED
      // needs to end with 1.
      seControl().addRule(cls, c.failing, 1, static_cast<int32_t>(E_FAIL));
    }
    const metaObjectC tree = input(c.fixture);
    const fs::path target = dir_ / "member.asm";
    EXPECT_EQ(createAsmFamilyMember(secomtools::document::assemblyFamilyMembers(assembly.get()).get(),
                                    documentOf(tree), text(target.string()), assembly.get()),
              c.result)
        << c.fixture;
    EXPECT_TRUE(journalIs(c.fixture)) << c.fixture;
    // SetUp emptied the folder, so a file found here was written by this case.
    EXPECT_EQ(fs::exists(target), c.written) << c.fixture;
    if (c.written) {
      EXPECT_TRUE(fileIs(target, (std::string(c.fixture) + "_FILE").c_str())) << c.fixture;
    }
    TearDown();
  }
  SetUp();
}

// The signatures are compared as exact text, uneven spaces included, so a changed trace string
// must be changed here too. setDocumentVariables is not called directly: its entry comes from
// within the other operations.
TEST_F(natCheckoutTest, OperationsTraceTheirSignatures) {
  const std::vector<std::string> order = operationsEntered((dir_ / "trace.log").string(), [&] {
    const dispPtrT part = open("checkout.par");
    const metaObjectC found = input("FAMILY_FOUND");
    createFamilyMember(secomtools::document::partFamilyMembers(part.get()).get(), documentOf(found),
                       text((dir_ / "member.par").string()), part.get());
    (void)setupPropsAndVars(documentOf(input("PROPS_SAME")), part.get());
    const dispPtrT assembly = open("checkout.asm");
    (void)createAsmFamilyMember(secomtools::document::assemblyFamilyMembers(assembly.get()).get(),
                                documentOf(input("ASM_FOUND")), text((dir_ / "member.asm").string()),
                                assembly.get());
  });
  // A set drops order and repeats, so the count of 1 below means entered at least once.
  const std::set<std::string> entered(order.begin(), order.end());
  for (const char* signature :
       {"createFamilyMember( members, checkoutDoc, resultFile, baseDoc)",
        "setupPropsAndVars(checkoutDoc,newDoc)", "setDocumentVariables(varSet,docVars,isInch)",
        "createAsmFamilyMember(members,checkoutDoc,resultFile, baseDoc)"})
    EXPECT_EQ(entered.count(signature), 1u) << signature;
}

// The late-bound calls the check-out makes by name answer 1 for a failure and 0 for success.
TEST_F(natCheckoutTest, CallsByNameAnswerOneForAFailure) {
  const dispPtrT part = open("checkout.par");
  struct caseS {
    const char* name;
    bool method;
    int32_t answer;
  };
  // NoSuchMember is tried both as a method and as a property, since the two go through different
  // calls of dispatchCallC.
  const caseS cases[] = {
      {"Save", true, 0}, {"NoSuchMember", true, 1}, {"Name", false, 0}, {"NoSuchMember", false, 1}};
  for (const caseS& c : cases) {
    _variant_t result;
    selink::dispatchCallC call;
    const _bstr_t name(text(c.name).toBSTR());
    EXPECT_EQ(c.method ? call.callMethod(part.get(), name, result)
                       : call.getVariantProperty(part.get(), name, result),
              c.answer)
        << c.name;
  }
  // Added only now, because the first case needs Save to succeed. A member that exists but fails
  // gives the same 1 as a missing one, so callers cannot tell the two apart by the answer.
  seControl().addRule("PartDocument", "Save", 0, static_cast<int32_t>(E_FAIL));
  _variant_t result;
  EXPECT_EQ(selink::dispatchCallC().callMethod(part.get(), _bstr_t(u"Save"), result), 1) << "a failing call";
}

}  // namespace
