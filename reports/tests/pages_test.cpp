// The template objects of the report pages on the page engine: each tag and loop against items of
// the page catalog (data/pages.catalog), a page compared with its expected text and read in the
// web engine, failing lines, a catalog without ERP link, and how often "do sources" lets the
// application process its events.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <stdexcept>
#include <string>
#include <vector>

#include "geomcore/IndexTreeC.h"
#include "geomcore/PStaticHtml.h"
#include "geomcore/geomcoreCatalog.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "manager/ReportDataC.h"
#include "pages/reportTemplateObjects.h"
#include "quilcore/quilcoreEngineControl.h"
#include "reportTestSupport.h"
#include "variables/VariableResolverSetC.h"

// Expands small template texts and one whole page through a real PStaticHtml engine and compares
// the resulting text. The fixture loads a catalog, fills the report data, then builds the resolver
// set and the engine whose objects point to both. Tests make display items from catalog nodes and
// pass them to expand or expandPage, which record a failure with the engine's last error if the
// rendering does not succeed. Counters and event timing live as long as an engine, so a test that
// needs them at their start calls freshEngine. The catalog is shared by the process, which is why
// TearDown puts the sample catalog back.
extern "C" const quilcoreEngineControlS* quilcoreEngineControl();

// Googletest finds this by the argument's namespace, so it has to stand in the global one beside
// QString and not in the unnamed namespace below. Failures then show readable text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using itemP = PRefPtr<IndexTreeDisplayItemI>;

QString dataFile(const char* name) { return QStringLiteral(QUIL_SOURCE_DIR "/reports/tests/data/") + name; }

QString readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened is recorded as a failure, but the function still goes on and
  // returns an empty text.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

// Throws for the line item named "Nuts": a line whose block fails.
class failingTagC : public PStaticUserObjBase {
 public:
  explicit failingTagC(PStaticHtmlBase* engine) : PStaticUserObjBase(engine) { objType_ = 4; }
  int ResolveTag(const PStaticItemT&, const PStaticItemT& line, const PString& tag,
                 PString& result) override {
    // Answering 0 leaves every tag other than "boom" unhandled by this object; 1 comes with a
    // result.
    if (!engine_->CompareKey(tag, "boom")) return 0;
    if (line && line->getName() == "Nuts") throw std::runtime_error("boom");
    result = PString("ok");
    return 1;
  }
};

// A page engine with the nine objects registered as every report page gets them, the pictures
// going to a temporary folder.
class pagesTest : public reportHostTest {
 protected:
  // The order matters: the base fixture comes first, then the catalog the items are looked up in,
  // then the variables, and last the engine, whose objects receive the address of data_.
  void SetUp() override {
    reportHostTest::SetUp();
    useCatalog(catalog());
    // The last argument becomes the prefix and the third the unit: this one is listed as "S.N"
    // with "[mm]", the next as "erp.PRICE" with an empty "[]".
    data_.addVariables({ReportVariableC("N", QString::fromUtf8("L\xc3\xa4nge & Breite"), "mm", "S"),
                        ReportVariableC("PRICE", "Preis", "", "erp")});
    freshEngine();
  }
  // A new rendering: a new engine and resolver set with new objects.
  void freshEngine() {
    // The old engine goes before the old resolver set, because its VariableFieldC was given a
    // plain pointer to that set.
    engine_.reset();
    resolvers_ = std::make_unique<VariableResolverSetC>(&data_);
    engine_ = std::make_unique<PStaticHtml>(nullptr);
    engine_->SetBaseDest(pics());
    engine_->AddUserObject(new SubdirsLoopC(engine_.get()));
    // The pointer is kept so that a test can set the clock and the event hook; each new engine
    // brings a new object, so settings made before are lost.
    sources_ = new SourcesLoopC(engine_.get());
    engine_->AddUserObject(sources_);
    engine_->AddUserObject(new LinesLoopC(engine_.get()));
    engine_->AddUserObject(new DistanceFieldC(engine_.get()));
    engine_->AddUserObject(new CommonReportTagsC(engine_.get()));
    engine_->AddUserObject(new BitmapConditionLoopC(engine_.get()));
    engine_->AddUserObject(new RgbFieldC(engine_.get()));
    engine_->AddUserObject(new VariableLoopC(engine_.get(), &data_));
    engine_->AddUserObject(new VariableFieldC(resolvers_.get(), engine_.get()));
  }
  // Releases the engine before the resolver set it points to, then loads the sample catalog again
  // so that later tests in the process do not see this one.
  void TearDown() override {
    engine_.reset();
    resolvers_.reset();
    geomcoreSetCatalogFixture(reportSampleCatalog().c_str());
    geomcoreReloadCatalog();
    reportHostTest::TearDown();
  }
  // SetUp calls this on the finished object, so a derived fixture can choose another catalog by
  // overriding it.
  virtual const char* catalog() const { return "pages.catalog"; }
  static void useCatalog(const char* name) {
    geomcoreSetCatalogFixture(dataFile(name).toLocal8Bit().constData());
    geomcoreReloadCatalog();
    // An ASSERT needs a function returning void, and it leaves only this function: SetUp continues
    // after a failed load.
    ASSERT_EQ(IndexTreeC::instance()->getMessage(), "") << name;
  }
  QString pics() const { return QDir(user_.path()).filePath("pics"); }

