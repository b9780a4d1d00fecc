// The kanban part list: its reader over part list files (the columns found in the upper-cased
// header, the rows kept and dropped, the failures and their log lines), the lookup by project path
// and line id, the choice among several rows by variable set, and the line numbers.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <limits>

#include "kanbanTestSupport.h"
#include "purchasing/KanbanPartList.h"

namespace {

using kanbanTests::kanbanLogC;

// The usual header and its dropped second line.
const QByteArray header =
    "<%LINKTABLE%>.PRJ_PATH;<%LINKTABLE%>.VARSET;<%LINKTABLE%>.LINE_ID;<%LINKTABLE%>.LINE_SUBID;"
    "<%LINKTABLE%>.VERSION;<%LINKTABLE%>.ERP_PDM_NUMBER;ID\n"
    "Projekt;Variablen;Zeile;Unterzeile;Version;Sachnummer;Lieferantennummer\n";

// The fields stand in a fixed order, whatever the order of the columns in the file. An empty field
// leaves two bars side by side: "parts/a.stl||3|0|1|PDM-1|A-1" has no variable set.
QString entryText(const KanbanPartListEntry& e) {
  return QStringList{
      e.prjPath,      e.varset,    QString::number(e.lineId), QString::number(e.lineSubId), e.version,
      e.erpPdmNumber, e.supplierId}
      .join('|');
}

// The entries found for a path and line id, each as its fields joined by "|", "; " between them.
QString found(const KanbanPartListIndex& index, const char* path, int lineId) {
  QStringList texts;
  // The texts keep the order of the lookup, so a comparison also checks that the newest row comes
  // first. No entry gives an empty string.
  for (const KanbanPartListEntry& e : findKanbanPartEntries(index, path, lineId)) texts << entryText(e);
  return texts.join("; ");
}

class kanbanPartListTest : public reportHostTest {
 protected:
  QString write(const QByteArray& text) {
    // The counter gives each call a file of its own, list1.csv first, so a case never reads the
    // text of the one before.
    const QString path = folder_.filePath(QString("list%1.csv").arg(++files_));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(text), text.size());
    return path;
  }
  QTemporaryDir folder_;
  int files_ = 0;
};

