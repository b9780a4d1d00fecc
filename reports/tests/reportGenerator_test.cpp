// The search result collector of the make-or-buy family against the catalog stand-in's search
// journal and the report's root item: the search set up from the settings, one table of parts
// searched (the result cap, the sample data asked for, the matches taken and refused, the best
// distance, the best lines, the sample as source, the counters), the base's acceptance of a
// match, a collector derived by a report type, and the report written at the end.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <memory>

#include "items/IndexTreeDisplayItemFileC.h"
#include "manager/ReportDataC.h"
#include "manager/ReportManagerC.h"
#include "reportPagesTestSupport.h"
#include "search/ReportGeneratorC.h"
#include "searchTestSupport.h"

namespace {

using namespace searchTests;
using settingsT = QMap<QString, QVariant>;

settingsT settingsOf(int maxResults, bool lines, bool sourceLines) {
  return {{"MaxResults", maxResults},
          {"Threshold", 0},
          {"SearchLines", lines},
          {"SearchSourceLines", sourceLines},
          {"SearchTemplateName", "Form"}};
}

// The item of a catalog part as a strategy hands it out, its line id (-1: the whole part) under
// display index key 48.
itemP partItem(const char* treePath, int lineId) {
  const itemP item(new IndexTreeDisplayItemC(nodeOf(treePath).data()));
  item->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(lineId));
  return item;
}

QString pathOf(const char* treePath) { return nodeOf(treePath)->getResolvedDataPath(); }

// The root's lines: "line <best distance> of <sources>", then each match indented.
QStringList describeRoot(const PRefPtr<IndexTreeDisplayItemChildrenRangeC>& root) {
  QStringList text;
  const PRefPtr<IndexTreeDisplayItemListC> lines = root->getAllChildren();
  for (int i = 0; lines && i < lines->count(); ++i) {
    const itemP line = lines->getItem(i);
    const auto* sourcesLine = dynamic_cast<const IndexTreeDisplayItemCustomSourcesC*>(line.data());
    if (!sourcesLine) {
      text << "not a result line";
      continue;
    }
    EXPECT_EQ(line->getDisplayValue(displayIndex(displayKeys::mark)), QVariant(1));
    QStringList sources;
    const PRefPtr<IndexTreeDisplayItemListC> list = sourcesLine->getSources();
    for (int s = 0; s < list->count(); ++s) sources << describe(list->getItem(s));
    const double best =
        line->getDisplayValue(displayIndex(displayKeys::distance, displayKeys::distanceBest)).toDouble();
    text << QString("line %1 of %2")
                .arg(best, 0, 'f', 4)
                .arg(sources.isEmpty() ? "nothing" : sources.join(", "));
    const PRefPtr<IndexTreeDisplayItemListC> matches = line->getChildList(IndexTreeDisplayItemI::childsAll);
    for (int m = 0; m < matches->count(); ++m) text << "  " + describe(matches->getItem(m));
  }
  return text;
}

// The counters as writeCounters gives them: searched parts, parts with matches.
std::pair<int, int> countersOf(ReportGeneratorC& collector) {
  ReportDataC data;
  collector.writeCounters(&data);
  return {data.getProperty("SearchedParts").toInt(), data.getProperty("PartsWithMatches").toInt()};
}

// The part list "T<first>" to "T<last>" of the folder Teile, as matches.
QStringList parts(int first, int last) {
  QStringList names;
  for (int n = first; n <= last; ++n) names << QString("  cat/Eigen/Teile/T%1").arg(n, 2, 10, QChar('0'));
  return names;
}

class reportGeneratorTest : public searchJournalTest {};

struct setupCaseS {
  const char* name;
  settingsT settings;
  PStringList locations;
  QStringList journal;
};

