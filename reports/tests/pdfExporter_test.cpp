// The PDF export over a print rendering of a report in a temporary store: the files it writes
// (read back with pdfinfo and pdftotext), the style sheet it puts in place of print.css, the page
// list, the file names, the failures and the file dialog answered by the modal driver; the
// network access manager's requests and what it takes over; the print viewport of framed pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <csignal>
#include <map>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>

#include "export/PdfExporterC.h"
#include "export/PdfExporterNetworkAccessManager.h"
#include "export/printViewport.h"
#include "exportTestSupport.h"
#include "manager/reportFolders.h"
#include "reportTestSupport.h"

namespace {

const QString data = QStringLiteral(QUIL_SOURCE_DIR "/reports/tests/data/pdf/");

QString tr(const char* source) { return PString::translate(source, "reportkit").toQString(); }

// The part names of the fixture's print pages, by page.
const std::map<QString, QStringList> partsOf = {
    {"html/header_print.html", {"Pumpenbericht"}},
    {"html/content0.html", {"Kreiselpumpe", "Tauchpumpe"}},
    {"html/content1.html", {"Zahnradpumpe", "Schraubenpumpe"}},
    {"html/content2.html", {"Kolbenpumpe", "Membranpumpe"}},
    {"html/content3.html", {"Kolbenpumpe", "Membranpumpe"}},
};
// What print.css shows and pdf.css hides.
const char* const printOnly = "Druckvermerk";

// The text of a PDF file as pdftotext reads it.
QString textOf(const QString& pdf) {
  int status = 0;
  const QByteArray out = run("pdftotext", {"-enc", "UTF-8", pdf, "-"}, status);
  EXPECT_EQ(status, 0) << pdf.toStdString();
  return QString::fromUtf8(out);
}

// Whether pdfinfo reads the file and gives each page the size A4.
void expectA4(const QString& pdf) {
  int status = 0;
  const QString info = QString::fromUtf8(run("pdfinfo", {"-f", "1", "-l", "1000", pdf}, status));
  EXPECT_EQ(status, 0) << pdf.toStdString() << '\n' << info.toStdString();
  const QStringList sizes = info.split('\n').filter(QRegularExpression("^Page +[0-9]+ size:"));
  EXPECT_FALSE(sizes.isEmpty()) << info.toStdString();
  for (const QString& size : sizes) EXPECT_TRUE(size.endsWith("(A4)")) << size.toStdString();
}

// The core journal's lines of the working indicator from the line first on.
QStringList workingSince(size_t first) {
  QStringList lines;
  const std::vector<std::string> journal = coreJournal();
  for (size_t i = first; i < journal.size(); ++i)
    if (journal[i].rfind("PWorking", 0) == 0) lines << QString::fromStdString(journal[i]);
  return lines;
}

// Loads the file into the page, its viewport 800 by 600, and waits until it has loaded: whether
// it loaded well.
bool loaded(QWebPage& page, const QString& file) {
  page.setViewportSize(QSize(800, 600));
  QEventLoop loop;
  bool ok = false;
  QObject::connect(&page, &QWebPage::loadFinished, &loop, [&](bool done) {
    ok = done;
    loop.quit();
  });
  page.mainFrame()->load(QUrl::fromLocalFile(file));
  loop.exec();
  return ok;
}

// The fixture's print rendering of "Pumps" copied into the store's report folder 12_Pumps.
class pdfExporterTest : public storedPumpsTest {
 protected:
  void SetUp() override {
    storedPumpsTest::SetUp();
    if (HasFatalFailure()) return;
    restoreFixture();
  }