TEST_F(kanbanPartListTest, ReadsTheRowsOfItsColumns) {
  struct lookupS {
    const char* path;
    int lineId;
    QString entries;
  };
  struct caseS {
    const char* name;
    QByteArray text;  // empty: no file
    const char* idColumn;
    bool read;
    // Counts the rows kept in the whole file, also those that share a path and line id.
    int entries;
    QList<lookupS> lookups;
    const char* log;  // a text of the one log line, or null for none
  };
  // An empty text stands for a missing file, so the empty file is written as a single blank. For
  // the rows with too few fields the header has seven columns: the row ending in PDM-1 has six
  // fields and is dropped, while the one ending in "more" has eight and is kept without its last
  // field.
  const caseS cases[] = {
      {"the seven columns of a header in any case and order, extra columns between",
       "x;<%linktable%>.erp_pdm_number;Acme_ID;<%LinkTable%>.Line_Id;<%LINKTABLE%>.PRJ_PATH;y;"
       "<%LINKTABLE%>.VARSET;<%LINKTABLE%>.VERSION;<%LINKTABLE%>.LINE_SUBID\n"
       "dropped\n"
       "1;PDM-1;A-1;3;parts/a.stl;2;V=1;v7;4\n",
       "ACME_ID",
       true,
       1,
       {{"parts/a.stl", 3, "parts/a.stl|V=1|3|4|v7|PDM-1|A-1"}},
       nullptr},
      {"an IdColumn with lower-case letters is never found",
       header + "parts/a.stl;;3;0;1;PDM-1;A-1\n",
       "Id",
       false,
       0,
       {},
       "the header has no column \"Id\" (the header is read in capitals, the supplier's IdColumn has "
       "lower-case letters)"},
      {"a link table column missing",
       "<%LINKTABLE%>.PRJ_PATH;<%LINKTABLE%>.VARSET;<%LINKTABLE%>.LINE_ID;<%LINKTABLE%>.VERSION;"
       "<%LINKTABLE%>.ERP_PDM_NUMBER;ID\n\n",
       "ID",
       false,
       0,
       {},
       "the header has no column \"<%LINKTABLE%>.LINE_SUBID\""},
      {"no IdColumn", header, "", false, 0, {}, "the supplier names no IdColumn"},
      {"no file", "", "ID", false, 0, {}, "no such file"},
      {"an empty file", " ", "ID", false, 0, {}, "the header has no column \"<%LINKTABLE%>.PRJ_PATH\""},
      {"a header and one further line only", header, "ID", true, 0, {}, nullptr},
      {"rows with too few fields are ignored, an empty line too",
       header + "parts/a.stl;;3;0;1;PDM-1\n\nparts/a.stl;;3\nparts/a.stl;;3;0;1;PDM-1;A-1;more\n",
       "ID",
       true,
       1,
       {{"parts/a.stl", 3, "parts/a.stl||3|0|1|PDM-1|A-1"}},
       nullptr},
      {"the second line is dropped even when it is a row",
       QByteArray(header).replace("Projekt;Variablen;Zeile;Unterzeile;Version;Sachnummer;Lieferantennummer",
                                  "parts/a.stl;;3;0;1;PDM-1;A-0") +
           "parts/a.stl;;3;0;1;PDM-1;A-1\n",
       "ID",
       true,
       1,
       {{"parts/a.stl", 3, "parts/a.stl||3|0|1|PDM-1|A-1"}},
       nullptr},
      {"the last line without line break, carriage returns and a byte-order mark",
       "\xEF\xBB\xBF" + QByteArray(header).replace("\n", "\r\n") +
           "parts/a.stl;;3;0;1;PDM-1;A-1\r\nparts/b.stl;;4;0;1;PDM-2;B-1",
       "ID",
       true,
       2,
       {{"parts/a.stl", 3, "parts/a.stl||3|0|1|PDM-1|A-1"},
        {"parts/b.stl", 4, "parts/b.stl||4|0|1|PDM-2|B-1"}},
       nullptr},
      {"paths without regard to case, the newest row first, other line ids apart",
       header +
           "Parts/A.STL;;3;0;1;PDM-1;A-old\nparts/a.stl;;4;0;1;PDM-1;A-4\nPARTS/a.stl;;3;0;1;PDM-1;A-new\n",
       "ID",
       true,
       3,
       {{"parts/A.stl", 3, "PARTS/a.stl||3|0|1|PDM-1|A-new; Parts/A.STL||3|0|1|PDM-1|A-old"},
        {"PARTS/A.STL", 4, "parts/a.stl||4|0|1|PDM-1|A-4"},
        {"parts/a.stl", 5, ""},
        {"parts/b.stl", 3, ""}},
       nullptr},
      {"line ids as numbers truncated toward zero, text that is none as 0",
       header + "p;;12.7;1.9;1;;twelve\np;;x;;1;;zero\np;;-3.9;0;1;;minus\n",
       "ID",
       true,
       3,
       {{"p", 12, "p||12|1|1||twelve"}, {"p", 0, "p||0|0|1||zero"}, {"p", -3, "p||-3|0|1||minus"}},
       nullptr},
      {"quoted fields hold separators and quotes",
       header + "\"parts/a;b.stl\";\"L=1;P=\"\"x\"\"\";3;0;1;PDM-1;A-1\n",
       "ID",
       true,
       1,
       {{"parts/a;b.stl", 3, "parts/a;b.stl|L=1;P=\"x\"|3|0|1|PDM-1|A-1"}},
       nullptr},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing writes missing.csv, so this path leads to no file.
    const QString path = c.text.isEmpty() ? folder_.filePath("missing.csv") : write(c.text);
    // A new index per case keeps the count below to the rows of this one file.
    KanbanPartListIndex index;
    // The log is set up before the reader runs, so that it can take the reader's line.
    kanbanLogC log;
    EXPECT_EQ(readKanbanPartList(index, path, c.idColumn), c.read);
    EXPECT_EQ(index.count(), c.entries);
    for (const lookupS& l : c.lookups) EXPECT_EQ(found(index, l.path, l.lineId), l.entries) << l.path;
    const QStringList lines = log.taken();
    if (!c.log) {
      EXPECT_EQ(lines, QStringList());
    } else {
      // An assertion and not an expectation, because the checks below need the first line to
      // exist; a failure here ends the test and skips the cases that remain.
      ASSERT_EQ(lines.size(), 1);
      // The path differs from run to run, so the start of the line is built here and a case holds
      // only its end.
      EXPECT_TRUE(lines[0].startsWith("kanban part list " + path + ": ")) << lines[0].toStdString();
      EXPECT_TRUE(lines[0].endsWith(c.log)) << lines[0].toStdString();
    }
  }
}

