// The kanban report's summary: the catalogs and line counts of the summary item, the tags
// "kanban_chart", "company_name" and "company_logo" (asked directly and expanded by the page
// engine), and the installed summary page in the web engine with a catalog name that would end
// its script.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QVariant>
#include <QWebFrame>
#include <memory>

#include "geomcore/IndexTreeC.h"
#include "geomcore/PStaticHtml.h"
#include "items/IndexTreeDisplayItemChildrenRangeC.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "kanbanTestSupport.h"
#include "manager/ReportDataC.h"
#include "purchasing/KanbanReportSummaryGeneratorC.h"
#include "purchasing/KanbanSearchC.h"
#include "reportPagesTestSupport.h"

namespace {

using kanbanTests::kanbanTest;
using reportPages::loadedPageC;
using itemP = PRefPtr<IndexTreeDisplayItemI>;

// Builds small item trees by hand, has the generator condense them into a summary item, and checks
// that item both as data and as the text its tags give. The value under "SUMMARY_CATALOGS" joins
// the two halves: the generator's test reads it through entriesOf, while the tag tests plant it
// themselves through summaryOf or itemWith. A tag is asked either directly on a resolver or
// through a page engine, which tells the resolver's own escaping from the engine's. Both ways read
// the fixture's data_, so a property has to be set before the tag is asked.
const char two[] = "{ label: \"Normteile\",  data: 2},{ label: \"Hydraulik\",  data: 1}";

// A path the catalog lacks is reported with its name, but the function goes on, because gtest's
// ASSERT macros cannot be used in a function that returns a value.
itemP projectItem(const char* path) {
  IndexTreeNodeC* node = IndexTreeC::instance()->findNode(path);
  EXPECT_NE(node, nullptr) << path;
  return itemP(new IndexTreeDisplayItemC(node));
}

// A root of groups, each holding lines of the projects given.
PRefPtr<IndexTreeDisplayItemChildrenRangeC> rootOf(const QList<QStringList>& groups) {
  const PRefPtr<IndexTreeDisplayItemChildrenRangeC> root(new IndexTreeDisplayItemChildrenRangeC(0, 0, true));
  for (const QStringList& lines : groups) {
    const PRefPtr<IndexTreeDisplayItemCustomSourcesC> group(new IndexTreeDisplayItemCustomSourcesC());
    for (const QString& path : lines) group->addChild(projectItem(path.toUtf8().constData()));
    // The pointer is typed by the group's own class, so the raw pointer is taken out and wrapped
    // again as the interface type.
    root->addChild(itemP(group.operator->()));
  }
  return root;
}

// The entries of a summary item as "name=count".
QStringList entriesOf(const itemP& summary) {
  const QVariant value = summary->getValue(displayIndex("SUMMARY_CATALOGS"));
  // QVariant::value gives a default-constructed object when the type does not match, so without
  // this check an item lacking the value would look like a summary without entries.
  EXPECT_EQ(value.userType(), qMetaTypeId<KanbanReportSummaryDataC>());
  QStringList texts;
  for (const KanbanSummaryEntry& entry : value.value<KanbanReportSummaryDataC>().entries)
    texts << entry.catalogName + "=" + QString::number(entry.lineCount);
  return texts;
}

// An item whose "SUMMARY_CATALOGS" is the value.
itemP itemWith(const QVariant& value) {
  const PRefPtr<IndexTreeDisplayItemCustomC> item(new IndexTreeDisplayItemCustomC());
  item->setDisplayValue(displayIndex("SUMMARY_CATALOGS"), value);
  return itemP(item.operator->());
}

// Bypasses the generator, so a count needs no lines behind it: {"Eins", 7} stands without seven
// projects.
itemP summaryOf(const QList<KanbanSummaryEntry>& entries) {
  KanbanReportSummaryDataC data;
  data.entries = entries;
  return itemWith(QVariant::fromValue(data));
}

class kanbanSummaryTest : public kanbanTest {
 protected:
  // The tag asked of a resolver over the report data: its answer and its result.
  std::pair<int, QString> resolve(const char* tag, const itemP& line, PStaticHtmlBase& engine) {
    // A resolver is made for each call and points at data_, so it sees the properties as they are
    // at that moment.
    KanbanReportSummaryValueResolverC resolver(&data_, &engine);
    PString result;
    const int answer = resolver.ResolveTag(line, line, PString(tag), result);
    // The text is handed back beside the answer so that a refused tag can also be checked for
    // leaving nothing in the result.
    return {answer, result.toQString()};
  }
  // The tag expanded by the page engine with the report type's template objects.
  QString expanded(const char* tag, const itemP& line) {
    PStaticHtml engine(nullptr);
    // The destination has to be set before the page is made, since the logo tag copies its picture
    // there.
    engine.SetBaseDest(pictures());
    QList<PStaticUserObjBase*> objects;
    // The report type is a temporary that ends with this statement, yet the objects are used
    // afterwards, so they must not refer back to it.
    KanbanSearchC().addUserObjects(&data_, &engine, objects);
    EXPECT_EQ(objects.size(), 1);
    for (PStaticUserObjBase* object : objects) engine.AddUserObject(object);
    PString result;
    // The first percent sign is no place marker, only "%1" is: "company_name" becomes
    // "<%company_name%>".
    EXPECT_EQ(engine.MakeHtmlPage(line, line, PStringList{PString(QString("<%%1%>").arg(tag))}, 0, 1, result),
              1);
    return result.toQString();
  }
  // Lies below the user folder, apart from setup_ with the suppliers' originals, so a copy found
  // here was put here by a tag.
  QString pictures() const { return user_.filePath("report/pics"); }

