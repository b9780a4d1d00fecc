// The record of a report and its file Report.xml: the writer's format and order, the reader's
// rules, the result set's order and a writer that says when it could not write.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <functional>

#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/IndexTreeDisplayItemDelegateFactoryC.h"
#include "items/IndexTreeDisplayItemFileC.h"
#include "items/displayKeys.h"
#include "manager/ReportDataC.h"
#include "reportTestSupport.h"

namespace {

using itemP = PRefPtr<IndexTreeDisplayItemI>;
using itemListT = QList<itemP>;

// QUIL_SOURCE_DIR is a string literal joined to the path when compiling, so the data files are
// read from the source tree and not from the folder the test runs in.
QString dataFile(const char* name) { return QStringLiteral(QUIL_SOURCE_DIR "/reports/tests/data/") + name; }

// A file that cannot be opened gives an empty array, just as an empty file does, so the callers
// check that a write succeeded before they compare two files.
QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ASSERT leaves only the function it stands in, and that function must return void. A failed
// write is therefore recorded here, but the calling test goes on.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// This function returns a value, so it can use EXPECT but not ASSERT: an unknown path is recorded
// as a failure and the null pointer still goes to the caller.
IndexTreeNodeC* nodeAt(const char* path) {
  IndexTreeNodeC* node = IndexTreeC::instance()->findNode(path);
  EXPECT_TRUE(node) << path;
  return node;
}

// A display item with line id, sub-line id and distance set as the search sets them; distance
// < 0: none.
template <class itemT>
itemP withValues(itemT* item, int lineId, int subLineId, double distance) {
  // The new item goes into the counted pointer before anything is set on it. Callers pass a fresh
  // object and keep only the pointer returned.
  const itemP held(item);
  held->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(lineId));
  held->setDisplayValue(displayIndex(displayKeys::subLineId), QVariant(subLineId));
  // A distance of 0 is a real value and is set; only a negative one is left out. The whole part
  // W-001 in sampleRecord passes -1 and reads back with distance 0.
  if (distance >= 0)
    held->setDisplayValue(displayIndex(displayKeys::distance, displayKeys::distanceBest), QVariant(distance));
  return held;
}

itemP catalogItem(const char* path) { return itemP(new IndexTreeDisplayItemC(nodeAt(path))); }

// A stored result's record as one text; "not stored" for any other item.
QString recordOf(const itemP& item) {
  // The cast also gives null for a null item, so that too is described as "not stored".
  const auto* stored = dynamic_cast<const IndexTreeDisplayItemDelegateFactoryC*>(item.data());
  if (!stored) return QStringLiteral("not stored");
  // The order is type, classification, class id, line id, sub-line id, distance. QString::number
  // writes a double with up to six significant digits, so 0.125 stays "0.125" and 1e-9 becomes
  // "1e-09"; the expected texts depend on this.
  const IndexTreeDisplayItemDelegateFactoryC::recordS r = stored->getRecord();
  return QStringList{r.type.toQString(),        r.classification.toQString(), r.classId.toQString(),
                     QString::number(r.lineId), QString::number(r.subLineId), QString::number(r.distance)}
      .join('|');
}

// The property names the cases use.
const QStringList propertyNames = {"MaxResults", "ReportClass", "SearchLines", "SearchTemplate",
                                   "name",       "Data",        "Empty",       "Blank"};

// What a record holds, one line per property (of propertyNames), variable, key, result and node.
QStringList describe(const ReportDataC& data) {
  // Properties come in the order of propertyNames, not in that of the record or file, so expected
  // lists must follow it. A property whose name is not in that list does not show up here and has
  // to be checked by itself.
  QStringList lines;
  for (const QString& name : propertyNames) {
    const QVariant value = data.getProperty(name);
    // Lists are tested first because a list is a valid value too, and toString() would lose one
    // with several entries. The brackets tell a list of one entry, "name=[e]", from the plain text
    // "name=e". An empty text would still give the line "name=", whereas no value gives no line.
    if (value.userType() == QMetaType::QStringList)
      lines << name + "=[" + value.toStringList().join('|') + "]";
    else if (value.isValid())
      lines << name + "=" + value.toString();
  }
  // The source comes first here, although the constructor takes it last: ReportVariableC("PRICE",
  // "Preis", "", "erp") is described as "erp|PRICE|Preis|".
  for (const ReportVariableC& v : data.getVariables())
    lines << "variable " + QStringList{v.getSource().toQString(), v.getName().toQString(),
                                       v.getCaption().toQString(), v.getUnit().toQString()}
                               .join('|');
  // Keys and results are listed in the order the record holds them, so comparing two descriptions
  // also compares that order.
  for (const ReportResultMapC::entryS& entry : data.getResults()) {
    lines << "key " + recordOf(entry.key);
    for (const itemP& item : entry.items) lines << "  result " + recordOf(item);
  }
  if (data.getIndexNode()) lines << "node " + data.getIndexNode()->getBaseTreePath();
  return lines;
}

