/*
 * Puts a loaded form into a dialog and wires its button box, which is searched for among the
 * dialog's children, so loadDialogForm must run before connectDialogButtons.
 */
#include "variables/reportDialogForm.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "quilgui/PApplication.h"

QWidget* loadDialogForm(QDialog* dialog, const QString& formName) {
  QWidget* form = QuilApp()->createWidget(formName, dialog, false);
  // Returns before the title or layout is touched.
  if (!form) return nullptr;
  dialog->setWindowTitle(form->windowTitle());
  (new QVBoxLayout(dialog))->addWidget(form);
  return form;
}

QDialogButtonBox* connectDialogButtons(QDialog* dialog) {
  auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
  if (!box) return nullptr;
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}