TEST_F(reportGeneratorTest, SetsUpOneSearchFromTheSettings) {
  const setupCaseS cases[] = {
      {"every setting",
       {{"MaxResults", 10}, {"Threshold", 30}, {"SearchLines", true}, {"SearchTemplateName", "Form"}},
       {PString("cat/Eigen/Teile"), PString("cat/Eigen/Wellen")},
       {"SetFolders(cat/Eigen/Teile, cat/Eigen/Wellen)", "setLineSearch(1)",
        "AddSearchObject(GeomSearch) = prxIndexGeomSearchC", "setWorstResult(30)",
        "setSearchTemplate(Form)"}},
      // Missing settings are 0, false and empty; no location searches every catalog.
      {"no setting",
       {},
       {},
       {"SetFolders()", "AddSearchObject(GeomSearch) = prxIndexGeomSearchC", "setWorstResult(0)",
        "setSearchTemplate()"}},
      // Values as a configuration file gives them.
      {"texts",
       {{"Threshold", "45"}, {"SearchLines", "0"}, {"SearchTemplateName", "Form"}},
       {PString("cat/Eigen")},
       {"SetFolders(cat/Eigen)", "AddSearchObject(GeomSearch) = prxIndexGeomSearchC", "setWorstResult(45)",
        "setSearchTemplate(Form)"}},
  };
  for (const setupCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    const ReportGeneratorC collector(nodeOf("cat/Eigen"), c.locations, c.settings, "MakeOrBuy");
    const QStringList journal = searchJournal();
    EXPECT_EQ(journal, c.journal) << journal.join('\n').toStdString();
    EXPECT_EQ(collector.rootItem()->countAllChildren(), 0);
  }
}

constexpr int noSample = INT_MIN;  // no sample item, only its path

// One part searched by a new collector over one location.
struct partSearchS {
  int maxResults;
  bool lines, sourceLines;
  const char* location;
  const char* sample;  // its tree path
  int sampleLine;      // its line id, or noSample
};

struct partCaseS {
  const char* name;
  partSearchS search;
  QStringList journal;
  QStringList root;
  std::pair<int, int> counters;
};

// The journal of one part searched: the cap, the sample data asked for, and when there is some
// the sample set and the search run.
QStringList partJournal(int cap, const QString& sampleCall, const QString& sample, int results) {
  QStringList lines{QString("setMaxResultCount(%1)").arg(cap), sampleCall + " = " + sample};
  if (sample != "null")
    lines << "setSample(" + sample + ")" << QString("StartSearch = 1, %1 results").arg(results);
  return lines;
}

