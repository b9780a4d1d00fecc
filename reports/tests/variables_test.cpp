// Custom report variables: the record's fields, the resolver set's split of full names, the part
// table's values in units and lines, the ERP link's fields, the cost mock-up's price and currency,
// and what a set reads once and holds until it goes.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "geomcore/prxLinkDbIfaceC.h"
#include "items/displayKeys.h"
#include "manager/ReportDataC.h"
#include "reportTestSupport.h"
#include "variables/CostMockupVariableResolverC.h"
#include "variables/VariableResolverSetC.h"

namespace {

using itemP = PRefPtr<IndexTreeDisplayItemI>;

const char* const bolts = "cat/V/Bolts";

std::string dataFile(const char* name) { return std::string(QUIL_SOURCE_DIR "/reports/tests/data/") + name; }

// The catalog of the variables (data/variables.catalog, or another of data/) for the test, the
// sample catalog again afterwards.
class variablesTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    useCatalog("variables.catalog");
    data_.setProperty(QStringLiteral("PriceVariable"), QStringLiteral("PRICE"));
    data_.setProperty(QStringLiteral("Currency"), QStringLiteral("EUR"));
  }
  void TearDown() override {
    geomcoreSetCatalogFixture(reportSampleCatalog().c_str());
    geomcoreReloadCatalog();
    reportHostTest::TearDown();
  }
  static void useCatalog(const char* name) {
    geomcoreSetCatalogFixture(dataFile(name).c_str());
    geomcoreReloadCatalog();
    ASSERT_EQ(IndexTreeC::instance()->getMessage(), "") << name;
  }

  // The cost mock-up report's data: the price in the ERP field PRICE, in EUR.
  ReportDataC data_;
};

// The item of a catalog node standing for a table line (line id -1: none), as a search makes it.
itemP lineItem(const char* path, int lineId, int subLineId = 0) {
  IndexTreeNodeC* node = IndexTreeC::instance()->findNode(path);
  EXPECT_TRUE(node) << path;
  const itemP item(new IndexTreeDisplayItemC(node));
  item->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(lineId));
  item->setDisplayValue(displayIndex(displayKeys::subLineId), QVariant(subLineId));
  return item;
}

QString resolved(VariableResolverSetC& set, const itemP& item, const char* fullName, const char* unit = "") {
  return set.resolve(item, PString(fullName), PString(unit)).toQString();
}

struct caseS {
  const char* part;  // null: no display item
  int lineId;
  int subLineId;
  const char* fullName;
  const char* unit;
  const char* expected;
};

void expectCases(VariableResolverSetC& set, const caseS* begin, const caseS* end) {
  for (const caseS* c = begin; c != end; ++c) {
    const itemP item = c->part ? lineItem(c->part, c->lineId, c->subLineId) : itemP();
    EXPECT_EQ(resolved(set, item, c->fullName, c->unit), c->expected)
        << c->fullName << " in \"" << c->unit << "\" for " << (c->part ? c->part : "no item") << " line "
        << c->lineId << " " << c->subLineId;
  }
}

TEST(reportVariable, TheSettersChangeCaptionUnitAndSourceAndKeepTheName) {
  ReportVariableC variable(PString("PRICE"), PString("Preis"), PString(""), PString("erp"));
  variable.setCaption(PString("Stückpreis"));
  variable.setUnit(PString("mm"));
  variable.setSource(PString("quiltab"));
  EXPECT_EQ(variable.getName(), "PRICE");
  EXPECT_EQ(variable.getCaption(), PString(QStringLiteral("Stückpreis")));
  EXPECT_EQ(variable.getUnit(), "mm");
  EXPECT_EQ(variable.getSource(), "quiltab");
}

