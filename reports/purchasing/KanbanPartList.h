// A supplier's kanban part list: a text file of rows naming lines of the catalog's ERP link table
// (project path, variable set, line id) with the supplier's own id of each, read into an index by
// project path. The file is outside input: a reader that fails says why on the log category
// "reportkit.kanban". Any thread; an index is used by one thread at a time.
#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QMultiHash>
#include <QString>
#include <cstdint>

Q_DECLARE_LOGGING_CATEGORY(kanbanLog)

// One data row of a part list.
struct KanbanPartListEntry {
  QString prjPath;
  QString varset;
  int32_t lineId = 0;
  int32_t lineSubId = 0;
  QString version;
  QString erpPdmNumber;
  QString supplierId;
};

// The rows of a part list by their lower-cased project path; under one path the row that stands
// later in the file comes first. The index owns its entries.
class KanbanPartListIndex {
 public:
  void insert(const KanbanPartListEntry& entry) { entries_.insert(entry.prjPath.toLower(), entry); }
  // The entries of a project path (compared without regard to case), the newest first.
  QList<KanbanPartListEntry> values(const QString& prjPath) const {
    return entries_.values(prjPath.toLower());
  }
  int count() const { return int(entries_.size()); }

 private:
  QMultiHash<QString, KanbanPartListEntry> entries_;
};

// Reads the part list at the path into the index: line 1 the header (upper-cased, split into
// column names), line 2 dropped, every further line a row; fields are separated by ";" with '"'
// as the quote. The header must hold the six link table columns ("<%LINKTABLE%>.PRJ_PATH",
// ".VARSET", ".LINE_ID", ".LINE_SUBID", ".VERSION", ".ERP_PDM_NUMBER") and the id column exactly
// as given (so an id column with lower-case letters is never found). A row with too few fields
// is ignored. False, with a log line saying why, when the id column is empty, the file is no
// readable file or a column is missing; the index then holds nothing new. True also for a list
// without rows.
bool readKanbanPartList(KanbanPartListIndex& index, const QString& path, const QString& idColumn);

// The entries of the project path (without regard to case) whose line id is lineId, newest first.
QList<KanbanPartListEntry> findKanbanPartEntries(const KanbanPartListIndex& index, const QString& prjPath,
                                                 int lineId);

// The entry a table line takes of its candidates (in lookup order, not empty): the only one; of
// several the first whose variable set is the line's exactly, else the first.
const KanbanPartListEntry& chooseKanbanPartEntry(const QList<KanbanPartListEntry>& entries,
                                                 const QString& lineVarset);

// A number field as a line id: read as a C-locale floating-point number and truncated toward zero;
// text that is no finite number gives 0, numbers beyond the 32-bit range its nearest end.
int32_t kanbanLineNumber(const QString& field);
