// The template engine: expansion of a page with nested loops, conditions, default keys and tags
// against an expected file, escaping, pictures, loop passes, failures and template errors.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <string>
#include <vector>

#include "geomcore/geomcoreTemplate.h"
#include "htmlTestSupport.h"

namespace {

std::string str(const PString& s) { return s.toQString().toStdString(); }

// Expands the text (lines joined by line feeds) with the root as node and line item.
PString expand(PStaticHtmlBase& engine, const QString& text, const PStaticItemT& root = reportTree()) {
  // Starts empty because MakeHtmlPage() appends. On a failure the check reports the engine's error
  // and the text is returned as it stands.
  PString result;
  const PStringList lines = linesOf(text);
  EXPECT_EQ(engine.MakeHtmlPage(root, root, lines, 0, int(lines.size()), result), 1)
      << str(engine.GetLastError());
  return result;
}

// The result starts with "kept:" to prove that a page is appended to the caller's text and does
// not replace it.
TEST(staticHtml, PageWithNestedLoopsConditionsAndKeysExpandsToTheExpectedFile) {
  PStaticHtml engine(nullptr);
  setUpTestPage(engine);
  PString result("kept:");
  appendTestPage(engine, result);
  EXPECT_EQ(result.toQString(), "kept:" + readText(htmlFixtures + "page.expected.html"));
  // The print form of the same page: the other branch of the condition on a default key.
  engine.AddDefaultKeyValue("ForPrinting", "yes");
  // The key added after the first expansion is enough to switch the branch, so default keys are
  // looked up anew for each page.
  PString print;
  appendTestPage(engine, print);
  EXPECT_TRUE(print.toQString().contains("<p id=\"mode\">print</p>"));
  EXPECT_FALSE(print.toQString().contains("screen"));
}

// The page engine escapes what a tag gives, the plain text engine passes it through unchanged. In
// a default key the line break tags <br /> and <wbr> survive the escaping, while &, " and ' do
// not.
TEST(staticHtml, TagResultsAreEscapedUnlessMarkedAsMarkup) {
  struct caseS {
    const char* what;
    bool pageEngine;
    QString text;
    QString expected;
  };
  const caseS cases[] = {
      {"a tag's text", true, "<%script%>", "&lt;script&gt;x&lt;/script&gt;"},
      {"a default key", true, "<%key%>", "a&amp;b &quot;c&quot; &#39;d&#39;<br />\ne<wbr>f"},
      {"a parameter", true, "<%label \"<i>\"%>", "&lt;i&gt;"},
      {"markup", true, "<%bold%>", "<b>root</b>"},
      {"the text engine's tag", false, "<%script%>", "<script>x</script>"},
      {"the text engine's key", false, "<%key%>", "a&b \"c\" 'd'<br />\ne<wbr>f"},
  };
  for (const caseS& c : cases) {
    PStaticHtml page(nullptr);
    PStaticHtmlBase text;
    // Both choices bind as a reference to the base class, so no copy is made and the page engine
    // keeps its own escaping.
    PStaticHtmlBase& engine = c.pageEngine ? page : text;
    addTestObjects(engine);
    engine.AddDefaultKeyValue("key", "a&b \"c\" 'd'<br />\ne<wbr>f");
    EXPECT_EQ(expand(engine, c.text).toQString(), c.expected) << c.what;
    EXPECT_EQ(engine.escapesHtml(), c.pageEngine) << c.what;
  }
  // A name holding markup inside the markup tag arrives escaped.
  PStaticHtml engine(nullptr);
  addTestObjects(engine);
  const PRefPtr<IndexTreeDisplayItemCustomC> item = customItem("<img src=x>");
  // A result marked as markup is not escaped by the engine, so the name has to be escaped before
  // it is put between the b tags.
  EXPECT_EQ(expand(engine, "<%bold%>", PStaticItemT(item.data())).toQString(), "<b>&lt;img src=x&gt;</b>");
}

// A tag is offered to the user objects first, then to the default keys, then to the engine's own
// names. What none of them resolves becomes empty text and counts as false in a condition.
TEST(staticHtml, ResolutionAsksObjectsInOrderThenDefaultKeysThenBuiltIns) {
  PStaticHtmlBase engine;
  addTestObjects(engine);
  // An object answers before a default key of the same name.
  engine.AddDefaultKeyValue("flag", "from the key");
  // The key exists but holds "0", which a condition takes as false just like a missing key.
  engine.AddDefaultKeyValue("zero", "0");
  const PRefPtr<IndexTreeDisplayItemCustomC> item = customItem("A");
  item->setValue(displayKey(16, 2), 0.125);
  item->setValue(displayKey(4), "Beschreibung");
  item->setValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(QString("SUMMARY_SEARCHEDPARTS"))), 12);
  struct caseS {
    QString text;
    QString expected;
  };
  // The parameters of value form the key: "16 2" asks for (16, 2) and gives 0.125, a word asks for
  // a text key, and 99 has no value and gives nothing. loop_last is empty outside a loop.
  const caseS cases[] = {
      {"<%flag%>", "1"},
      {"<%item_name%>|<%item_path%>", "A|/parts/A"},
      {"<%value 4%>|<%value 16 2%>|<%value SUMMARY_SEARCHEDPARTS%>|<%value 99%>", "Beschreibung|0.125|12|"},
      {"<%if zero%>yes<%else%>no<%endif%>", "no"},
      {"<%if missing%>yes<%else%>no<%endif%>", "no"},
      {"<%ifnot missing%>yes<%endif%>", "yes"},
      {"[<%loop_last%>]", "[]"},
      {"<%preview%>", ""},  // the text engine has no picture folder
  };
  for (const caseS& c : cases)
    EXPECT_EQ(expand(engine, c.text, PStaticItemT(item.data())).toQString(), c.expected)
        << c.text.toStdString();
  PString value("old");
  // The tag text is passed without its <% and %>. The return value tells whether the tag was
  // resolved, and on 1 the old value is replaced.
  EXPECT_EQ(engine.ResolveLineInHtml(PStaticItemT(), PStaticItemT(item.data()), "label x \"y z\"", value), 1);
  EXPECT_EQ(value.toQString(), "x|y z");
  EXPECT_EQ(engine.ResolveLineInHtml(PStaticItemT(), PStaticItemT(item.data()), "255", value), 0);
  // An unresolved tag leaves the caller's value untouched.
  EXPECT_EQ(value.toQString(), "x|y z");
}

