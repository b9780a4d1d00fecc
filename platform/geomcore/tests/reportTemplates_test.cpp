// The installed report templates: every set is complete and reads as a template, together they
// use every tag and variable the report pages know, the mail template is XML whose body reads as
// a template, and the index page frames the screen or the print pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include "geomcore/geomcoreTemplate.h"
#include "htmlTestSupport.h"
#include "quilcore/PString.h"

namespace {

// Each name is also the set's folder below reports and a class on the body element of its pages,
// so all three have to change together.
const QStringList reportClasses{"MakeOrBuy",  "Duplicates",     "SupplierSearch",
                                "CostMockup", "SupplierBranch", "Kanban"};
// Paths are relative to the folder of a report class, and each class has to provide all of them.
const QStringList setFiles{"index.html",           "html/header.html",   "html/summary.html",
                           "html/SummaryInc.html", "html/0_sorted.html", "html/print.html"};

QString setupFolder() { return PString("$TAVORIN_SETUP/htmltemplates").resolved().toQString(); }

// A file that can't be opened fails the test but doesn't end it: the caller gets empty bytes, so
// its own checks on the content may fail as well.
QByteArray readBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

TEST(reportTemplates, EverySetIsCompleteAndReadsAsATemplate) {
  for (const QString& reportClass : reportClasses) {
    for (const QString& file : setFiles) {
      const QString path = setupFolder() + "/reports/" + reportClass + "/" + file;
      QString message;
      EXPECT_TRUE(geomcoreCheckTemplate(readBytes(path), message))
          << path.toStdString() << ": " << message.toStdString();
    }
    // These two files are only required to exist; they aren't checked as templates.
    for (const char* shared : {"report.css", "report.js"})
      EXPECT_TRUE(QFile::exists(setupFolder() + "/reports/" + reportClass + "/" + shared)) << shared;
    // The print content page carries the summary's place.
    EXPECT_TRUE(
        readBytes(setupFolder() + "/reports/" + reportClass + "/html/print.html").contains("$$SUMMARY$$"));
  }
}

// Joins the text of all sets and the mail template, so a tag counts as used when a single one of
// them has it. A failure means that no template uses the tag, not that one particular set lacks
// it.
TEST(reportTemplates, TheSetsUseEveryTagAndVariableOfThePages) {
  QString all;
  for (const QString& reportClass : reportClasses)
    for (const QString& file : setFiles)
      all += QString::fromUtf8(readBytes(setupFolder() + "/reports/" + reportClass + "/" + file));
  all += QString::fromUtf8(readBytes(setupFolder() + "/reports/mail_request_for_prices.xml"));
  // Tags (with the parameter that selects a value) and blocks of the template objects, the
  // engine's built-ins and the variables the page writer sets.
  const QStringList used{
      // the template objects of every page
      "do subdirs", "loop_counter", "global_loop_counter", "do sources", "child_dump", "do lines",
      "line_counter", "match_percent", "classification", "classid", "lineid", "linesubid", "part_description",
      "child_count", "cat_preview", "cat_id", "cat_name", "state_bitmap", "state_text", "do states", "rgb",
      "do variables", "current_variable name", "current_variable caption", "current_variable unit",
      "variable",
      // the duplicate summary
      "summary_histogram xmin", "summary_histogram ymax", "summary_histogram points", "summary_cluster count",
      "summary_cluster maxCount", "summary_cluster points", "value SUMMARY_SEARCHEDPARTS",
      "value SUMMARY_DUPLICATECANDIDATES",
      // the supplier and cost summaries
      "value SUMMARY_FOUNDPARTS", "value SUMMARY_TOTALPRICE", "value SUMMARY_TOTAL_BESTPART_PRICE",
      "value SUMMARY_BESTPRICE", "value SUMMARY_BESTPART_PRICE", "variable costmockup.price",
      "variable costmockup.currency",
      // the price request mail
      "user Title", "user FirstName", "user LastName", "user Street", "user City", "user Zip", "user Country",
      "user State", "user Company", "user CustomText", "tr request_for_prices_intro",
      // kanban
      "kanban_chart data", "company_name", "company_logo",
      // supplier branches
      "do countries", "Country_preview", "do classes", "do instances", "attr_value", "catalog", "has_branch",
      "has_branches",
      // built-ins
      "item_name", "item_path", "preview", "loop_last",
      // variables
      "SearchLines", "SearchSourceLines", "ForPrinting", "ReportName", "SearchSource", "FileSystemSearch",
      "SearchedParts", "PartsWithMatches", "MatchesPercent", "ERP", "SearchLocation", "FileCount",
      "PageCount", "SkipHeader", "SkipFooter", "FileNumber", "ApplyPageHeader", "CurrentPage"};
  for (const QString& tag : used) {
    // As a tag, or as what an if or ifnot tests.
    const QRegularExpression pattern("<%(?:(?:if|ifnot) )?" + QRegularExpression::escape(tag) + "[ %]");
    // The space or percent sign required after the name keeps a longer name from standing in for a
    // shorter one: has_branch is found in "<%has_branch%>" or "<%if has_branch%>", but not in
    // "<%has_branches%>". Escaping makes the dot in "variable costmockup.price" match only a dot.
    EXPECT_TRUE(all.contains(pattern)) << tag.toStdString();
  }
  // The page scripts reach the host and the price request object.
  const QString script = QString::fromUtf8(readBytes(setupFolder() + "/reports/CostMockup/report.js"));
  // This is a plain text search in the script of the CostMockup set alone; nothing is run, and the
  // scripts of the other sets aren't read.
  for (const char* call : {"zentrova.openPart", "zentrova.openCatalog", "rfp.togglePart",
                           "rfp.isPartSelected", "rfp.requestPrices"})
    EXPECT_TRUE(script.contains(call)) << call;
}

TEST(reportTemplates, TheMailTemplateIsXmlWithATemplateBody) {
  const QString path = setupFolder() + "/reports/mail_request_for_prices.xml";
  // Needs the xmllint program on the search path. If it can't be started, the wait returns false
  // and the test stops there; otherwise it has 30 seconds to finish. With --noout it prints no
  // document, so the exit code tells whether the XML is well formed.
  QProcess lint;
  lint.start("xmllint", {"--noout", path});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
  const QString text = QString::fromUtf8(readBytes(path));
  const qsizetype begin = text.indexOf("<![CDATA[");
  const qsizetype end = text.indexOf("]]>");
  // Both markers must be present and in this order, or the length computed below would be wrong.
  ASSERT_TRUE(begin >= 0 && end > begin);
  QString message;
  // Only the text between the CDATA markers is checked as a template. The 9 is the length of the
  // opening marker: with begin at 100 and end at 150, the body is the 41 characters from position
  // 109.
  EXPECT_TRUE(geomcoreCheckTemplate(text.mid(begin + 9, end - begin - 9).toUtf8(), message))
      << message.toStdString();
  // The text table names every text the body asks for.
  const QString table = QString::fromUtf8(readBytes(setupFolder() + "/htmltemplates.def"));
  const QRegularExpression tr("<%tr (\\w+)%>");
  // Searches the whole mail file and not just the CDATA body, so tr tags elsewhere in the XML need
  // their texts too.
  for (auto it = tr.globalMatch(text); it.hasNext();) {
    const QString section = it.next().captured(1);
    // The german line must follow the section line directly. For "<%tr request_for_prices_intro%>"
    // the table has to contain "[request_for_prices_intro]", a line break and "german=".
    EXPECT_TRUE(table.contains("[" + section + "]\ngerman=")) << section.toStdString();
  }
  // Checked by itself, so the subject's section is required even if no tr tag names it.
  EXPECT_TRUE(table.contains("[request_for_prices_subject]\n"));
}

TEST(reportTemplates, TheIndexPageFramesTheScreenOrThePrintPages) {
  struct caseS {
    bool print;
    QStringList frames;
  };
  const caseS cases[] = {
      {false, {"html/header.html", "html/0_sorted.html"}},
      {true, {"html/header_print.html", "html/content0.html"}},
  };
  for (const QString& reportClass : reportClasses) {
    for (const caseS& c : cases) {
      // Every case gets a new engine, because ForPrinting set for the print case would otherwise
      // still hold for the next class's screen case.
      PStaticHtml engine(nullptr);
      engine.AddDefaultKeyValue("ReportName", "Bericht <1>");
      if (c.print) engine.AddDefaultKeyValue("ForPrinting", "yes");
      PString page;
      const PStaticItemT root = reportTree();
      ASSERT_EQ(engine.MakeHtmlPage(PString(setupFolder() + "/reports/" + reportClass + "/index.html"), page,
                                    root, root, false),
                1)
          << engine.GetLastError().toQString().toStdString();
      // Qt needs the application object before a QWebPage is created. The call makes it once and
      // later calls return the same one.
      guiApp();
      QWebPage web;
      web.mainFrame()->setHtml(page.toQString());
      QStringList frames;
      for (const QWebElement& frame : web.mainFrame()->findAllElements("iframe"))
        frames << frame.attribute("src");
      // The lists are compared in document order, so the header frame has to come before the
      // content frame.
      EXPECT_EQ(frames, c.frames) << reportClass.toStdString();
      // The title is read back as parsed text, so the angle brackets of the report name must come
      // through as characters and not as markup.
      EXPECT_EQ(web.mainFrame()->title(), "Bericht <1>");
      EXPECT_TRUE(web.mainFrame()->findFirstElement("body").classes().contains(reportClass));
    }
  }
}

TEST(reportTemplates, AContentPageShowsItsPlaceAmongThePages) {
  struct caseS {
    QString skipHeader;
    QString skipFooter;
    int heads;
    int foots;
  };
  // An empty value counts as not skipping. The rows are a page with only a head, one with neither,
  // and one with only a foot: "yes" and "" give 0 heads and 1 foot.
  const caseS cases[] = {{"", "yes", 1, 0}, {"yes", "yes", 0, 0}, {"yes", "", 0, 1}};
  for (const caseS& c : cases) {
    PStaticHtml engine(nullptr);
    engine.AddDefaultKeyValue("PageCount", "3");
    // The second page: its index is 1, its header shows the number 2.
    engine.AddDefaultKeyValue("CurrentPage", "1");
    engine.AddDefaultKeyValue("PageNumber", "2");
    engine.AddDefaultKeyValue("FileNumber", "1");
    engine.AddDefaultKeyValue("SkipHeader", c.skipHeader);
    engine.AddDefaultKeyValue("SkipFooter", c.skipFooter);
    PString page;
    const PStaticItemT root = reportTree();
    ASSERT_EQ(engine.MakeHtmlPage(PString(setupFolder() + "/reports/MakeOrBuy/html/0_sorted.html"), page,
                                  root, root, false),
              1);
    guiApp();
    QWebPage web;
    web.mainFrame()->setHtml(page.toQString());
    EXPECT_EQ(web.mainFrame()->findAllElements("#page_head").count(), c.heads);
    EXPECT_EQ(web.mainFrame()->findAllElements("#page_foot").count(), c.foots);
    if (c.heads) {
      // The 2 comes from PageNumber and the 3 from PageCount. CurrentPage is 1 here, so a header
      // that showed the index instead would fail.
      EXPECT_EQ(web.mainFrame()->findFirstElement("#page_head").toPlainText(), "Seite 2 von 3 (Datei 1)");
    }
    // The body carries the index from CurrentPage, not the number shown to the reader, whether or
    // not head and foot are skipped.
    EXPECT_EQ(web.mainFrame()->findFirstElement("body").attribute("data-page"), "1");
  }
}

}  // namespace

