// The summary page of the duplicate-parts report over report roots of result lines: the summary
// item's counts, the similarity histogram and the cluster chart as the tags "summary_histogram"
// and "summary_cluster" give them, and the same values in the rendered summary page read back in
// the web engine; the tags' unresolved cases.
#include <QVariant>
#include <cmath>
#include <limits>
#include <optional>

#include "duplicates/DuplicateReportSummaryGeneratorC.h"
#include "geomcore/PStaticHtml.h"
#include "manager/ReportDataC.h"
#include "pages/ReportPrintDataC.h"
#include "reportPagesTestSupport.h"

namespace {

using namespace reportPages;

// One result item: a table line (line id) of a catalog part (classification, class id), with
// the distance of its match when it has one.
struct partS {
  QString classId;
  int lineId = 0;
  std::optional<double> distance = std::nullopt;
  QString classification = "NORM";
};

// A result line: the searched part and the parts found for it.
struct lineS {
  partS source;
  std::vector<partS> matches;
};

itemP resultItem(const partS& part) {
  const PRefPtr<IndexTreeDisplayItemCustomC> item(new IndexTreeDisplayItemCustomC());
  item->setValue(displayIndex(64), QVariant(part.classification));
  item->setValue(displayIndex(65), QVariant(part.classId));
  item->setValue(displayIndex(displayKeys::lineId), QVariant(part.lineId));
  if (part.distance)
    item->setValue(displayIndex(displayKeys::distance, displayKeys::distanceBest), QVariant(*part.distance));
  return itemP(item.operator->());
}

rootP resultRoot(const std::vector<lineS>& lines) {
  const rootP root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  for (const lineS& l : lines) {
    const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line(new IndexTreeDisplayItemCustomSourcesC());
    setDisplayMark(line.operator->(), true);
    line->addSource(resultItem(l.source));
    for (const partS& match : l.matches) line->addChild(resultItem(match));
    root->addChild(itemP(line.operator->()));
  }
  return root;
}

// n pairs of parts found for each other at 100 percent.
std::vector<lineS> pairsAtFull(int n) {
  std::vector<lineS> lines;
  for (int i = 0; i < n; ++i) lines.push_back({{QString("P%1").arg(i)}, {{QString("Q%1").arg(i), 0, 0.0}}});
  return lines;
}

// The summary's texts: the two charts' tags and the two counts.
struct textsS {
  QString xmin, ymax, points, count, maxCount, clusterPoints, searched, candidates;
  bool operator==(const textsS& o) const {
    return xmin == o.xmin && ymax == o.ymax && points == o.points && count == o.count &&
           maxCount == o.maxCount && clusterPoints == o.clusterPoints && searched == o.searched &&
           candidates == o.candidates;
  }
};
void PrintTo(const textsS& t, std::ostream* os) {
  *os << "xmin=" << t.xmin.toStdString() << " ymax=" << t.ymax.toStdString()
      << " points=" << t.points.toStdString() << " count=" << t.count.toStdString()
      << " maxCount=" << t.maxCount.toStdString() << " clusterPoints=" << t.clusterPoints.toStdString()
      << " searched=" << t.searched.toStdString() << " candidates=" << t.candidates.toStdString();
}

const char* const probe[] = {"summary_histogram xmin",      "summary_histogram ymax",
                             "summary_histogram points",    "summary_cluster count",
                             "summary_cluster maxCount",    "summary_cluster points",
                             "value SUMMARY_SEARCHEDPARTS", "value SUMMARY_DUPLICATECANDIDATES"};

// The summary item's texts as a text engine with the generator's template objects expands them.
textsS summaryTexts(DuplicateReportSummaryGeneratorC& generator, const itemP& summary) {
  PStaticHtml engine(nullptr);
  QList<PStaticUserObjBase*> objects;
  generator.addUserObjects(&engine, objects);
  EXPECT_EQ(objects.size(), 2);
  for (PStaticUserObjBase* object : objects) engine.AddUserObject(object);
  QStringList texts;
  for (const char* tag : probe) {
    PString result;
    EXPECT_EQ(
        engine.MakeHtmlPage(summary, summary, PStringList{PString(QString("<%%1%>").arg(tag))}, 0, 1, result),
        1);
    texts << result.toQString();
  }
  return {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7]};
}

