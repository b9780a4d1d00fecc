// The check-in's variables, properties and document number, and its part and assembly family
// tables, against the Solid Edge stand-in's documents (data/*.par, data/*.asm) with the trees
// compared to data/values.psx; variable objects of unit types the stand-in does not make are
// automation objects of the test's own.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "natcheckio/natCheckinFamily.h"
#include "natcheckio/natCheckinVars.h"
#include "natcheckioStandin.h"
#include "natcheckioTrace.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocuments.h"
#include "solidedge/seVariables.h"

namespace {

namespace fs = std::filesystem;
using secomtools::dispPtrT;

const char* const kData = "ifaces/solidedge/libs/geomcore/natcheckio/tests/data";

std::string local(const mzComStringC& text) { return text.toLocal8Bit(); }
using natcheckioTest::fakeVariable;
using natcheckioTest::putInch;
using natcheckioTest::text;
using natcheckioTest::variablesOf;

class natCheckinValuesTest : public seStandinTest {
 protected:
  void SetUp() override {
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / "natCheckinValues" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "temp");
    // The tests open copies, so nothing they do to a document can reach the data files in the
    // source tree.
    for (const char* file : {"vars.par", "family.par", "family.asm", "bare.asm"})
      fs::copy_file(fs::path(QUIL_SOURCE_DIR) / kData / file, dir_ / file);
    temp_.emplace((dir_ / "temp").string());
    seStandinTest::SetUp();
    header_ = pShellHeaderC::create(true);
    // The node is appended to the header first and the document is made from what appendAttr
    // returns, so the writers work on the node inside the header's tree. header_ must be set
    // before this line.
    document_ = pShellDocBaseC(header_.appendAttr(pShellDocBaseC::createNode().getThis()), false);
  }
  void TearDown() override {
    seStandinTest::TearDown();
    temp_.reset();
  }
  dispPtrT open(const char* file) const {
    return secomtools::documents::open(documents_.get(), _bstr_t((dir_ / file).c_str()));
  }
  // The tree with the test's folder written "@".
  metaObjectC inFolder(metaTreePtrT node) const { return natcheckioTest::inFolder(node, dir_); }
  ::testing::AssertionResult documentIs(const char* expected) const {
    const metaFixtureC fixture(kData, "values.psx");
    // The folder depends on the build, so it is replaced by "@" before the comparison; the
    // expected trees could not name it otherwise.
    return sameTree(inFolder(document_.getThis()).getThis(), fixture.expected(expected));
  }
  ::testing::AssertionResult journalIs(const char* expected) const {
    const metaFixtureC fixture(kData, "values.psx");
    return sameTree(inFolder(journal().getThis()).getThis(), fixture.expected(expected));
  }
  std::string temp(const std::string& name) const { return (dir_ / "temp" / name).string(); }

  fs::path dir_;
  std::optional<scopedTempC> temp_;
  pShellHeaderC header_;
  pShellDocBaseC document_;
};