  // The report folder holds the fixture's files alone.
  void restoreFixture() {
    ASSERT_TRUE(clearDirectory(QDir(report_)));
    ASSERT_TRUE(copyDirectoryRecursive(data + "report", report_));
  }
  // Exports into the folder of out under the name, answering the file dialog.
  int exportAs(PdfExporterC& exporter, const QString& name) {
    EXPECT_TRUE(QDir().mkpath(QFileInfo(out(name)).path()));
    ModalDriver driver;
    driver.answer(fileDialogAnswer(out(name)));
    const int result = exporter.exportReport(report_);
    EXPECT_EQ(driver.pending(), 0);
    return result;
  }
};

TEST_F(pdfExporterTest, EachPrintFileBecomesAnA4PdfWithItsOwnPartsInPdfStyle) {
  PdfExporterC exporter;
  const size_t journal = coreJournal().size();
  ASSERT_EQ(exportAs(exporter, "Pumps.pdf"), ReportExporterI::exported);
  EXPECT_EQ(exporter.outputFile(), out("Pumps.pdf"));
  EXPECT_EQ(workingSince(journal),
            QStringList({"PWorking open mode=3 text=" + tr("PDF wird generiert..."), "PWorking close"}));
  EXPECT_EQ(visibleFiles(out_.path()), QStringList({"Pumps.pdf", "Pumps2.pdf", "Pumps3.pdf"}));
  // Each file shows the parts of its pages and of no other.
  const std::map<QString, QStringList> pagesOf = {
      {"Pumps.pdf", {"html/header_print.html", "html/content0.html"}},
      {"Pumps2.pdf", {"html/content1.html"}},
      {"Pumps3.pdf", {"html/content2.html"}},
  };
  for (const auto& [file, pages] : pagesOf) {
    expectA4(out(file));
    const QString text = textOf(out(file));
    for (const auto& [page, parts] : partsOf) {
      if (page == "html/content3.html") continue;
      for (const QString& part : parts)
        EXPECT_EQ(text.contains(part), pages.contains(page))
            << file.toStdString() << ": " << part.toStdString();
    }
    EXPECT_FALSE(text.contains(printOnly)) << file.toStdString() << '\n' << text.toStdString();
  }
  // After the export the pages get their own style sheet again, which shows it: pdf.css does not
  // stay in the cache under the URL of print.css.
  for (const char* page : {"html/header_print.html", "html/content1.html"}) {
    QWebPage plain;
    ASSERT_TRUE(loaded(plain, report_ + '/' + page)) << page;
    EXPECT_EQ(plain.mainFrame()
                  ->evaluateJavaScript("getComputedStyle(document.querySelector('.note')).display")
                  .toString(),
              "block")
        << page;
  }
}

TEST_F(pdfExporterTest, ThePageListEndsAtTheFirstMissingContentFile) {
  const struct {
    const char* name;
    QStringList removed;  // content files taken out of the fixture
    QStringList added;    // content2 copied to these names
    QStringList files;    // the PDF files written
  } cases[] = {
      {"one content file", {"html/content1.html", "html/content2.html"}, {}, {"Pumps.pdf"}},
      {"a gap after content1", {"html/content2.html"}, {"html/content3.html"}, {"Pumps.pdf", "Pumps2.pdf"}},
  };
  for (const auto& c : cases) {
    const QString folder = out(c.name);
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& added : c.added)
      ASSERT_TRUE(QFile::copy(report_ + "/html/content2.html", report_ + '/' + added));
    for (const QString& removed : c.removed) ASSERT_TRUE(QFile::remove(report_ + '/' + removed));
    const QStringList pages = PdfExporterC::printPages(report_ + "/index_print.html");
    EXPECT_EQ(pages.size(), c.files.size()) << c.name << ": " << pages.join(' ').toStdString();
    PdfExporterC exporter;
    EXPECT_EQ(exportAs(exporter, QString(c.name) + "/Pumps.pdf"), ReportExporterI::exported) << c.name;
    EXPECT_EQ(visibleFiles(folder), c.files) << c.name;
    // The fixture again for the next case.
    restoreFixture();
  }
}