TEST_F(reportGeneratorTest, SearchesAPartAndKeepsItsAcceptedMatchesAsOneLine) {
  const QString m001 = "GetSampleData(parts/M-001.stl)", t01 = "GetSampleData(parts/T01.stl)",
                w001 = "GetSampleData(parts/W-001.stl)", w001line = "GetSampleData2(parts/W-001.stl, 1)";
  const QString m001own = "cat/Eigen/Muster/M-001 own", t01own = "cat/Eigen/Teile/T01 own",
                w001line1 = "cat/Eigen/Wellen/W-001 line 1";
  const QStringList ownLinesRefused = {"line 0.0500 of cat/Eigen/Wellen/W-001 line 1",
                                       "  cat/Eigen/Wellen/W-004", "  cat/Eigen/Wellen/W-002"};
  const partCaseS cases[] = {
      // 11 results asked for and passing, 10 taken.
      {"cap without lines",
       {10, false, false, "cat/Eigen/Teile", "cat/Eigen/Muster/M-001", -1},
       partJournal(11, m001, m001own, 11),
       QStringList{"line 0.0025 of cat/Eigen/Muster/M-001 line -1"} + parts(1, 10),
       {1, 1}},
      // The sample's table has five visible lines.
      {"cap with lines",
       {10, true, false, "cat/Eigen/Teile", "cat/Eigen/Muster/M-001", -1},
       partJournal(16, m001, m001own, 12),
       QStringList{"line 0.0025 of cat/Eigen/Muster/M-001 line -1"} + parts(1, 10),
       {1, 1}},
      {"the line's cap below the search's",
       {3, true, false, "cat/Eigen/Teile", "cat/Eigen/Muster/M-001", -1},
       partJournal(9, m001, m001own, 9),
       QStringList{"line 0.0025 of cat/Eigen/Muster/M-001 line -1"} + parts(1, 3),
       {1, 1}},
      // The sample, first at distance 0, is refused and leaves the best distance alone.
      {"the sample first",
       {10, false, false, "cat/Eigen/Teile", "cat/Eigen/Teile/T01", -1},
       partJournal(11, t01, t01own, 11),
       QStringList{"line 0.0025 of cat/Eigen/Teile/T01 line -1"} + parts(2, 11),
       {1, 1}},
      // Without a sample item every result is accepted and the line has no source.
      {"no sample item",
       {10, false, false, "cat/Eigen/Teile", "cat/Eigen/Teile/T01", noSample},
       partJournal(11, t01, t01own, 11),
       QStringList{"line 0.0000 of nothing"} + parts(1, 10),
       {1, 1}},
      // Every result refused: searched, no line, no part with matches.
      {"only the sample found",
       {10, false, false, "cat/Eigen/Teile/T01", "cat/Eigen/Teile/T01", -1},
       partJournal(11, t01, t01own, 1),
       {},
       {1, 0}},
      {"no result admitted",
       {0, false, false, "cat/Eigen/Teile", "cat/Eigen/Muster/M-001", -1},
       partJournal(1, m001, m001own, 1),
       {},
       {1, 0}},
      // No sample for the template: skipped, not counted.
      {"no sample data",
       {10, false, false, "cat/Eigen/Wellen", "cat/Eigen/Wellen/W-003", -1},
       partJournal(11, "GetSampleData(parts/W-003.stl)", "null", 0),
       {},
       {0, 0}},
      // A line of the sample's own part matches with both line switches on only.
      {"own lines, both switches",
       {10, true, true, "cat/Eigen/Wellen", "cat/Eigen/Wellen/W-001", 1},
       partJournal(11, w001line, w001line1, 5),
       {"line 0.0100 of cat/Eigen/Wellen/W-001 line 1", "  cat/Eigen/Wellen/W-001 line 2.0",
        "  cat/Eigen/Wellen/W-004", "  cat/Eigen/Wellen/W-002", "  cat/Eigen/Wellen/W-001 line 3.0"},
       {1, 1}},
      {"own lines, lines only",
       {10, true, false, "cat/Eigen/Wellen", "cat/Eigen/Wellen/W-001", 1},
       partJournal(11, w001, w001line1, 5),
       ownLinesRefused,
       {1, 1}},
      {"own part, source lines only",
       {10, false, true, "cat/Eigen/Wellen", "cat/Eigen/Wellen/W-001", 1},
       partJournal(11, w001line, w001line1, 3),
       ownLinesRefused,
       {1, 1}},
      {"own part, no switch",
       {10, false, false, "cat/Eigen/Wellen", "cat/Eigen/Wellen/W-001", 1},
       partJournal(11, w001, w001line1, 3),
       ownLinesRefused,
       {1, 1}},
      // A part found through one of its lines gets that line; one found by its own sample none.
      {"best lines",
       {10, false, false, "cat/Eigen/Wellen", "cat/Eigen/Wellen/W-002", -1},
       partJournal(11, "GetSampleData(parts/W-002.stl)", "cat/Eigen/Wellen/W-002 own", 3),
       {"line 0.0125 of cat/Eigen/Wellen/W-002 line -1", "  cat/Eigen/Wellen/W-004",
        "  cat/Eigen/Wellen/W-001 line 2.0"},
       {1, 1}},
      // A whole part whose sample is one of its lines: the sample then names that line.
      {"sample from a line",
       {10, false, true, "cat/Eigen/Wellen", "cat/Eigen/Wellen/W-001", -1},
       partJournal(11, w001, w001line1, 3),
       ownLinesRefused,
       {1, 1}},
  };
  for (const partCaseS& c : cases) {
    SCOPED_TRACE(c.name);
    const partSearchS& p = c.search;
    ReportGeneratorC collector(nodeOf("cat/Eigen"), {PString(p.location)},
                               settingsOf(p.maxResults, p.lines, p.sourceLines), "MakeOrBuy");
    (void)searchJournal();
    const itemP sample = p.sampleLine == noSample ? itemP() : partItem(p.sample, p.sampleLine);
    collector.searchPart(pathOf(p.sample), sample);
    const QStringList journal = searchJournal(), root = describeRoot(collector.rootItem());
    EXPECT_EQ(journal, c.journal) << journal.join('\n').toStdString();
    EXPECT_EQ(root, c.root) << root.join('\n').toStdString();
    EXPECT_EQ(countersOf(collector), c.counters);
  }
}