// A tag text is a key followed by parameters, parted by blanks or tabs. The key must match as a
// whole word and in case, so neither rgbx nor RGB is rgb.
TEST(staticHtml, KeysAndParametersOfTagTexts) {
  PStaticHtmlBase engine;
  struct caseS {
    QString tag;
    QString key;
    int compare;
    QStringList params;
  };
  const caseS cases[] = {
      {"rgb 255 128 0", "rgb", 1, {"255", "128", "0"}},
      {"  rgb\t255  ", "rgb", 1, {"255"}},
      {"summary_histogram points", "summary_histogram", 1, {"points"}},
      {"key \"p 2\" \"say \\\"hi\\\"\" \"a\\\\b\"", "key", 1, {"p 2", "say \"hi\"", "a\\b"}},
      {"key \"\"", "key", 1, {""}},
      {"rgbx 1", "rgb", 0, {"1"}},
      {"RGB 1", "rgb", 0, {"1"}},
      {"key \"open", "key", 1, {}},
      {"key \"a\"b", "key", 1, {}},
      {"\"key\" 1", "key", 0, {}},
      {"", "", 0, {}},
  };
  for (const caseS& c : cases) {
    EXPECT_EQ(engine.CompareKey(c.tag, c.key), c.compare) << c.tag.toStdString();
    // The leftover entry proves that the list is emptied first, also when no parameter is found.
    PStringList params{PString("stale")};
    EXPECT_EQ(engine.GetKeyParams(c.tag, params), c.params.size()) << c.tag.toStdString();
    QStringList texts;
    for (const PString& p : params) texts << p.toQString();
    EXPECT_EQ(texts, c.params) << c.tag.toStdString();
  }
}