// The summary page's texts, read from its elements.
textsS pageTexts(loadedPageC& page) {
  const auto attribute = [&page](const char* selector, const char* name) {
    return page.attributes(selector, name).value(0, "(missing)");
  };
  return {attribute("#histogram", "data-xmin"),
          attribute("#histogram", "data-ymax"),
          attribute("#histogram", "data-points"),
          attribute("#clusters", "data-count"),
          attribute("#clusters", "data-max"),
          attribute("#clusters", "data-points"),
          page.texts("#summary_searched").value(0, "(missing)"),
          page.texts("#summary_candidates").value(0, "(missing)")};
}

// A duplicate-parts report type with the library's summary page.
class duplicatesGeneratorC : public plainGeneratorC, public SummaryGeneratorProviderI {
 public:
  duplicatesGeneratorC() : plainGeneratorC("Duplicates") {}
  SummaryGeneratorI* createSummaryGenerator(ReportDataC* data) override {
    return new DuplicateReportSummaryGeneratorC(data);
  }
};

class duplicateSummaryTest : public reportPagesTest {
 protected:
  void SetUp() override {
    reportPagesTest::SetUp();
    setReportGeneratorSource([](const PString& reportClass) -> PRefPtr<ReportGeneratorI> {
      if (reportClass.toQString() != "Duplicates") return PRefPtr<ReportGeneratorI>();
      return PRefPtr<ReportGeneratorI>(new duplicatesGeneratorC());
    });
  }
};

const QString levels90to100AtZero =
    "[90, 0],[91, 0],[92, 0],[93, 0],[94, 0],[95, 0],[96, 0],[97, 0],[98, 0],[99, 0],[100, 0]";

TEST_F(duplicateSummaryTest, TheChartsAndCountsOfTheResultLines) {
  struct caseS {
    const char* name;
    const char* searchedParts;  // null: absent
    std::optional<int> threshold;
    std::vector<lineS> lines;
    textsS texts;
  };
  const caseS cases[] = {
      // A found as itself at 100, B with C at 95, D with B at 91: the table holds 100, 95, 95, 91.
      {"histogram",
       "7",
       90,
       {{{"A"}, {{"A", 0, 0.0}}}, {{"B"}, {{"C", 0, 0.05}}}, {{"D"}, {{"B", 0, 0.09}}}},
       {"90", "10",
        "[90, 4],[91, 4],[92, 3],[93, 3],[94, 3],[95, 3],[96, 1],[97, 1],[98, 1],[99, 1],[100, 1]", "1", "2",
        "[1, 2]", "7", "4"}},
      // Ten parts at 100 percent, the one level of threshold 100; eleven need an axis to 20.
      {"ten at one level",
       "20",
       100,
       pairsAtFull(5),
       {"100", "10", "[100, 10]", "1", "5", "[1, 5]", "20", "10"}},
      {"eleven",
       "20",
       100,
       [] {
         auto lines = pairsAtFull(5);
         lines.push_back({{"R"}, {{"R", 0, 0.0}}});
         return lines;
       }(),
       {"100", "20", "[100, 11]", "1", "5", "[1, 5]", "20", "11"}},
      {"none at the levels",
       "2",
       90,
       {{{"A"}, {{"B", 0, 0.5}}}},
       {"90", "0", levels90to100AtZero, "1", "1", "[1, 1]", "2", "2"}},
      // {A, B, C} twice is one cluster of two duplicates.
      {"one cluster of three",
       "2",
       100,
       {{{"A"}, {{"B", 0, 0.0}, {"C", 0, 0.0}}}, {{"B"}, {{"A", 0, 0.0}, {"C", 0, 0.0}}}},
       {"100", "10", "[100, 3]", "2", "1", "[1, 0],[2, 1]", "2", "3"}},
      {"one pair",
       "2",
       100,
       {{{"A"}, {{"B", 0, 0.0}}}, {{"B"}, {{"A", 0, 0.0}}}},
       {"100", "10", "[100, 2]", "1", "1", "[1, 1]", "2", "2"}},
      // A part at 92 in one line and at 97 in another counts at 97.
      {"the highest similarity",
       "3",
       95,
       {{{"A"}, {{"B", 0, 0.08}}}, {{"C"}, {{"A", 0, 0.03}}}},
       {"95", "10", "[95, 2],[96, 2],[97, 2],[98, 0],[99, 0],[100, 0]", "1", "2", "[1, 2]", "3", "3"}},
      // Two table lines of one part are two parts; so are parts whose texts joined would be equal.
      {"table lines",
       "1",
       100,
       {{{"A", 1}, {{"A", 2, 0.0}}}},
       {"100", "10", "[100, 2]", "1", "1", "[1, 1]", "1", "2"}},
      {"joined texts",
       "1",
       100,
       {{{"B1", 2}, {{"B", 12, 0.0}}}},
       {"100", "10", "[100, 2]", "1", "1", "[1, 1]", "1", "2"}},
      // A match without distance is at 100 percent.
      {"no distance", "1", 100, {{{"A"}, {{"B"}}}}, {"100", "10", "[100, 2]", "1", "1", "[1, 1]", "1", "2"}},
      // Halves round up: 100 - 100 × 0.125 is 87.5.
      {"rounding",
       "1",
       88,
       {{{"A"}, {{"B", 0, 0.125}}}},
       {"88", "10",
        "[88, 2],[89, 0],[90, 0],[91, 0],[92, 0],[93, 0],[94, 0],[95, 0],[96, 0],[97, 0],[98, 0],[99, "
        "0],[100, 0]",
        "1", "1", "[1, 1]", "1", "2"}},
      // A searched part without matches is a cluster without duplicates, counted in no point.
      {"alone", "1", 100, {{{"A"}, {}}}, {"100", "0", "[100, 0]", "0", "0", "", "1", "0"}},
      // A threshold above 100 has no level.
      {"threshold above 100",
       "1",
       150,
       {{{"A"}, {{"B", 0, 0.0}}}},
       {"150", "0", "", "1", "1", "[1, 1]", "1", "2"}},
      // Not a number of searched parts: a summary without values, its tags unresolved.
      {"no searched parts", nullptr, 90, {{{"A"}, {{"B", 0, 0.0}}}}, {"", "", "", "", "", "", "", ""}},
      {"searched parts no number", "viele", 90, {{{"A"}, {{"B", 0, 0.0}}}}, {"", "", "", "", "", "", "", ""}},
  };
  int n = 0;
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    ReportDataC data;
    data.setProperty("name", c.name);
    if (c.searchedParts) data.setProperty("SearchedParts", c.searchedParts);
    if (c.threshold) data.setProperty("threshold", *c.threshold);
    const rootP root = resultRoot(c.lines);
    {
      DuplicateReportSummaryGeneratorC generator(&data);
      EXPECT_EQ(generator.getStepCount(), 0);
      const itemP summary = generator.createSummaryItem(itemP(root.operator->()));
      ASSERT_FALSE(summary.isNull());
      EXPECT_EQ(summaryTexts(generator, summary), c.texts);
    }
    // The rendered summary page shows the same.
    const QString folder = reportFolder(qPrintable(QString("Duplicates/%1_Dubletten").arg(++n)));
    HtmlPagingC paging;
    ASSERT_FALSE(paging.writeHtmlReport(folder, root, "Duplicates", false, false, nullptr, &data)
                     .toQString()
                     .isEmpty());
    loadedPageC page(QDir(folder).filePath("html/summary.html"));
    EXPECT_EQ(pageTexts(page), c.texts);
  }
}