TEST_F(pdfExporterTest, FurtherFilesAreNamedFromTheChosenNameUpToItsFirstDot) {
  const struct {
    const char* chosen;
    const char* second;
    const char* third;
  } cases[] = {
      {"/out/Pumps.pdf", "/out/Pumps2.pdf", "/out/Pumps3.pdf"},
      {"/out/a.b.pdf", "/out/a2.pdf", "/out/a3.pdf"},
      {"/out/x.PDF", "/out/x2.PDF", "/out/x3.PDF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PdfExporterC::numberedFile(c.chosen, 0), c.second) << c.chosen;
    EXPECT_EQ(PdfExporterC::numberedFile(c.chosen, 1), c.third) << c.chosen;
  }
  PdfExporterC exporter;
  ASSERT_EQ(exportAs(exporter, "dots/a.b.pdf"), ReportExporterI::exported);
  EXPECT_EQ(visibleFiles(out("dots")), QStringList({"a.b.pdf", "a2.pdf", "a3.pdf"}));
  expectA4(out("dots/a2.pdf"));
}

TEST_F(pdfExporterTest, FailuresAndCancelAnswerAsTheyShould) {
  PdfExporterC exporter;
  ModalDriver driver;
  // No Report.xml: before any dialog, nothing stored.
  const QByteArray before = configBytes();
  ASSERT_TRUE(QFile::rename(report_ + "/Report.xml", report_ + "/Report.old"));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::failed);
  EXPECT_EQ(exporter.exportReport(out("missing-report")), ReportExporterI::failed);
  EXPECT_TRUE(driver.answered().isEmpty());
  EXPECT_EQ(configBytes(), before);
  ASSERT_TRUE(QFile::rename(report_ + "/Report.old", report_ + "/Report.xml"));

  // A choice is remembered; a cancel empties the output file and touches no setting.
  ASSERT_EQ(exportAs(exporter, "first/Pumps.pdf"), ReportExporterI::exported);
  EXPECT_EQ(setting("LastPdfExportDirectory"), QDir(out("first")).absolutePath());
  const QByteArray chosen = configBytes();
  EXPECT_NE(chosen, before);
  QString start;
  driver.answer(fileDialogAnswer(QString(), &start));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::cancelled);
  EXPECT_EQ(start, QDir(out("first")).absolutePath());
  EXPECT_TRUE(exporter.outputFile().isEmpty());
  EXPECT_EQ(configBytes(), chosen);

  // No print index page to be had (a Report.xml without name and class): the indicator closes.
  ASSERT_TRUE(QFile::remove(report_ + "/index_print.html"));
  writeFile(report_ + "/Report.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report/>\n");
  const size_t journal = coreJournal().size();
  EXPECT_EQ(exportAs(exporter, "none/Pumps.pdf"), ReportExporterI::failed);
  EXPECT_EQ(workingSince(journal),
            QStringList({"PWorking open mode=3 text=" + tr("PDF wird generiert..."), "PWorking close"}));
  EXPECT_TRUE(visibleFiles(out("none")).isEmpty());
  EXPECT_EQ(setting("LastPdfExportDirectory"), QDir(out("none")).absolutePath());

  // A file that cannot be written is no success.
  restoreFixture();
  driver.answer(fileDialogAnswer(out("missing-folder/Pumps.pdf")));
  EXPECT_EQ(exporter.exportReport(report_), ReportExporterI::failed);
  EXPECT_FALSE(QFileInfo::exists(out("missing-folder")));
  EXPECT_EQ(driver.pending(), 0);
}

// The lines of a report's print page as the engine shows them: the text of each ".line" element
// of every frame, in frame and document order.
QStringList shownLines(const QString& page) {
  QWebPage web;
  EXPECT_TRUE(loaded(web, page)) << page.toStdString();
  QList<QWebFrame*> frames{web.mainFrame()};
  for (int n = 0; n < frames.size(); ++n) frames += frames[n]->childFrames();
  QStringList lines;
  for (QWebFrame* frame : frames)
    for (const QWebElement& line : frame->findAllElements(".line")) lines << line.toPlainText().simplified();
  return lines;
}

// The report's print pages as the installed templates lay them out (the shared report.css, whose
// content frame is given only a share of the window): the index page with the header and
// content frames, content0.html with first lines, content1.html with further ones, no other.
void writeLongReport(const QString& report, int first, int further, const QString& wrapStyle = {}) {
  ASSERT_TRUE(QFile::remove(report + "/html/content2.html"));
  writeFile(report + "/report.css", bytesOf(QUIL_SOURCE_DIR "/reports/htmltemplates/common/report.css"));
  writeFile(
      report + "/index_print.html",
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"report.css\">"
      "</head>\n<body id=\"index\">\n<iframe id=\"frame_header\" name=\"header\" "
      "src=\"html/header_print.html\"></iframe>\n<iframe id=\"frame_content\" name=\"content\" "
      "src=\"html/content0.html\"></iframe>\n</body></html>\n");
  int number = 0;
  const auto page = [&](int lines) {
    QByteArray html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" "
        "href=\"../report.css\"></head>\n<body id=\"content\">\n<div style=\"" +
        wrapStyle.toUtf8() + "\">\n";
    for (int n = 0; n < lines; ++n, ++number)
      html += QString(
                  "<div class=\"line\"><span class=\"name\">Teil %1</span> <span class=\"path\">"
                  "Pumpen/Kreisel-%1</span></div>\n")
                  .arg(number + 1, 3, 10, QChar('0'))
                  .toUtf8();
    return html + "</div>\n</body></html>\n";
  };
  writeFile(report + "/html/content0.html", page(first));
  writeFile(report + "/html/content1.html", page(further));
}