// The record a file holds.
QStringList describeFile(const QString& path) {
  // The braces matter: with round brackets the line would declare a function named read. The
  // record is new for each call, so whatever is described came from the file, and a file the
  // reader refuses gives an empty list.
  ReportDataC read{PString(path)};
  read.readReportXml();
  return describe(read);
}

// xmllint's answer (standard output without the line end it adds, exit code 0), or a failure.
QString xmllint(const QStringList& arguments) {
  QProcess process;
  // Without a shell in between, the arguments reach the tool as they are, so XPath brackets and
  // blanks need no quoting.
  process.start(QStringLiteral("xmllint"), arguments);
  // The wait also fails when the tool cannot be started, so a machine without xmllint fails the
  // test instead of passing it by.
  EXPECT_TRUE(process.waitForFinished(30000)) << arguments.join(' ').toStdString();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  QString answer = QString::fromUtf8(process.readAllStandardOutput());
  // Just one line end is removed, so a text that itself ends in one keeps its own.
  if (answer.endsWith('\n')) answer.chop(1);
  return answer;
}

class reportDataTest : public reportHostTest {
 protected:
  // Files the tests write go below user_, the folder of the base fixture; the expected files in
  // the source tree are only read.
  QString path(const char* name) const { return user_.filePath(name); }
};

// The record of the expected file data/report.xml: an index node, five properties (one empty),
// two variables (one without source), a result line as key with one result and a file as key
// with three (a table line, a file, a whole part), distances on some.
ReportDataC sampleRecord(const QString& path) {
  // The written form of this record is compared byte for byte with data/report.xml, so a change
  // here needs the same change in that file and in sampleRead.
  ReportDataC data{PString(path)};
  data.setIndexNode(PRefPtr<IndexTreeNodeC>(nodeAt("cat/Normteile/Schrauben/DIN912-M8")));
  data.setProperty("name", QVariant("Wellen & Scheiben <20/30>"));
  data.setProperty("ReportClass", QVariant("MakeOrBuy"));
  // The empty text is there to be lost: it reads back as no value, which is why sampleRead has no
  // line for SearchTemplate.
  data.setProperty("SearchTemplate", QVariant(""));
  // The number and the truth value below are stored with their own types but come back as the
  // texts "5" and "true".
  data.setProperty("MaxResults", QVariant(5));
  data.setProperty("SearchLines", QVariant(true));
  // LENGTH is given no source, yet it reads back with the source "erp", the reader's default.
  data.addVariables(
      {ReportVariableC("PRICE", "Preis", "", "erp"), ReportVariableC("LENGTH", "Länge", "mm", "")});

  auto* line = new IndexTreeDisplayItemCustomSourcesC();
  setDisplayMark(line, true);
  // The values set at 64 and 65 are what the record of a result line gives as classification and
  // class id: "NORM" and "Schrauben/DIN933-M8".
  line->setDisplayValue(displayIndex(64), QVariant("NORM"));
  line->setDisplayValue(displayIndex(65), QVariant("Schrauben/DIN933-M8"));
  data.addResults(
      withValues(line, 4, 0, 0.125),
      {withValues(new IndexTreeDisplayItemC(nodeAt("cat/Normteile/Muttern/DIN934-M8")), 2, 0, 0.125)});
  // A file's record splits its path at the last slash: "/daten/teile" becomes the classification
  // and "welle.stp" the class id. With no line values set, its numbers read back as 0|0|0.
  data.addResults(itemP(new IndexTreeDisplayItemFileC("/daten/teile/welle.stp")),
                  {withValues(new IndexTreeDisplayItemLineC(catalogItem("cat/Normteile/Schrauben/DIN912-M6")),
                              3, 1, 0.25),
                   withValues(new IndexTreeDisplayItemFileC("/daten/teile/welle 2.stp"), 0, 0, 0.5),
                   withValues(new IndexTreeDisplayItemC(nodeAt("cat/Eigenteile/Wellen/W-001")), -1, 0, -1)});
  return data;
}