TEST_F(kanbanPartListTest, AFolderIsNoPartList) {
  KanbanPartListIndex index;
  kanbanLogC log;
  // The path exists but cannot be read as a file. The reader must answer false and log one line,
  // whose wording is left open here.
  EXPECT_FALSE(readKanbanPartList(index, folder_.path(), "ID"));
  EXPECT_EQ(log.taken().size(), 1);
}

TEST(kanbanPartEntries, TheLinesVariableSetChoosesAmongSeveralRows) {
  struct caseS {
    const char* name;
    QStringList varsets;  // the candidates in lookup order, newest first
    const char* line;
    // The place of the expected row in varsets, counted from 0.
    int chosen;
  };
  const caseS cases[] = {
      {"one row, whatever its variable set", {"A=1"}, "A=2", 0},
      {"the matching row first", {"A=2", "A=1"}, "A=2", 0},
      {"the matching row last (earlier in the file)", {"A=1", "A=3", "A=2"}, "A=2", 2},
      {"no match: the newest", {"A=1", "A=3"}, "A=2", 0},
      {"matched exactly, not without regard to case", {"a=2", "A=2"}, "A=2", 1},
      {"two matching rows: the newest of them", {"B", "A=2", "A=2"}, "A=2", 1},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    QList<KanbanPartListEntry> entries;
    for (int i = 0; i < c.varsets.size(); ++i) {
      KanbanPartListEntry entry;
      entry.varset = c.varsets[i];
      // The supplier id carries the row's place, so the chosen entry shows where it came from.
      // With "A=1", "A=3", "A=2" and the line's "A=2" the answer is "2"; without a match it is
      // "0", the newest row. Each case has at least one row to choose from.
      entry.supplierId = QString::number(i);
      entries << entry;
    }
    EXPECT_EQ(chooseKanbanPartEntry(entries, c.line).supplierId, QString::number(c.chosen));
  }
}

TEST(kanbanPartEntries, LineNumbersAreTruncatedAndHeldToTheirRange) {
  // The bounds of the 32-bit result. A number beyond them is held at the nearer one, since
  // converting a floating-point value that does not fit into an integer is undefined in C++.
  constexpr int32_t most = std::numeric_limits<int32_t>::max();
  constexpr int32_t least = std::numeric_limits<int32_t>::min();
  // The fraction is cut toward zero, so "-12.7" gives -12 and not -13. Blanks around a number do
  // not matter and an exponent is read, "1e3" being 1000. Text that is no number gives 0, also
  // "12,7" with its decimal comma. "inf" and "-inf" give 0 too, whereas the finite "1e12" is held
  // at the upper bound.
  const struct {
    const char* field;
    int32_t number;
  } cases[] = {{"12.7", 12},  {"-12.7", -12}, {" 5 ", 5}, {"x", 0},    {"", 0},        {"12,7", 0},
               {"1e3", 1000}, {"nan", 0},     {"inf", 0}, {"-inf", 0}, {"1e12", most}, {"-1e12", least}};
  for (const auto& c : cases) EXPECT_EQ(kanbanLineNumber(c.field), c.number) << c.field;
}

}  // namespace