// The files of the folder, hidden ones too (the files printed into beside the targets).
QStringList allFiles(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST_F(pdfExporterTest, ALongReportPrintsEveryLineOfItsPrintPage) {
  writeLongReport(report_, 250, 60);
  // Longer than one screen: the content frame of the index page does not show it whole.
  {
    QWebPage web;
    ASSERT_TRUE(loaded(web, report_ + "/index_print.html"));
    ASSERT_EQ(web.mainFrame()->childFrames().size(), 2);
    QWebFrame* content = web.mainFrame()->childFrames()[1];
    EXPECT_GT(content->contentsSize().height(), 4 * content->geometry().height());
  }
  PdfExporterC exporter;
  ASSERT_EQ(exportAs(exporter, "long/Long.pdf"), ReportExporterI::exported);
  EXPECT_EQ(allFiles(out("long")), QStringList({"Long.pdf", "Long2.pdf"}));
  const struct {
    const char* pdf;
    const char* page;
    int lines;
  } files[] = {{"long/Long.pdf", "index_print.html", 250}, {"long/Long2.pdf", "html/content1.html", 60}};
  for (const auto& f : files) {
    const QStringList lines = shownLines(report_ + '/' + f.page);
    ASSERT_EQ(lines.size(), f.lines) << f.page;
    // Each line whole on a line of its own, in the page's order.
    EXPECT_EQ(firstMissingInOrder(pdfTextLines(out(f.pdf)), lines), QString()) << f.pdf;
  }
}

// A page whose own style cuts its lines off prints without them: the export fails instead of
// answering success, and the PDF that was there stays as it was, with nothing left beside it.
TEST_F(pdfExporterTest, APrintThatLacksLinesFailsAndKeepsTheOldFile) {
  writeLongReport(report_, 120, 10, "height: 200px; overflow: hidden");
  writeFile(out("cut/Cut.pdf"), "the old PDF");
  PdfExporterC exporter;
  EXPECT_EQ(exportAs(exporter, "cut/Cut.pdf"), ReportExporterI::failed);
  EXPECT_EQ(bytesOf(out("cut/Cut.pdf")), "the old PDF");
  EXPECT_EQ(allFiles(out("cut")), QStringList({"Cut.pdf"}));
}

// A target that exists and is no regular file is refused before anything is printed, without
// being opened (a FIFO without reader would block), and stays what it was; the numbered targets
// are looked at too, before the first file is written.
TEST_F(pdfExporterTest, TargetsThatAreNoRegularFilesAreRefusedAtOnce) {
  const struct {
    const char* name;
    const char* special;  // made a FIFO, or a folder when it ends with "/"
    QStringList files;    // the folder's files afterwards
  } cases[] = {
      {"a FIFO", "Pumps.pdf", {"Pumps.pdf"}},
      {"a FIFO as second file", "Pumps2.pdf", {"Pumps.pdf", "Pumps2.pdf"}},
      {"a folder", "Pumps.pdf/", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = out(c.name);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString special = folder + '/' + QString(c.special).remove('/');
    if (QString(c.special).endsWith('/'))
      ASSERT_TRUE(QDir().mkpath(special));
    else
      ASSERT_EQ(::mkfifo(QFile::encodeName(special).constData(), 0600), 0);
    if (!special.endsWith("/Pumps.pdf")) writeFile(folder + "/Pumps.pdf", "the old PDF");
    PdfExporterC exporter;
    EXPECT_EQ(exportAs(exporter, QString(c.name) + "/Pumps.pdf"), ReportExporterI::failed);
    const QFileInfo after(special);
    EXPECT_TRUE(QString(c.special).endsWith('/') ? after.isDir() : !after.isFile() && after.exists());
    if (!special.endsWith("/Pumps.pdf")) {
      EXPECT_EQ(bytesOf(folder + "/Pumps.pdf"), "the old PDF");
    }
    EXPECT_EQ(allFiles(folder), c.files);
  }
}

// Files may grow only to a few kilobytes (as on a full disk): the PDF cannot be written whole,
// the export fails and the old PDF is kept byte for byte.
TEST_F(pdfExporterTest, AFileThatCannotBeWrittenWholeKeepsTheOldOne) {
  writeFile(out("full/Pumps.pdf"), "the old PDF");
  struct limitC {
    limitC() {
      ::getrlimit(RLIMIT_FSIZE, &before);
      rlimit small = before;
      small.rlim_cur = 4096;
      signal = std::signal(SIGXFSZ, SIG_IGN);
      ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~limitC() {
      ::setrlimit(RLIMIT_FSIZE, &before);
      std::signal(SIGXFSZ, signal);
    }
    rlimit before{};
    void (*signal)(int) = nullptr;
  };
  PdfExporterC exporter;
  int result = -1;
  {
    const limitC limit;
    result = exportAs(exporter, "full/Pumps.pdf");
  }
  EXPECT_EQ(result, ReportExporterI::failed);
  EXPECT_EQ(bytesOf(out("full/Pumps.pdf")), "the old PDF");
  EXPECT_EQ(allFiles(out("full")), QStringList({"Pumps.pdf"}));
}

TEST_F(pdfExporterTest, ExportsLeaveNoNetworkManagerBehind) {
  PdfExporterC exporter;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(exportAs(exporter, QString("run%1/Pumps.pdf").arg(i)), ReportExporterI::exported) << i;
    EXPECT_TRUE(exporter.findChildren<QNetworkAccessManager*>().isEmpty()) << i;
  }
  EXPECT_TRUE(exporter.children().isEmpty());
}

// Waits until the reply has ended.
void finish(QNetworkReply& reply) {
  if (reply.isFinished()) return;
  QEventLoop loop;
  QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(PdfExporterNetworkAccessManager, AsksForPdfCssInPlaceOfPrintCssAndLeavesEverythingElse) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::map<QString, QByteArray> files = {
      {"print.css", "print\n"}, {"pdf.css", "pdf\n"}, {"Print.css", "Print\n"}, {"other.txt", "other\n"}};
  for (const auto& [name, bytes] : files) writeFile(folder.filePath(name), bytes);
  const QString base = QUrl::fromLocalFile(folder.path()).toString();
  const struct {
    const char* name;
    QString url;          // asked for with PUT, a header and the body "sent"
    QString expectedUrl;  // asked for in the end
    QNetworkAccessManager::Operation operation;
    bool headers;       // the incoming header kept
    QString written;    // the file the body went to (empty: none)
    QByteArray answer;  // the reply's bytes (a PUT answers none)
  } cases[] = {
      {"print.css in the path",
       base + "/print.css",
       base + "/pdf.css",
       QNetworkAccessManager::GetOperation,
       false,
       {},
       "pdf\n"},
      {"print.css in the query",
       base + "/pdf.css?sheet=print.css",
       base + "/pdf.css?sheet=pdf.css",
       QNetworkAccessManager::GetOperation,
       false,
       {},
       "pdf\n"},
      {"Print.css", base + "/Print.css", base + "/Print.css", QNetworkAccessManager::PutOperation, true,
       "Print.css", ""},
      {"another URL", base + "/other.txt", base + "/other.txt", QNetworkAccessManager::PutOperation, true,
       "other.txt", ""},
  };
  QNetworkAccessManager previous;
  PdfExporterNetworkAccessManager manager(&previous, nullptr);
  for (const auto& c : cases) {
    QNetworkRequest request{QUrl(c.url)};
    request.setRawHeader("X-Probe", "1");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    std::unique_ptr<QNetworkReply> reply(manager.put(request, QByteArray("sent")));
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->operation(), c.operation) << c.name;
    EXPECT_EQ(reply->request().url().toString(), c.expectedUrl) << c.name;
    EXPECT_EQ(reply->request().rawHeader("X-Probe"), c.headers ? "1" : "") << c.name;
    EXPECT_EQ(reply->request().rawHeaderList().isEmpty(), !c.headers) << c.name;
    finish(*reply);
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << c.name << ": " << reply->errorString().toStdString();
    EXPECT_EQ(reply->readAll(), c.answer) << c.name;
    for (const auto& [name, bytes] : files)
      EXPECT_EQ(bytesOf(folder.filePath(name)), name == c.written ? QByteArray("sent") : bytes)
          << c.name << ": " << name.toStdString();
    // The body written goes back for the next case.
    if (!c.written.isEmpty()) writeFile(folder.filePath(c.written), files.at(c.written));
  }
}

// A proxy factory that answers one proxy for every query.
class oneProxyFactoryC : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override {
    return {QNetworkProxy(QNetworkProxy::HttpProxy, "factory.invalid", 8080)};
  }
};

