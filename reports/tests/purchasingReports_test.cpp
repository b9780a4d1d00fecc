// The supplier search and cost mock-up reports over a catalog of suppliers with an ERP link: the
// supplier summary over result lines of the catalog's parts (and its order whatever the hash seed
// of the process), the cost mock-up's prices and totals, its collector's price filter and its
// options dialog, and both reports through generate into a temporary store, their summary pages
// and the cost mock-up's page object read in the web engine; the report types in the manager's
// table.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QWebFrame>
#include <QWebView>
#include <memory>
#include <vector>

#include "manager/ReportDataC.h"
#include "optionsDialogTestSupport.h"
#include "purchasing/CostMockupReportGeneratorC.h"
#include "purchasing/CostMockupSearchC.h"
#include "purchasing/PriceRequestJsProxyC.h"
#include "purchasing/SupplierSearchC.h"
#include "purchasing/dlgCostMockupOptionsC.h"
#include "reportPagesTestSupport.h"
#include "reportRunTestSupport.h"
#include "searchTestSupport.h"
#include "viewer/dlgSearchResultsC.h"

namespace {

using reportPages::itemP;
using reportPages::loadedPageC;
using reportPages::namedItem;
using reportPages::sourcesLine;
using reportRuns::storedSetting;
using reportRuns::storeSettings;
using searchTests::indexSettings;
using searchTests::nodeOf;
using settingsT = QMap<QString, QVariant>;

// The trailing slash matters: a catalog's file name is appended to this folder as it stands, here
// and in the dialog test.
const std::string dataFolder = std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/purchasing/";

// An item of the catalog part on its line 1, as a search result of a part with sample lines is.
itemP partItem(const QString& treePath) {
  // The tree path is looked up in the catalog in use, so items can be built only after the
  // fixture's SetUp has switched to the suppliers' catalog.
  const itemP item(new IndexTreeDisplayItemC(nodeOf(treePath.toUtf8().constData()).data()));
  item->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(1));
  item->setDisplayValue(displayIndex(displayKeys::subLineId), QVariant(0));
  return item;
}

// A result line of the user's part with matches of catalog parts (tree paths).
itemP resultLine(const char* source, const QStringList& matches) {
  // The order of the paths is the order of the matches in the line, and the tests rely on it: the
  // first match counts as the best part, and the first match of a supplier stands for that
  // supplier.
  std::vector<itemP> items;
  for (const QString& match : matches) items.push_back(partItem(match));
  return itemP(sourcesLine(source, items).data());
}

// An empty vector gives a root that exists but has no lines, which is not the same input as a null
// root item. The cost mock-up test passes the null one as well.
PRefPtr<IndexTreeDisplayItemChildrenRangeC> rootOf(const std::vector<itemP>& lines) {
  const PRefPtr<IndexTreeDisplayItemChildrenRangeC> root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  for (const itemP& line : lines) root->addChild(line);
  return root;
}

// The list can be null, so the loops over it in this file test the pointer before they ask for its
// count.
PRefPtr<IndexTreeDisplayItemListC> childrenOf(const itemP& item) {
  return item->getChildList(IndexTreeDisplayItemI::childsAll);
}

// The supplier summary's entries: "<supplier> <item> <count>".
QStringList suppliersOf(const itemP& summary) {
  // Reads the summary back as text, in the summary's own order and without sorting, so a
  // comparison with the expected list checks order, chosen part and count at once. "A A-Welle 2"
  // means that supplier A is shown by its part A-Welle and was found in two lines.
  QStringList entries;
  const PRefPtr<IndexTreeDisplayItemListC> children = childrenOf(summary);
  for (int i = 0; children && i < children->count(); ++i) {
    const itemP item = children->getItem(i);
    const PRefPtr<IndexTreeNodeC> node = SupplierSummaryGeneratorC::findMatchNode(item);
    // The supplier is the class tree name of the entry's match node. An entry without a node shows
    // up as "(none)" and fails the comparison instead of dereferencing null.
    entries << QString("%1 %2 %3")
                   .arg(node ? node->getClassTreeName() : "(none)", item->getName().toQString(),
                        item->getValue(displayIndex("SUMMARY_FOUNDPARTS")).toString());
  }
  return entries;
}

