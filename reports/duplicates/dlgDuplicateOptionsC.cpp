/*
 * Ties the widgets of a loaded form, found by object name, to the options of a duplicate search.
 * Setting the index settings fills the template box and then loads the stored values over the
 * form's own. The getters read the widgets directly, so they answer the form's present state, and
 * fall back to a default for a widget the form lacks. Accepting the dialog writes the values back
 * under the same keys that loading reads; cancelling leaves the configuration as it was.
 */
#include "duplicates/dlgDuplicateOptionsC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "manager/reportkitTexts.h"
#include "quilcore/PConfig.h"
#include "quilgui/PApplication.h"
#include "variables/reportDialogForm.h"

namespace {

const char configName[] = "duplicates";

// The defaults of options whose widget the form lacks.
constexpr int defaultThreshold = 50;
constexpr int defaultMaxResults = 10;

PRefPtr<PConfig> settingsConfig() { return PConfigService::getConfig(0, PString(configName)); }

// The stored number when it lies in [low, high]; else the fallback.
int storedNumber(const PConfig& config, const char* key, int low, int high, int fallback) {
  // Text that is no number becomes 0, which a low bound of 1 rejects. A value outside the range is
  // not clamped: a stored threshold of 250 with the range 1 to 100 gives the fallback, not 100.
  const int value = storedSetting(config, key).toQString().toInt();
  return value >= low && value <= high ? value : fallback;
}

}  // namespace

dlgDuplicateOptionsC::dlgDuplicateOptionsC(QWidget* parent, Qt::WindowFlags flags)
    : dlgDuplicateOptionsC(QStringLiteral("forms:dlgDuplicateOptions.ui"), parent, flags) {}

dlgDuplicateOptionsC::dlgDuplicateOptionsC(const QString& formName, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setObjectName("dlgDuplicateOptions");
  form_ = loadDialogForm(this, formName);
  // Without a form the widget pointers stay null and nothing is connected, so the getters answer
  // their defaults.
  if (!form_) return;
  setFixedSize(form_->geometry().width(), form_->geometry().height());
  connectDialogButtons(this);
  txtReportName_ = findChild<QLineEdit*>("txtReportName");
  if (txtReportName_) txtReportName_->setText(reportkitText("Dubletten Report"));
  cbSearchTemplates_ = findChild<QComboBox*>("cbSearchTemplates");
  sbThreshold_ = findChild<QSpinBox*>("sbThreshold");
  sbMaxResults_ = findChild<QSpinBox*>("sbMaxResults");
  for (QSpinBox* box : {sbThreshold_, sbMaxResults_})
    if (box) box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  chkSearchLines_ = findChild<QCheckBox*>("chkSearchLines");
  chkSearchSourceLines_ = findChild<QCheckBox*>("chkSearchSourceLines");
  txtIndexFolder_ = findChild<QLineEdit*>("txtIndexFolder");
  txtUserVariables_ = findChild<QLineEdit*>("txtUserVariables");
  if (auto* edit = findChild<QPushButton*>("btnEditVariables")) {
    edit->setIcon(QIcon(QStringLiteral(":/bitmaps/assdistr/node_variable.png")));
    connect(edit, &QPushButton::clicked, this, &dlgDuplicateOptionsC::OnEditVariables);
  }
  // accepted() comes only when the dialog is confirmed, so a cancelled dialog stores nothing.
  connect(this, &QDialog::accepted, this, &dlgDuplicateOptionsC::OnAccept);
  QuilApp()->setupWindow(this);
}

dlgDuplicateOptionsC::~dlgDuplicateOptionsC() {
  // An empty dialog's geometry would replace the one of the dialog on its form.
  if (form_) QuilApp()->saveWindow(this);
}

void dlgDuplicateOptionsC::setGeomIndexSettings(const PRefPtr<GeomIndexSettingsC>& settings) {
  if (!cbSearchTemplates_) return;
  // The templates must be in the box before the settings load, because the stored template is
  // selected by searching the box's entries.
  addSearchTemplates(cbSearchTemplates_, settings);
  loadSettings();
}