TEST(PdfExporterNetworkAccessManager, TakesOverCacheCookieJarAndProxyOfThePreviousManager) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QNetworkProxy proxy(QNetworkProxy::HttpProxy, "proxy.invalid", 3128);
  {
    auto* previous = new QNetworkAccessManager;
    auto* cache = new QNetworkDiskCache;
    cache->setCacheDirectory(folder.path());
    previous->setCache(cache);
    auto* jar = new QNetworkCookieJar;
    previous->setCookieJar(jar);
    previous->setProxy(proxy);
    QObject owner;
    auto* manager = new PdfExporterNetworkAccessManager(previous, &owner);
    EXPECT_EQ(manager->parent(), &owner);
    EXPECT_EQ(manager->cache(), cache);
    EXPECT_EQ(manager->cookieJar(), jar);
    EXPECT_EQ(manager->proxy(), proxy);
    EXPECT_EQ(manager->proxyFactory(), nullptr);
    // The previous manager may go first (as the web page deletes it) without taking them along.
    const QPointer<QObject> cacheAlive(cache), jarAlive(jar);
    delete previous;
    EXPECT_TRUE(cacheAlive && jarAlive);
    EXPECT_EQ(manager->proxy(), proxy);
  }
  {
    auto* previous = new QNetworkAccessManager;
    previous->setProxyFactory(new oneProxyFactoryC);
    PdfExporterNetworkAccessManager manager(previous, nullptr);
    ASSERT_NE(manager.proxyFactory(), nullptr);
    EXPECT_NE(manager.proxyFactory(), previous->proxyFactory());
    const QNetworkProxyQuery query(QUrl("http://example.invalid/print.css"));
    EXPECT_EQ(manager.proxyFactory()->queryProxy(query).value(0).hostName(), "factory.invalid");
    // Without the previous manager its factory is gone: the application's proxies are asked.
    delete previous;
    EXPECT_EQ(manager.proxyFactory()->queryProxy(query), QNetworkProxyFactory::proxyForQuery(query));
  }
}