// Base of all tests here: it puts the suppliers' catalog in place of the sample catalog for the
// length of one test. The derived report fixture adds a report generator source in its SetUp and
// relies on this TearDown to take it out again.
class purchasingTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    // Comes after the base's SetUp, and TearDown undoes the steps in the opposite order, with the
    // base last.
    useCatalog(dataFolder + "suppliers.catalog");
    quilcoreEngineControl()->clearJournal();
  }
  void TearDown() override {
    reportRuns::closeViewers();
    // Also runs for tests that never set a source. Without it, the lambda of the report fixture
    // would stay installed for later tests of the process.
    setReportGeneratorSource(nullptr);
    // Tests of other fixtures in the same process expect the sample catalog, so the suppliers'
    // catalog must not outlive the test.
    useCatalog(reportSampleCatalog());
    reportHostTest::TearDown();
  }
};

// A supplier's count is the number of lines with at least one match of it, not the number of
// matches. In the first case A has three matches in each of two lines and still gets 2, not 6. The
// part shown is the first match in line order: A-Welle from the first line, although the second
// line names A4 first.
TEST_F(purchasingTest, TheSupplierSummaryCountsEachLineOncePerSupplier) {
  // A line of only an item without node: no supplier to find.
  const auto unfindable = [] {
    const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line = sourcesLine("Welle", {namedItem("Unbekannt")});
    return itemP(line.data());
  };
  // The table is a local and not a static, because its items are made from nodes of the catalog
  // that SetUp has loaded for this test.
  const struct {
    const char* name;
    std::vector<itemP> lines;
    QStringList entries;
  } cases[] = {
      {"two lines with three matches of A and one of B",
       {resultLine("Welle", {"cat/A/A-Welle", "cat/A/A-Flansch", "cat/B/B-Welle", "cat/A/A3"}),
        resultLine("Flansch", {"cat/B/B2", "cat/A/A4", "cat/A/A-Flansch", "cat/A/A-Welle"})},
       {"A A-Welle 2", "B B-Welle 2"}},
      {"a line of A and a line of B",
       {resultLine("Welle", {"cat/A/A-Welle"}), resultLine("Flansch", {"cat/B/B2"})},
       {"A A-Welle 1", "B B2 1"}},
      // The hidden part's class id is found visible in catalog C.
      {"a hidden match found elsewhere", {resultLine("Welle", {"cat/C-alt/Versteckt"})}, {"C Versteckt 1"}},
      {"no findable node", {unfindable()}, {}},
      {"an item that is no result line",
       {namedItem("Kein Eintrag"), resultLine("Welle", {"cat/B/B2"})},
       {"B B2 1"}},
      {"no lines", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SupplierSearchC reportType;
    // Made through the report type, so that its choice of generator is tested too. The supplier
    // summary gets by without report data, hence the null.
    const std::unique_ptr<SummaryGeneratorI> summary(reportType.createSummaryGenerator(nullptr));
    ASSERT_NE(dynamic_cast<SupplierSummaryGeneratorC*>(summary.get()), nullptr);
    EXPECT_EQ(summary->getStepCount(), 0);
    const itemP item = summary->createSummaryItem(itemP(rootOf(c.lines).data()));
    ASSERT_FALSE(item.isNull());
    EXPECT_EQ(suppliersOf(item), c.entries);
    // The steps count the entries made, not the lines read: the first case has two lines and two
    // suppliers, the hidden match one line and one step, and a line without a findable node adds
    // none.
    EXPECT_EQ(summary->getStepCount(), c.entries.size());
    // Each entry is the first match of its supplier in the lines themselves.
    const PRefPtr<IndexTreeDisplayItemListC> children = childrenOf(item);
    // The names compared above already tell which match was chosen. This loop adds that the entry
    // is the very item held by one of the lines and not a new one built for the summary.
    for (int i = 0; children && i < children->count(); ++i) {
      const itemP entry = children->getItem(i);
      bool inALine = false;
      for (const itemP& line : c.lines) {
        const PRefPtr<IndexTreeDisplayItemListC> matches = childrenOf(line);
        for (int m = 0; matches && m < matches->count(); ++m)
          inALine = inALine || matches->getItem(m) == entry;
      }
      EXPECT_TRUE(inALine) << i;
    }
  }
}

// The supplier order of one line with a match of each of the ten suppliers K to A, run by the
// test below in processes of different hash seeds: every supplier has its entry, and the order
// is printed for the parent to compare.
TEST_F(purchasingTest, DISABLED_PrintsTheSupplierOrder) {
  // The matches go in from K down to A, so the expected order from A to K cannot come from the
  // order of insertion.
  const itemP line = resultLine("Welle", {"cat/K/K1", "cat/J/J1", "cat/I/I1", "cat/H/H1", "cat/G/G1",
                                          "cat/F/F1", "cat/E/E1", "cat/D/D1", "cat/B/B2", "cat/A/A3"});
  SupplierSummaryGeneratorC summary(nullptr);
  const QStringList entries = suppliersOf(summary.createSummaryItem(itemP(rootOf({line}).data())));
  ASSERT_EQ(entries.size(), 10) << qPrintable(entries.join(','));
  EXPECT_EQ(summary.getStepCount(), 10);
  // The text goes to standard output among the lines of the test framework. The parent finds it by
  // the "ORDER " mark and reads up to the line's end, so the entries must stay on one line.
  printf("ORDER %s\n", qPrintable(entries.join(',')));
}

// Qt takes the seed of its hashes from the environment once per process, so a different seed needs
// a new process. An order that came from walking a hash could pass in one process and change in
// the next.
TEST_F(purchasingTest, TheSupplierOrderIsTheSameInEveryProcess) {
  QStringList orders;
  for (const char* seed : {"1", "4711"}) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_HASH_SEED", seed);
    child.setProcessEnvironment(environment);
    // Starts this same test program again. Both arguments are needed: the filter picks the one
    // test, and without the first flag a test whose name begins with DISABLED_ is skipped.
    child.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=purchasingTest.DISABLED_PrintsTheSupplierOrder"});
    // Is false when the child could not be started as well as when it runs longer than a minute.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    const int at = output.indexOf("ORDER ");
    // The exit code alone is not enough, since a run whose filter matches no test can also end
    // with 0. The mark proves that the order was printed.
    ASSERT_GE(at, 0) << output.toStdString();
    // Skips the six characters of "ORDER " and keeps the rest of that line only.
    orders << output.mid(at + 6).section('\n', 0, 0);
  }
  EXPECT_EQ(orders[0], orders[1]);
  // Equal orders could still both be wrong, so the order itself is pinned too: by supplier, each
  // with a count of 1 from the single line.
  EXPECT_EQ(orders[0], "A A3 1,B B2 1,D D1 1,E E1 1,F F1 1,G G1 1,H H1 1,I I1 1,J J1 1,K K1 1");
}

