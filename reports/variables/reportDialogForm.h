// How the report library's dialogs take their forms: the form of the name ("forms:<file>") loaded
// through the GUI library's application object with the dialog as parent, its window title taken,
// laid out as the dialog's only child.
#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QWidget;

// The form, laid out in the dialog; null (the dialog left empty) when it cannot be loaded.
QWidget* loadDialogForm(QDialog* dialog, const QString& formName);
// Connects the form's "buttonBox" to the dialog's accept and reject; the box, null without one.
QDialogButtonBox* connectDialogButtons(QDialog* dialog);