// What data/report.xml reads back as.
const QStringList sampleRead = {
    "MaxResults=5",
    "ReportClass=MakeOrBuy",
    "SearchLines=true",
    "name=Wellen & Scheiben <20/30>",
    "variable erp|PRICE|Preis|",
    "variable erp|LENGTH|Länge|mm",
    "key IndexTreeDisplayItemCustomSourcesC|NORM|Schrauben/DIN933-M8|4|0|0.125",
    "  result IndexTreeDisplayItemC|NORM|Muttern/DIN934-M8|2|0|0.125",
    "key IndexTreeDisplayItemFileC|/daten/teile|welle.stp|0|0|0",
    "  result IndexTreeDisplayItemC|NORM|Schrauben/DIN912-M6|3|1|0.25",
    "  result IndexTreeDisplayItemFileC|/daten/teile|welle 2.stp|0|0|0.5",
    "  result IndexTreeDisplayItemC|OWN|Wellen/W-001|-1|0|0",
    "node cat/Normteile/Schrauben/DIN912-M8",
};

TEST_F(reportDataTest, WritesTheRecordInTheFileFormatAndOrder) {
  const QString written = path("Report.xml");
  writeBytes(written, QByteArray(100000, 'x'));  // a longer file is replaced whole
  ASSERT_TRUE(sampleRecord(written).writeReportXml());
  // Comparing bytes also fixes indentation, element order and line ends, which a comparison of
  // parsed content would let pass.
  EXPECT_EQ(bytesOf(written), bytesOf(dataFile("report.xml")));
  xmllint({"--noout", written});
  // XPath counts from 1: this is the third result of the second key, the whole part W-001. Its
  // line id of -1 has to be written out and not left away.
  EXPECT_EQ(xmllint({"--xpath", "string(/Report/ResultSet/Item[2]/Results/Item[3]/LineId)", written}), "-1");
  EXPECT_EQ(xmllint({"--xpath", "string(/Report/ResultSet/Item[1]/Results/Item[1]/ClassId)", written}),
            "Muttern/DIN934-M8");
  // The folder must hold exactly this one file, hidden ones included, so the writer may leave no
  // temporary file beside it.
  EXPECT_EQ(QDir(user_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Report.xml"});
}

TEST_F(reportDataTest, ReadsTheFileBackAsStoredResultsAndWritesThemAgainUnchanged) {
  ReportDataC read{PString(dataFile("report.xml"))};
  read.readReportXml();
  EXPECT_EQ(describe(read), sampleRead);
  // describe() leaves out a property without a value, so this states the expected loss of the
  // empty text openly.
  EXPECT_FALSE(read.getProperty("SearchTemplate").isValid());
  EXPECT_EQ(read.getProperty("MaxResults"), QVariant(QString("5")));

  // The stored results make their display items on use, with the values they were read with.
  const ReportResultMapC results = read.getResults();
  ASSERT_EQ(results.count(), 2);
  // The cast relies on every item read from a file being a stored result; for any other type the
  // comparison of descriptions above would have shown "not stored". getTarget() gives the display
  // item made from the record.
  const itemP line =
      static_cast<IndexTreeDisplayItemDelegateFactoryC*>(results.at(0).key.data())->getTarget();
  // This has to stop the test, because the static_cast that follows would otherwise use an object
  // of another type.
  ASSERT_TRUE(dynamic_cast<IndexTreeDisplayItemCustomSourcesC*>(line.data()));
  const PRefPtr<IndexTreeDisplayItemListC> sources =
      static_cast<IndexTreeDisplayItemCustomSourcesC*>(line.data())->getSources();
  ASSERT_EQ(sources->count(), 1);
  // The source item is found through the record's classification and class id: NORM with
  // Schrauben/DIN933-M8 leads to this tree path, and the line id 4 is passed on to it.
  EXPECT_EQ(sources->getItem(0)->getNode()->getBaseTreePath(), "cat/Normteile/Schrauben/DIN933-M8");
  EXPECT_EQ(sources->getItem(0)->getLineId(), 4);
  // A table line is written with the same type as a whole part, IndexTreeDisplayItemC. Its line id
  // 3 and sub-line id 1 must be enough to make it a line again.
  const itemP tableLine = results.at(1).items.at(0);
  EXPECT_TRUE(tableLine->isLine());
  EXPECT_EQ(tableLine->getNode()->getBaseTreePath(), "cat/Normteile/Schrauben/DIN912-M6");
  EXPECT_EQ(tableLine->getLineIdLow(), 1);
  EXPECT_EQ(results.at(1).items.at(1)->getClassId().toQString(), "welle 2.stp");

  // Written again, the record reads back the same, and that file is written again byte for byte.
  read.setPath(path("again.xml"));
  // The path was changed before this call because the record was read from the source tree, and
  // writing goes to the record's current path.
  ASSERT_TRUE(read.writeReportXml());
  EXPECT_EQ(describeFile(path("again.xml")), sampleRead);
  // The byte comparison starts from again.xml and not from data/report.xml, because reading
  // changes the record: the empty SearchTemplate is gone and LENGTH has gained the source "erp".
  // From the second file on nothing changes any more.
  ReportDataC again{PString(path("again.xml"))};
  again.readReportXml();
  again.setPath(path("third.xml"));
  ASSERT_TRUE(again.writeReportXml());
  EXPECT_EQ(bytesOf(path("third.xml")), bytesOf(path("again.xml")));
  xmllint({"--noout", path("third.xml")});
}

// Each text of a record: written, read back and equal.
TEST_F(reportDataTest, TextsAndValuesReadBackAsWritten) {
  const struct {
    QVariant value;
    const char* read;  // nullptr: the value's own text
  } cases[] = {
      {QVariant("Wellen & Scheiben"), nullptr},
      {QVariant("<b class=\"x\">'y'</b> ]]>"), nullptr},
      {QVariant("a\r\nb\rc\nd"), nullptr},
      {QVariant("\tTab  und  Blanks "), nullptr},
      {QVariant("Müller 直径 \U0001F600"), nullptr},
      // Characters XML cannot hold are left out.
      {QVariant(QString("a") + QChar(1) + "b" + QChar(0xFFFE) + "c" + QChar(0xD800) + "d" + QChar(0xDC00)),
       "abcd"},
      {QVariant(42), "42"},
      {QVariant(-0.1), "-0.1"},
      {QVariant(false), "false"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    // Each case gets a file of its own, texts0.xml, texts1.xml and so on. The pointer from
    // qPrintable lives only to the end of this statement, which is long enough since path() builds
    // a new string from it.
    const QString file = path(qPrintable(QString("texts%1.xml").arg(n++)));
    ReportDataC data{PString(file)};
    data.setProperty("name", c.value);
    const QString text = c.value.toString();
    // The same text goes through a property, all four parts of a variable and the two names of a
    // result, so each place where the writer puts text has to escape it.
    data.addVariables({ReportVariableC(text, text, text, text)});
    const itemP item(new IndexTreeDisplayItemCustomC());
    item->setValue(displayIndex(64), c.value);
    item->setValue(displayIndex(65), c.value);
    data.addResults(item, {});
    ASSERT_TRUE(data.writeReportXml());
    // Checking with xmllint before reading back keeps the writer and the reader from agreeing on a
    // file that is not well-formed XML.
    xmllint({"--noout", file});
    ReportDataC read{PString(file)};
    read.readReportXml();
    // In the row with forbidden characters the control character, U+FFFE and the two surrogates
    // vanish. Neither surrogate has its partner next to it, since "d" stands between them, so
    // "abcd" remains; the emoji of the row before is a proper pair and is kept.
    const QString expected = c.read ? QString(c.read) : text;
    EXPECT_EQ(read.getProperty("name"), QVariant(expected));
    ASSERT_EQ(read.getVariables().size(), 1);
    EXPECT_EQ(read.getVariables()[0].getCaption().toQString(), expected);
    EXPECT_EQ(read.getVariables()[0].getSource().toQString(), expected);
    ASSERT_EQ(read.getResults().count(), 1);
    const auto record =
        static_cast<IndexTreeDisplayItemDelegateFactoryC*>(read.getResults().at(0).key.data())->getRecord();
    EXPECT_EQ(record.classification.toQString(), expected);
    EXPECT_EQ(record.classId.toQString(), expected);
  }
}

// A string list keeps its entries (the search locations of a report); an empty one is no value.
TEST_F(reportDataTest, StringListsReadBackAsWritten) {
  // The first list has an empty entry and one with blanks and a carriage return, which must keep
  // their place and content. The second has a single entry, which must come back as a list and not
  // as a plain text.
  const QList<QStringList> cases = {{"/daten/a", "/daten/b & c", "", " x\r\ny "}, {"einer"}, {}};
  int n = 0;
  for (const QStringList& list : cases) {
    SCOPED_TRACE(list.join('|').toStdString());
    const QString file = path(qPrintable(QString("lists%1.xml").arg(n++)));
    ReportDataC data{PString(file)};
    // SearchLocation is not among propertyNames, so it is read with getProperty() and not through
    // describe().
    data.setProperty("SearchLocation", QVariant(list));
    ASSERT_TRUE(data.writeReportXml());
    xmllint({"--noout", file});
    ReportDataC read{PString(file)};
    read.readReportXml();
    if (list.isEmpty())
      EXPECT_FALSE(read.getProperty("SearchLocation").isValid());
    else
      EXPECT_EQ(read.getProperty("SearchLocation"), QVariant(list));
  }
}

// The kind each item is written as, tested in this order: result line, file, anything else; a
// stored result writes the record it was read with, also when its catalog node is gone.
TEST_F(reportDataTest, WritesEachItemAsItsKind) {
  const struct {
    const char* name;
    // A function and not an item: the test calls it twice, so that key and result are two objects
    // with the same record.
    std::function<itemP()> make;
    const char* written;
  } cases[] = {
      {"result line", [] { return withValues(new IndexTreeDisplayItemCustomSourcesC(), 1, 2, 0.5); },
       "IndexTreeDisplayItemCustomSourcesC|||1|2|0.5"},
      {"file", [] { return itemP(new IndexTreeDisplayItemFileC("/a/b.stp")); },
       "IndexTreeDisplayItemFileC|/a|b.stp|0|0|0"},
      {"catalog item", [] { return catalogItem("cat/Normteile/Schrauben/DIN912-M6"); },
       "IndexTreeDisplayItemC|NORM|Schrauben/DIN912-M6|0|0|0"},
      {"table line",
       [] {
         return withValues(new IndexTreeDisplayItemLineC(catalogItem("cat/Eigenteile/Wellen/W-002")), 7, 3,
                           0.75);
       },
       "IndexTreeDisplayItemC|OWN|Wellen/W-002|7|3|0.75"},
      {"custom item", [] { return itemP(new IndexTreeDisplayItemCustomC()); },
       "IndexTreeDisplayItemC|||0|0|0"},
      {"stored result of a node that is gone",
       [] {
         return itemP(
             new IndexTreeDisplayItemDelegateFactoryC("IndexTreeDisplayItemC", "NORM", "GONE", 5, 1, 0.375));
       },
       "IndexTreeDisplayItemC|NORM|GONE|5|1|0.375"},
      {"stored result of another type",
       [] { return itemP(new IndexTreeDisplayItemDelegateFactoryC("Anders", "A", "B", -1, -1, 1e-9)); },
       "Anders|A|B|-1|-1|1e-09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case replaces the same file, so the check after the loop sees the one the last case
    // wrote.
    ReportDataC data{PString(path("kinds.xml"))};
    const itemP item = c.make();
    data.addResults(item, {c.make()});
    ASSERT_TRUE(data.writeReportXml());
    const QString expected = c.written;
    // The round brackets around the list are needed, because the macro would take the comma
    // between the braces as the end of its argument.
    EXPECT_EQ(describeFile(path("kinds.xml")), (QStringList{"key " + expected, "  result " + expected}));
  }
  // Without an index node the file has none.
  EXPECT_EQ(xmllint({"--xpath", "count(/Report/IndexNode)", path("kinds.xml")}), "0");
}

// Entities of the document type that expand to 10^10 characters.
QByteArray entitiesWithoutBound() {
  QByteArray text = "<!DOCTYPE Report [<!ENTITY e0 \"aaaaaaaaaa\">";
  // e0 is ten characters long and each further entity repeats the one before ten times: e1 stands
  // for 100 characters, e2 for 1000 and e9 for 10^10, from a document of well under a thousand
  // bytes.
  for (int n = 1; n < 10; ++n)
    text += "<!ENTITY e" + QByteArray::number(n) + " \"" +
            QByteArray("&e" + QByteArray::number(n - 1) + ";").repeated(10) + "\">";
  return text + "]><Report><Properties><name>&e9;</name></Properties></Report>";
}

// The reader's rules, each case a file read into a new record.
TEST_F(reportDataTest, ReadsWhatTheRulesAllowAndDropsTheRest) {
  // The table holds only a pointer to these bytes, so they must outlive it.
  static const QByteArray unbound = entitiesWithoutBound();
  // A file that is not well-formed adds nothing, even when the fault comes after a complete
  // property, as with the element left open or the second root. So the record may change only once
  // the whole file has been parsed. A byte-order mark outweighs the encoding named in the
  // declaration.
  const struct {
    const char* name;
    // How a property starts decides how it is read. Text first takes nested text along, so
    // a<x>b</x>c is "abc" and t<Entry>u</Entry> is "tu". An Entry first, blanks aside, makes a
    // list in which other elements are skipped. A comment or another element first, or blanks
    // alone, give no value.
    const char* file;
    // The lines must stand in the order of describe(), so ReportClass comes before name even where
    // the file has them the other way round.
    QStringList read;
  } cases[] = {
      {"a root other than Report", "<Bericht><Properties><name>x</name></Properties></Bericht>", {}},
      {"a namespaced root",
       "<a:Report xmlns:a=\"urn:x\"><Properties><name>x</name></Properties></a:Report>",
       {}},
      {"an element left open", "<Report><Properties><name>x</name></Properties>", {}},
      {"tags that do not match", "<Report><Properties><name>x</Name></Properties></Report>", {}},
      {"content after the root", "<Report><Properties><name>x</name></Properties></Report><Report/>", {}},
      {"an undeclared entity", "<Report><Properties><name>&x;</name></Properties></Report>", {}},
      {"no XML at all", "Report", {}},
      {"entities that expand without bound", unbound.constData(), {}},
      {"an empty file", "", {}},
      {"a byte-order mark and another encoding named",
       "\xEF\xBB\xBF<?xml version=\"1.0\" "
       "encoding=\"ISO-8859-1\"?><Report><Properties><name>M\xC3\xBCller</name>"
       "</Properties></Report>",
       {"name=Müller"}},
      {"an entity of the document type",
       "<!DOCTYPE Report [<!ENTITY w \"Wert\">]><Report><Properties><name>&w;</name></Properties></Report>",
       {"name=Wert"}},
      {"text elements only",
       "<Report><Properties><name>a<x>b</x>c</name><Empty/><Blank>  "
       "</Blank><SearchLines><!--c-->x</SearchLines>"
       "<MaxResults><x>y</x></MaxResults><Data><![CDATA[<b>]]></Data><ReportClass> K "
       "</ReportClass></Properties>"
       "</Report>",
       {"ReportClass= K ", "name=abc", "Data=<b>"}},
      {"string lists",
       "<Report><Properties><SearchLines> <Entry>A</Entry> <Entry/><x>y</x><Entry>B<x>c</x></Entry>"
       "</SearchLines><name> <Entry>e</Entry></name><Data>t<Entry>u</Entry></Data>"
       "<Blank><x/><Entry>v</Entry></Blank></Properties></Report>",
       {"SearchLines=[A||Bc]", "name=[e]", "Data=tu"}},
      {"two Properties elements, and others ignored",
       "<Report><Properties><name>a</name></Properties><Other><name>b</name></Other>"
       "<Properties><ReportClass>Kanban</ReportClass><name>c</name></Properties></Report>",
       {"ReportClass=Kanban", "name=c"}},
      {"variables",
       "<Report><Variables><Variable><Name>PRICE</Name><Source></Source><Caption>Preis</Caption></Variable>"
       "<Variable><Caption>ohne Namen</Caption><Name/></Variable>"
       "<Variable><Name>A</Name><Name>LENGTH</Name><Source>quiltab</Source><Unit>mm</Unit><X>y</X></Variable>"
       "<Other><Name>X</Name></Other></Variables><Variables><Variable><Name>B</Name></Variable></Variables>"
       "</Report>",
       {"variable erp|PRICE|Preis|", "variable quiltab|LENGTH||mm", "variable erp|B||"}},
      {"line ids and distances",
       "<Report><ResultSet>"
       "<Item><Type>T</Type><LineId>3</LineId><SubLineId>-1</SubLineId><Distance>0.5</Distance><Results>"
       "<Item><LineId>12a</LineId></Item>"
       "<Item><Classification>C</Classification><ClassId>I</ClassId></Item>"
       "<Item><LineId> 7 </LineId><Distance>x</Distance><Results><Item/></Results></Item>"
       "<Item><LineId>99999999999</LineId></Item>"
       "<Item><Distance>inf</Distance></Item>"
       "<Item><Distance>nan</Distance></Item>"
       "<Other/></Results><Results><Item><SubLineId>2</SubLineId></Item></Results></Item>"
       "<Item><LineId>1</LineId><SubLineId>12a</SubLineId><Results><Item><LineId>1</LineId></Item></"
       "Results></Item>"
       "<Results><Item/></Results>"
       "<Item><Results><Item><LineId>1</LineId></Item></Results><LineId>1.5</LineId></Item>"
       "<Item/>"
       "</ResultSet></Report>",
       {"key T|||3|-1|0.5", "  result |C|I|-1|-1|0", "  result |||7|-1|0", "  result |||-1|-1|0",
        "  result |||-1|-1|0", "  result |||-1|2|0", "key |||-1|-1|0"}},
      {"index nodes",
       "<Report><IndexNode><Classification>NORM</Classification><ClassId>DIN912/M8</ClassId></IndexNode>"
       "<IndexNode><Classification>NORM</Classification><ClassId>GONE</ClassId></IndexNode>"
       "<IndexNode><Classification>OWN</Classification></IndexNode></Report>",
       {"node cat/Normteile/Schrauben/DIN912-M8"}},
      {"an index node of another category, read last",
       "<Report><IndexNode><Classification>NORM</Classification><ClassId>DIN912/M8</ClassId></IndexNode>"
       "<IndexNode><ClassId>Bleche/B-001</ClassId><Classification>OWN</Classification></IndexNode></Report>",
       {"node cat/Eigenteile/Bleche/B-001"}},
      {"an index node that no longer exists",
       "<Report><IndexNode><Classification>NORM</Classification><ClassId>GONE</ClassId></IndexNode></Report>",
       {}},
  };
  // In the case of line ids, an id that is no whole number in range ("12a", "1.5", 99999999999)
  // drops its item, and a key takes its results with it, even when they stand before the bad id. "
  // 7 " is read as 7, and an id not given is -1. A distance of "x", "inf" or "nan" only becomes 0,
  // and the item stays.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path("read.xml"), QByteArray(c.file));
    // Repeated elements add up or the last one counts: of two Name elements in a variable the
    // second is taken, and a variable whose name is empty is dropped. Of several index nodes the
    // last that the catalog knows is kept, so GONE does not displace the one found before it.
    EXPECT_EQ(describeFile(path("read.xml")), c.read);
  }
}

// The reader adds to what a record holds and clears nothing; without a file it adds nothing.
TEST_F(reportDataTest, ReadsAdditionsIntoARecordAndLeavesItWhenThereIsNoFile) {
  ReportDataC data{PString(path("missing.xml"))};
  data.setProperty("name", QVariant("vorher"));
  data.addVariables({ReportVariableC("A", "a", "", "erp")});
  data.addResults(itemP(new IndexTreeDisplayItemDelegateFactoryC("T", "C", "I", 1, 2, 0.5)), {});
  data.setIndexNode(PRefPtr<IndexTreeNodeC>(nodeAt("cat/Normteile")));
  // This snapshot is compared after two reads that must change nothing: from a path with no file
  // and from a folder.
  const QStringList before = describe(data);
  data.readReportXml();
  EXPECT_EQ(describe(data), before);
  data.setPath(PString(user_.path()));  // a folder
  data.readReportXml();
  EXPECT_EQ(describe(data), before);

  writeBytes(path("more.xml"),
             "<Report><Properties><ReportClass>Kanban</ReportClass><name>nachher</name></Properties>"
             "<Variables><Variable><Name>B</Name></Variable></Variables>"
             "<ResultSet><Item><Type>T</Type><Classification>C</Classification><ClassId>I</ClassId>"
             "<LineId>1</LineId><SubLineId>2</SubLineId><Distance>0.5</Distance></Item></ResultSet>"
             "<IndexNode><Classification>NORM</Classification><ClassId>GONE</ClassId></IndexNode></Report>");
  data.setPath(PString(path("more.xml")));
  data.readReportXml();
  // The property "vorher" is replaced, variable B follows A, and the unknown node leaves
  // cat/Normteile set. The key appears twice although both records are equal: the one from the
  // file is a new object, and keys are told apart by object and not by content.
  EXPECT_EQ(describe(data),
            (QStringList{"ReportClass=Kanban", "name=nachher", "variable erp|A|a|", "variable erp|B||",
                         "key T|C|I|1|2|0.5", "key T|C|I|1|2|0.5", "node cat/Normteile"}));
}

// The index node of a classification and class id that two catalogs hold: the one of category
// "cat", visible or not.
TEST_F(reportDataTest, TheIndexNodeIsTheOneOfTheCatalogsOwnCategory) {
  // The catalog is shared by the whole process, so the sample catalog has to be put back at the
  // end for the tests that follow.
  geomcoreSetCatalogFixture(QUIL_SOURCE_DIR "/reports/tests/data/delegates.catalog");
  geomcoreReloadCatalog();
  const struct {
    const char* classId;
    const char* node;
  } cases[] = {{"TWIN", "cat/Norm/P1"}, {"HIDDEN-TWIN", "cat/Norm/P2"}, {"SOLO", "cat/Norm/Solo"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.classId);
    writeBytes(path("node.xml"), QString("<Report><IndexNode><Classification>RES</Classification><ClassId>%1"
                                         "</ClassId></IndexNode></Report>")
                                     .arg(c.classId)
                                     .toUtf8());
    // EXPECT and not ASSERT, so that a wrong node does not skip the lines that restore the
    // catalog.
    EXPECT_EQ(describeFile(path("node.xml")), QStringList{QString("node ") + c.node});
  }
  geomcoreSetCatalogFixture(reportSampleCatalog().c_str());
  geomcoreReloadCatalog();
}

// Keys keep the order in which they were first added, whatever their addresses; a known key
// gets the further items appended.
TEST_F(reportDataTest, ResultsKeepTheOrderOfTheirKeys) {
  std::vector<itemP> keys;
  for (int n = 0; n < 16; ++n)
    keys.push_back(itemP(new IndexTreeDisplayItemDelegateFactoryC("T", "C", QString::number(n), n, 0, 0)));
  // Sorted from the highest pointer to the lowest, the keys are added in the opposite order to the
  // one a map ordered by pointer would give back, so such a map would fail here every time and not
  // by chance.
  std::sort(keys.begin(), keys.end(), [](const itemP& a, const itemP& b) { return b < a; });
  const itemP first(new IndexTreeDisplayItemCustomC());
  const itemP second(new IndexTreeDisplayItemCustomC());
  const itemP third(new IndexTreeDisplayItemCustomC());

  ReportDataC data{PString(path("order.xml"))};
  for (const itemP& key : keys) data.addResults(key, {});
  // The empty pointer between the two items is skipped, and in the next call an empty key adds no
  // line. That is why the count stays at 16 and keys[3] ends with first, second, third.
  data.addResults(keys[3], {first, itemP(), second});
  data.addResults(itemP(), {third});
  data.addResults(keys[3], {third});
  const ReportResultMapC results = data.getResults();
  ASSERT_EQ(results.count(), int(keys.size()));
  for (size_t n = 0; n < keys.size(); ++n) EXPECT_EQ(results.at(int(n)).key.data(), keys[n].data()) << n;
  EXPECT_EQ(results.value(keys[3]), (itemListT{first, second, third}));
  EXPECT_TRUE(results.contains(keys[0]));
  // An item that occurs only as a result is no key, and asking for its results gives an empty
  // list.
  EXPECT_FALSE(results.contains(first));
  EXPECT_TRUE(results.value(first).isEmpty());

  // The file lists the lines in the same order.
  ASSERT_TRUE(data.writeReportXml());
  // Reading makes new objects, so from here on the records are compared and not the pointers. The
  // class ids "0" to "15" keep them apart.
  ReportDataC read{PString(path("order.xml"))};
  read.readReportXml();
  ASSERT_EQ(read.getResults().count(), int(keys.size()));
  for (size_t n = 0; n < keys.size(); ++n)
    EXPECT_EQ(recordOf(read.getResults().at(int(n)).key), recordOf(keys[n])) << n;
}

// Reduces the size a file may grow to while it lives, so that writes fail as on a full disk.
class fileSizeLimitC {
 public:
  explicit fileSizeLimitC(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write return an error that the writer can report.
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard one stays as it was, so the destructor may raise
    // the soft limit again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~fileSizeLimitC() {
    // The limit goes back before the signal handling does, so at no time is the low limit in force
    // while the signal could end the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit saved_{};
  void (*signal_)(int) = nullptr;
};

// A file that cannot be written answers false and leaves what was there (or nothing).
TEST_F(reportDataTest, AFileThatCannotBeWrittenAnswersFalseAndLeavesTheFolderAsItWas) {
  const struct {
    const char* name;
    const char* file;  // below the temporary folder
    const char* property;
    QString value;
    // With a limit of 64 bytes and a value of 4096 characters the file can be begun but not
    // completed, so the failure comes while writing and not while opening.
    rlim_t limit;  // 0: none
  } cases[] = {
      {"a folder that does not exist", "fehlt/Report.xml", "name", "v", 0},
      {"a path that is a folder", "folder", "name", "v", 0},
      {"an empty path", nullptr, "name", "v", 0},
      {"a property name with a blank", "Report.xml", "a b", "v", 0},
      {"an empty property name", "Report.xml", "", "v", 0},
      {"a property name starting with a digit", "Report.xml", "1x", "v", 0},
      {"a property name with a slash", "Report.xml", "a/b", "v", 0},
      {"a write that falls short", "Report.xml", "name", QString(4096, 'v'), 64},
  };
  ASSERT_TRUE(QDir(user_.path()).mkdir("folder"));
  // This earlier content must survive every case, including the write that breaks off, so the
  // writer may not empty the old file before the new one is complete.
  writeBytes(path("Report.xml"), "alt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row without a file name gives the record an empty path and not the path of the temporary
    // folder.
    ReportDataC data{PString(c.file ? path(c.file) : QString())};
    data.setProperty(c.property, QVariant(c.value));
    // A valid property stands beside the bad one: a name that cannot be an XML element name must
    // make the whole write fail and not just be left out.
    data.setProperty("ReportClass", QVariant("MakeOrBuy"));
    // Starting from true, the check below passes only if the writer itself answered false.
    bool written = true;
    if (c.limit) {
      // The limit holds for the whole process, so it lives only in this block and is lifted before
      // the checks and the test's own output.
      const fileSizeLimitC limit(c.limit);
      written = data.writeReportXml();
    } else {
      written = data.writeReportXml();
    }
    EXPECT_FALSE(written);
    // The folder "fehlt" must not have been created and no temporary file may remain. Sorting by
    // name is case-sensitive, which puts "Report.xml" before "folder".
    EXPECT_EQ(
        QDir(user_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{"Report.xml", "folder"}));
    EXPECT_EQ(bytesOf(path("Report.xml")), "alt");
    // The folder that stood in the place of the file must not have gained anything inside it
    // either.
    EXPECT_TRUE(QDir(path("folder")).isEmpty());
  }
}

}  // namespace