// Covers the flag of the last pass, nested loops, and the rule that a line holding just directives
// and blanks vanishes together with its line feed.
TEST(staticHtml, LoopPassesSeeTheirLastFlagAndDirectiveLinesLeaveNoTrace) {
  PStaticHtmlBase engine;
  // The engine takes over the object and deletes it, so it is created with new and never freed
  // here.
  engine.AddUserObject(new countLoopC(&engine, 3));
  addTestObjects(engine);
  struct caseS {
    QString text;
    QString expected;
  };
  // With text beside the directives the line feed belongs to the block: two parts repeat it twice,
  // giving "[\n\n]". In the nested case the inner loop runs over the matches of the current part,
  // so A gives two entries and B one.
  const caseS cases[] = {
      // The engine's loop steps: three passes, the last flagged.
      {"<%do times%><%if loop_last%>last<%else%>more <%endif%><%loop times%>", "more more last"},
      {"<%do parts%><%item_name%><%ifnot loop_last%>,<%endif%><%loop parts%>", "A,B"},
      // Directives alone on their lines take their lines with them; blanks around them too.
      {"a\n  <%do parts%>  \n<%item_name%>\n<%loop parts%>\nb", "a\nA\nB\nb"},
      {"<%if missing%>\nx\n<%endif%>\ny", "y"},
      // A directive beside other text keeps its line.
      {"[<%do parts%>\n<%loop parts%>]", "[\n\n]"},
      // A block that no object repeats gives nothing.
      {"a<%do nobody%>x<%loop nobody%>b", "ab"},
      {"<%do parts%><%do matches%><%item_name%> <%loop matches%><%loop parts%>", "A1 A2 B1 "},
  };
  for (const caseS& c : cases)
    EXPECT_EQ(expand(engine, c.text).toQString(), c.expected) << c.text.toStdString();
}

// A loop that hands its block back through the lines form, as loop objects may.
class linesLoopC : public PStaticUserObjLoopBase {
 public:
  explicit linesLoopC(PStaticHtmlBase* engine) : PStaticUserObjLoopBase(engine) {}
  // The loop is recognized by these two tag texts, written without <% and %>; the name after do
  // and loop has to be the same.
  PString BgnLoopTag() override { return PString("do rows"); }
  PString EndLoopTag() override { return PString("loop rows"); }
  void ExpandLoop(const PStaticItemT& node, const PStaticItemT& line, PStaticLoopDataC* data) override {
    // Each child becomes the line item of its own pass while the node stays the same, so
    // <%item_name%> names the child. The passes append to the shared result in order.
    for (const PStaticItemT& child : childrenOf(line))
      engine_->MakeHtmlPage(node, child, data->lines(), data->first(), data->second(), data->result());
    // Kept for the test, which reads it after the expansion.
    blockLines = data->lines();
  }
  PStringList blockLines;
};

TEST(staticHtml, LoopDataHoldsTheBlocksLinesForTheLinesForm) {
  PStaticHtmlBase engine;
  // The engine owns the loop, but the raw pointer stays valid while the engine lives, which lets
  // the test read blockLines below.
  linesLoopC* loop = new linesLoopC(&engine);
  engine.AddUserObject(loop);
  engine.AddUserObject(loop);  // once only: the engine would delete it twice
  EXPECT_EQ(expand(engine, "<ul>\n<%do rows%>\n<li><%item_name%></li>\n<%loop rows%>\n</ul>").toQString(),
            "<ul>\n<li>A</li>\n<li>B</li>\n</ul>");
  // The block excludes the two directive lines but keeps the line feed at its end, which is why
  // each li of the result stands on a line of its own.
  EXPECT_EQ(loop->blockLines, linesOf("<li><%item_name%></li>\n"));
  // The lines form takes the given range only.
  PString result;
  const PStaticItemT root = reportTree();
  // The range is half open and counts from 0: 1 to 3 takes the lines b and c, joined without a
  // line feed after the last.
  EXPECT_EQ(engine.MakeHtmlPage(root, root, linesOf("a\nb\nc\nd"), 1, 3, result), 1);
  EXPECT_EQ(result.toQString(), "b\nc");
}

