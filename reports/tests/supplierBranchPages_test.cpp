// The supplier branches report's page objects over the supplier fixture: the loops and tags in
// a text engine, the preview pictures in a temporary pictures folder, the classification data
// looked up once per cache, and the pages of the installed templates read in the web engine.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWebElement>
#include <memory>
#include <string>

#include "geomcore/IndexTreeC.h"
#include "geomcore/PStaticHtml.h"
#include "geomcore/geomcoreCatalog.h"
#include "manager/ReportDataC.h"
#include "pages/ReportWriterC.h"
#include "purchasing/SupplierBranchPageObjects.h"
#include "purchasing/SupplierBranchSearchC.h"
#include "reportPagesTestSupport.h"
#include "supplierBranchTestSupport.h"

namespace {

using namespace supplierBranchTest;
using reportPages::loadedPageC;

// A text engine with the four objects, registered as the report type adds them.
class textEngineC {
 public:
  textEngineC() {
    engine_.AddUserObject(new CountriesLoopC(&engine_));
    engine_.AddUserObject(new ClassesLoopC(&engine_));
    engine_.AddUserObject(new InstanceLoopC(&engine_));
    engine_.AddUserObject(new SupplierBranchValueEvaluatorC(&engine_));
  }
  // The template text expanded for the two items.
  QString expand(const QString& text, const PStaticItemT& node, const PStaticItemT& line) {
    PStringList lines;
    for (const QString& part : text.split('\n')) lines.push_back(PString(part));
    PString result;
    EXPECT_EQ(engine_.MakeHtmlPage(node, line, lines, 0, int(lines.size()), result), 1)
        << engine_.GetLastError().toQString().toStdString();
    return result.toQString();
  }

 private:
  PStaticHtmlBase engine_;
};

class supplierBranchPagesTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    useCatalog(fixture("supplierbranch.catalog"));
    setReportGeneratorSource([](const PString& reportClass) -> PRefPtr<ReportGeneratorI> {
      if (reportClass.toQString() != "SupplierBranch") return PRefPtr<ReportGeneratorI>();
      return PRefPtr<ReportGeneratorI>(new SupplierBranchSearchC());
    });
  }
  void TearDown() override {
    setReportGeneratorSource(nullptr);
    useCatalog(reportSampleCatalog());
    reportHostTest::TearDown();
  }
};

TEST_F(supplierBranchPagesTest, TheLoopsWalkTheTickedCountriesAndTheBranchEntries) {
  const QList<itemP> countries{country("DE"), country("AT")};
  const rootP root =
      reportRoot({catalog("cat/Lieferanten/Alpha"), catalog("cat/Gamma"), catalog("cat/Ohne")}, countries);
  const itemP alpha = root->getChildList(IndexTreeDisplayItemI::childsAll)->getItem(0);
  textEngineC engine;
  struct caseS {
    const char* name;
    const char* text;
    itemP node, line;
    const char* expected;
  };
  const caseS cases[] = {
      // The countries of the first group, the last pass marked.
      {"countries", "<%do countries%><%item_name%><%loop_last%>,<%loop countries%>", itemP(root.data()),
       itemP(root.data()), "DE,AT1,"},
      {"countries of no group", "<%do countries%>x<%loop countries%>", country("DE"), country("DE"), ""},
      {"classes of a group", "<%do classes%><%item_name%>,<%loop classes%>", alpha, alpha, "DE,AT,"},
      // Two entries under DE, each with its own variables; none outside a pass.
      {"instances",
       "[<%attr_value COMPANY%>]<%do instances%>(<%attr_value COMPANY%>)<%loop instances%>[<%attr_value "
       "COMPANY%>]",
       alpha, country("DE"), "[](Alpha Nord)(Alpha Süd)[]"},
      {"a variable the entry lacks", "<%do instances%>(<%attr_value ZIP%>)<%loop instances%>", alpha,
       country("AT"), "(1010)"},
      {"no parameter", "<%do instances%>(<%attr_value%>)<%loop instances%>", alpha, country("AT"), "()"},
      {"instances of a catalog without data", "<%do instances%>x<%loop instances%>",
       root->getChildList(IndexTreeDisplayItemI::childsAll)->getItem(2), country("DE"), ""},
      {"instances of no group", "<%do instances%>x<%loop instances%>", country("DE"), country("DE"), ""},
      {"catalog", "<%catalog%>", alpha, country("DE"), "Alpha"},
      {"catalog of no group", "<%catalog%>", country("DE"), country("DE"), ""},
  };
  for (const caseS& c : cases)
    EXPECT_EQ(engine.expand(QString::fromUtf8(c.text), c.node, c.line), QString::fromUtf8(c.expected))
        << c.name;
}

