/*
 * Collects the choices for a kanban report from a form loaded at run time. The constructor finds
 * the widgets, setIndexTree then fills the catalog tree and the supplier list, and the getters
 * read the widgets directly, so they give the current input. Each widget pointer may be null and
 * is tested before use.
 */
#include "purchasing/dlgKanbanOptionsC.h"

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QTreeView>

#include "geomcore/FileTreeSelectFolderWidget.h"
#include "purchasing/kanbanSuppliers.h"
#include "quilgui/PApplication.h"
#include "variables/reportDialogForm.h"

dlgKanbanOptionsC::dlgKanbanOptionsC(QWidget* parent, Qt::WindowFlags flags)
    : dlgKanbanOptionsC(QStringLiteral("forms:dlgKanbanOptions.ui"), parent, flags) {}

dlgKanbanOptionsC::dlgKanbanOptionsC(const QString& formName, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  // Set before setupWindow below, since the window settings are stored under this name.
  setObjectName("dlgSearchOptions");
  form_ = loadDialogForm(this, formName);
  if (!form_) return;
  setGeometry(form_->geometry());
  connectDialogButtons(this);
  txtReportName_ = findChild<QLineEdit*>("txtReportName");
  cbSupplier_ = findChild<QComboBox*>("cbSupplier");
  if (auto* view = findChild<QTreeView*>("tvCatalogs")) {
    catalogs_ = new FileTreeSelectFolderWidget(view);
    catalogs_->setMultiSelection(true);
    catalogs_->colorizeIcons(true);
  }
  QuilApp()->setupWindow(this);
}

dlgKanbanOptionsC::~dlgKanbanOptionsC() {
  // An empty dialog's geometry would replace the one of the dialog on its form.
  if (form_) QuilApp()->saveWindow(this);
}

void dlgKanbanOptionsC::setIndexTree(IndexTreeC* tree) {
  if (catalogs_) catalogs_->setIndexTree(tree);
  if (!cbSupplier_) return;
  // The user sees the name; the file goes in as the item's data, which getSupplierFile reads back.
  // Entries are appended, so call this once per dialog.
  for (const auto& [file, name] : listKanbanSuppliers()) cbSupplier_->addItem(QIcon(), name, file);
}

QString dlgKanbanOptionsC::getReportName() const {
  return txtReportName_ ? txtReportName_->text() : QString();
}

QString dlgKanbanOptionsC::getSupplierFile() const {
  // An index of -1 means that nothing is chosen, as with an empty list.
  return cbSupplier_ && cbSupplier_->currentIndex() >= 0 ? cbSupplier_->currentData().toString() : QString();
}

QList<PRefPtr<IndexTreeDisplayItemI>> dlgKanbanOptionsC::getSelection() const {
  return catalogs_ ? catalogs_->getSelection() : QList<PRefPtr<IndexTreeDisplayItemI>>();
}