TEST_F(reportGeneratorTest, CountsEveryPartSearchedIntoOneRoot) {
  ReportGeneratorC collector(nodeOf("cat/Eigen"), {PString("cat/Eigen/Teile")}, settingsOf(2, false, false),
                             "MakeOrBuy");
  for (const char* part : {"cat/Eigen/Teile/T01", "cat/Eigen/Wellen/W-003", "cat/Eigen/Muster/M-001"})
    collector.searchPart(pathOf(part), partItem(part, -1));
  // A file the index does not hold has no sample data either.
  collector.searchPart(PString("/parts/none.stp"), itemP(new IndexTreeDisplayItemFileC("/parts/none.stp")));
  EXPECT_EQ(describeRoot(collector.rootItem()),
            QStringList({"line 0.0025 of cat/Eigen/Teile/T01 line -1", "  cat/Eigen/Teile/T02",
                         "  cat/Eigen/Teile/T03", "line 0.0025 of cat/Eigen/Muster/M-001 line -1",
                         "  cat/Eigen/Teile/T01", "  cat/Eigen/Teile/T02"}));
  EXPECT_EQ(countersOf(collector), std::make_pair(2, 2));
}

TEST_F(reportGeneratorTest, WithoutAGeometricIndexNoPartIsSearched) {
  useCatalog(searchCatalog("search-noindex.catalog"));
  ReportGeneratorC collector(nodeOf("cat/Eigen"), {}, settingsOf(10, false, false), "MakeOrBuy");
  (void)searchJournal();
  collector.searchPart(pathOf("cat/Eigen/Wellen/W-001"), partItem("cat/Eigen/Wellen/W-001", -1));
  // The index offers no geometric search object, so no call reaches one.
  EXPECT_EQ(searchJournal(), QStringList());
  EXPECT_EQ(describeRoot(collector.rootItem()), QStringList());
  EXPECT_EQ(countersOf(collector), std::make_pair(0, 0));
}

struct acceptCaseS {
  const char* name;
  itemP result, sample;
  // With lines and source lines searched, lines only, source lines only, neither.
  bool accepted[4];
};