void dlgDuplicateOptionsC::setIndexFolder(const PString& folderText, const PString& dataPath) {
  // Not displayed; kept for OnEditVariables, so it has to be set before the user edits variables.
  dataPath_ = dataPath;
  if (txtIndexFolder_) txtIndexFolder_->setText(folderText.toQString());
}

void dlgDuplicateOptionsC::loadSettings() {
  const PRefPtr<PConfig> config = settingsConfig();
  if (!config) return;
  if (cbSearchTemplates_) {
    const int found = cbSearchTemplates_->findData(storedSetting(*config, "SearchTemplate").toQString(),
                                                   Qt::UserRole, Qt::MatchCaseSensitive);
    // A stored template that is no longer offered leaves the present selection alone.
    if (found >= 0) cbSearchTemplates_->setCurrentIndex(found);
  }
  // The fallback is the value the box already holds, so the form's own preset survives a missing
  // or invalid setting.
  if (sbThreshold_) sbThreshold_->setValue(storedNumber(*config, "Threshold", 1, 100, sbThreshold_->value()));
  if (sbMaxResults_)
    sbMaxResults_->setValue(storedNumber(*config, "MaxResults", 1, 1000, sbMaxResults_->value()));
  const auto flag = [&config](const char* key) {
    return PConfigValue(storedSetting(*config, key)).GetBool();
  };
  // The box has the opposite sense of the stored flag: a stored 1 unchecks it, and getSearchLines
  // then answers true.
  if (chkSearchLines_) chkSearchLines_->setChecked(!flag("SearchLines"));
  if (chkSearchSourceLines_) chkSearchSourceLines_->setChecked(flag("SearchSourceLines"));
}

PString dlgDuplicateOptionsC::getReportName() const {
  return txtReportName_ ? PString(txtReportName_->text()) : PString();
}

PString dlgDuplicateOptionsC::getSearchTemplate() const {
  return cbSearchTemplates_ && cbSearchTemplates_->currentIndex() >= 0
             ? PString(cbSearchTemplates_->currentData().toString())
             : PString();
}

int dlgDuplicateOptionsC::getThreshold() const {
  return sbThreshold_ ? sbThreshold_->value() : defaultThreshold;
}

int dlgDuplicateOptionsC::getMaxResults() const {
  return sbMaxResults_ ? sbMaxResults_->value() : defaultMaxResults;
}

// A form without the box gives false, whereas an unchecked box gives true.
bool dlgDuplicateOptionsC::getSearchLines() const { return chkSearchLines_ && !chkSearchLines_->isChecked(); }

bool dlgDuplicateOptionsC::getSearchSourceLines() const {
  return chkSearchSourceLines_ && chkSearchSourceLines_->isChecked();
}

void dlgDuplicateOptionsC::OnAccept() {
  const PRefPtr<PConfig> config = settingsConfig();
  if (!config) return;
  // With nothing selected, the template stored earlier is kept instead of being overwritten with
  // an empty name.
  if (cbSearchTemplates_ && cbSearchTemplates_->currentIndex() >= 0)
    storeSetting(*config, "SearchTemplate", getSearchTemplate());
  if (sbThreshold_) storeSetting(*config, "Threshold", sbThreshold_->value());
  if (sbMaxResults_) storeSetting(*config, "MaxResults", sbMaxResults_->value());
  // Stores the option and not the state of the box: an unchecked box is written as 1, which
  // loadSettings turns back into unchecked.
  if (chkSearchLines_) storeSetting(*config, "SearchLines", getSearchLines() ? 1 : 0);
  if (chkSearchSourceLines_) storeSetting(*config, "SearchSourceLines", getSearchSourceLines() ? 1 : 0);
  config->WriteConfigFile();
}

void dlgDuplicateOptionsC::OnEditVariables() {
  editReportVariables(dataPath_, variables_, txtUserVariables_);
}
