// The content of one report apart from its pages: the properties of the run (options and
// counters), its custom variables, the catalog index node it was made for and its result set,
// with the file "Report.xml" that holds them in the report's folder. A report type fills a record
// while it runs, the report writer writes it, the print path and the exports read it back. Used
// on the GUI thread only; a record has no locks. Items and the node are shared by reference
// counting; copies of a record share its maps and lists until one of them changes.
#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/IndexTreeNodeC.h"
#include "manager/ReportVariableC.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

// The result set of a report: each key item (one searched line: the part or file that was
// searched) with the items found for it. Keys are told apart by identity and kept in the order in
// which they were first added, so a file lists its lines in the writer's order on every run.
class ReportResultMapC {
 public:
  using itemP = PRefPtr<IndexTreeDisplayItemI>;
  using itemListT = QList<itemP>;
  struct entryS {
    itemP key;
    itemListT items;
  };

  // A new key with the items, or the items appended to those of a known key. Null items are
  // left out; a null key adds nothing.
  void add(const itemP& key, const itemListT& items);

  int count() const { return int(entries_.size()); }
  bool isEmpty() const { return entries_.isEmpty(); }
  bool contains(const itemP& key) const { return index_.contains(key.data()); }
  // The items of the key; empty for a key that is not in the set.
  itemListT value(const itemP& key) const;
  // The entries in the order their keys were first added.
  QVector<entryS>::const_iterator begin() const { return entries_.begin(); }
  QVector<entryS>::const_iterator end() const { return entries_.end(); }
  const entryS& at(int n) const { return entries_.at(n); }

 private:
  QVector<entryS> entries_;
  // The entry of each key, by the key's address (held by the entry, so it stays unique).
  QHash<const IndexTreeDisplayItemI*, int> index_;
};

class ReportDataC {
 public:
  // An empty record: no properties, variables or results, no node, an empty path.
  ReportDataC() = default;
  // An empty record that is written to and read from the path.
  explicit ReportDataC(const PString& path) : path_(path) {}

  // The file the record is written to and read from; the report's folder is its folder.
  const PString& getPath() const { return path_; }
  void setPath(const PString& path) { path_ = path; }

  // The stored value; an invalid QVariant when the name is absent.
  QVariant getProperty(const QString& name) const { return properties_.value(name); }
  // Inserts or replaces.
  void setProperty(const QString& name, const QVariant& value) { properties_.insert(name, value); }

  QList<ReportVariableC> getVariables() const { return variables_; }
  // Appends the variables in order.
  void addVariables(const QList<ReportVariableC>& variables) { variables_ += variables; }

  // The node the report was made for; may be null.
  void setIndexNode(const PRefPtr<IndexTreeNodeC>& node) { node_ = node; }
  PRefPtr<IndexTreeNodeC> getIndexNode() const { return node_; }

  // A new entry for a key item not yet in the result set, else the items appended to its items.
  void addResults(const PRefPtr<IndexTreeDisplayItemI>& key,
                  const QList<PRefPtr<IndexTreeDisplayItemI>>& items) {
    results_.add(key, items);
  }
  ReportResultMapC getResults() const { return results_; }

  // Writes the record to its path as "Report.xml", replacing the file only when the whole file
  // was written. False, with the file as it was, when it cannot be written: the folder is missing
  // or not writable, a write fails, or a property name is no XML element name. A stored result
  // read back (IndexTreeDisplayItemDelegateFactoryC) is written as the record it was read from.
  [[nodiscard]] bool writeReportXml() const;
  // Adds the content of the file at the path to the record and clears nothing; callers read into
  // a new record. A missing or unreadable file, malformed XML or a root other than "Report" add
  // nothing; malformed results are dropped without a message. Stored results become
  // IndexTreeDisplayItemDelegateFactoryC items, which find their catalog data on first use; the
  // index node is looked up in the catalog (IndexTreeC::instance()) now.
  void readReportXml();

 private:
  PString path_;
  QMap<QString, QVariant> properties_;
  ReportResultMapC results_;
  QList<ReportVariableC> variables_;
  PRefPtr<IndexTreeNodeC> node_;
};
