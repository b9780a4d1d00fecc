// How the report library's dialogs take their forms: the form of the name ("forms:<file>") loaded
// through the GUI library's application object with the dialog as parent, its window title taken,
// laid out as the dialog's only child. With them the parts the options dialogs share: the search
// templates offered, their stored settings (section "Settings" of a configuration) and the custom
// variables edited with their summary.
#pragma once

#include <QList>
#include <QString>

#include "geomcore/GeomIndexSettingsC.h"
#include "manager/ReportVariableC.h"
#include "quilcore/PConfig.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QWidget;

// The form, laid out in the dialog; null (the dialog left empty) when it cannot be loaded.
QWidget* loadDialogForm(QDialog* dialog, const QString& formName);
// Connects the form's "buttonBox" to the dialog's accept and reject; the box, null without one.
QDialogButtonBox* connectDialogButtons(QDialog* dialog);

// Appends the settings' search templates that are not meant for the comparison of preview
// images, in their order: the description as text, the name as data. Nothing without settings.
void addSearchTemplates(QComboBox* templates, const PRefPtr<GeomIndexSettingsC>& settings);

// A key of the section "Settings": its stored text (empty when it is missing), and its new value
// (in memory; the configuration's WriteConfigFile writes it).
PString storedSetting(const PConfig& config, const char* key);
void storeSetting(PConfig& config, const char* key, const PString& value);
void storeSetting(PConfig& config, const char* key, int value);

// Runs the custom variables dialog on the variables (its search settings in the data path's
// folder). Accepted: the variables become the dialog's, and the summary edit, when there is one,
// shows them as "caption = name [unit]; ..." with one line per variable as its tool tip; true.
// Cancelled: nothing changes; false.
bool editReportVariables(const PString& dataPath, QList<ReportVariableC>& variables, QLineEdit* summary);