// The best price is the lowest usable one among a line's matches, the best part's price is that of
// the first match. For 12.5, 9.99 and none these are 9.99 and 12.5. A price of 0, a missing price
// and one with a decimal comma are not usable: they show "-" and add 0 to the totals. For none,
// then 100, the first match has no price, so only the best price is filled.
TEST_F(purchasingTest, TheCostMockupSummaryHasTheBestPricesAndTheirTotals) {
  // The catalog parts Preise/P-<name>, whose prices their names give.
  const auto priced = [](const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) paths << "cat/Preise/P-" + name;
    return paths;
  };
  // Has matches but no source, so the summary makes no entry for the line. Its first match still
  // enters the total of the best parts: 12.5 there, 0 in the total of best prices.
  const auto withoutSource = [&](const QStringList& names) {
    const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line(new IndexTreeDisplayItemCustomSourcesC());
    for (const QString& path : priced(names)) line->addChild(partItem(path));
    return itemP(line.data());
  };
  // The large price shows that the totals must be summed from the numbers and not from the
  // entries' texts: the text 1.23457e+06 has six digits and would give 1234570 instead of 1234567.
  const struct {
    const char* name;
    itemP line;
    QStringList entries;  // "<best> <best part>" per entry
    double best, bestPart;
  } cases[] = {
      {"12.5, 9.99 and none", resultLine("L", priced({"12.5", "9.99", "ohne"})), {"9.99 12.5"}, 9.99, 12.5},
      {"only 0", resultLine("L", priced({"0"})), {"- -"}, 0, 0},
      {"none, then 100", resultLine("L", priced({"ohne", "100"})), {"100 -"}, 100, 0},
      {"a decimal comma", resultLine("L", priced({"Komma"})), {"- -"}, 0, 0},
      {"a large price",
       resultLine("L", priced({"Gross"})),
       {"1.23457e+06 1.23457e+06"},
       1234567.0,
       1234567.0},
      {"no match", resultLine("L", {}), {"- -"}, 0, 0},
      // In the best-part total only.
      {"a line without source", withoutSource({"12.5"}), {}, 0, 12.5},
  };
  ReportDataC data;
  // Names the catalog variable that holds the price. The collector writes the same property in
  // writeCounters, which the next test checks.
  data.setProperty("PriceVariable", "PRICE");
  CostMockupSearchC reportType;
  std::vector<itemP> all;
  double best = 0, bestPart = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same line objects are used again below in one common root, and the expected totals grow
    // along with them in the same order.
    all.push_back(c.line);
    best += c.best;
    bestPart += c.bestPart;
    const std::unique_ptr<SummaryGeneratorI> summary(reportType.createSummaryGenerator(&data));
    ASSERT_NE(dynamic_cast<CostMockupSummaryGeneratorC*>(summary.get()), nullptr);
    const itemP item = summary->createSummaryItem(itemP(rootOf({c.line}).data()));
    QStringList entries;
    const PRefPtr<IndexTreeDisplayItemListC> children = childrenOf(item);
    for (int i = 0; children && i < children->count(); ++i)
      entries << children->getItem(i)->getValue(displayIndex("SUMMARY_BESTPRICE")).toString() + " " +
                     children->getItem(i)->getValue(displayIndex("SUMMARY_BESTPART_PRICE")).toString();
    EXPECT_EQ(entries, c.entries);
    // Here a step is a line that got an entry, priced or not: "no match" counts as one, the line
    // without source as none.
    EXPECT_EQ(summary->getStepCount(), c.entries.size());
    EXPECT_DOUBLE_EQ(item->getValue(displayIndex("SUMMARY_TOTALPRICE")).toDouble(), c.best);
    EXPECT_DOUBLE_EQ(item->getValue(displayIndex("SUMMARY_TOTAL_BESTPART_PRICE")).toDouble(), c.bestPart);
  }
  // All lines in one report: the totals add up.
  CostMockupSummaryGeneratorC summary(&data);
  const itemP item = summary.createSummaryItem(itemP(rootOf(all).data()));
  // Seven lines, one of them without a source, make six steps. The totals come to 1234676.99 for
  // the best prices and 1234592 for the best parts, the latter with 12.5 twice, once from the line
  // without source.
  EXPECT_EQ(summary.getStepCount(), int(std::size(cases)) - 1);
  EXPECT_DOUBLE_EQ(item->getValue(displayIndex("SUMMARY_TOTALPRICE")).toDouble(), best);
  EXPECT_DOUBLE_EQ(item->getValue(displayIndex("SUMMARY_TOTAL_BESTPART_PRICE")).toDouble(), bestPart);
  // A root without lines: no totals.
  CostMockupSummaryGeneratorC empty(&data);
  // The root is a null item here, and an item must still come back. Its total is an invalid value,
  // which differs from the 0 of a report whose lines have no usable price.
  const itemP none = empty.createSummaryItem(itemP());
  EXPECT_FALSE(none->getValue(displayIndex("SUMMARY_TOTALPRICE")).isValid());
  EXPECT_EQ(empty.getStepCount(), 0);
}