TEST_F(natCheckinValuesTest, GetVarDataReadsDimensionsAndVariablesInTheDocumentsUnits) {
  const dispPtrT part = open("vars.par");
  ASSERT_TRUE(part);
  const dispPtrT list = secomtools::variables::queryAll(variablesOf(part.get()).get());
  // Stops the test if the count is wrong, because the table takes the items by index, from 1 to 4.
  ASSERT_EQ(secomtools::variables::listCount(list.get()), 4) << "Depth, Turn, Width, Driven";
  auto item = [&](int32_t index) { return secomtools::variables::listItem(list.get(), index); };
  // The three fakes carry raw values and unit types of their own, to show which units are named
  // without a conversion and which are left alone.
  const dispPtrT density = fakeVariable(u"Density", 7850, 16);
  const dispPtrT area = fakeVariable(u"Area", 0.5, 13);
  const dispPtrT counted = fakeVariable(u"Count", 3, 5);
  // An automation object without the members of a variable, for the row that must not be
  // recognised.
  const dispPtrT other(win32::automationObjectC::create());
  struct caseS {
    const char* why;
    dispPtrT object;
    bool inch;
    bool recognised;
    // The outputs, each starting as "none", 7 and "keep".
    const char* name;
    const char* value;
    const char* unit;
  };
  // The conversion to inch shows in the lengths: 25 / 25.4 is 0.98425196850394 to fourteen digits,
  // while an angle stays 90 degrees either way. A result of true does not promise a value: for the
  // driven variable the value and the unit keep what the caller had put in.
  const caseS cases[] = {
      {"a length dimension, metric", item(1), false, true, "Depth", "25", "mm"},
      {"a length dimension, inch", item(1), true, true, "Depth", "0.98425196850394", "inch"},
      {"an angle dimension, metric", item(2), false, true, "Turn", "90", "deg"},
      {"an angle dimension, inch", item(2), true, true, "Turn", "90", "deg"},
      {"a length variable, metric", item(3), false, true, "Width", "25", "mm"},
      {"a length variable, inch", item(3), true, true, "Width", "0.98425196850394", "inch"},
      {"a driven variable: its name only", item(4), false, true, "Driven", "7", "keep"},
      {"a density: unconverted", density, false, true, "Density", "7850", "kg/m^3"},
      {"an area: unconverted", area, true, true, "Area", "0.5", "m^2"},
      {"another unit type: the unit as it was", counted, true, true, "Count", "3", "keep"},
      {"no variable: nothing touched", other, false, false, "none", "7", "keep"},
  };
  for (const caseS& c : cases) {
    // All rows share one part, so each sets the unit again instead of inheriting that of the row
    // before.
    putInch(part.get(), c.inch);
    // The starting values differ from anything a row would write, so an output left alone can be
    // told from one that was set.
    mzComStringC name("none");
    double value = 7;
    mzComStringC unit("keep");
    EXPECT_EQ(getVarData(c.object.get(), name, value, unit, part.get()), c.recognised) << c.why;
    EXPECT_EQ(local(name), c.name) << c.why;
    EXPECT_EQ(local(checkinNumberText(value)), c.value) << c.why;
    EXPECT_EQ(local(unit), c.unit) << c.why;
  }
}

TEST_F(natCheckinValuesTest, IsDocumentInInchByTheFirstUnitAndFalseWithoutUnits) {
  const dispPtrT part = open("vars.par");
  for (bool inch : {true, false}) {
    putInch(part.get(), inch);
    EXPECT_EQ(isDocumentInInch(part.get()), inch);
  }
  // The document is put to inch first, so the false below can only come from the failing units and
  // not from a metric document.
  putInch(part.get(), true);
  seControl().addRule("PartDocument", "UnitsOfMeasure", 0, static_cast<int32_t>(E_FAIL));
  EXPECT_FALSE(isDocumentInInch(part.get())) << "units that cannot be read";
}

TEST_F(natCheckinValuesTest, BuildDocumentVarDescribesVariablesThenPropertiesThenTheNumber) {
  struct caseS {
    bool inch;
    int numbers;  // processNBandIDNR calls after it
    const char* expected;
  };
  // Metric, then inch with the document number written twice (both kept).
  const caseS cases[] = {{false, 1, "METRIC"}, {true, 2, "INCH"}};
  for (const caseS& c : cases) {
    // Starts every round with a new folder, header and document; without it the INCH round would
    // add to the tree of the METRIC round.
    SetUp();
    const dispPtrT part = open("vars.par");
    putInch(part.get(), c.inch);
    EXPECT_EQ(buildDocumentVar(variablesOf(part.get()).get(), document_, part.get()), 1);
    // The number goes in after the variables and properties. Nothing looks for an earlier entry,
    // so a second call adds a second one, as the INCH case expects.
    for (int k = 0; k < c.numbers; ++k) processNBandIDNR(document_, mzComStringC("vars"));
    EXPECT_TRUE(documentIs(c.expected)) << c.expected;
    TearDown();
  }
  SetUp();  // for the fixture's own TearDown
}

