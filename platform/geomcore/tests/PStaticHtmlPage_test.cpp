// Pages of the page engine in the web engine (offscreen): the elements a page shows, the text a
// tag's markup becomes, scripts that run in it, and printing.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QUrl>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include "htmlTestSupport.h"

namespace {

// Loads the page text into a web page, with scripts on.
class loadedPageC {
 public:
  // JavaScript is switched on before setHtml because the markup is parsed inside that call and
  // inline scripts run as the parser reaches them; the other way round they would be skipped.
  explicit loadedPageC(const QString& html, const QUrl& base = QUrl()) {
    page_.settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    page_.mainFrame()->setHtml(html, base);
  }
  QWebFrame* frame() { return page_.mainFrame(); }
  // Gives the plain text of the matches in document order, and an empty list when nothing matches,
  // so comparing with a list also checks how many elements there are.
  QStringList texts(const char* selector) {
    QStringList found;
    for (const QWebElement& e : frame()->findAllElements(selector)) found << e.toPlainText();
    return found;
  }

 private:
  // The application first: a web page needs it when it is made.
  bool app_ = (guiApp(), true);
  // Must stay declared below app_: members are initialised in declaration order, whatever a
  // constructor's initialiser list says.
  QWebPage page_;
};

TEST(staticHtmlPage, TheExpandedPageShowsItsElements) {
  PStaticHtml engine(nullptr);
  setUpTestPage(engine);
  PString result;
  appendTestPage(engine, result);
  loadedPageC page(result.toQString());
  // The title is compared after parsing, so & and < come back only if the markup carried them in a
  // form the parser reads as text.
  EXPECT_EQ(page.frame()->title(), "Teile & <Muster>");
  EXPECT_EQ(page.texts("#title"), QStringList{"Teile & <Muster>"});
  EXPECT_EQ(page.texts("#mode"), QStringList{"screen"});
  EXPECT_EQ(page.texts("#label"), QStringList{"part no|7"});
  EXPECT_EQ(page.texts("tr.part td.name"), (QStringList{"A (flagged)", "B (plain)"}));
  EXPECT_EQ(page.texts("tr.part td.match"), (QStringList{"A1,", "A2", "B1"}));
  QStringList names;
  for (const QWebElement& row : page.frame()->findAllElements("tr.part")) names << row.attribute("data-name");
  EXPECT_EQ(names, (QStringList{"A", "B"}));
  EXPECT_EQ(page.texts("#unresolved"), QStringList{"[]"});
  // The escaped script is text, no element; the markup is an element.
  EXPECT_EQ(page.frame()->findAllElements("script").count(), 0);
  EXPECT_EQ(page.texts("#script"), QStringList{"<script>x</script>"});
  EXPECT_EQ(page.texts("#bold b"), QStringList{"root"});
  // Counts through the script engine the same cells as the td.match check above. A failed
  // evaluation converts to 0, so it cannot pass for 3.
  EXPECT_EQ(page.frame()->evaluateJavaScript("document.querySelectorAll('td.match').length").toInt(), 3);
}

TEST(staticHtmlPage, ATextOfACatalogCannotBecomeAScriptOrAnAttribute) {
  PStaticHtml engine(nullptr);
  addTestObjects(engine);
  const PRefPtr<IndexTreeDisplayItemCustomC> root = customItem("root");
  // This name closes a double-quoted attribute and its tag, then brings a script; the next one
  // closes a single-quoted attribute and adds a handler. The template below writes each name into
  // both kinds of attribute and into the element's text.
  root->addChild(PStaticItemT(customItem("\"><script>document.title='owned'</script><b x=\"").data()));
  root->addChild(PStaticItemT(customItem("' onmouseover='document.title=1").data()));
  const PStringList lines = linesOf(
      "<html><head><title>safe</title></head><body><%do parts%><p class=\"n\" data-name=\"<%item_name%>\" "
      "title='<%item_name%>'><%item_name%></p><%loop parts%></body></html>");
  PString result;
  ASSERT_EQ(engine.MakeHtmlPage(PStaticItemT(root.data()), PStaticItemT(root.data()), lines, 0, 1, result),
            1);
  loadedPageC page(result.toQString());
  // The title is the probe: had the script in the first name run, it would read "owned".
  EXPECT_EQ(page.frame()->title(), "safe");
  const QWebElementCollection rows = page.frame()->findAllElements("p.n");
  // Stops the test here on a wrong count, since rows[0] and rows[1] are read below.
  ASSERT_EQ(rows.count(), 2);
  // Getting the whole name back shows that its quotes were escaped, not dropped or cut off.
  EXPECT_EQ(rows[0].attribute("data-name"), "\"><script>document.title='owned'</script><b x=\"");
  EXPECT_EQ(rows[1].attribute("title"), "' onmouseover='document.title=1");
  EXPECT_FALSE(rows[1].hasAttribute("onmouseover"));
  EXPECT_EQ(page.frame()->findAllElements("script").count(), 0);
}

TEST(staticHtmlPage, AMarkupDefaultKeyIsWrittenAsItIsUntilItIsSetAsText) {
  PStaticHtml engine(nullptr);
  const PStringList lines = linesOf("<p id=\"v\"><%v%></p>");
  const PStaticItemT root(customItem("root").data());
  struct caseS {
    bool markup;
    const char* value;
    const char* expected;
  };
  // The order matters, as both cases set the same key on one engine. The first value keeps its
  // &amp; as it is, not as &amp;amp;; the second comes out escaped, so the earlier markup setting
  // does not linger.
  const caseS cases[] = {
      {true, "A &amp; B<br />\n<i>C</i>", "<p id=\"v\">A &amp; B<br />\n<i>C</i></p>"},
      {false, "<i>C</i> & D", "<p id=\"v\">&lt;i&gt;C&lt;/i&gt; &amp; D</p>"},
  };
  for (const caseS& c : cases) {
    if (c.markup)
      engine.AddDefaultMarkupValue("v", c.value);
    else
      engine.AddDefaultKeyValue("v", c.value);
    PString result;
    ASSERT_EQ(engine.MakeHtmlPage(root, root, lines, 0, 1, result), 1);
    EXPECT_EQ(result.toQString(), c.expected) << c.value;
  }
}

TEST(staticHtmlPage, PagesRunScriptsAndPrint) {
  // The script stands after the paragraph because it runs while the page is being parsed; placed
  // before it, getElementById would give null.
  loadedPageC page(
      "<html><body><p id=\"out\"></p><script>document.getElementById('out').textContent = "
      "[1, 2, 3].map(function (n) { return n * 2; }).join(',');</script></body></html>");
  EXPECT_EQ(page.frame()->findFirstElement("#out").toPlainText(), "2,4,6");
  const QString folder = freshFolder("html_print");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(folder + "/page.pdf");
  page.frame()->print(&printer);
  QFile pdf(folder + "/page.pdf");
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // Looks only at the PDF signature in the first five bytes, not at what was printed.
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

}  // namespace
