#include "variables/reportDialogForm.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLineEdit>
#include <QVBoxLayout>

#include "quilgui/PApplication.h"
#include "variables/dlgCustomVariablesC.h"

namespace {

const char settingsSection[] = "Settings";

}  // namespace

QWidget* loadDialogForm(QDialog* dialog, const QString& formName) {
  QWidget* form = QuilApp()->createWidget(formName, dialog, false);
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

void addSearchTemplates(QComboBox* templates, const PRefPtr<GeomIndexSettingsC>& settings) {
  for (int i = 0; templates && settings && i < settings->getSearchTemplateCount(); ++i) {
    const PRefPtr<GeomSearchTemplateC> searchTemplate = settings->getSearchTemplate(i);
    if (!searchTemplate || searchTemplate->isAvailableForBmpCmp()) continue;
    templates->addItem(QIcon(), searchTemplate->getDescription().toQString(),
                       searchTemplate->getName().toQString());
  }
}

PString storedSetting(const PConfig& config, const char* key) {
  return config.getItemValue(PString(key), PString(settingsSection), PString());
}

void storeSetting(PConfig& config, const char* key, const PString& value) {
  config.Item(PString(key), PString(settingsSection), PString()).SetValue(value);
}

void storeSetting(PConfig& config, const char* key, int value) {
  storeSetting(config, key, PString::Integer2String(value));
}

bool editReportVariables(const PString& dataPath, QList<ReportVariableC>& variables, QLineEdit* summary) {
  dlgCustomVariablesC dialog(dataPath, nullptr, Qt::WindowFlags());
  dialog.setVariables(variables);
  if (!dialog.exec()) return false;
  variables.clear();
  dialog.getVariables(variables);
  QString text, toolTip;
  for (const ReportVariableC& variable : variables) {
    const QString unit = variable.getUnit().toQString();
    const QString unitPart = unit.isEmpty() ? QString() : " [" + unit + "]";
    // One call for all three, so that a "%" in a caption or name is never taken for a place.
    const QString entry =
        QStringLiteral("%1 = %2%3")
            .arg(variable.getCaption().toQString(), variable.getName().toQString(), unitPart);
    text += entry + "; ";
    toolTip += entry + "\r\n";
  }
  text.chop(2);
  toolTip.chop(2);
  if (summary) {
    summary->setText(text);
    summary->setToolTip(toolTip);
  }
  return true;
}