  // The item of a catalog node, with a line id when it stands for a table line.
  static itemP nodeItem(const char* path, int lineId = -1) {
    IndexTreeNodeC* node = IndexTreeC::instance()->findNode(path);
    EXPECT_TRUE(node) << path;
    const itemP item(new IndexTreeDisplayItemC(node));
    if (lineId >= 0) {
      item->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(lineId));
      item->setDisplayValue(displayIndex(displayKeys::subLineId), QVariant(0));
    }
    return item;
  }
  static itemP customItem(const std::vector<itemP>& children) {
    auto* item = new IndexTreeDisplayItemCustomC;
    // The reference is taken before children are added, so the item is owned from the start and is
    // released if adding one throws.
    const itemP held(item);
    for (const itemP& child : children) item->addChild(child);
    return held;
  }
  // The report root: three folders, two bolts' lines (the first with a distance) and the nuts.
  static itemP reportRoot() {
    // Folders and parts alternate on purpose: each loop has to pick out its own kind and count it
    // without gaps, giving 1 to 3 for the folders and 1 to 3 for the lines.
    const itemP first = nodeItem("cat/P/Bolts", 1);
    first->setDisplayValue(displayIndex(displayKeys::distance, displayKeys::distanceBest), QVariant(0.125));
    return customItem({nodeItem("cat/P/F1"), first, nodeItem("cat/P/F2"), nodeItem("cat/P/Bolts", 3),
                       nodeItem("cat/P/F3"), nodeItem("cat/P/Nuts")});
  }

  // The template text expanded for the items (node and line).
  QString expand(const QString& text, const itemP& node, const itemP& line) {
    PString result;
    // The engine takes a list of lines and a range in it, so the text is split and passed from 0
    // to its full size.
    const QStringList split = text.split('\n');
    const PStringList lines(split.begin(), split.end());
    EXPECT_EQ(engine_->MakeHtmlPage(node, line, lines, 0, int(lines.size()), result), 1)
        << engine_->GetLastError().toQString().toStdString();
    return result.toQString();
  }
  QString expandPage(const itemP& root) {
    PString result;
    // The root serves both as node and as line, so tags outside any loop also have an item.
    EXPECT_EQ(engine_->MakeHtmlPage(dataFile("pages/report.html"), result, root, root, false), 1)
        << engine_->GetLastError().toQString().toStdString();
    return result.toQString();
  }

  // Members are destroyed in reverse order, so the engine goes first, then the resolver set, then
  // the data they point to. Keep this order.
  ReportDataC data_;
  std::unique_ptr<VariableResolverSetC> resolvers_;
  std::unique_ptr<PStaticHtml> engine_;
  // Valid only until engine_ is reset; freshEngine sets it anew.
  SourcesLoopC* sources_ = nullptr;  // owned by the engine
};

// One tag text, the item it is expanded for and the exact text expected.
struct tagCaseS {
  const char* tag;
  const char* part;  // the line item's node; null: no line item
  int lineId;        // -1: none
  const char* expected;
};