TEST_F(variablesTest, FullNamesNameTheirSourceBeforeTheFirstDotExactly) {
  VariableResolverSetC set(&data_);
  const caseS cases[] = {
      {bolts, 1, 0, "erp.PRICE", "", "12.50 EUR"},
      {bolts, 1, 0, "erp.A.B", "", "dotted"},  // the field "A.B"
      {bolts, 1, 0, "ERP.PRICE", "", ""},      // source keys are case-sensitive
      {bolts, 1, 0, "PRICE", "", ""},          // no dot
      {bolts, 1, 0, "", "", ""},
      {bolts, 1, 0, ".PRICE", "", ""},
      {bolts, 1, 0, "other.PRICE", "", ""},
      {bolts, 1, 0, "erp.", "", ""},  // the ERP field without name
      {bolts, 3, 0, "quiltab.LENGTH", "cm", "2.5"},
      {bolts, 3, 0, "costmockup.currency", "", "EUR"},
  };
  expectCases(set, std::begin(cases), std::end(cases));
}

TEST_F(variablesTest, TableValuesComeFromTheItemsLineInTheRequestedUnit) {
  VariableResolverSetC set(&data_);
  const caseS cases[] = {
      {bolts, 3, 0, "quiltab.LENGTH", "cm", "2.5"},
      {bolts, 3, 0, "quiltab.LENGTH", "", "25 mm"},  // the value, a blank and the table's unit
      {bolts, 3, 0, "quiltab.LENGTH", "mm", "25"},
      {bolts, 3, 0, "quiltab.LENGTH", "inch", "0.984252"},
      {bolts, 3, 1, "quiltab.LENGTH", "", "30 mm"},
      {bolts, 3, -1, "quiltab.LENGTH", "", "25 mm"},  // the first line of the id, whatever its sub-id
      {bolts, 2, 0, "quiltab.LENGTH", "", "16 mm"},   // a hidden line that the item names
      {bolts, 3, 0, "quiltab.THREAD", "cm", "M8"},    // no number: as it is
      // A unit the service cannot convert to: the number in 'g' without unit.
      {bolts, 1, 0, "quiltab.MASS", "cm", "1.23457e+06"},
      {bolts, 1, 0, "quiltab.MASS", "kg", "1234.57"},
      {bolts, 1, 0, "quiltab.MASS", "", "1234567 g"},
      {bolts, 3, 0, "quiltab.STATE", "cm", "C"},  // no unit in the table: as it is
      {bolts, 3, 0, "quiltab.STATE", "", "C"},
      {bolts, 3, 0, "quiltab.NOTE", "", ""},  // an empty value
      {bolts, 3, 0, "quiltab.NOTE", "cm", ""},
      {bolts, 3, 0, "quiltab.WIDTH", "", ""},            // a variable the table lacks
      {bolts, 3, 0, "quiltab.length", "", ""},           // variable names compared exactly
      {bolts, 9, 0, "quiltab.LENGTH", "", ""},           // a line the table lacks
      {bolts, -1, 0, "quiltab.LENGTH", "", "30 mm"},     // no line: the middle visible one
      {"cat/V/Plain", 1, 0, "quiltab.LENGTH", "", ""},   // a project without table
      {"cat/V/Broken", 1, 0, "quiltab.LENGTH", "", ""},  // a table that is refused
      {nullptr, 0, 0, "quiltab.LENGTH", "cm", ""},
  };
  expectCases(set, std::begin(cases), std::end(cases));
}

TEST_F(variablesTest, APartWithoutLineStandsForTheLineTheTableOptionsChoose) {
  const struct {
    const char* catalog;
    const char* expected;
  } catalogs[] = {
      {"variables.catalog", "30 mm"},            // FIRSTVISIBLELINE(0): the middle visible line
      {"variables-first.catalog", "10 mm"},      // FIRSTVISIBLELINE(1): the first visible line
      {"variables-nooptions.catalog", "30 mm"},  // no options: the middle one
  };
  for (const auto& c : catalogs) {
    useCatalog(c.catalog);
    VariableResolverSetC set(&data_);
    EXPECT_EQ(resolved(set, lineItem(bolts, -1), "quiltab.LENGTH"), c.expected) << c.catalog;
  }
}