TEST_F(duplicateSummaryTest, AStoredReportGetsItsSummaryFromItsReportXml) {
  // Flansch with Scheibe at 95 and Ring at 91, Scheibe with Flansch at 95: the parts of the
  // stored results are found in the catalog.
  const std::string data = std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/duplicates/";
  useCatalog(data + "duplicates.catalog");
  const QString folder = reportFolder("Duplicates/1_Flansche");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(data + "report.xml"), QDir(folder).filePath("Report.xml")));
  ReportPrintDataC stored;
  stored.load(QDir(folder).filePath("Report.xml"));
  EXPECT_EQ(stored.writeReportIndex(false).toQString(), QDir(folder).filePath("index.html"));
  loadedPageC page(QDir(folder).filePath("html/summary.html"));
  EXPECT_EQ(
      pageTexts(page),
      (textsS{"90", "10",
              "[90, 3],[91, 3],[92, 2],[93, 2],[94, 2],[95, 2],[96, 0],[97, 0],[98, 0],[99, 0],[100, 0]", "2",
              "1", "[1, 1],[2, 1]", "3", "3"}));
  useCatalog(reportSampleCatalog());
}

TEST_F(duplicateSummaryTest, TheLevelsStartAtTheThresholdAndNeverBelowZero) {
  // No threshold is 0; a negative one, which no dialog gives, makes no levels below 0.
  const std::optional<int> thresholds[] = {std::nullopt, 0, -5, std::numeric_limits<int>::min()};
  for (const std::optional<int>& threshold : thresholds) {
    SCOPED_TRACE(threshold.value_or(12345));
    ReportDataC data;
    data.setProperty("SearchedParts", 2);
    if (threshold) data.setProperty("threshold", *threshold);
    DuplicateReportSummaryGeneratorC generator(&data);
    const itemP summary =
        generator.createSummaryItem(itemP(resultRoot({{{"A"}, {{"B", 0, 0.0}}}}).operator->()));
    const textsS texts = summaryTexts(generator, summary);
    EXPECT_EQ(texts.xmin, "0");
    EXPECT_EQ(texts.ymax, "10");
    EXPECT_TRUE(texts.points.startsWith("[0, 2],[1, 2],")) << texts.points.toStdString();
    EXPECT_TRUE(texts.points.endsWith(",[99, 2],[100, 2]")) << texts.points.toStdString();
    EXPECT_EQ(texts.points.count('['), 101);
  }
}