// Colour parts are limited to 0 to 255: 300, -5 and 16 become ff, 00 and 10. A part that is no
// number, or a count other than three, gives nothing. A description of 27 letters gets a break
// mark while one of 26 does not, and the picture name replaces the slash and colon of "A/B:C" with
// underscores.
TEST_F(pagesTest, TagsOfALineGiveTheirEscapedTexts) {
  const tagCaseS cases[] = {
      {"<%rgb 300 -5 16%>", nullptr, -1, "#ff0010"},
      {"<%rgb 255 128 0%>", nullptr, -1, "#ff8000"},
      {"<%rgb 12a 1 2%>", nullptr, -1, ""},
      {"<%rgb 1 2%>", nullptr, -1, ""},
      {"<%rgb 1 2 3 4%>", nullptr, -1, ""},
      {"<%match_percent%>", "cat/P/Bolts", 3, ""},
      {"<%part_description%>", "cat/P/Bolts", 1, "Zwei Worte"},
      {"<%part_description%>", "cat/P/Bolts", 2, "&lt;b&gt;fett&lt;/b&gt;"},
      {"<%part_description%>", "cat/P/Bolts", 3, "abcdefghijklmnopqrstuvwxyza<wbr>"},
      {"<%part_description%>", "cat/P/Bolts", 4, "abcdefghijklmnopqrstuvwxyz"},
      {"<%part_description%>", "cat/P/Nuts", -1, "Mutter &lt;M8&gt; &amp; Scheibe"},
      {"<%classification%>|<%classid%>|<%lineid%>|<%linesubid%>", "cat/P/Bolts", 4, "A/B:C|Bolts|4|0"},
      {"<%cat_id%>|<%cat_name%>", "cat/P/Bolts", 1, "A/B:C|P"},
      {"<%cat_preview%>", "cat/P/Bolts", 1, "A_B_C.png"},
      {"<%cat_preview%>", "cat/A/PA", -1, "default.jpg"},
      {"<%child_count%>", "cat/P/Bolts", 1, "0"},
      {"<%state_text%>|<%state_bitmap%>", "cat/P/Bolts", 1, "teuer &amp; &lt;rot&gt;|expensive.png"},
      {"<%state_text%>|<%state_bitmap%>", "cat/P/Bolts", 3, "gesperrt|blocked.png"},
      {"<%state_text%>|<%state_bitmap%>", "cat/P/Bolts", 4, "|"},
      {"<%variable erp.PRICE%>", "cat/P/Bolts", 1, "12"},
      {"<%variable%>", "cat/P/Bolts", 1, ""},
      {"<%current_variable name%>", "cat/P/Bolts", 1, ""},
  };
  for (const tagCaseS& c : cases) {
    const itemP line = c.part ? nodeItem(c.part, c.lineId) : itemP();
    EXPECT_EQ(expand(c.tag, line, line), c.expected)
        << c.tag << " for " << (c.part ? c.part : "no item") << " " << c.lineId;
  }
  const itemP line = nodeItem("cat/P/Bolts", 1);
  line->setDisplayValue(displayIndex(displayKeys::distance, displayKeys::distanceBest), QVariant(0.125));
  EXPECT_EQ(expand("<%match_percent%>", line, line), "88");
  // The pictures were copied once, under the names given.
  EXPECT_EQ(QDir(pics()).entryList(QDir::Files, QDir::Name),
            QStringList({"A_B_C.png", "blocked.png", "expensive.png"}));
}

TEST_F(pagesTest, ThePreviewIsCopiedOnlyWhenMissing) {
  const itemP line = nodeItem("cat/P/Bolts", 1);
  EXPECT_EQ(expand("<%cat_preview%>", line, line), "A_B_C.png");
  const QString copy = QDir(pics()).filePath("A_B_C.png");
  ASSERT_TRUE(QFileInfo::exists(copy));
  // A file of that name stays as it is: a second line of the catalog copies nothing.
  QFile file(copy);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The content differs from the real picture, so a second copy would show in the last check.
  file.write("kept");
  file.close();
  const itemP other = nodeItem("cat/P/Bolts", 3);
  EXPECT_EQ(expand("<%cat_preview%>", other, other), "A_B_C.png");
  EXPECT_EQ(readFile(copy), "kept");
}