TEST_F(supplierBranchPagesTest, BranchTagsAnswerOneOrLeaveTheTagToTheEngine) {
  struct caseS {
    const char* name;
    const char* catalog;  // null: a group without source
    QStringList ticked;
    const char* country;  // the line item
    bool hasBranch, hasBranches;
  };
  const caseS cases[] = {
      {"its own entries", "cat/Lieferanten/Alpha", {"DE", "AT"}, "DE", true, true},
      // In a ticked country that is not the current one.
      {"another ticked country", "cat/Gamma", {"DE", "AT"}, "DE", false, true},
      {"the current country only", "cat/Gamma", {"DE", "AT"}, "AT", true, true},
      {"entries only where nothing is ticked", "cat/Lieferanten/Delta", {"DE", "AT"}, "DE", false, false},
      {"an entry in the line's country, not ticked", "cat/Lieferanten/Delta", {"DE"}, "US", true, false},
      {"no classification data", "cat/Ohne", {"DE", "AT"}, "DE", false, false},
      {"data without the system", "cat/Leer", {"DE", "AT"}, "DE", false, false},
      {"no country ticked", "cat/Lieferanten/Alpha", {}, "DE", true, false},
      {"a group without source", nullptr, {"DE"}, "DE", false, false},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    QList<itemP> countries;
    for (const QString& code : c.ticked) countries << country(code.toUtf8().constData());
    const PRefPtr<IndexTreeDisplayItemCustomSourcesC> group =
        c.catalog ? catalogGroup(catalog(c.catalog), countries)
                  : PRefPtr<IndexTreeDisplayItemCustomSourcesC>(new IndexTreeDisplayItemCustomSourcesC());
    PStaticHtmlBase engine;
    SupplierBranchValueEvaluatorC evaluator(&engine);
    EXPECT_EQ(evaluator.getObjType(), 4);
    for (const auto& [tag, expected] :
         {std::pair{"has_branch", c.hasBranch}, std::pair{"has_branches", c.hasBranches}}) {
      PString result("unchanged");
      EXPECT_EQ(evaluator.ResolveTag(itemP(group.data()), country(c.country), PString(tag), result),
                expected ? 1 : 0)
          << tag;
      EXPECT_EQ(result.toQString(), expected ? "1" : "unchanged") << tag;
    }
    // A line item that is no group as node item.
    PString result;
    EXPECT_EQ(evaluator.ResolveTag(country(c.country), country(c.country), PString("has_branch"), result), 0);
    EXPECT_EQ(evaluator.ResolveTag(itemP(group.data()), country(c.country), PString("other"), result), 0);
  }
}

TEST_F(supplierBranchPagesTest, CountryPreviewIsCopiedOnceIntoThePicturesFolder) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString report = QDir(folder.path()).filePath("report");
  const QString pics = QDir(report).filePath("pics");
  PStaticHtml engine(nullptr);
  engine.SetBaseDest(PString(pics));
  CountriesLoopC countries(&engine);
  EXPECT_EQ(countries.getObjType(), 3);
  const auto resolve = [&](const char* code, PString& result) {
    return countries.ResolveTag(country(code), country(code), PString("Country_preview"), result);
  };
  PString result;
  ASSERT_EQ(resolve("DE", result), 1);
  EXPECT_EQ(result.toQString(), "DE.png");
  const QString copied = QDir(pics).filePath("DE.png");
  EXPECT_EQ(reportPages::readBytes(copied),
            reportPages::readBytes(QString::fromStdString(fixture("flags/de.png"))));
  // Resolved again without copying: the file there stays as it is.
  {
    QFile file(copied);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("kept");
  }
  result = PString();
  ASSERT_EQ(resolve("DE", result), 1);
  EXPECT_EQ(result.toQString(), "DE.png");
  EXPECT_EQ(reportPages::readBytes(copied), QByteArray("kept"));
  // No preview, and a class id that would leave the folder: unresolved, nothing written.
  for (const char* code : {"AT", "../x"}) {
    result = PString("unchanged");
    EXPECT_EQ(resolve(code, result), 0) << code;
    EXPECT_EQ(result.toQString(), "unchanged") << code;
  }
  EXPECT_EQ(reportPages::entriesOf(pics), QStringList{"DE.png"});
  EXPECT_EQ(reportPages::entriesOf(report), QStringList{"pics"});
  EXPECT_EQ(reportPages::entriesOf(folder.path()), QStringList{"report"});
  // Another tag, and an item without node.
  EXPECT_EQ(countries.ResolveTag(country("DE"), country("DE"), PString("preview"), result), 0);
  EXPECT_EQ(countries.ResolveTag(itemP(), reportPages::namedItem("DE"), PString("Country_preview"), result),
            0);
}

