/*
 * Reads the kanban report's supplier files and lists the suppliers to offer. listKanbanSuppliers
 * finds the files and calls readKanbanSupplier for each; the file names it returns are in the form
 * that readKanbanSupplier takes.
 */
#include "purchasing/kanbanSuppliers.h"

#include <QDir>

#include "quilcore/PConfig.h"
#include "quilcore/PPathName.h"
#include "quilcore/PString.h"

namespace {

const char supplierSection[] = "Supplier";

}  // namespace

QString kanbanSuppliersFolder() {
  return PString("$TAVORIN_SETUP/htmltemplates/reports/KanbanSuppliers/").resolved().toQString();
}

kanbanSupplierS readKanbanSupplier(const QString& fileName) {
  const PString path = PPathName::MergeDirAndFile(PString(kanbanSuppliersFolder()), PString(fileName));
  const PConfig config(path, true);
  const auto value = [&config](const char* key) {
    // A key that the file lacks gives the empty default passed here.
    return config.getItemValue(PString(key), PString(supplierSection), PString()).toQString();
  };
  kanbanSupplierS supplier;
  supplier.name = value("Name");
  // A "Partlist" of "parts.csv" gives the file of that name beside the supplier file.
  supplier.partList =
      PPathName::MergeDirAndFile(PPathName::GetDirectoryFromPath(path), PString(value("Partlist")))
          .toQString();
  supplier.idColumn = value("IdColumn");
  supplier.logo = value("Logo");
  return supplier;
}

QList<QPair<QString, QString>> listKanbanSuppliers() {
  QList<QPair<QString, QString>> offered;
  const QStringList files =
      QDir(kanbanSuppliersFolder())
          .entryList({QStringLiteral("*.cfg")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QString& file : files) {
    const QString name = readKanbanSupplier(file).name;
    // Skipped here, a supplier without a name can't become a blank entry in the dialog's list.
    if (!name.isEmpty()) offered.append({file, name});
  }
  return offered;
}