TEST_F(variablesTest, ErpFieldsAreTheProvidersValuesForTheItemsLine) {
  VariableResolverSetC set(&data_);
  const caseS cases[] = {
      {bolts, 1, 0, "erp.PRICE", "", "12.50 EUR"},
      {bolts, 1, 0, "erp.PRICE", "cm", "12.50 EUR"},  // the unit is not used
      {bolts, 3, 0, "erp.PRICE", "", "EUR 12.50"},
      {bolts, 3, 1, "erp.PRICE", "", "1,234.00 USD"},
      {bolts, 6, 0, "erp.PRICE", "", ""},  // a line the link has no value for
      {bolts, 1, 0, "erp.QTY", "", ""},    // no field of the link
      {nullptr, 0, 0, "erp.PRICE", "", ""},
  };
  expectCases(set, std::begin(cases), std::end(cases));
}

TEST_F(variablesTest, WithoutErpLinkAnItemAnswersItsOwnValue) {
  useCatalog("variables-nooptions.catalog");
  ASSERT_FALSE(IndexTreeC::instance()->getLinkDbIface().isValid());
  VariableResolverSetC set(&data_);
  const itemP item = lineItem(bolts, 1);
  EXPECT_EQ(resolved(set, item, "erp.PRICE"), "");
  EXPECT_EQ(resolved(set, item, "costmockup.price"), "");
  item->setDisplayValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(10, QStringLiteral("PRICE"), 0)),
                        QVariant(QStringLiteral("3.20 EUR")));
  EXPECT_EQ(resolved(set, item, "erp.PRICE"), "3.20 EUR");
  EXPECT_EQ(resolved(set, item, "costmockup.price"), "3.20");
}

TEST_F(variablesTest, TheCostMockupPriceIsTheFirstNumberOfThePriceField) {
  VariableResolverSetC set(&data_);
  const caseS cases[] = {
      {bolts, 1, 0, "costmockup.price", "", "12.50"},     // 12.50 EUR
      {bolts, 3, 0, "costmockup.price", "", "12.50"},     // EUR 12.50
      {bolts, 3, 1, "costmockup.price", "", "1,234.00"},  // 1,234.00 USD
      {bolts, 4, 0, "costmockup.price", "", ""},          // MIN
      {bolts, 5, 0, "costmockup.price", "", "9,80"},      // ca. 9,80.
      {bolts, 6, 0, "costmockup.price", "", ""},          // no value
      {bolts, 1, 0, "costmockup.currency", "", "EUR"},
      {bolts, 1, 0, "costmockup.Price", "", ""},  // names compared exactly
      {bolts, 1, 0, "costmockup.PRICE", "", ""},
      {bolts, 1, 0, "costmockup.other", "", ""},
      {nullptr, 0, 0, "costmockup.price", "", ""},
      {nullptr, 0, 0, "costmockup.currency", "", "EUR"},
  };
  expectCases(set, std::begin(cases), std::end(cases));
}

