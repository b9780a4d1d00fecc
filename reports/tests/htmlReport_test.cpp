// The page writer on the installed templates: screen and print renderings of numbered report
// lines into a temporary store, read back in the web engine; the report variables, the summary,
// the template folder and report type that may be missing, a second rendering into the same
// folder, and the page engine's pictures and progress.
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "manager/ReportDataC.h"
#include "pages/ProjectNamePathHtmlC.h"
#include "quilcore/PProgress.h"
#include "reportPagesTestSupport.h"

namespace {

using namespace reportPages;

class htmlReportTest : public reportPagesTest {
 protected:
  // One rendering of the root into the folder (HtmlPagingC::printRendering: for printing).
  PString render(const QString& folder, const rootP& root, int itemsPerFile,
                 const char* reportClass = "MakeOrBuy", int itemCount = 0) {
    HtmlPagingC paging;
    paging.setItemsPerFile(itemsPerFile);
    paging.setItemCount(itemCount);
    return paging.writeHtmlReport(folder, root, reportClass, true, false, nullptr, &data_);
  }
  static QString at(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

  ReportDataC data_;
};

TEST_F(htmlReportTest, ScreenPagesShowTheirWindowOfLines) {
  struct caseS {
    int itemsPerFile;
    int lines;
    std::vector<std::pair<int, int>> pages;  // the lines of each page
  };
  const caseS cases[] = {
      {10, 23, {{0, 10}, {10, 20}, {20, 23}}},
      // Fewer than one line per page is one.
      {0, 2, {{0, 1}, {1, 2}}},
      {-5, 1, {{0, 1}}},
  };
  data_.setProperty("name", "Wellen & <Achsen>");
  int n = 0;
  for (const caseS& c : cases) {
    const QString folder = reportFolder(qPrintable(QString("MakeOrBuy/%1_Bericht").arg(++n)));
    EXPECT_EQ(render(folder, numberedRoot(c.lines), c.itemsPerFile).toQString(), at(folder, "index.html"));
    const int count = int(c.pages.size());
    for (int p = 0; p < count; ++p) {
      const QString path = at(folder, QString("html/%1_sorted.html").arg(p));
      loadedPageC page(path);
      EXPECT_EQ(page.lines(), lineNames(c.pages[p].first, c.pages[p].second)) << path.toStdString();
      EXPECT_EQ(page.attributes("body", "data-page"), QStringList{QString::number(p)});
      // "SkipHeader" is empty on the first page only, "SkipFooter" on the last only.
      EXPECT_EQ(page.texts("#page_head"),
                p == 0 ? QStringList{QString("Seite 1 von %1 (Datei 1)").arg(count)} : QStringList());
      EXPECT_EQ(page.attributes("#page_foot", "data-pages"),
                p == count - 1 ? QStringList{QString::number(count)} : QStringList());
      EXPECT_EQ(byteOrderMarks(path), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(at(folder, QString("html/%1_sorted.html").arg(count))));
    // The copied templates went from "html"; the shared files stay beside the index page.
    QStringList pages{"header.html", "summary.html"};
    for (int p = 0; p < count; ++p) pages << QString("%1_sorted.html").arg(p);
    pages.sort();
    EXPECT_EQ(entriesOf(at(folder, "html")), pages);
    EXPECT_EQ(entriesOf(folder), QStringList({"html", "index.html", "pics", "report.css", "report.js"}));
  }

  const QString folder = at(user_.path(), "Reports/MakeOrBuy/1_Bericht");
  loadedPageC index(at(folder, "index.html"));
  EXPECT_EQ(index.frame()->title(), "Wellen & <Achsen>");
  EXPECT_EQ(index.attributes("iframe", "src"), QStringList({"html/header.html", "html/0_sorted.html"}));
  loadedPageC header(at(folder, "html/header.html"));
  EXPECT_EQ(header.texts("#report_name"), QStringList{"Wellen & <Achsen>"});
  EXPECT_EQ(header.count("#fact_lines .show_lines"), 1);
  EXPECT_EQ(header.count("#fact_lines .show_source_lines"), 0);
  EXPECT_EQ(header.count("#summary_link"), 1);
  loadedPageC summary(at(folder, "html/summary.html"));
  EXPECT_EQ(summary.count("#summary_parts"), 1);
  // The pages find the shared style sheet and script.
  loadedPageC content(at(folder, "html/0_sorted.html"));
  for (const QString& link : content.attributes("link", "href") + content.attributes("script", "src"))
    EXPECT_TRUE(QFileInfo::exists(at(at(folder, "html"), link))) << link.toStdString();
}

TEST_F(htmlReportTest, PrintPagesOfFiftyLinesGoIntoFilesOfTheConfiguredSize) {
  struct caseS {
    const char* configured;  // "ItemsPerFile"; null: not configured (250)
    int lines;
    int files;
    int linesPerFile;
  };
  const caseS cases[] = {
      {nullptr, 600, 3, 250},
      // Below a page, every page starts a file of its own, the first one in "content0.html".
      {"20", 120, 3, 50},
      {"0", 120, 3, 50},
      // Files hold whole pages: 120 lines are two pages, and the file count is what is written.
      {"120", 600, 6, 100},
  };
  int n = 0;
  for (const caseS& c : cases) {
    if (c.configured) setPrintFileLines(c.configured);
    const QString folder = reportFolder(qPrintable(QString("MakeOrBuy/%1_Druck").arg(++n)));
    EXPECT_EQ(render(folder, numberedRoot(c.lines), HtmlPagingC::printRendering).toQString(),
              at(folder, "index_print.html"));
    const int pages = (c.lines + 49) / 50;
    for (int f = 0; f < c.files; ++f) {
      const QString path = at(folder, QString("html/content%1.html").arg(f));
      SCOPED_TRACE(path.toStdString());
      loadedPageC file(path);
      EXPECT_EQ(file.lines(), lineNames(f * c.linesPerFile, std::min(c.lines, (f + 1) * c.linesPerFile)));
      // One document per file: its head and the summary once, from the page that starts it.
      ASSERT_EQ(file.count("#print_head"), 1);
      EXPECT_EQ(file.texts("#print_head")[0].trimmed(), QString("(Datei %1 von %2)").arg(f + 1).arg(c.files));
      EXPECT_EQ(file.attributes("#print_head", "data-files"), QStringList{QString::number(c.files)});
      EXPECT_EQ(file.count("#print_summary #summary_parts"), 1);
      EXPECT_EQ(file.count("#page_head"), f == 0 ? 1 : 0);
      EXPECT_EQ(file.attributes("#page_foot", "data-pages"),
                f == c.files - 1 ? QStringList{QString::number(pages)} : QStringList());
      EXPECT_EQ(byteOrderMarks(path), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(at(folder, QString("html/content%1.html").arg(c.files))));
    EXPECT_FALSE(QFileInfo::exists(at(folder, "html/summary.html")));
    loadedPageC index(at(folder, "index_print.html"));
    EXPECT_EQ(index.attributes("iframe", "src"),
              QStringList({"html/header_print.html", "html/content0.html"}));
    loadedPageC header(at(folder, "html/header_print.html"));
    EXPECT_EQ(header.count("#summary_link"), 0);
  }
}

TEST_F(htmlReportTest, TheHeaderShowsTheReportsCountsAndSearchLocations) {
  struct caseS {
    const char* searched;  // null: absent
    const char* withMatches;
    const char* percent;  // null: not set
    QStringList locations;
    const char* written;  // the search locations as the header file holds them
  };
  const caseS cases[] = {
      {"3", "2", "66", {"A", "B"}, "<td>A\n<br />\nB\n</td>"},
      // In whole numbers: 29 of 100 is 29 %.
      {"100",
       "29",
       "29",
       {"C:/Teile & <br /> Normteile"},
       "<td>C:/Teile &amp; &lt;br /&gt; Normteile\n</td>"},
      {"0", "0", nullptr, {}, "<td></td>"},
      {"3", nullptr, nullptr, {"x"}, "<td>x\n</td>"},
  };
  int n = 0;
  for (const caseS& c : cases) {
    data_ = ReportDataC();
    if (c.searched) data_.setProperty("SearchedParts", c.searched);
    if (c.withMatches) data_.setProperty("PartsWithMatches", c.withMatches);
    if (!c.locations.isEmpty()) data_.setProperty("SearchLocation", c.locations);
    const QString folder = reportFolder(qPrintable(QString("MakeOrBuy/%1_Zahlen").arg(++n)));
    SCOPED_TRACE(folder.toStdString());
    // No lines: the index, header and summary pages, no content page.
    EXPECT_EQ(render(folder, numberedRoot(0), 10).toQString(), at(folder, "index.html"));
    EXPECT_EQ(entriesOf(at(folder, "html")), QStringList({"header.html", "summary.html"}));
    loadedPageC header(at(folder, "html/header.html"));
    EXPECT_EQ(header.texts("#fact_percent td"),
              c.percent ? QStringList{QString(c.percent) + " %"} : QStringList());
    EXPECT_EQ(header.count("#fact_location td br"), std::max(0, int(c.locations.size()) - 1));
    EXPECT_TRUE(QString::fromUtf8(readBytes(at(folder, "html/header.html"))).contains(c.written));
    loadedPageC summary(at(folder, "html/summary.html"));
    const bool both = c.searched && c.withMatches;
    EXPECT_EQ(summary.texts("#summary_searched"), QStringList{both ? c.searched : ""});
    EXPECT_EQ(summary.texts("#summary_found"), QStringList{both ? c.withMatches : ""});
  }
}

TEST_F(htmlReportTest, WithoutTemplatesOrReportTypeNothingIsWritten) {
  const struct {
    const char* reportClass;
    bool message;
  } cases[] = {{"NoTemplates", true}, {"Unknown", false}};
  for (const auto& c : cases) {
    quilcoreEngineControl()->clearJournal();
    const QString folder = reportFolder(qPrintable(QString("%1/1_Leer").arg(c.reportClass)));
    EXPECT_EQ(render(folder, numberedRoot(3), 10, c.reportClass).toQString(), "");
    EXPECT_EQ(entriesOf(folder), QStringList()) << c.reportClass;
    const QString templates =
        PString("$TAVORIN_SETUP/htmltemplates/reports/NoTemplates").resolved().toQString();
    EXPECT_EQ(shownMessages(),
              c.message
                  ? QStringList{QString::fromUtf8("PMessage mode=0x0 answer=1 text=Die zum Generieren des "
                                                  "Reports ben\xc3\xb6tigte Vorlage konnte unter %1 nicht "
                                                  "gefunden werden!")
                                    .arg(templates)}
                  : QStringList())
        << c.reportClass;
  }
  // The report type's template objects were asked for before the template folder was looked for.
  EXPECT_EQ(asked_.controllers, 1);
  EXPECT_EQ(asked_.summaries, 0);
}

TEST_F(htmlReportTest, AReportTypeWithoutSummaryGetsNoSummaryPage) {
  const QString folder = reportFolder("SupplierSearch/1_Lieferanten");
  EXPECT_EQ(render(folder, numberedRoot(2), 10, "SupplierSearch").toQString(), at(folder, "index.html"));
  EXPECT_EQ(entriesOf(at(folder, "html")), QStringList({"0_sorted.html", "header.html"}));
  EXPECT_EQ(loadedPageC(at(folder, "html/0_sorted.html")).lines(), lineNames(0, 2));
}

TEST_F(htmlReportTest, ASecondRenderingKeepsWhatTheFolderHolds) {
  const QString folder = reportFolder();
  const rootP root = numberedRoot(23);
  ASSERT_FALSE(render(folder, root, 10).toQString().isEmpty());
  const QStringList screen = entriesOf(at(folder, "html"));
  // What the folder holds stays; a content file of an earlier print rendering is written anew.
  for (const char* name : {"html/keep.txt", "html/content0.html"}) {
    QFile file(at(folder, name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stale");
  }
  ASSERT_FALSE(render(folder, root, HtmlPagingC::printRendering).toQString().isEmpty());
  QStringList both = screen + QStringList({"content0.html", "header_print.html", "keep.txt"});
  both.sort();
  EXPECT_EQ(entriesOf(at(folder, "html")), both);
  EXPECT_EQ(readBytes(at(folder, "html/keep.txt")), "stale");
  EXPECT_FALSE(readBytes(at(folder, "html/content0.html")).contains("stale"));
  EXPECT_EQ(byteOrderMarks(at(folder, "html/content0.html")), 1);
  EXPECT_EQ(loadedPageC(at(folder, "html/content0.html")).lines(), lineNames(0, 23));
  EXPECT_EQ(loadedPageC(at(folder, "html/0_sorted.html")).lines(), lineNames(0, 10));
  // Each rendering's summary saw every line, although the first left the root at its last page.
  EXPECT_EQ(asked_.summaryLines, QList<int>({23, 23}));
  EXPECT_EQ(asked_.summaries, 2);
  EXPECT_EQ(asked_.deleted, 2);
}

// The header of a one-page report reads page 1 of 1 (the page index stays 0), in both
// renderings; a part with a preview shows its picture, one without shows none (no empty source).
TEST_F(htmlReportTest, PagesCountFromOneAndAPartWithoutPreviewShowsNoPicture) {
  const QString picture = reportFolder("source") + "/bolt.png";
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(picture));
  const rootP root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  const PRefPtr<IndexTreeDisplayItemCustomSourcesC> shown = sourcesLine("Mit Bild");
  shown->getSources()->getItem(0)->setValue(displayIndex(18, 1), QVariant(picture));
  root->addChild(itemP(shown.operator->()));
  root->addChild(itemP(sourcesLine("Ohne Bild").operator->()));
  const struct {
    int itemsPerFile;
    const char* page;
  } renderings[] = {{10, "html/0_sorted.html"}, {HtmlPagingC::printRendering, "html/content0.html"}};
  int n = 0;
  for (const auto& r : renderings) {
    SCOPED_TRACE(r.page);
    const QString folder = reportFolder(qPrintable(QString("MakeOrBuy/%1_Bilder").arg(++n)));
    ASSERT_FALSE(render(folder, root, r.itemsPerFile).toQString().isEmpty());
    loadedPageC page(at(folder, r.page));
    EXPECT_EQ(page.texts("#page_head"), QStringList{"Seite 1 von 1 (Datei 1)"});
    EXPECT_EQ(page.attributes("body", "data-page"), QStringList{"0"});
    const QStringList sources = page.attributes(".source img.preview", "src");
    ASSERT_EQ(sources.size(), 1) << sources.join(' ').toStdString();
    EXPECT_TRUE(sources[0].startsWith("../pics/") && sources[0].size() > 8) << sources[0].toStdString();
    EXPECT_TRUE(QFileInfo(at(folder, "html/" + sources[0])).isFile()) << sources[0].toStdString();
  }
}

TEST_F(htmlReportTest, TheProgressCountsThePicturesOfTheRendering) {
  struct caseS {
    const char* reportClass;
    const char* opened;
  };
  // The summary adds its steps to the rendering's pictures.
  const caseS cases[] = {{"MakeOrBuy", "open level=1 from=0 to=7 step=1 cancel=0"},
                         {"SupplierSearch", "open level=1 from=0 to=5 step=1 cancel=0"}};
  int n = 0;
  for (const caseS& c : cases) {
    PProgress::setJournal(true);
    const QString folder = reportFolder(qPrintable(QString("%1/%2_Schritte").arg(c.reportClass).arg(++n)));
    ASSERT_FALSE(render(folder, numberedRoot(1), 10, c.reportClass, 5).toQString().isEmpty());
    EXPECT_EQ(PProgress::takeJournal().value(0), c.opened);
  }
  PProgress::setJournal(false);
}

TEST_F(htmlReportTest, ThePageEngineWritesEachPictureOnceAndShowsNoProjectPaths) {
  const QString source = QUIL_SOURCE_DIR "/samples/catalog/bitmaps/blocked.png";
  const QString pics = reportFolder("pics");
  ProjectNamePathHtmlC engine(nullptr);
  PProgress::setJournal(true);
  {
    PProgress progress(0, 3, 1, false);
    engine.setProgress(&progress);
    PStaticHtmlRGB background;
    EXPECT_EQ(engine.WriteBitmap(source, at(pics, "new.png"), 8, 6, 1, background), 1);
    EXPECT_EQ(QImage(at(pics, "new.png")).size(), QSize(8, 6));
    QFile kept(at(pics, "kept.png"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept");
    kept.close();
    EXPECT_EQ(engine.WriteBitmap(source, at(pics, "kept.png"), 8, 6, 1, background), 1);
    EXPECT_EQ(readBytes(at(pics, "kept.png")), "kept");
    engine.setProgress(nullptr);
    EXPECT_EQ(engine.WriteBitmap(source, at(pics, "kept.png"), 8, 6, 1, background), 1);
  }
  const QStringList journal = PProgress::takeJournal();
  PProgress::setJournal(false);
  EXPECT_EQ(journal.filter(QRegularExpression("^step ")).size(), 2) << journal.join('\n').toStdString();

  // "item_path" shows the item's relative path.
  EXPECT_EQ(engine.GetProjectNamePath("/parts/M8").toQString(), "");
  const PRefPtr<IndexTreeDisplayItemCustomC> item(new IndexTreeDisplayItemCustomC());
  item->setValue(displayIndex(66), QVariant("Normteile/M8"));
  item->setValue(displayIndex(67), QVariant("/parts/M8"));
  PString result;
  const itemP shown(item.operator->());
  ASSERT_EQ(engine.MakeHtmlPage(shown, shown, PStringList{"<%item_path%>"}, 0, 1, result), 1);
  EXPECT_EQ(result.toQString(), "Normteile/M8");
}

}  // namespace