// With the option on, a match needs a price text to be accepted, which is a weaker demand than the
// summary's: "0" passes here but shows as "-" there. The names P-MIN and P-min differ only in case
// and come out differently, so the paths must be kept exactly.
TEST_F(purchasingTest, TheCostMockupCollectorDropsMatchesWithoutPriceWhenTold) {
  const itemP sample = partItem("cat/Eigen/Teile/Welle");
  const struct {
    const char* result;
    bool acceptedWithIgnore, acceptedWithout;
  } cases[] = {
      {"cat/Preise/P-MIN", false, true},
      {"cat/Preise/P-ohne", false, true},
      {"cat/Preise/P-min", true, true},
      {"cat/Preise/P-12.5", true, true},
      {"cat/Preise/P-0", true, true},  // a price text, though no usable price
      // The sample itself: the base refuses it, though it has a price.
      {"cat/Eigen/Teile/Welle", false, false},
  };
  for (const bool ignore : {true, false}) {
    CostMockupSearchC reportType;
    settingsT settings{{"PriceVariable", "PRICE"}, {"IgnoreWithoutErp", ignore}, {"Currency", "EUR"}};
    // Neither a node nor a list of names is given, as acceptResult is called directly and no
    // search runs.
    const std::unique_ptr<ReportGeneratorC> collector(
        reportType.createReportGenerator(PRefPtr<IndexTreeNodeC>(), PStringList(), &settings));
    ASSERT_NE(dynamic_cast<CostMockupReportGeneratorC*>(collector.get()), nullptr);
    for (const auto& c : cases)
      EXPECT_EQ(collector->acceptResult(partItem(c.result), sample),
                ignore ? c.acceptedWithIgnore : c.acceptedWithout)
          << c.result << " ignore " << ignore;
    ReportDataC data;
    // This is how the options reach the report data, from which the summary later takes its price
    // variable. SearchedParts is 0 because nothing was searched.
    collector->writeCounters(&data);
    EXPECT_EQ(data.getProperty("PriceVariable"), QVariant("PRICE"));
    EXPECT_EQ(data.getProperty("IgnoreWithoutErp"), QVariant(ignore));
    EXPECT_EQ(data.getProperty("Currency"), QVariant("EUR"));
    EXPECT_EQ(data.getProperty("SearchedParts"), QVariant(0));
  }
}

