/*
 * Reads a supplier's kanban part list, a semicolon-separated text file, into an index and looks
 * entries up in it. readKanbanPartList finds the needed columns by their header names, so their
 * order in the file is free. A lookup then takes two steps: findKanbanPartEntries collects the
 * entries of a project path and line id, and chooseKanbanPartEntry picks one of them by varset.
 */
#include "purchasing/KanbanPartList.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "quilcore/PString.h"

Q_LOGGING_CATEGORY(kanbanLog, "reportkit.kanban", QtInfoMsg)

namespace {

// The columns of a row in the order of KanbanPartListEntry; the last is the supplier's id column.
enum columnE { cPrjPath, cVarset, cLineId, cLineSubId, cVersion, cErpPdmNumber, cSupplierId, columnCount };

// The names are compared literally, placeholder included, and must be in capitals because the
// header line is converted to upper case before the comparison.
const std::array<const char*, cSupplierId> linkColumns = {
    "<%LINKTABLE%>.PRJ_PATH",   "<%LINKTABLE%>.VARSET",  "<%LINKTABLE%>.LINE_ID",
    "<%LINKTABLE%>.LINE_SUBID", "<%LINKTABLE%>.VERSION", "<%LINKTABLE%>.ERP_PDM_NUMBER"};

QStringList fieldsOf(const QString& line) {
  QStringList fields;
  for (const PString& field : PString(line).SeparateString(PString(";"), PString("\""), 0))
    fields << field.toQString();
  return fields;
}

}  // namespace

int32_t kanbanLineNumber(const QString& field) {
  bool ok = false;
  const double value = field.toDouble(&ok);
  // Text such as "nan" or "inf" parses as a number, so it is turned into 0 here.
  if (!ok || !std::isfinite(value)) return 0;
  constexpr double low = std::numeric_limits<int32_t>::min();
  constexpr double high = std::numeric_limits<int32_t>::max();
  // Clamping comes before the cast, since converting an out-of-range double to an integer is
  // undefined. "12.9" gives 12, "-3.7" gives -3 and "1e12" gives 2147483647.
  return int32_t(std::trunc(std::clamp(value, low, high)));
}

// Each failure returns before the first insert, so on false the index is unchanged. On success the
// entries are added to what it already holds.
bool readKanbanPartList(KanbanPartListIndex& index, const QString& path, const QString& idColumn) {
  // An empty id column would be found in an empty header field.
  if (idColumn.isEmpty()) {
    qCWarning(kanbanLog).noquote()
        << QStringLiteral("kanban part list %1: the supplier names no IdColumn").arg(path);
    return false;
  }
  if (!QFileInfo(path).isFile()) {
    qCWarning(kanbanLog).noquote() << QStringLiteral("kanban part list %1: no such file").arg(path);
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(kanbanLog).noquote()
        << QStringLiteral("kanban part list %1: the file cannot be opened: %2").arg(path, file.errorString());
    return false;
  }
  QTextStream stream(&file);
  stream.setCodec("UTF-8");

  const QStringList header = fieldsOf(stream.readLine().toUpper());
  std::array<int, columnCount> positions{};
  for (int c = 0; c < columnCount; ++c) {
    const QString name = c == cSupplierId ? idColumn : QString::fromLatin1(linkColumns[size_t(c)]);
    positions[size_t(c)] = int(header.indexOf(name));
    if (positions[size_t(c)] >= 0) continue;
    QString why = QStringLiteral("kanban part list %1: the header has no column \"%2\"").arg(path, name);
    if (c == cSupplierId && name != name.toUpper())
      why +=
          QStringLiteral(" (the header is read in capitals, the supplier's IdColumn has lower-case letters)");
    qCWarning(kanbanLog).noquote() << why;
    return false;
  }
  // The rightmost needed column sets the minimum row length: with a highest position of 8, a row
  // needs at least 9 fields. Shorter rows, blank lines among them, are skipped, which keeps the
  // field access below in range.
  const int maxIndex = *std::max_element(positions.begin(), positions.end());

  (void)stream.readLine();
  // The line after the header has been read and dropped by now, so entries start at the third line
  // of the file.
  while (!stream.atEnd()) {
    const QStringList fields = fieldsOf(stream.readLine());
    if (fields.size() <= maxIndex) continue;
    const auto at = [&](columnE column) { return fields.at(positions[size_t(column)]); };
    KanbanPartListEntry entry;
    entry.prjPath = at(cPrjPath);
    entry.varset = at(cVarset);
    entry.lineId = kanbanLineNumber(at(cLineId));
    entry.lineSubId = kanbanLineNumber(at(cLineSubId));
    entry.version = at(cVersion);
    entry.erpPdmNumber = at(cErpPdmNumber);
    entry.supplierId = at(cSupplierId);
    index.insert(entry);
  }
  return true;
}

QList<KanbanPartListEntry> findKanbanPartEntries(const KanbanPartListIndex& index, const QString& prjPath,
                                                 int lineId) {
  QList<KanbanPartListEntry> found;
  for (const KanbanPartListEntry& entry : index.values(prjPath))
    if (entry.lineId == lineId) found << entry;
  return found;
}

const KanbanPartListEntry& chooseKanbanPartEntry(const QList<KanbanPartListEntry>& entries,
                                                 const QString& lineVarset) {
  // A single entry is taken whatever its varset; the varset only decides between several, and
  // without an equal one the first entry wins. The list must not be empty, and it must outlive the
  // returned reference, which points into it.
  if (entries.size() > 1)
    for (const KanbanPartListEntry& entry : entries)
      if (entry.varset == lineVarset) return entry;
  return entries.first();
}
