// The kanban report's supplier files: one configuration file "*.cfg" per supplier in the folder
// "$TAVORIN_SETUP/htmltemplates/reports/KanbanSuppliers/", section "Supplier" with the supplier's
// "Name", its part list "Partlist" (relative to the supplier file's folder), the part list's
// column of the supplier's ids "IdColumn" and its logo "Logo" (a file of the same folder).
// GUI thread.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The suppliers' folder, resolved, with its trailing separator.
QString kanbanSuppliersFolder();

// What a supplier file gives; every text empty for a missing or unreadable file.
struct kanbanSupplierS {
  QString name;
  QString partList;  // the part list's path: the supplier file's folder joined with "Partlist"
  QString idColumn;
  QString logo;  // as written in the file
};
kanbanSupplierS readKanbanSupplier(const QString& fileName);

// The supplier files of the folder whose supplier has a name, by file name without regard to
// case: each file's name (without the folder) and its supplier's name.
QList<QPair<QString, QString>> listKanbanSuppliers();