// The cost mock-up dialog on a form of the tests' own.
class costDialogC : public dlgCostMockupOptionsC {
 public:
  // Lets a test choose the form, while createOptionsDialog of the report type takes no form. The
  // settings stay under "CostMockup", the name the tests store and read them by.
  explicit costDialogC(const QString& form)
      : dlgCostMockupOptionsC(form, "CostMockup", nullptr, Qt::WindowFlags()) {}
};

// This step fills the dialog: the price names on offer come from the catalog in use, and the
// stored settings replace the form's own texts. Before it, the currency still shows the form's
// "€".
void setIndex(dlgSearchOptionsC& dialog) { dialog.setIndexTree(IndexTreeC::instance(), indexSettings()); }

QStringList itemsOf(QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// The names on offer are only suggestions. "Mein Preis" is not among them and is still shown, and
// without an ERP link the list is empty while the stored "PRICE" stays.
TEST_F(purchasingTest, TheCostMockupDialogShowsThePriceOptions) {
  const struct {
    const char* name;
    const char* catalog;
    QList<QPair<const char*, const char*>> stored;
    QStringList offered;
    QString price, currency;
    bool ignore;
  } cases[] = {
      // Nothing stored: the form's "€" is replaced, the box stays unchecked.
      {"first use", "suppliers.catalog", {}, {"ALPHA", "COST", "PRICE"}, "", "", false},
      {"stored",
       "suppliers.catalog",
       {{"PriceVariable", "Mein Preis"}, {"IgnoreWithoutErp", "1"}, {"Currency", "USD"}},
       {"ALPHA", "COST", "PRICE"},
       "Mein Preis",
       "USD",
       true},
      {"no ERP link", "noerp.catalog", {{"PriceVariable", "PRICE"}}, {}, "PRICE", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useCatalog(dataFolder + c.catalog);
    // Each case ends by writing the settings, so the file of the case before has to go first.
    // Otherwise the USD and the checked box of "stored" could show up in "no ERP link", which
    // stores only the price variable.
    QFile::remove(user_.filePath("CostMockup.cfg"));
    storeSettings(user_.path(), "CostMockup", c.stored);
    CostMockupSearchC reportType;
    const std::unique_ptr<dlgSearchOptionsC> dialog(reportType.createOptionsDialog());
    ASSERT_NE(dynamic_cast<dlgCostMockupOptionsC*>(dialog.get()), nullptr);
    // Asks isHidden and not isVisible, because the dialog is never shown and a child of a window
    // that is not shown never counts as visible.
    EXPECT_FALSE(child<QGroupBox>(dialog.get(), "grbPriceInformation")->isHidden());
    auto* currency = child<QLineEdit>(dialog.get(), "txtCurrency");
    EXPECT_EQ(currency->text(), "€");
    EXPECT_EQ(currency->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    setIndex(*dialog);
    auto* price = child<QComboBox>(dialog.get(), "cbPriceVariable");
    EXPECT_EQ(itemsOf(price), c.offered);
    EXPECT_EQ(price->currentText(), c.price);
    EXPECT_EQ(currency->text(), c.currency);
    EXPECT_EQ(child<QCheckBox>(dialog.get(), "chkIgnoreWithoutErp")->isChecked(), c.ignore);
    // Typed in, and the options after the base's.
    price->setEditText("Getippt");
    settingsT options;
    // The options for the search hold the check box as a bool, while the settings file checked
    // below holds it as "1" or "0".
    dialog->storeOptions(options);
    EXPECT_EQ(options.value("PriceVariable"), QVariant("Getippt"));
    EXPECT_EQ(options.value("IgnoreWithoutErp"), QVariant(c.ignore));
    EXPECT_EQ(options.value("Currency"), QVariant(c.currency));
    EXPECT_TRUE(options.contains("SearchName"));
    dialog->writeStoredSettings();
    EXPECT_EQ(storedSetting(user_.path(), "CostMockup", "PriceVariable"), "Getippt");
    EXPECT_EQ(storedSetting(user_.path(), "CostMockup", "IgnoreWithoutErp"), c.ignore ? "1" : "0");
    EXPECT_EQ(storedSetting(user_.path(), "CostMockup", "Currency"), c.currency);
  }
}

// A dialog without the price fields must not treat them as empty. It leaves the three keys out of
// the options, and writing the settings keeps the stored values instead of clearing them.
TEST_F(purchasingTest, ACostMockupFormWithoutPriceGroupLeavesThePriceSettingsAlone) {
  storeSettings(user_.path(), "CostMockup",
                {{"PriceVariable", "PRICE"}, {"IgnoreWithoutErp", "1"}, {"Currency", "USD"}});
  costDialogC dialog("forms:dlgSearchOptionsNoSpinBoxes.ui");
  setIndex(dialog);
  settingsT options;
  dialog.storeOptions(options);
  for (const char* key : {"PriceVariable", "IgnoreWithoutErp", "Currency"})
    EXPECT_FALSE(options.contains(key)) << key;
  dialog.writeStoredSettings();
  EXPECT_EQ(storedSetting(user_.path(), "CostMockup", "PriceVariable"), "PRICE");
  EXPECT_EQ(storedSetting(user_.path(), "CostMockup", "IgnoreWithoutErp"), "1");
  EXPECT_EQ(storedSetting(user_.path(), "CostMockup", "Currency"), "USD");
}

// Both reports through generate over Welle and Flansch with the suppliers A and B.
class purchasingReportTest : public purchasingTest {
 protected:
  // The base's SetUp runs first, as it brings the catalog. For a class other than these two the
  // source answers null.
  void SetUp() override {
    purchasingTest::SetUp();
    // The page writer and the viewer ask this program's own report types.
    setReportGeneratorSource([](const PString& reportClass) -> PRefPtr<ReportGeneratorI> {
      if (reportClass.toQString() == "SupplierSearch")
        return PRefPtr<ReportGeneratorI>(new SupplierSearchC());
      if (reportClass.toQString() == "CostMockup") return PRefPtr<ReportGeneratorI>(new CostMockupSearchC());
      return PRefPtr<ReportGeneratorI>();
    });
  }
  // Runs the report type with the dialog answered; answers its stored report's folder.
  QDir generate(ReportGeneratorI& reportType, ModalDriver::answerF more = {}) {
    // The dialog is modal and holds up generate until it is closed, so its answer has to be set
    // before the call.
    ModalDriver driver;
    driver.answer([more](QWidget* modal) {
      // The order counts: the catalogs first, then the test's own changes, and OK last because it
      // closes the dialog.
      chooseCatalogs(modal, {"A", "B"});
      if (more) more(modal);
      clickOk(modal);
    });
    reportType.generate(nodeOf("cat/Eigen/Teile"), -1, 0, indexSettings(), nullptr, nullptr, nullptr);
    // Nothing pending means that the dialog did come up and was answered. The checks in this
    // function are EXPECT ones, since the framework's ASSERT macros need a function that returns
    // nothing.
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(reportPages::shownMessages(), QStringList());
    const QString classId = reportType.getClassId().toQString();
    const QStringList folders = reportRuns::reportFolders(user_.path(), classId);
    EXPECT_EQ(folders.size(), 1);
    // With no folder, value(0) gives an empty string instead of reading past the list, so the
    // checks after it fail in an orderly way.
    const QDir folder(user_.filePath("Reports/" + classId + "/" + folders.value(0)));
    ReportDataC stored(PString(folder.filePath("Report.xml")));
    stored.readReportXml();
    EXPECT_EQ(stored.getProperty("ReportClass"), QVariant(classId));
    return folder;
  }
};

// Welle has matches from both suppliers and Flansch only from A, which makes A 2 and B 1. The rows
// are not sorted before the comparison, so the page must keep the summary's order.
TEST_F(purchasingReportTest, TheSupplierSearchStoresItsReportWithTheSupplierCounts) {
  SupplierSearchC reportType;
  const QDir folder = generate(reportType);
  EXPECT_EQ(folder.dirName(), "1_Lieferantensuche");
  loadedPageC summary(folder.filePath("html/summary.html"));
  const QStringList catalogs = summary.texts("#suppliers tr.supplier td.catalog");
  const QStringList found = summary.texts("#suppliers tr.supplier td.found");
  QStringList rows;
  for (int i = 0; i < catalogs.size() && i < found.size(); ++i) rows << catalogs[i] + " " + found[i];
  EXPECT_EQ(rows, QStringList({"A 2", "B 1"}));
  reportRuns::expectOneViewerOn(folder.path());
}

TEST_F(purchasingReportTest, TheCostMockupStoresItsReportWithPricesAndOffersThePriceRequests) {
  // Stored before the dialog opens and not touched in it, so the "true" in the report below shows
  // the way from the settings file through the dialog into the report. The other two options are
  // typed in.
  storeSettings(user_.path(), "CostMockup", {{"IgnoreWithoutErp", "1"}});
  CostMockupSearchC reportType;
  // Lines searched: the results are the suppliers' lines 1, which hold the prices.
  const QDir folder = generate(reportType, [](QWidget* modal) {
    child<QCheckBox>(modal, "chkSearchLines")->setChecked(false);
    child<QComboBox>(modal, "cbPriceVariable")->setEditText("PRICE");
    child<QLineEdit>(modal, "txtCurrency")->setText("EUR");
  });
  EXPECT_EQ(folder.dirName(), "1_Cost Mockup Report");
  ReportDataC stored(PString(folder.filePath("Report.xml")));
  stored.readReportXml();
  EXPECT_EQ(stored.getProperty("PriceVariable"), QVariant("PRICE"));
  // Compared as text, because the properties are read back from XML and the bool returns as
  // "true".
  EXPECT_EQ(stored.getProperty("IgnoreWithoutErp"), QVariant("true"));
  EXPECT_EQ(stored.getProperty("Currency"), QVariant("EUR"));

  // Welle's matches: B-Welle 9.99 (the nearest) and A-Welle 12.50; Flansch's: A-Flansch 100.
  loadedPageC summary(folder.filePath("html/summary.html"));
  const QStringList names = summary.texts("#prices tr.price_row td.name");
  const QStringList best = summary.texts("#prices tr.price_row td.best");
  const QStringList bestPart = summary.texts("#prices tr.price_row td.bestpart");
  QStringList rows;
  for (int i = 0; i < names.size() && i < best.size() && i < bestPart.size(); ++i)
    rows << names[i] + " " + best[i] + " " + bestPart[i];
  // The order of the lines is not what is tested here, so the rows are sorted first.
  rows.sort();
  EXPECT_EQ(rows, QStringList({"Flansch 100 100", "Welle 9.99 9.99"}));
  // The sum is 9.99 + 100 = 109.99. Both totals agree because Welle's nearest match is also its
  // cheapest, so this run does not tell them apart; the summary test above does.
  EXPECT_EQ(
      summary.texts("#summary_costs p"),
      QStringList({"Summe bester Preise: 109.99 EUR", "Summe der Preise der besten Teile: 109.99 EUR"}));

  reportRuns::expectOneViewerOn(folder.path());
  // The viewer's content page has the price request object.
  const QList<dlgSearchResultsC*> viewers = reportRuns::openViewers();
  ASSERT_EQ(viewers.size(), 1);
  QWebFrame* content = nullptr;
  // The viewer's page loads on its own time, so the frames are asked again until one answers or
  // ten seconds are over. As long as rfp is not there, the script throws and gives an empty text,
  // which simply means another round.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (QWebFrame* frame : viewers[0]->findChild<QWebView*>()->page()->mainFrame()->childFrames())
          if (frame->frameName() == "content" &&
              frame->evaluateJavaScript("typeof rfp.togglePart").toString() == "function")
            content = frame;
        return content != nullptr;
      },
      10000));
  // Must stop the test here, as the next line uses the frame.
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->evaluateJavaScript("typeof rfp.togglePart").toString(), "function");
}