namespace {

TEST(reportTemplates, PrintPagesAppendedToOneFileMakeOneDocument) {
  for (const QString& reportClass : reportClasses) {
    // One engine makes both pages of a class, so values set before the loop hold for both, while
    // those that differ have to be set again in each pass.
    PStaticHtml engine(nullptr);
    engine.AddDefaultKeyValue("ForPrinting", "yes");
    engine.AddDefaultKeyValue("ReportName", "Druck");
    engine.AddDefaultKeyValue("FileCount", "1");
    engine.AddDefaultKeyValue("FileNumber", "1");
    PString file;
    const PStaticItemT root = reportTree();
    // The first page starts the file, the second is appended; the summary marker is replaced.
    for (const char* apply : {"1", "0"}) {
      // Setting a key again replaces its earlier value. The first pass runs with "1" and a shown
      // header, the second with "0" and SkipHeader "yes".
      engine.AddDefaultKeyValue("ApplyPageHeader", apply);
      engine.AddDefaultKeyValue("SkipHeader", QString(apply) == "1" ? "" : "yes");
      PString page;
      ASSERT_EQ(engine.MakeHtmlPage(PString(setupFolder() + "/reports/" + reportClass + "/html/print.html"),
                                    page, root, root, false),
                1);
      // The replacement runs on both pages, yet one summary is expected below, so the marker may
      // appear only in the page made with ApplyPageHeader "1".
      file += PString(page.toQString().replace("$$SUMMARY$$", "<p id=\"summary_text\">S</p>"));
    }
    guiApp();
    QWebPage web;
    // The joined text is parsed as a single document, so the counts below cover both pages.
    // Selecting by id with findAllElements returns every match, which is what reveals a part that
    // was written twice.
    web.mainFrame()->setHtml(file.toQString());
    EXPECT_EQ(web.mainFrame()->title(), "Druck") << reportClass.toStdString();
    EXPECT_EQ(web.mainFrame()->findAllElements("#print_head").count(), 1) << reportClass.toStdString();
    EXPECT_EQ(web.mainFrame()->findAllElements("#summary_text").count(), 1) << reportClass.toStdString();
    EXPECT_EQ(web.mainFrame()->findAllElements("#page_head").count(), 1) << reportClass.toStdString();
    // SkipFooter is never set, so both pages bring their foot, while the second page leaves out
    // its head.
    EXPECT_EQ(web.mainFrame()->findAllElements("#page_foot").count(), 2) << reportClass.toStdString();
    EXPECT_EQ(web.mainFrame()->findFirstElement("body").classes().contains(reportClass), true);
  }
}

}  // namespace