TEST(costMockupPrice, ThePriceIsTheFirstRunOfDigitsPointsAndCommasThatHoldsADigit) {
  const struct {
    const char* text;
    const char* price;
  } cases[] = {
      {"12.50 EUR", "12.50"},
      {"EUR 12.50", "12.50"},
      {"1,234.00 USD", "1,234.00"},
      {"12.50", "12.50"},
      {"MIN", ""},
      {"", ""},
      {"ca. 12.50 EUR", "12.50"},  // a run without digit is none
      {"12.50. net", "12.50"},
      {"12,- EUR", "12"},  // separators that end the run are left out
      {".50 EUR", ".50"},
      {"EUR 3 / 4.50", "3"},  // the first run only
      {"..,", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CostMockupVariableResolverC::priceOf(PString(c.text)), c.price) << c.text;
}

TEST_F(variablesTest, ASetWithoutReportDataHasNoPriceVariableAndNoCurrency) {
  VariableResolverSetC set(nullptr);
  EXPECT_EQ(set.getReportData(), nullptr);
  const caseS cases[] = {
      {bolts, 1, 0, "costmockup.currency", "", ""},
      {bolts, 1, 0, "costmockup.price", "", ""},  // the ERP field without name
      {bolts, 1, 0, "erp.PRICE", "", "12.50 EUR"},
      {bolts, 3, 0, "quiltab.LENGTH", "cm", "2.5"},
  };
  expectCases(set, std::begin(cases), std::end(cases));
}

TEST_F(variablesTest, TheSettingsAreReadWhenTheSetIsMade) {
  data_.setProperty(QStringLiteral("PriceVariable"), QStringLiteral("A.B"));
  VariableResolverSetC set(&data_);
  data_.setProperty(QStringLiteral("PriceVariable"), QStringLiteral("PRICE"));
  data_.setProperty(QStringLiteral("Currency"), QStringLiteral("USD"));
  EXPECT_EQ(resolved(set, lineItem(bolts, 1), "costmockup.currency"), "EUR");
  EXPECT_EQ(resolved(set, lineItem(bolts, 1), "costmockup.price"), "");  // "dotted": no digit
  // A price variable that names no ERP field gives no price.
  ReportDataC other;
  other.setProperty(QStringLiteral("PriceVariable"), QStringLiteral("QTY"));
  VariableResolverSetC withOther(&other);
  EXPECT_EQ(resolved(withOther, lineItem(bolts, 1), "costmockup.price"), "");
}

TEST_F(variablesTest, ASetReadsEachProjectsTableOnce) {
  const char* const names[] = {"quiltab.LENGTH", "quiltab.STATE", "quiltab.MASS"};
  const long long before = geomcoreQuilTabReads();
  {
    VariableResolverSetC set(&data_);
    for (int line : {1, 3, 4, 5, -1})
      for (const char* name : names) {
        resolved(set, lineItem(bolts, line), name, "cm");
        resolved(set, lineItem("cat/V/Broken", line), name, "cm");  // refused, not tried again
        resolved(set, lineItem("cat/V/Plain", line), name, "cm");   // no table file
      }
    EXPECT_EQ(geomcoreQuilTabReads(), before + 2);
    EXPECT_EQ(resolved(set, lineItem(bolts, 3), "quiltab.LENGTH"), "25 mm");
  }
  // Another set reads them again.
  VariableResolverSetC again(&data_);
  EXPECT_EQ(resolved(again, lineItem(bolts, 4), "quiltab.LENGTH"), "35 mm");
  EXPECT_EQ(geomcoreQuilTabReads(), before + 3);
}

// The references the ERP link has, besides the one the caller holds to count them.
unsigned referencesOf(const mzComObjPtrT<prxLinkDbIfaceC>& link) {
  const unsigned count = link->addRef();
  link->release();
  return count - 2;
}

TEST_F(variablesTest, ASetHoldsTheErpLinkFromItsFirstErpValueUntilItGoes) {
  const mzComObjPtrT<prxLinkDbIfaceC> link = IndexTreeC::instance()->getLinkDbIface();
  ASSERT_TRUE(link.isValid());
  ASSERT_EQ(referencesOf(link), 1u);  // the catalog's
  {
    VariableResolverSetC set(&data_);
    EXPECT_EQ(resolved(set, lineItem(bolts, 3), "quiltab.LENGTH"), "25 mm");
    EXPECT_EQ(referencesOf(link), 1u);  // no ERP value asked for yet
    for (int line : {1, 3, 4})
      for (const char* name : {"erp.PRICE", "costmockup.price", "erp.A.B"})
        resolved(set, lineItem(bolts, line), name);
    EXPECT_EQ(referencesOf(link), 2u);
    // A catalog read again releases its link; the set's provider still works on the one it holds.
    useCatalog("variables.catalog");
    EXPECT_EQ(referencesOf(link), 1u);
    EXPECT_EQ(resolved(set, lineItem(bolts, 1), "erp.PRICE"), "12.50 EUR");
  }
  EXPECT_EQ(referencesOf(link), 0u);
}

}  // namespace