// Their names, groups and flags are the manager's table's (the manager's tests): the texts of
// their dialogs and reports, the cost mock-up's page object.
TEST_F(purchasingTest, TheReportTypesTextsAndPageObject) {
  // Both types are held as MakeOrBuySearchC, so the texts are asked for through the base, and a
  // type that fails to override one would show the base's.
  const struct {
    std::unique_ptr<MakeOrBuySearchC> reportType;
    const char *reportName, *title;
  } texts[] = {{std::make_unique<SupplierSearchC>(), "Lieferantensuche", "Lieferantensuche erstellen"},
               {std::make_unique<CostMockupSearchC>(), "Cost Mockup Report", "Cost Mockup Report erstellen"}};
  for (const auto& t : texts) {
    EXPECT_EQ(t.reportType->getDefaultReportName().toQString(), t.reportName);
    EXPECT_EQ(t.reportType->getOptionsTitle().toQString(), t.title);
  }
  // The page object of the cost mock-up, owned by its parent; no template objects.
  QObject parent;
  CostMockupSearchC costMockup;
  QObject* object = costMockup.createScriptObject(&parent);
  ASSERT_NE(dynamic_cast<PriceRequestJsProxyC*>(object), nullptr);
  // The page's scripts reach the object by this name, as in the rfp.togglePart asked for in the
  // viewer above.
  EXPECT_EQ(object->objectName(), "rfp");
  EXPECT_EQ(object->parent(), &parent);
  QList<PStaticUserObjBase*> objects;
  // The list starts empty and must stay so; the two null arguments are enough for a report type
  // that adds nothing.
  costMockup.addUserObjects(nullptr, nullptr, objects);
  EXPECT_TRUE(objects.isEmpty());
}

}  // namespace