  // Starts fresh for each test, because gtest builds a new fixture every time, but keeps its
  // properties from step to step within one test.
  ReportDataC data_;
};

TEST_F(kanbanSummaryTest, CountsTheLinesOfEachCatalogsGroup) {
  struct caseS {
    const char* name;
    QList<QStringList> groups;
    QStringList entries;
  };
  // Lines are counted, not distinct projects: the same pump listed twice gives "Hydraulik=2". A
  // group without lines and one without a found catalog drop out entirely instead of showing up
  // with a count of 0.
  const caseS cases[] = {
      {"two catalogs",
       {{"cat/Normteile/Schrauben/M6", "cat/Normteile/Schrauben/M8"}, {"cat/Hydraulik/Pumpe"}},
       {"Normteile=2", "Hydraulik=1"}},
      // NONE names no class tree: the catalog "Ohne" is found by its own name only.
      {"a group without lines and one whose catalog is not found",
       {{}, {"cat/Ohne/X"}, {"cat/Hydraulik/Pumpe", "cat/Hydraulik/Pumpe"}},
       {"Hydraulik=2"}},
      {"no lines", {}, {}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    KanbanReportSummaryGeneratorC generator(&data_);
    const PRefPtr<IndexTreeDisplayItemChildrenRangeC> root = rootOf(c.groups);
    // The page writer's window on the lines does not count.
    root->setRange(1, 2);
    const itemP summary = generator.createSummaryItem(itemP(root.operator->()));
    // "No lines" still gives an item, one with an empty list; a null item is the answer to a null
    // root, checked after the loop.
    ASSERT_FALSE(summary.isNull());
    EXPECT_EQ(entriesOf(summary), c.entries);
    EXPECT_EQ(generator.getStepCount(), 0);
  }
  // The lookup by name succeeds only if the type was registered under exactly this text, which
  // declaring the metatype alone does not ensure at run time.
  EXPECT_EQ(QMetaType::type("KanbanReportSummaryDataC"), qMetaTypeId<KanbanReportSummaryDataC>());
  EXPECT_TRUE(KanbanReportSummaryGeneratorC(&data_).createSummaryItem(itemP()).isNull());
}

TEST_F(kanbanSummaryTest, TheChartTagGivesTheCatalogsAsScriptEntries) {
  data_.setProperty("Company", "Acme & <Söhne>");
  const itemP summary = summaryOf({{"Normteile", 2}, {"Hydraulik", 1}});
  PStaticHtml engine(nullptr);
  struct caseS {
    const char* tag;
    itemP line;
    int answer;
    QString result;
  };
  // The argument is matched ignoring case and further words after it are ignored, but a missing or
  // different argument is refused. An empty list of entries is resolved to an empty text with
  // answer 1, whereas an item without the value, a value of another type or a null item gives 0.
  // "company_names" shows that a tag has to match as a whole and not by its beginning.
  const caseS cases[] = {
      {"kanban_chart data", summary, 1, two},
      {"kanban_chart DATA", summary, 1, two},
      {"kanban_chart Data more", summary, 1, two},
      {"kanban_chart", summary, 0, ""},
      {"kanban_chart points", summary, 0, ""},
      {"kanban_chart data", summaryOf({}), 1, ""},
      {"kanban_chart data", summaryOf({{"Eins", 7}}), 1, "{ label: \"Eins\",  data: 7}"},
      {"kanban_chart data", itemWith(QVariant()), 0, ""},
      {"kanban_chart data", itemWith(QVariant(12)), 0, ""},
      {"kanban_chart data", itemP(), 0, ""},
      {"company_name", summary, 1, "Acme & <Söhne>"},
      {"company_names", summary, 0, ""},
      {"value SUMMARY_CATALOGS", summary, 0, ""},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(resolve(c.tag, c.line, engine), std::make_pair(c.answer, c.result));
  }
  // The chart is markup for the page's script; the name is escaped as any text.
  EXPECT_EQ(expanded("kanban_chart data", summary), two);
  // The resolver gave the raw name above, so these entities come from the page engine.
  EXPECT_EQ(expanded("company_name", summary), "Acme &amp; &lt;Söhne&gt;");
  // Without the property the name is empty, but resolved.
  data_ = ReportDataC();
  EXPECT_EQ(resolve("company_name", summary, engine), std::make_pair(1, QString()));
}

TEST_F(kanbanSummaryTest, LabelsAreScriptStrings) {
  // Quotes and backslashes would end or bend the string, and "<" has to go because an HTML parser
  // ends a script at "</script>" even inside a string. U+2028 and U+2029 counted as line ends in
  // older JavaScript and would break the literal. The last name holds "%1" and "%2", which must
  // come through unchanged; putting the name in before a later QString::arg would fill them.
  const struct {
    QString name, label;
  } cases[] = {
      {"a\"b</script>", "a\\\"b\\u003c/script\\u003e"},
      {"back\\slash 'single'", "back\\\\slash \\'single\\'"},
      {"two\nlines\r\tand\x01", "two\\nlines\\r\\tand\\u0001"},
      {QString("sep") + QChar(0x2028) + QChar(0x2029) + "<!-- & >",
       "sep\\u2028\\u2029\\u003c!-- \\u0026 \\u003e"},
      {"Größe 100%1 %2", "Größe 100%1 %2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KanbanReportSummaryValueResolverC::scriptString(c.name), c.label) << c.name.toStdString();
    PStaticHtml engine(nullptr);
    EXPECT_EQ(resolve("kanban_chart data", summaryOf({{c.name, 3}}), engine).second,
              "{ label: \"" + c.label + "\",  data: 3}");
  }
}

TEST_F(kanbanSummaryTest, TheSummaryPageReadsBackANameThatWouldEndItsScript) {
  const QString name = "a\"b</script><script>window.injected = 1;</script>";
  data_.setProperty("Company", "Acme");
  const itemP summary = summaryOf({{name, 3}, {"Zwei", 1}});
  PStaticHtml engine(nullptr);
  QList<PStaticUserObjBase*> objects;
  KanbanReportSummaryGeneratorC(&data_).addUserObjects(&engine, objects);
  // Has to be an ASSERT, since the next line takes the first object.
  ASSERT_EQ(objects.size(), 1);
  engine.AddUserObject(objects[0]);
  const QString templates = setup_.filePath("htmltemplates/reports/Kanban");
  PString page;
  ASSERT_EQ(engine.MakeHtmlPage(QDir(templates).filePath("html/summary.html"), page, summary, summary, false),
            1);
  // Written beside the template, where the page's script and style sheet are found.
  const QString path = QDir(templates).filePath("html/rendered.html");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(page.toQString().toUtf8());
  // Closing flushes the buffered text, so the browser reads the whole page.
  file.close();

  loadedPageC loaded(path);
  EXPECT_EQ(loaded.frame()->evaluateJavaScript("kanbanChart.length").toInt(), 2);
  EXPECT_EQ(loaded.frame()->evaluateJavaScript("kanbanChart[0].label").toString(), name);
  EXPECT_EQ(loaded.frame()->evaluateJavaScript("kanbanChart[0].data").toInt(), 3);
  EXPECT_EQ(loaded.frame()->evaluateJavaScript("kanbanChart[1].label").toString(), "Zwei");
  // An undefined variable arrives as an invalid QVariant; had the name's script run, the value
  // would be 1.
  EXPECT_FALSE(loaded.frame()->evaluateJavaScript("window.injected").isValid());
  EXPECT_EQ(loaded.count("script"), 2);  // the page's script file and the chart, nothing else
  // The page's script draws the chart from the array.
  const QStringList chart = loaded.texts("#catalog_chart");
  ASSERT_EQ(chart.size(), 1);
  EXPECT_TRUE(chart[0].startsWith(name + " #")) << chart[0].toStdString();
  EXPECT_EQ(loaded.texts("#summary_company"), QStringList{"Acme"});
}

TEST_F(kanbanSummaryTest, TheLogoIsCopiedOnceAndOnlyFromTheSuppliersFolder) {
  // A picture next to the suppliers' folder, which no logo name may reach.
  ASSERT_TRUE(QFile::copy(QDir(suppliersFolder()).filePath("acme.png"),
                          setup_.filePath("htmltemplates/reports/outside.png")));
  PStaticHtml engine(nullptr);
  engine.SetBaseDest(pictures());
  // The logo depends on the property and the folders alone, so a summary without entries will do.
  const itemP item = summaryOf({});
  const QString copied = QDir(pictures()).filePath("acme.png");

  data_.setProperty("CompanyLogo", "acme.png");
  EXPECT_EQ(resolve("company_logo", item, engine), std::make_pair(1, QString("acme.png")));
  ASSERT_TRUE(QFileInfo(copied).isFile());
  EXPECT_EQ(reportPages::readBytes(copied),
            reportPages::readBytes(QDir(suppliersFolder()).filePath("acme.png")));
  // A second page finds the copy: it is not copied again.
  {
    // Overwrites the copy with a marker text. A second copying would bring the picture's bytes
    // back, so finding the marker afterwards proves that the file was left alone.
    QFile file(copied);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the first copy");
  }
  EXPECT_EQ(resolve("company_logo", item, engine), std::make_pair(1, QString("acme.png")));
  EXPECT_EQ(reportPages::readBytes(copied), "the first copy");
  EXPECT_EQ(expanded("company_logo", item), "acme.png");

  // "../outside.png" really exists beside the suppliers' folder, so its refusal comes from the
  // name and not from a file that cannot be found.
  const struct {
    const char* name;
    QVariant logo;
  } unresolved[] = {{"a missing logo", "missing.png"},
                    {"a logo outside the folder", "../outside.png"},
                    {"a logo in a folder", "sub/acme.png"},
                    {"a logo behind a backslash", "..\\outside.png"},
                    {"the folder itself", ".."},
                    {"an empty name", ""},
                    {"no property", QVariant()}};
  for (const auto& u : unresolved) {
    SCOPED_TRACE(u.name);
    data_.setProperty("CompanyLogo", u.logo);
    EXPECT_EQ(resolve("company_logo", item, engine).first, 0);
  }
  EXPECT_EQ(QDir(pictures()).entryList(QDir::Files), QStringList{"acme.png"});
  // This is where a plain join of the pictures folder and "../outside.png" would have put the
  // copy.
  EXPECT_FALSE(QFileInfo::exists(QDir(pictures()).filePath("../outside.png")));

  // A text engine has no pictures folder to copy into.
  data_.setProperty("CompanyLogo", "acme.png");
  PStaticHtmlBase text;
  EXPECT_EQ(resolve("company_logo", item, text).first, 0);
}

TEST_F(kanbanSummaryTest, TheReportTypeGivesItsSummaryAndTagObjects) {
  KanbanSearchC generator;
  // The report type hands out a generator that the caller owns, hence the unique_ptr.
  std::unique_ptr<SummaryGeneratorI> summary(generator.createSummaryGenerator(&data_));
  EXPECT_NE(dynamic_cast<KanbanReportSummaryGeneratorC*>(summary.get()), nullptr);
  PStaticHtml engine(nullptr);
  QList<PStaticUserObjBase*> objects;
  // Both calls append to the same list and neither clears it, so one object from each makes two.
  summary->addUserObjects(&engine, objects);
  generator.addUserObjects(&data_, &engine, objects);
  ASSERT_EQ(objects.size(), 2);
  for (PStaticUserObjBase* object : objects) {
    EXPECT_NE(dynamic_cast<KanbanReportSummaryValueResolverC*>(object), nullptr);
    EXPECT_EQ(object->getObjType(), 4);
    EXPECT_EQ(object->getEngine(), &engine);
    // These objects were not added to the engine, so the test deletes them itself.
    delete object;
  }
  EXPECT_EQ(generator.createScriptObject(nullptr), nullptr);
}

}  // namespace