TEST_F(duplicateSummaryTest, TheSummaryReadsEveryLineOfTheRootAndSkipsOtherLines) {
  ReportDataC data;
  data.setProperty("SearchedParts", 4);
  data.setProperty("threshold", 100);
  const rootP root = resultRoot({{{"A"}, {{"B", 0, 0.0}}}, {{"C"}, {{"D", 0, 0.0}, {"E", 0, 0.0}}}});
  // A line that is no result line, and a result line without its searched part.
  root->addChild(itemP(new IndexTreeDisplayItemCustomC()));
  const PRefPtr<IndexTreeDisplayItemCustomSourcesC> sourceless(new IndexTreeDisplayItemCustomSourcesC());
  sourceless->addChild(resultItem({"F", 0, 0.0}));
  root->addChild(itemP(sourceless.operator->()));
  // The page writer's window of the last page shows one line only.
  root->setRange(1, 2);
  DuplicateReportSummaryGeneratorC generator(&data);
  const itemP summary = generator.createSummaryItem(itemP(root.operator->()));
  EXPECT_EQ(summaryTexts(generator, summary),
            (textsS{"100", "10", "[100, 5]", "2", "1", "[1, 1],[2, 1]", "4", "5"}));
  // The values' own types.
  EXPECT_EQ(summary->getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(QString("SUMMARY_SEARCHEDPARTS")))),
            QVariant(4));
  EXPECT_STREQ(QMetaType::typeName(
                   summary->getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(QString("SUMMARY_HISTOGRAM"))))
                       .userType()),
               "HistogramChartDataC");
  EXPECT_STREQ(QMetaType::typeName(
                   summary->getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(QString("SUMMARY_CLUSTER"))))
                       .userType()),
               "ClusterChartDataC");
}

TEST_F(duplicateSummaryTest, TheTagsAnswerOnlyTheirKeysAndParameters) {
  ReportDataC data;
  data.setProperty("SearchedParts", 1);
  data.setProperty("threshold", 100);
  DuplicateReportSummaryGeneratorC generator(&data);
  const itemP summary =
      generator.createSummaryItem(itemP(resultRoot({{{"A"}, {{"B", 0, 0.0}}}}).operator->()));
  PStaticHtmlBase engine;
  SummaryHistogramUserObj histogram(&engine);
  SummaryClusterUserObj clusters(&engine);
  EXPECT_EQ(histogram.getObjType(), 4);
  EXPECT_EQ(clusters.getObjType(), 4);
  const itemP none;
  const itemP other(new IndexTreeDisplayItemCustomC());
  const struct {
    PStaticUserObjBase* object;
    const char* tag;
    const itemP* line;
    int answer;
    const char* result;
  } cases[] = {
      {&histogram, "summary_histogram xmin", &summary, 1, "100"},
      {&histogram, "summary_histogram points extra", &summary, 1, "[100, 2]"},
      {&histogram, "summary_histogram XMIN", &summary, 0, ""},
      {&histogram, "summary_histogram count", &summary, 0, ""},
      {&histogram, "summary_histogram", &summary, 0, ""},
      {&histogram, "summary_cluster count", &summary, 0, ""},
      {&histogram, "summary_histogram xmin", &none, 0, ""},
      {&histogram, "summary_histogram xmin", &other, 0, ""},
      {&clusters, "summary_cluster maxCount", &summary, 1, "1"},
      {&clusters, "summary_cluster maxcount", &summary, 0, ""},
      {&clusters, "summary_cluster xmin", &summary, 0, ""},
      {&clusters, "summary_histogram points", &summary, 0, ""},
      {&clusters, "summary_cluster points", &other, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    PString result;
    EXPECT_EQ(c.object->ResolveTag(none, *c.line, PString(c.tag), result), c.answer);
    EXPECT_EQ(result.toQString(), c.result);
  }
}

}  // namespace
