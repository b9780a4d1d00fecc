// The check-out's writing of values, properties and family members into the Solid Edge stand-in's
// documents (data/*.par, data/*.asm): the stand-in's journals compared as trees with
// data/checkout.psx, written member documents read back and compared with it; objects of unit
// kinds the stand-in does not make are automation objects of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cad/automation/automationObject.h"
#include "geomcore/secomtoolsCheckout.h"
#include "natcheckio/natCheckinVars.h"
#include "natcheckio/natCheckoutFamily.h"
#include "natcheckio/natCheckoutVars.h"
#include "seStandinTestSupport.h"

namespace {

namespace fs = std::filesystem;
using secomtools::dispPtrT;

const char* const kData = "ifaces/solidedge/libs/geomcore/natcheckio/tests/data";
constexpr IID IID_Variable{0x7647EDC3, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};
constexpr double kPi = 3.141592653589793;

mzComStringC text(const std::string& local) { return mzComStringC::fromLocal8Bit(local.c_str()); }

class natCheckoutTest : public seStandinTest {
 protected:
  void SetUp() override {
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / "natCheckout" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* file : {"vars.par", "family.asm", "checkout.par", "checkout.asm"})
      fs::copy_file(fs::path(QUIL_SOURCE_DIR) / kData / file, dir_ / file);
    seStandinTest::SetUp();
  }
  dispPtrT open(const char* file) const {
    return secomtools::documents::open(documents_.get(), _bstr_t((dir_ / file).c_str()));
  }
  static dispPtrT variablesOf(IDispatch* document) {
    dispPtrT variables;
    EXPECT_EQ(secomtools::dispatchCallC().getDispatchProperty(document, _bstr_t(u"Variables"), variables), 0);
    return variables;
  }
  static void putInch(IDispatch* document, bool inch) {
    dispPtrT units;
    ASSERT_EQ(secomtools::dispatchCallC().getDispatchProperty(document, _bstr_t(u"UnitsOfMeasure"), units),
              0);
    secomtools::units::putValue(secomtools::units::item(units.get(), 1).get(), inch ? 0 : 17);
  }
  // The tree with the test's folder written "@".
  metaObjectC inFolder(metaTreePtrT node) const {
    std::string written = canon(node);
    const std::string folder = dir_.string();
    for (size_t at = written.find(folder); at != std::string::npos; at = written.find(folder))
      written.replace(at, folder.size(), "@");
    return metaObjectC::createFromString(text(written), true, 0);
  }
  ::testing::AssertionResult journalIs(const char* expected) const {
    const metaFixtureC fixture(kData, "checkout.psx");
    return sameTree(inFolder(journal().getThis()).getThis(), fixture.expected(expected));
  }
  ::testing::AssertionResult fileIs(const fs::path& file, const char* expected) const {
    const metaFixtureC fixture(kData, "checkout.psx");
    return sameTree(readTree(file).getThis(), fixture.expected(expected));
  }
  static metaObjectC input(const char* name) { return metaFixtureC(kData, "checkout.psx").input(name); }
  static pShellDocBaseC documentOf(const metaObjectC& tree) { return pShellDocBaseC(tree.getThis(), false); }

  fs::path dir_;
};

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
      const dispPtrT turn = secomtools::variables::listItem(
          secomtools::checkout::variables::query(variablesOf(part.get()).get(), _bstr_t(u"Turn")).get(), 1);
      secomtools::checkout::dimension::putValue(turn.get(), 0);
    }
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
  SetUp();
}

}  // namespace