// A pass that fails is dropped whole when its loop catches the failure; otherwise the whole page
// is given up.
TEST(staticHtml, AFailingPassWritesNothingOfItselfAndIsShown) {
  // The journal is shared by the process, so messages of earlier tests must not count here.
  quilcoreEngineControl()->clearJournal();
  PStaticHtml engine(nullptr);
  // The flag makes the loop catch a failing pass; the second engine below leaves it out.
  addTestObjects(engine, true);
  // For B the text "<tr>B:" comes before the failing tag, yet none of it remains in the page.
  EXPECT_EQ(expand(engine, "<%do parts%><tr><%item_name%>:<%boom%></tr><%loop parts%>").toQString(),
            "<tr>A:ok</tr>");
  const std::vector<std::string> journal = coreJournal();
  ASSERT_EQ(journal.size(), 1u);
  // The literal is split after \xc3\xbc because the following b is a hex digit and would be read
  // as part of the escape.
  EXPECT_EQ(journal[0],
            "PMessage mode=0x30 answer=1 text=Der Eintrag /parts/B konnte nicht in die Seite \xc3\xbc"
            "bernommen werden.");
  // Without a loop that catches it, the page fails whole: the result stays as it was.
  PStaticHtml unguarded(nullptr);
  addTestObjects(unguarded);
  PString result("before");
  const PStaticItemT root = reportTree();
  const PStringList lines = linesOf("<%do parts%><%boom%><%loop parts%>");
  EXPECT_EQ(unguarded.MakeHtmlPage(root, root, lines, 0, 1, result), 0);
  // The pass for A succeeded before B failed, and its output is withheld too.
  EXPECT_EQ(result.toQString(), "before");
  EXPECT_EQ(str(unguarded.GetLastError()), "boom");
}

TEST(staticHtml, PreviewsAreWrittenOncePerItemIntoThePictureFolder) {
  guiApp();
  const QString folder = freshFolder("html_previews");
  // The picture is twice as wide as high, so fitting it into the square default size leaves a
  // margin that the pixel checks below can see.
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(folder + "/source.png"));
  const PStaticItemT root = reportTree();
  for (const PStaticItemT& part : childrenOf(root)) part->setValue(displayKey(18, 1), folder + "/source.png");
  countingHtmlC engine;
  addTestObjects(engine);
  // The folder is set before the first expansion because preview tags write their files while the
  // page is being made.
  engine.SetBaseDest(PString(folder + "/pics"));
  const QString page =
      expand(engine,
             "<%do parts%><img src=\"pics/<%preview%>\"> <%preview%> <%preview 16 8%>\n<%loop parts%>", root)
          .toQString();
  // Two parts with three preview tags each make six tags but four files, since a repeated item and
  // size reuses its picture. The test must stop on a mismatch, as targets is indexed below.
  ASSERT_EQ(engine.targets.size(), 4) << page.toStdString();
  // Asked again in a later page of the same engine: no picture is written again.
  expand(engine, "<%do parts%><%preview%><%loop parts%>", root);
  EXPECT_EQ(engine.targets.size(), 4);
  QStringList names;
  for (const QString& target : engine.targets) {
    // Files go into the picture folder while the page holds just their names, so the template
    // itself supplies the "pics/" in front.
    EXPECT_EQ(QFileInfo(target).absolutePath(), folder + "/pics");
    names << QFileInfo(target).fileName();
    EXPECT_TRUE(page.contains(QFileInfo(target).fileName()));
  }
  names.removeDuplicates();
  // Item and size both enter into the name, or one picture would overwrite another.
  EXPECT_EQ(names.size(), 4);
  const QImage written(engine.targets[0]);
  EXPECT_EQ(written.size(), QSize(64, 64));
  EXPECT_EQ(QImage(engine.targets[1]).size(), QSize(16, 8));
  EXPECT_EQ(QColor(written.pixel(32, 32)), QColor(Qt::red));
  // Undistorted, the 20 by 10 source fills 64 by 32 of the square: row 32 lies in the red picture
  // and row 2 in the white margin.
  EXPECT_EQ(QColor(written.pixel(32, 2)), QColor(Qt::white));
  // No temporary file stays beside the pictures.
  EXPECT_EQ(QDir(folder + "/pics").entryList(QDir::Files).size(), 4);
  // A picture that cannot be read leaves the tag unresolved and is not asked again.
  const PRefPtr<IndexTreeDisplayItemCustomC> broken = customItem("broken");
  broken->setValue(displayKey(18, 1), folder + "/missing.png");
  EXPECT_EQ(expand(engine, "[<%preview%>][<%preview%>]", PStaticItemT(broken.data())).toQString(), "[][]");
  // The count rises from 4 to 5 although the tag stands there twice, so the failed attempt is
  // remembered.
  EXPECT_EQ(engine.targets.size(), 5);
}