// The thread's locale and the process locale are separate settings, so both are switched
// beforehand and both are checked after a sound run and after two failing ones.
TEST_F(natCheckinValuesTest, LocalesOfThreadAndProcessStayOnEveryWayOut) {
  const dispPtrT part = open("vars.par");
  // The process runs under a locale other than "C", so that a switch of it shows.
  const std::string processOriginal = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  const std::string processBefore = std::setlocale(LC_ALL, nullptr);
  const locale_t own = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  ASSERT_NE(own, static_cast<locale_t>(nullptr));
  // Makes the new locale the thread's own and keeps the former one for the end of the test.
  const locale_t threadBefore = uselocale(own);
  struct caseS {
    const char* why;
    const char* className;  // the member made to fail, or none
    const char* member;
  };
  const caseS cases[] = {{"a sound run", nullptr, nullptr},
                         {"a failing variable item", "VariableList", "Item"},
                         {"a failing property value", "Property", "Value"}};
  for (const caseS& c : cases) {
    // Clears the failing rule of the row before, which would otherwise still apply.
    seControl().reset();
    // Each row writes to a document of its own, since a run that fails halfway may leave a part of
    // its output behind.
    pShellHeaderC header = pShellHeaderC::create(true);
    const pShellDocBaseC document(header.appendAttr(pShellDocBaseC::createNode().getThis()), false);
    if (c.className) {
      seControl().addRule(c.className, c.member, 2, static_cast<int32_t>(E_FAIL));
      // The failure leaves the function as an exception, so the locales can only be right
      // afterwards if they are restored while the stack unwinds and not by a last statement.
      EXPECT_THROW((void)buildDocumentVar(variablesOf(part.get()).get(), document, part.get()), _com_error)
          << c.why;
    } else {
      EXPECT_EQ(buildDocumentVar(variablesOf(part.get()).get(), document, part.get()), 1) << c.why;
    }
    // A null argument makes uselocale return the current locale without changing it.
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), own) << c.why << ": the thread's locale";
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), processBefore) << c.why << ": the process locale";
  }
  // The thread must leave its own locale before that is freed: freeing one that is still in use is
  // undefined.
  uselocale(threadBefore);
  freelocale(own);
  (void)std::setlocale(LC_ALL, processOriginal.c_str());
}

TEST_F(natCheckinValuesTest, CheckInReverseVarsWithoutPropertySetsRaisesEPointer) {
  // Both target sets are genuine, so the null property sets are the only thing wrong with the
  // call.
  const pShellVariableSetC descriptions = document_.getVariables();
  const pShellCurVarSetC values = document_.getCurVarSet();
  // Starts as S_OK, so that a call that raises nothing fails the comparison at the end.
  HRESULT raised = S_OK;
  try {
    (void)checkInReverseVars(nullptr, descriptions, values);
  } catch (const _com_error& error) {
    raised = error.Error();
  }
  EXPECT_EQ(raised, E_POINTER);
}

TEST_F(natCheckinValuesTest, PartFamilyDescribesItsVariablesOnceAndOneLinePerMember) {
  const dispPtrT part = open("family.par");
  ASSERT_TRUE(part);
  const dispPtrT members = secomtools::document::partFamilyMembers(part.get());
  // A part family that was written reports 0, whereas checkinAssemblyFamily reports 1 for a
  // written family and 0 for a failed one. The two results must not be read alike.
  EXPECT_EQ(checkinPartFamily(document_, members.get(), part.get()), 0);
  EXPECT_TRUE(documentIs("PART_FAMILY"));
}

