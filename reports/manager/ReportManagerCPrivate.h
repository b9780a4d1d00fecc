// The private part of the report manager: the operations of the per-user report store. The store
// has no state in memory; every operation opens "reports.cfg" afresh and writes it back before it
// returns when it changed it. One writer at a time, on the GUI thread.
#pragma once

#include <QList>
#include <QString>

#include "QuilCore/loader/PPrivateData.h"
#include "manager/ReportDescriptor.h"
#include "manager/ReportManagerC.h"
#include "quilcore/PString.h"

class ReportManagerCPrivate : public PPrivateData<ReportManagerC> {
 public:
  using PPrivateData<ReportManagerC>::PPrivateData;

  // The store's numbered lists of a class block.
  enum class keyE { name, path, indexPath };

  bool addReport(const PString& classId, ReportDescriptor& descriptor);
  bool deleteReport(const PString& classId, const PString& path);
  // The reports of the class in list order; with a key, those whose value of the key equals value.
  QList<ReportDescriptor> reports(const PString& classId) const;
  QList<ReportDescriptor> reports(const PString& classId, keyE key, const PString& value) const;

  // Whether path may name a report folder of the class folder: one name, neither "." nor "..",
  // whose entry, when there is one, resolves to a place inside the class folder.
  static bool isReportFolder(const QString& classFolder, const QString& path);
  // The report's name made safe for a folder: letters, digits, blank, "_", "-", "(" and ")" stay,
  // every other character becomes "_"; blanks at the end go, as they would not survive the store.
  static QString safeFolderName(const QString& name);
};