// Lines and columns count from 1 and name the start of the offending tag, while the place of a bad
// UTF-8 byte counts from 0.
TEST(staticHtml, BadTemplatesAreRefusedWithTheirPlace) {
  struct caseS {
    QByteArray text;
    QString message;
  };
  // Some columns worked out: <%if a%> and <%else%> take eight characters each, so the second else
  // starts at 17, and the 65th nested if starts at 64 * 8 + 1 = 513. The UTF-8 cases are a byte
  // that never occurs, an overlong form, a surrogate and a sequence cut short, each reported at
  // its first byte.
  const caseS cases[] = {
      {"a\n  <%item_name", "line 2, column 3: the tag is not closed (no %>)"},
      {"<%key \"a%>", "line 1, column 1: the tag's quoted parameter is not closed (no \" before %>)"},
      {"x <%  %>", "line 1, column 3: the tag has no key"},
      {"<%key \"a\"b%>", "line 1, column 1: a quoted parameter runs into other text (no blank after its \")"},
      {"<%key a\"b\" c%>",
       "line 1, column 1: a quotation mark inside a parameter (quote the whole parameter)"},
      {"<%\"key\"%>", "line 1, column 1: a tag starts with its key, not with a quoted text"},
      {"<%do a%>\n<%loop b%>", "line 2, column 1: \"loop b\" closes \"do a\" of line 1"},
      {"<%loop a%>", "line 1, column 1: \"loop a\" has no \"do a\" open"},
      {"<%if x%><%loop a%>",
       "line 1, column 9: \"loop a\" has no \"do a\" open (the open block is the \"if\" of line 1)"},
      {"\n\n <%do a%>", "line 3, column 2: \"do a\" has no \"loop a\""},
      {"<%do%>", "line 1, column 1: \"do\" takes one name: <%do name%>"},
      {"<%do a b%><%loop a b%>", "line 1, column 1: \"do\" takes one name: <%do name%>"},
      {"<%if%>", "line 1, column 1: \"if\" needs the tag it tests: <%if key%>"},
      {"<%if a%>", "line 1, column 1: the \"if\" has no \"endif\""},
      {"<%endif%>", "line 1, column 1: \"endif\" has no \"if\" open"},
      {"<%do a%><%else%>",
       "line 1, column 9: \"else\" has no \"if\" open (the open block is the \"do a\" of line 1)"},
      {"<%if a%><%else%><%else%><%endif%>", "line 1, column 17: a second \"else\" for the \"if\" of line 1"},
      {"<%if a%><%endif x%>", "line 1, column 9: \"endif\" takes no parameter"},
      {"ok \xff", "the template is no UTF-8 text (byte 3)"},
      {"\xc0\xaf", "the template is no UTF-8 text (byte 0)"},
      {"\xed\xa0\x80", "the template is no UTF-8 text (byte 0)"},
      {"cut \xe2\x82", "the template is no UTF-8 text (byte 4)"},
      {QByteArray("<%if a%>").repeated(65), "line 1, column 513: blocks are nested deeper than 64"},
  };
  for (const caseS& c : cases) {
    QString message;
    EXPECT_FALSE(geomcoreCheckTemplate(c.text, message)) << c.text.toStdString();
    EXPECT_EQ(message, c.message) << c.text.toStdString();
  }
  QString message;
  // Exactly 64 open blocks are still accepted; together with the case of 65 above this fixes the
  // limit.
  EXPECT_TRUE(geomcoreCheckTemplate(
      QByteArray("<%if a%>").repeated(64) + QByteArray("<%endif%>").repeated(64), message))
      << message.toStdString();
  // A byte order mark, a non-ASCII quoted parameter and a CRLF line end are accepted.
  EXPECT_TRUE(geomcoreCheckTemplate("\xef\xbb\xbf<%key \"M\xc3\xbcller\"%>\r\n", message))
      << message.toStdString();
}