TEST_F(supplierBranchPagesTest, CategoriesFilesAreReadOncePerCache) {
  struct caseS {
    const char* catalog;
    int reads;          // files read by the first lookup
    QStringList ident;  // the system's entries (identifying texts); empty: no system
  };
  const caseS cases[] = {
      {"cat/Lieferanten/Beta", 1, {"Gruppe"}},  // the group's folder, not its own
      {"cat/Gamma", 1, {"Graz"}},               // a catalog root: its own folder
      {"cat/Lieferanten/Alpha", 0, {"Nord", "Ohio", "Süd", "Wien"}},
      {"cat/Leer", 1, {}},  // no file: the empty data is kept
      {"cat/Ohne", 0, {}},  // no classification data: nothing is kept
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.catalog);
    countryClassSystemCache cache;
    const itemP item = catalog(c.catalog);
    const long long before = geomcorePrjFileReads();
    const PrjClassClassSys* first = findCountryClassSystem(cache, item);
    EXPECT_EQ(geomcorePrjFileReads() - before, c.reads);
    QStringList idents;
    for (int i = 0; first && i < first->Count(); ++i) idents << first->Item(i).getIdentText();
    EXPECT_EQ(idents, c.ident);
    EXPECT_EQ(first == nullptr, c.ident.isEmpty());
    // The same item again: the cached data.
    EXPECT_EQ(findCountryClassSystem(cache, item), first);
    EXPECT_EQ(geomcorePrjFileReads() - before, c.reads);
    // Another item of the node is another key; another cache reads again.
    countryClassSystemCache other;
    (void)findCountryClassSystem(cache, catalog(c.catalog));
    (void)findCountryClassSystem(other, item);
    EXPECT_EQ(geomcorePrjFileReads() - before, 3 * c.reads);
  }
  countryClassSystemCache cache;
  EXPECT_EQ(findCountryClassSystem(cache, itemP()), nullptr);
  EXPECT_EQ(findCountryClassSystem(cache, reportPages::namedItem("x")), nullptr);
}

// The report's pages written on the installed templates.
class supplierBranchReportPagesTest : public supplierBranchPagesTest {
 protected:
  // The folder of the report written for the root.
  QString write(const rootP& root) {
    ReportDataC data;
    data.setProperty("name", QString("Standorte"));
    data.setProperty("ReportClass", QString("SupplierBranch"));
    const PRefPtr<IndexTreeNodeC> cat(IndexTreeC::instance()->findNode("cat"));
    const PString index =
        ReportWriterC().writeReport("Standorte", root, cat, "SupplierBranch", false, false, nullptr, &data);
    EXPECT_FALSE(index.toQString().isEmpty());
    return QFileInfo(index.toQString()).path();
  }
};

TEST_F(supplierBranchReportPagesTest, TheContentPageListsEachCatalogsBranchesPerCountry) {
  const rootP root = reportRoot({catalog("cat/Lieferanten/Alpha"), catalog("cat/Lieferanten/Beta"),
                                 catalog("cat/Gamma"), catalog("cat/Lieferanten/Delta"), catalog("cat/Ohne")},
                                {country("DE"), country("AT")});
  const QString folder = write(root);
  loadedPageC page(QDir(folder).filePath("html/0_sorted.html"));
  // Two passes of "do countries", each with its picture when it has one.
  QStringList countries;
  for (const QString& text : page.texts("th.country")) countries << text.trimmed();
  EXPECT_EQ(countries, QStringList({"DE", "AT"}));
  EXPECT_EQ(page.attributes("th.country img", "src"), QStringList({"../pics/DE.png", "../pics/"}));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath("pics/DE.png")));
  struct rowS {
    QString name, branches;
    QStringList hasBranch;
    QList<QStringList> companies;  // per country
  };
  const QList<rowS> expected{
      {"Alpha", "1", {"1", "1"}, {{"Alpha Nord", "Alpha Süd"}, {"<i>Wien</i> & Co"}}},
      {"Beta", "1", {"1", "0"}, {{"Gruppe GmbH"}, {}}},
      {"Gamma", "1", {"0", "1"}, {{}, {"Gamma Graz"}}},
      {"Delta", "0", {"0", "0"}, {{}, {}}},
      {"Ohne", "0", {"0", "0"}, {{}, {}}},
  };
  QList<rowS> rows;
  for (const QWebElement& row : page.frame()->findAllElements("tr.catalog_group")) {
    rowS found{row.findFirst("td.catalog_name").toPlainText(), row.attribute("data-branches"), {}, {}};
    for (const QWebElement& cell : row.findAll("td.country_cell")) {
      found.hasBranch << cell.attribute("data-has-branch");
      QStringList companies;
      for (const QWebElement& company : cell.findAll("div.branch span.company"))
        companies << company.toPlainText();
      found.companies << companies;
    }
    rows << found;
  }
  ASSERT_EQ(rows.size(), expected.size());
  for (int i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].name.toStdString());
    EXPECT_EQ(rows[i].name, expected[i].name);
    EXPECT_EQ(rows[i].branches, expected[i].branches);
    EXPECT_EQ(rows[i].hasBranch, expected[i].hasBranch);
    EXPECT_EQ(rows[i].companies, expected[i].companies);
  }
  // The markup in an attribute value is text.
  EXPECT_EQ(page.count("span.company i"), 0);
  EXPECT_EQ(page.attributes("a.email", "href").first(), "mailto:nord@alpha.example");
}

}  // namespace