// An engine without pictures folder (a mail's body) names the picture but copies nothing: the
// name would be one of the working folder.
TEST_F(pagesTest, WithoutPicturesFolderNothingIsCopied) {
  QTemporaryDir working;
  ASSERT_TRUE(working.isValid());
  // The working folder belongs to the whole process, so it is remembered here and set back at the
  // end, before the temporary folder is removed.
  const QString was = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(working.path()));
  engine_->SetBaseDest(PString());
  const itemP line = nodeItem("cat/P/Bolts", 1);
  EXPECT_EQ(expand("<%cat_preview%>|<%state_bitmap%>", line, line), "A_B_C.png|expensive.png");
  // Folders are listed too, so a newly made pictures folder would also be noticed.
  EXPECT_EQ(QDir(working.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
  QDir::setCurrent(was);
}

TEST_F(pagesTest, ChildDumpListsThePartChildrenOfTheNode) {
  const itemP pa = nodeItem("cat/A/PA", 5);
  const itemP pb = nodeItem("cat/B/PB", 6);
  const itemP node = customItem({nodeItem("cat/P/F1"), pa, pb});
  // Each part gives four values, the last two being its line id, here 5 and 6, and the sub-line id
  // 0 from nodeItem. The folder F1 adds nothing.
  EXPECT_EQ(expand("<%child_dump%>", node, node), "A,1,5,0,B,2,6,0");
  const itemP folders = customItem({nodeItem("cat/P/F1")});
  // The brackets show that the tag was replaced by nothing and not left standing in the text.
  EXPECT_EQ(expand("[<%child_dump%>]", folders, folders), "[]");
}

TEST_F(pagesTest, APageShowsItsLoopsInTheWebEngine) {
  const itemP root = reportRoot();
  const QString page = expandPage(root);
  EXPECT_EQ(page, readFile(dataFile("pages/report.expected")));

  QWebPage web;
  // Parsing the page undoes the escaping, so the texts read below must equal the catalog's
  // originals, such as "Mutter <M8> & Scheibe".
  web.mainFrame()->setHtml(page);
  QWebFrame* frame = web.mainFrame();
  QStringList folders, counters;
  for (const QWebElement& e : frame->findAllElements("li.folder")) {
    folders << e.toPlainText();
    // The first number counts within the loop block, the second over the whole life of the engine.
    counters << e.attribute("data-n") + "/" + e.attribute("data-g");
  }
  EXPECT_EQ(folders, QStringList({"F1", "F2", "F3"}));
  EXPECT_EQ(counters, QStringList({"1/1", "2/2", "3/3"}));
  QStringList lines;
  for (const QWebElement& e : frame->findAllElements("tr.line"))
    lines << e.attribute("data-n") + "|" + e.attribute("data-price") + "|" +
                 e.findFirst("td.desc").toPlainText() + "|" + e.findFirst("td.state").toPlainText() + "|" +
                 e.findFirst("td.pct").toPlainText() + "|" + e.findFirst("td.cat").toPlainText() + "|" +
                 e.findFirst("td.catname").toPlainText();
  // The nuts have no price, state or distance, so those columns stay empty while the row itself is
  // kept.
  EXPECT_EQ(lines, QStringList({"1|12|Zwei Worte|teuer & <rot>|88|A_B_C.png|P",
                                "2|5|abcdefghijklmnopqrstuvwxyza|gesperrt||A_B_C.png|P",
                                "3||Mutter <M8> & Scheibe|||A_B_C.png|P"}));
  // A break mark leaves no trace in the plain text, so it is counted as an element.
  EXPECT_EQ(frame->findAllElements("td.desc wbr").count(), 1);
  QStringList variables;
  for (const QWebElement& e : frame->findAllElements("li.variable"))
    variables << e.attribute("data-name") + "|" + e.toPlainText();
  EXPECT_EQ(variables,
            QStringList({QString::fromUtf8("S.N|L\xc3\xa4nge & Breite [mm]"), "erp.PRICE|Preis []"}));
  EXPECT_EQ(frame->findFirstElement("#outside").toPlainText(), "");
  QStringList states;
  for (const QWebElement& e : frame->findAllElements("li.state"))
    states << e.findFirst("img").attribute("src") + "|" + e.toPlainText();
  EXPECT_EQ(states, QStringList({"../pics/expensive.png|teuer & <rot>", "../pics/blocked.png|gesperrt"}));
  EXPECT_EQ(frame->findFirstElement("#colour").toPlainText(), "#ff0010");

  // The global counter goes on over the next page of the rendering; the block's counter restarts.
  QWebPage next;
  // The same engine expands the page again, so the three folders get 4 to 6 as global numbers.
  next.mainFrame()->setHtml(expandPage(root));
  counters.clear();
  for (const QWebElement& e : next.mainFrame()->findAllElements("li.folder"))
    counters << e.attribute("data-n") + "/" + e.attribute("data-g");
  EXPECT_EQ(counters, QStringList({"1/4", "2/5", "3/6"}));
}

TEST_F(pagesTest, AFailingLineIsReportedAndTheLoopGoesOn) {
  engine_->AddUserObject(new failingTagC(engine_.get()));
  // Earlier messages are dropped so that the journal holds only what this expansion reports.
  quilcoreEngineControl()->clearJournal();
  const itemP node = customItem({nodeItem("cat/P/Bolts", 1), nodeItem("cat/P/Nuts"), nodeItem("cat/A/PA")});
  // The block of the nuts vanishes whole, including the "2:" that stands before the failing tag,
  // yet the line is still counted: PA gets 3.
  EXPECT_EQ(expand("<%do lines%><%line_counter%>:<%item_name%>=<%boom%>;<%loop lines%>", node, node),
            "1:Bolts=ok;3:PA=ok;");
  const std::vector<std::string> journal = coreJournal();
  ASSERT_EQ(journal.size(), 1u);
  const std::string path = nodeItem("cat/P/Nuts")->getResolvedPath().toQString().toStdString();
  // The literal is split after \xbc because the following letters "be" are hexadecimal digits and
  // would otherwise be read as part of the escape.
  EXPECT_EQ(journal[0], "PMessage mode=0x30 answer=1 text=Der Eintrag " + path +
                            " konnte nicht in die Seite \xc3\xbc"
                            "bernommen werden.");
}

// With a step of 4 the sources come at 0, 4, 8, 12 and so on. The first one processes events; 4
// and 8 are too soon after 0, and 12 is the next that is due, so sources 1, 4, 7 and 10 remain. A
// gap of exactly 10 is enough.
TEST_F(pagesTest, SourcesProcessEventsAtMostOncePerTenMilliseconds) {
  // Source k of ten is expanded at the time (k - 1) × step; the hook notes which source it precedes.
  struct caseS {
    int64_t step;
    std::vector<int> expected;
  };
  const caseS cases[] = {
      {4, {1, 4, 7, 10}}, {10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {25, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
  for (const caseS& c : cases) {
    // A new engine has no time of last processing from the case before. It also drops the earlier
    // lambdas, which refer to variables of an iteration that has ended.
    freshEngine();
    int64_t now = 0;
    int source = 0;
    std::vector<int> processed;
    // Each reading moves the time on and counts a source, so the expected lists hold only if the
    // loop reads the clock exactly once per source.
    sources_->setClock([&] {
      const int64_t time = now;
      now += c.step;
      ++source;
      return time;
    });
    // The hook runs after the reading for a source, so the number it notes is that of the source
    // about to be expanded.
    sources_->setEventHook([&] { processed.push_back(source); });
    PRefPtr<IndexTreeDisplayItemCustomSourcesC> line(new IndexTreeDisplayItemCustomSourcesC);
    QString expected;
    for (int i = 0; i < 10; ++i) {
      line->addSource(nodeItem("cat/P/Bolts", i + 1));
      expected += QString::number(i + 1) + (i < 9 ? "+" : "");
    }
    // The helpers take the base item type, so a second reference to the same object is made from
    // the plain pointer.
    const itemP node(line.operator->());
    // The condition leaves out the plus after the last source, giving 1+2 and so on up to 10.
    EXPECT_EQ(expand("<%do sources%><%lineid%><%if loop_last%>+<%endif%><%loop sources%>", node, node),
              expected);
    EXPECT_EQ(processed, c.expected) << "step " << c.step;
  }
}

// The page catalog without ERP link: no feature parser, so no condition holds.
class pagesWithoutErpTest : public pagesTest {
 protected:
  const char* catalog() const override { return "pages-noerp.catalog"; }
};

TEST_F(pagesWithoutErpTest, PagesShowNoStates) {
  const itemP line = nodeItem("cat/P/Bolts", 3);
  // With the ERP link this same line shows "gesperrt" and blocked.png.
  EXPECT_EQ(expand("[<%state_text%>|<%state_bitmap%>]", line, line), "[|]");
  EXPECT_EQ(expand("[<%do states%><%state_text%>;<%loop states%>]", line, line), "[]");
  // The description still appears, so the empty states do not come from a line that was not found.
  EXPECT_EQ(expand("<%part_description%>", line, line), "abcdefghijklmnopqrstuvwxyza<wbr>");
  EXPECT_FALSE(QFileInfo::exists(QDir(pics()).filePath("blocked.png")));
}

}  // namespace