// A frame whose document never arrives (a server that takes the request and never answers) ends
// the wait at its bound with false; a page whose frames all load answers true once they have.
TEST(loadPrintPage, WaitsForEveryFrameAndNoLongerThanItsBound) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  writeFile(
      folder.filePath("waiting.html"),
      QString(
          "<iframe src=\"data:text/html,one\"></iframe><iframe src=\"http://127.0.0.1:%1/never\"></iframe>")
          .arg(silent.serverPort())
          .toUtf8());
  QWebPage page;
  EXPECT_FALSE(loadPrintPage(page, QUrl::fromLocalFile(folder.filePath("waiting.html")), 500));
  page.triggerAction(QWebPage::Stop);
  QWebPage framed;
  ASSERT_TRUE(loadPrintPage(framed, QUrl::fromLocalFile(data + "report/index_print.html")));
  const QList<QWebFrame*> frames = framed.mainFrame()->childFrames();
  ASSERT_EQ(frames.size(), 2);
  for (QWebFrame* frame : frames)
    EXPECT_EQ(frame->evaluateJavaScript("document.readyState").toString(), "complete");
  EXPECT_TRUE(frames[1]->toPlainText().contains("Kreiselpumpe"));
}

TEST(printViewportSize, IsAsWideAsTheWidestFrameAndAsHighAsTheChildFramesTogether) {
  const struct {
    const char* page;
    QSize size;
    int frames;
  } cases[] = {
      {"framed.html", QSize(1500, 300 + 700), 2},
      {"plain.html", QSize(), 0},
  };
  for (const auto& c : cases) {
    QWebPage page;
    ASSERT_TRUE(loaded(page, data + "frames/" + c.page)) << c.page;
    QWebFrame* main = page.mainFrame();
    ASSERT_EQ(main->childFrames().size(), c.frames) << c.page;
    // Without frames: the main frame's width as laid out (beside its scroll bar).
    const QSize size = c.frames ? c.size : QSize(main->contentsSize().width(), 0);
    EXPECT_EQ(printViewportSize(page), size) << c.page;
    QList<QWebFrame*> frames = main->childFrames();
    frames.prepend(main);
    for (QWebFrame* frame : frames) {
      EXPECT_EQ(frame->scrollBarPolicy(Qt::Horizontal), Qt::ScrollBarAlwaysOff) << c.page;
      EXPECT_EQ(frame->scrollBarPolicy(Qt::Vertical), Qt::ScrollBarAlwaysOff) << c.page;
    }
  }
}

}  // namespace