TEST_F(reportGeneratorTest, TheBaseRefusesTheSampleItselfUnlessOtherLinesOfItMayMatch) {
  const itemP file(new IndexTreeDisplayItemFileC("/parts/a.stp"));
  const acceptCaseS cases[] = {
      {"another line of the part",
       partItem("cat/Eigen/Wellen/W-001", 2),
       partItem("cat/Eigen/Wellen/W-001", 1),
       {true, false, false, false}},
      {"the whole part of a line",
       partItem("cat/Eigen/Wellen/W-001", -1),
       partItem("cat/Eigen/Wellen/W-001", 1),
       {true, false, false, false}},
      {"the same line",
       partItem("cat/Eigen/Wellen/W-001", 1),
       partItem("cat/Eigen/Wellen/W-001", 1),
       {false, false, false, false}},
      // The same classification and class id in another place are the same part.
      {"a copy",
       partItem("cat/Eigen/Kopien/W-001-Kopie", -1),
       partItem("cat/Eigen/Wellen/W-001", -1),
       {false, false, false, false}},
      {"another classification",
       partItem("cat/Fremd/W-001", -1),
       partItem("cat/Eigen/Wellen/W-001", -1),
       {true, true, true, true}},
      {"another part",
       partItem("cat/Eigen/Wellen/W-002", -1),
       partItem("cat/Eigen/Wellen/W-001", 1),
       {true, true, true, true}},
      {"no sample", partItem("cat/Eigen/Wellen/W-001", 1), itemP(), {true, true, true, true}},
      {"the sample file",
       file,
       itemP(new IndexTreeDisplayItemFileC("/parts/a.stp")),
       {false, false, false, false}},
      {"another file", file, itemP(new IndexTreeDisplayItemFileC("/parts/b.stp")), {true, true, true, true}},
  };
  const std::pair<bool, bool> switches[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (int s = 0; s < 4; ++s) {
    ReportGeneratorC collector(nodeOf("cat/Eigen"), {}, settingsOf(10, switches[s].first, switches[s].second),
                               "MakeOrBuy");
    for (const acceptCaseS& c : cases)
      EXPECT_EQ(collector.acceptResult(c.result, c.sample), c.accepted[s]) << c.name << ", switches " << s;
  }
}

// A report type's collector: refuses T03, counts what it was asked and adds its own property.
class refusingCollectorC : public ReportGeneratorC {
 public:
  refusingCollectorC(const PStringList& locations, int& asked, bool& deleted)
      : ReportGeneratorC(nodeOf("cat/Eigen"), locations, settingsOf(10, false, false), "MakeOrBuy"),
        asked_(asked),
        deleted_(deleted) {}
  ~refusingCollectorC() override { deleted_ = true; }
  bool acceptResult(const itemP& result, const itemP& sample) override {
    ++asked_;
    return result->getName().toQString() != "T03" && ReportGeneratorC::acceptResult(result, sample);
  }
  void writeCounters(ReportDataC* data) override {
    ReportGeneratorC::writeCounters(data);
    data->setProperty("Asked", asked_);
  }

 private:
  int& asked_;
  bool& deleted_;
};

TEST_F(reportGeneratorTest, ADerivedCollectorIsAskedAndDeletedThroughTheBase) {
  int asked = 0;
  bool deleted = false;
  std::unique_ptr<ReportGeneratorC> collector(
      new refusingCollectorC({PString("cat/Eigen/Teile")}, asked, deleted));
  collector->searchPart(pathOf("cat/Eigen/Teile/T01"), partItem("cat/Eigen/Teile/T01", -1));
  // Every result of the cap is asked; the sample and T03 are refused.
  EXPECT_EQ(asked, 11);
  EXPECT_EQ(describeRoot(collector->rootItem()),
            QStringList{"line 0.0025 of cat/Eigen/Teile/T01 line -1"} + parts(2, 2) + parts(4, 11));
  ReportDataC data;
  data.setProperty("name", "Teile");
  data.setProperty("ReportClass", "MakeOrBuy");
  EXPECT_FALSE(collector->finishReport("Teile", nullptr, &data).toQString().isEmpty());
  EXPECT_EQ(data.getProperty("Asked"), QVariant(11));
  EXPECT_EQ(data.getProperty("SearchedParts"), QVariant(1));
  collector.reset();
  EXPECT_TRUE(deleted);
}

TEST_F(reportGeneratorTest, FinishReportWritesTheCountersAndTheReportOfItsLines) {
  ReportGeneratorC collector(nodeOf("cat/Eigen/Muster"), {PString("cat/Eigen/Teile/T01")},
                             settingsOf(10, false, false), "MakeOrBuy");
  for (const char* part : {"cat/Eigen/Teile/T01", "cat/Eigen/Muster/M-001", "cat/Eigen/Wellen/W-003"})
    collector.searchPart(pathOf(part), partItem(part, -1));
  ReportDataC data;
  data.setProperty("name", "Muster");
  data.setProperty("ReportClass", "MakeOrBuy");
  const QString index = collector.finishReport("Muster", nullptr, &data).toQString();
  const QString folder = QDir(user_.path()).filePath("Reports/MakeOrBuy/1_Muster");
  EXPECT_EQ(index, QDir(folder).filePath("index.html"));
  EXPECT_TRUE(QFileInfo::exists(index));
  EXPECT_EQ(data.getProperty("SearchedParts"), QVariant(2));
  EXPECT_EQ(data.getProperty("PartsWithMatches"), QVariant(1));
  ReportDataC stored(QDir(folder).filePath("Report.xml"));
  stored.readReportXml();
  EXPECT_EQ(stored.getProperty("SearchedParts").toInt(), 2);
  EXPECT_EQ(stored.getProperty("PartsWithMatches").toInt(), 1);
  ASSERT_EQ(stored.getResults().count(), 1);
  EXPECT_EQ(stored.getResults().at(0).items.size(), 1);
  ReportManagerC manager;
  ASSERT_EQ(manager.getReports("MakeOrBuy").size(), 1);
  EXPECT_EQ(manager.getReports("MakeOrBuy")[0].indexPath.toQString(), "OWN/Muster");

  // No line: the counters are written, the report is not.
  ReportGeneratorC empty(nodeOf("cat/Eigen/Muster"), {PString("cat/Eigen/Teile/T01")},
                         settingsOf(10, false, false), "MakeOrBuy");
  empty.searchPart(pathOf("cat/Eigen/Teile/T01"), partItem("cat/Eigen/Teile/T01", -1));
  ReportDataC nothing;
  nothing.setProperty("name", "Leer");
  EXPECT_EQ(empty.finishReport("Leer", nullptr, &nothing).toQString(), "");
  EXPECT_EQ(nothing.getProperty("SearchedParts"), QVariant(1));
  EXPECT_EQ(nothing.getProperty("PartsWithMatches"), QVariant(0));
  EXPECT_EQ(manager.getReports("MakeOrBuy").size(), 1);
  EXPECT_EQ(reportPages::shownMessages(), QStringList());
}

}  // namespace