// The three failures are a missing file, a broken block and wrong encoding. Each must return 0,
// keep the caller's text and put the path before the reason.
TEST(staticHtml, AFileThatCannotBeUsedLeavesTheResultAndIsShownWhenAsked) {
  const QString folder = freshFolder("html_bad");
  struct caseS {
    QString file;
    QByteArray bytes;  // none: the file is missing
    QString message;
  };
  const caseS cases[] = {
      {"missing.html", QByteArray(), ": the template cannot be opened: No such file or directory"},
      {"broken.html", "<p>\n<%do lines%>\n", ": line 2, column 1: \"do lines\" has no \"loop lines\""},
      {"latin1.html", "Gr\xfc\xdf", ": the template is no UTF-8 text (byte 2)"},
  };
  for (const caseS& c : cases) {
    const QString path = folder + "/" + c.file;
    // A null byte array means that no file is written, which gives the case of the missing
    // template.
    if (!c.bytes.isNull()) {
      // The file object ends with this block, which closes the file and flushes its bytes before
      // the engine reads it.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.bytes);
    }
    // The error is the same both times; the flag decides just whether a message is shown as well.
    for (const bool show : {false, true}) {
      // Cleared for each round, so that the count below covers this one call.
      quilcoreEngineControl()->clearJournal();
      PStaticHtml engine(nullptr);
      PString result("before");
      const PStaticItemT root = reportTree();
      EXPECT_EQ(engine.MakeHtmlPage(PString(path), result, root, root, show), 0);
      EXPECT_EQ(result.toQString(), "before");
      EXPECT_EQ(engine.GetLastError().toQString(), path + c.message);
      const std::vector<std::string> journal = coreJournal();
      ASSERT_EQ(journal.size(), show ? 1u : 0u) << c.file.toStdString();
      if (show) {
        EXPECT_EQ(QString::fromStdString(journal[0]),
                  "PMessage mode=0x30 answer=1 text=Die HTML-Vorlage kann nicht verwendet werden: " + path +
                      c.message);
      }
    }
  }
}

// Two limits end a runaway page, one on steps and one on length, and either leaves the result as
// it was.
TEST(staticHtml, HugeAndRunawayExpansionsEndWithAnError) {
  struct caseS {
    const char* what;
    long long count;
    QString text;
    QString message;
  };
  // Empty passes never lengthen the page, so only the step limit can stop them. The second case
  // asks for 65536 passes of 1024 characters, 67108864 in total, and reaches the length limit of
  // 33554432 after half of them. The counts are long long because 1 << 40 does not fit an int.
  const caseS cases[] = {
      {"a loop of empty passes", 1LL << 40, "<%do times%><%loop times%>",
       "the expansion takes more than 1048576 steps"},
      {"a page too long", 1LL << 16, "<%do times%>" + QString(1024, 'x') + "<%loop times%>",
       "the page grows beyond 33554432 characters"},
  };
  for (const caseS& c : cases) {
    PStaticHtmlBase engine;
    engine.AddUserObject(new countLoopC(&engine, c.count));
    PString result("before");
    const PStaticItemT root = reportTree();
    const PStringList lines = linesOf(c.text);
    EXPECT_EQ(engine.MakeHtmlPage(root, root, lines, 0, int(lines.size()), result), 0) << c.what;
    EXPECT_EQ(result.toQString(), "before") << c.what;
    EXPECT_EQ(engine.GetLastError().toQString(), c.message) << c.what;
    // The engine is usable again afterwards.
    PString next;
    // The same engine expands again at once, so the counts of the failed page are not carried
    // over.
    EXPECT_EQ(engine.MakeHtmlPage(root, root, linesOf("ok"), 0, 1, next), 1) << c.what;
    EXPECT_EQ(next.toQString(), "ok");
  }
}

TEST(staticHtml, UnresolvedTagsLeaveADebugLine) {
  // Qt takes the message handler as a plain function pointer, so the lambda cannot capture
  // anything; a static list is within its reach. It outlives the test, hence the clear() when the
  // test is repeated in one process.
  static QStringList logged;
  logged.clear();
  QLoggingCategory::setFilterRules("geomcore.html.debug=true");
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // The category filter keeps debug lines of other code out of the list.
        if (type == QtDebugMsg && QString(context.category) == "geomcore.html") logged << message;
      });
  PStaticHtmlBase engine;
  EXPECT_EQ(expand(engine, "a\n[<%nothing here%>]").toQString(), "a\n[]");
  // Handler and filter rules are process-wide and are put back before the check, so later tests
  // log as usual.
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules("");
  // The resolved text gives no hint of the missing tag, so the log line has to name both the tag
  // and its line, counted from 1.
  EXPECT_EQ(logged, QStringList{"line 2: the tag \"nothing here\" is not resolved"});
}

}  // namespace