// The cut at the bang comes first: "a!b!c:d:e" leaves "c:d:e" and then "c". In "a:b!Member" the
// colon stands before the bang and is gone before colons are looked for. A caption with neither
// mark is returned whole.
TEST(natCheckinFamily, ShownMemberIsAfterTheLastBangAndBeforeTheFirstColon) {
  const struct {
    const char* caption;
    const char* shown;
  } cases[] = {{"Asm.asm!Member 2:1", "Member 2"}, {"Asm.asm", "Asm.asm"},
               {"Asm.asm:2", "Asm.asm"},           {"a!b!c:d:e", "c"},
               {"a:b!Member", "Member"},           {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(local(shownMemberName(text(c.caption))), c.shown) << c.caption;
}

// The family is checked in from both states of flag 74. The written tree must be the same for
// both; only the calls made on the way may differ, so each state has a journal case of its own.
TEST_F(natCheckinValuesTest, AssemblyFamilyWritesLinesVariantsAndViewFilesAndShowsTheMemberAgain) {
  struct caseS {
    bool flag;  // the document's flag 74 before
    const char* journal;
  };
  // Method 34 is called only when the flag was false.
  const caseS cases[] = {{false, "ASM_APPLIED"}, {true, "ASM_APPLIED_FLAG"}};
  for (const caseS& c : cases) {
    SetUp();
    const dispPtrT assembly = open("family.asm");
    ASSERT_TRUE(assembly);
    (void)secomtools::callById(assembly.get(), 74, DISPATCH_PROPERTYPUT, {secomtools::vbool(c.flag)});
    // The filters follow the opening and the put of flag 74, so the journal holds what the
    // check-in does itself.
    seControl().reset();
    seControl().addJournalFilter("AssemblyFamilyMembers", "Apply");
    seControl().addJournalFilter("AssemblyDocument", "Operation34");
    // Made anew for each round, so the names of view files start without numbers again.
    natCheckinFilesC checkin(app_);
    const dispPtrT members = secomtools::document::assemblyFamilyMembers(assembly.get());
    EXPECT_EQ(checkinAssemblyFamily(document_, members.get(), assembly.get(), checkin), 1);
    EXPECT_TRUE(documentIs("ASM_FAMILY"));
    EXPECT_TRUE(journalIs(c.journal)) << c.journal;
    // The member "../x" keeps its files in the temporary folder.
    EXPECT_TRUE(fs::exists(temp("x.stl")));
    EXPECT_TRUE(fs::exists(temp("x.bmp")));
    // This is where "../x" would lead if the member's name were joined to the temporary folder as
    // it stands, since that folder lies directly in dir_.
    EXPECT_FALSE(fs::exists(dir_ / "x.stl"));
    TearDown();
  }
  // The last round has torn everything down already, and the test framework will call TearDown
  // once more.
  SetUp();
}

// Without variables there is nothing to describe but the number, and the family still counts as
// written: the result is 1 and each line holds the number alone.
TEST_F(natCheckinValuesTest, AssemblyFamilyWithoutVariablesHasLinesOfTheNumberOnly) {
  const dispPtrT assembly = open("bare.asm");
  ASSERT_TRUE(assembly);
  natCheckinFilesC checkin(app_);
  const dispPtrT members = secomtools::document::assemblyFamilyMembers(assembly.get());
  EXPECT_EQ(checkinAssemblyFamily(document_, members.get(), assembly.get(), checkin), 1);
  EXPECT_TRUE(documentIs("BARE_FAMILY"));
}

TEST_F(natCheckinValuesTest, AFailedStlCopyWritesNoTableAndShowsTheMemberAgain) {
  const dispPtrT assembly = open("family.asm");
  ASSERT_TRUE(assembly);
  seControl().reset();
  seControl().addJournalFilter("AssemblyFamilyMembers", "Apply");
  seControl().addJournalFilter("AssemblyDocument", "Operation34");
  // Makes the STL copy fail in the middle of the family, after the check-in has begun to apply
  // members.
  seControl().addRule("AssemblyDocument", "SaveCopyAs", 2, static_cast<int32_t>(E_FAIL));
  natCheckinFilesC checkin(app_);
  const dispPtrT members = secomtools::document::assemblyFamilyMembers(assembly.get());
  EXPECT_EQ(checkinAssemblyFamily(document_, members.get(), assembly.get(), checkin), 0);
  EXPECT_TRUE(documentIs("ASM_FAILED"));
  // The member shown before must be applied again on the failing way out as well, or the user's
  // document would be left showing another one.
  EXPECT_TRUE(journalIs("ASM_FAILED_APPLIED"));
}

TEST_F(natCheckinValuesTest, OperationsTraceTheirSignatures) {
  // All the operations run inside one trace and write to the same document_; its content is not
  // compared here, only which operations were entered.
  const std::vector<std::string> order = operationsEntered((dir_ / "trace.log").string(), [&] {
    const dispPtrT part = open("family.par");
    (void)buildDocumentVar(variablesOf(part.get()).get(), document_, part.get());
    processNBandIDNR(document_, mzComStringC("family"));
    (void)checkinPartFamily(document_, secomtools::document::partFamilyMembers(part.get()).get(), part.get());
    const dispPtrT assembly = open("bare.asm");
    natCheckinFilesC checkin(app_);
    (void)checkinAssemblyFamily(document_, secomtools::document::assemblyFamilyMembers(assembly.get()).get(),
                                assembly.get(), checkin);
  });
  // Many operations are entered repeatedly, for instance once per variable, so the distinct names
  // are compared and not their order. The sets must be equal: a traced operation missing from the
  // list fails the test just as an absent one does.
  const std::set<std::string> entered(order.begin(), order.end());
  // TestObjectGUIDCOM traces itself.
  const std::set<std::string> expected = {"TestObjectGUIDCOM",
                                          "isDocumentInInch( doc )",
                                          "getVarData(varDsp,varName,varValue,unit, currentDocument)",
                                          "buildDocumentVar( docVars, checkinDoc, activeDocDsp )",
                                          "checkInReverseVars(propSets,varSet,curVarSet)",
                                          "processNBandIDNR(checkinDoc,baseFileName)",
                                          "checkinPartFamily(checkinDoc,members,basePart)",
                                          "checkinAssemblyFamily(checkinDoc,members,activeDocDsp)",
                                          "makePreviewBitmap( doc, fileName )"};
  EXPECT_EQ(entered, expected);
}

}  // namespace
