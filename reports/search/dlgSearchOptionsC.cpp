/*
 * Drives a search dialog whose widgets are looked up by name in a loaded form and may be missing,
 * in which case the option getters fall back to defaults. The constructor finds the widgets and
 * connects the slots; setIndexTree then fills the folder tree and the template list and applies
 * the stored settings. The source buttons' slots switch the folder field on and off, and its
 * enabled state is what tells the other methods whether the file system is the source. On OK,
 * accept checks the folder and the catalog choice, stores the settings and closes; storeOptions
 * copies the current values into a map.
 */
#include "search/dlgSearchOptionsC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeView>

#include "geomcore/FileTreeSelectFolderWidget.h"
#include "geomcore/IndexTreeC.h"
#include "manager/reportkitTexts.h"
#include "quilcore/PMessage.h"
#include "quilgui/PApplication.h"
#include "variables/dlgCustomVariablesC.h"
#include "variables/reportDialogForm.h"

namespace {

// The defaults of options whose widget the form lacks.
constexpr int defaultThreshold = 50;
constexpr int defaultMaxResults = 10;

const char allCatalogsQuestion[] =
    "<b>Beachten Sie:</b><p>Sie möchten eine geometrische Suche ber <b>alle Kataloge</b> durchführen. Dies "
    "kann "
    "einige Minuten in Anspruch nehmen. Schränken Sie die Anzahl der zu durchsuchenden Kataloge ein, um eine "
    "schnellere Suche auszuführen.</p><p><b>Möchten Sie die Suche dennoch ausführen?</b></p>";

}  // namespace

dlgSearchOptionsC::dlgSearchOptionsC(const QString& reportClass, QWidget* parent, Qt::WindowFlags flags)
    : dlgSearchOptionsC(QStringLiteral("forms:dlgSearchOptions.ui"), reportClass, parent, flags) {}

// A derived dialog can pass its own form. Its widgets take part only if they carry the object
// names looked up here; one under another name is treated as missing.
dlgSearchOptionsC::dlgSearchOptionsC(const QString& formName, const QString& reportClass, QWidget* parent,
                                     Qt::WindowFlags flags)
    : QDialog(parent, flags), reportClass_(reportClass) {
  setObjectName("dlgSearchOptions");
  form_ = loadDialogForm(this, formName);
  // The widget pointers keep their null initial values from here on, which the null checks in the
  // other methods rely on.
  if (!form_) return;
  setGeometry(form_->geometry());
  connectDialogButtons(this);
  if (auto* view = findChild<QTreeView*>("treeView")) {
    folderWidget_ = new FileTreeSelectFolderWidget(view);
    folderWidget_->setMultiSelection(true);
    folderWidget_->colorizeIcons(true);
  }
  txtReportName_ = findChild<QLineEdit*>("txtReportName");
  cbSearchTemplates_ = findChild<QComboBox*>("cbSearchTemplates");
  sbMaxResults_ = findChild<QSpinBox*>("sbMaxResults");
  sbThreshold_ = findChild<QSpinBox*>("sbThreshold");
  chkSearchLines_ = findChild<QCheckBox*>("chkSearchLines");
  chkSearchSourceLines_ = findChild<QCheckBox*>("chkSearchSourceLines");
  txtDirectoryName_ = findChild<QLineEdit*>("txtDirectoryName");
  txtFolderPath_ = findChild<QLineEdit*>("txtFolderPath");
  btnSelectFolder_ = findChild<QPushButton*>("btnSelectFolder");
  chkSearchSubdirs_ = findChild<QCheckBox*>("chkSearchSubdirs");
  txtUserVariables_ = findChild<QLineEdit*>("txtUserVariables");
  btnEditVariables_ = findChild<QPushButton*>("btnEditVariables");
  for (QSpinBox* box : {sbThreshold_, sbMaxResults_})
    if (box) box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  if (btnSelectFolder_)
    connect(btnSelectFolder_, &QPushButton::clicked, this, &dlgSearchOptionsC::OnSelectFolder);
  const struct {
    const char* name;
    void (dlgSearchOptionsC::*slot)(bool);
  } sources[] = {{"rbSelectedDir", &dlgSearchOptionsC::OnSwitchToSelectedDir},
                 {"rbFilesystem", &dlgSearchOptionsC::OnSwitchToFilesystem},
                 {"rbCurrentLine", &dlgSearchOptionsC::OnSwitchToCurrentLine}};
  // The form's initial check state was set before these connections, so it reaches no slot: until
  // the first switch the folder field stays as the form has it and the current line mode stays
  // false.
  for (const auto& source : sources)
    if (auto* button = findChild<QRadioButton*>(source.name))
      connect(button, &QRadioButton::toggled, this, source.slot);
  if (btnEditVariables_) {
    btnEditVariables_->setIcon(QIcon(QStringLiteral(":/bitmaps/assdistr/node_variable.png")));
    connect(btnEditVariables_, &QPushButton::clicked, this, &dlgSearchOptionsC::OnEditVariables);
  }
  if (auto* prices = findChild<QGroupBox*>("grbPriceInformation")) prices->hide();
  QuilApp()->setupWindow(this);
}

dlgSearchOptionsC::~dlgSearchOptionsC() {
  // An empty dialog's geometry would replace the one of the dialog on its form.
  if (form_) QuilApp()->saveWindow(this);
}

void dlgSearchOptionsC::setIndexTree(IndexTreeC* tree, const PRefPtr<GeomIndexSettingsC>& indexSettings) {
  if (folderWidget_) folderWidget_->setIndexTree(tree);
  // The templates must be in the list before the settings are read, because loadSettings can only
  // select a stored template that it finds there.
  addSearchTemplates(cbSearchTemplates_, indexSettings);
  readStoredSettings();
}

// Goes through the virtual loadSettings, so a derived dialog's override applies too. A call from
// this class's constructor would not reach that override.
void dlgSearchOptionsC::readStoredSettings() {
  loadSettings(PConfigService::getConfig(0, PString(reportClass_)));
}

void dlgSearchOptionsC::writeStoredSettings() {
  const PRefPtr<PConfig> config = PConfigService::getConfig(0, PString(reportClass_));
  saveSettings(config);
  // saveSettings changes the configuration in memory only; this call puts it into the file.
  if (config) config->WriteConfigFile();
}

void dlgSearchOptionsC::loadSettings(PRefPtr<PConfig> config) {
  if (!config) return;
  if (cbSearchTemplates_) {
    // Matches the item data, not the visible text. A stored name that is not in the list gives -1
    // and leaves the current choice alone.
    const int found = cbSearchTemplates_->findData(storedSetting(*config, "SearchTemplate").toQString(),
                                                   Qt::UserRole, Qt::MatchCaseSensitive);
    if (found >= 0) cbSearchTemplates_->setCurrentIndex(found);
  }
  if (sbThreshold_) {
    // toInt gives 0 for empty or non-numeric text, so the range check covers that as well: "75" is
    // taken, while "abc", "0" and "101" leave the spin box as it is.
    const int value = storedSetting(*config, "Threshold").toQString().toInt();
    if (value >= 1 && value <= 100) sbThreshold_->setValue(value);
  }
  if (sbMaxResults_) {
    // A 0 also stands for unreadable text and is ignored; the spin box itself clamps other values
    // to its range.
    const int value = storedSetting(*config, "MaxResults").toQString().toInt();
    if (value != 0) sbMaxResults_->setValue(value);
  }
  const auto flag = [&config](const char* key) {
    return PConfigValue(storedSetting(*config, key)).GetBool();
  };
  // The check box means the opposite of the setting: a stored 1 unchecks it, and searchLines()
  // negates it back to true, so saving writes 1 again.
  if (chkSearchLines_) chkSearchLines_->setChecked(!flag("SearchLines"));
  if (chkSearchSourceLines_) chkSearchSourceLines_->setChecked(flag("SearchSourceLines"));
  if (chkSearchSubdirs_) chkSearchSubdirs_->setChecked(flag("SearchRecursive"));
}

void dlgSearchOptionsC::saveSettings(PRefPtr<PConfig> config) {
  if (!config) return;
  // With no template selected, the stored name is kept rather than overwritten with an empty one.
  if (cbSearchTemplates_ && cbSearchTemplates_->currentIndex() >= 0)
    storeSetting(*config, "SearchTemplate", PString(searchTemplateName()));
  if (sbThreshold_) storeSetting(*config, "Threshold", sbThreshold_->value());
  if (sbMaxResults_) storeSetting(*config, "MaxResults", sbMaxResults_->value());
  if (chkSearchLines_) storeSetting(*config, "SearchLines", searchLines() ? 1 : 0);
  if (chkSearchSourceLines_) storeSetting(*config, "SearchSourceLines", searchSourceLines() ? 1 : 0);
  if (chkSearchSubdirs_) storeSetting(*config, "SearchRecursive", searchRecursive() ? 1 : 0);
}

QString dlgSearchOptionsC::searchName() const { return txtReportName_ ? txtReportName_->text() : QString(); }

QString dlgSearchOptionsC::searchTemplateName() const {
  return cbSearchTemplates_ && cbSearchTemplates_->currentIndex() >= 0
             ? cbSearchTemplates_->currentData().toString()
             : QString();
}

int dlgSearchOptionsC::threshold() const { return sbThreshold_ ? sbThreshold_->value() : defaultThreshold; }

int dlgSearchOptionsC::maxResults() const {
  return sbMaxResults_ ? sbMaxResults_->value() : defaultMaxResults;
}

// The null test stands outside the negation, so a form without the box gives false, not true.
bool dlgSearchOptionsC::searchLines() const { return chkSearchLines_ && !chkSearchLines_->isChecked(); }

bool dlgSearchOptionsC::searchSourceLines() const {
  return chkSearchSourceLines_ && chkSearchSourceLines_->isChecked();
}

// isEnabled is also false while a parent widget is disabled, so disabling the field's group would
// make the file system count as not chosen.
bool dlgSearchOptionsC::fileSystemChosen() const { return txtFolderPath_ && txtFolderPath_->isEnabled(); }

QString dlgSearchOptionsC::fileSystemFolderPath() const {
  return fileSystemChosen() ? txtFolderPath_->text() : QString();
}

bool dlgSearchOptionsC::searchRecursive() const {
  return chkSearchSubdirs_ && chkSearchSubdirs_->isChecked();
}

// Reads through the getters, so the keys are present even without a form, for example "Threshold"
// 50 and "MaxResults" 10. The template's key here is "SearchTemplateName", while the configuration
// uses "SearchTemplate".
void dlgSearchOptionsC::storeOptions(QMap<QString, QVariant>& options) {
  options.insert("SearchName", searchName());
  options.insert("SearchTemplateName", searchTemplateName());
  options.insert("Threshold", threshold());
  options.insert("MaxResults", maxResults());
  options.insert("SearchLines", searchLines());
  options.insert("SearchSourceLines", searchSourceLines());
  options.insert("FileSystemFolderPath", fileSystemFolderPath());
  options.insert("SearchRecursive", searchRecursive());
}

void dlgSearchOptionsC::setCurrentSelection(const PString& treePath, const PString& dataPath,
                                            const PString& lineText) {
  // Kept before the early returns, because OnEditVariables uses it even when there is no directory
  // field or tree path.
  dataPath_ = dataPath;
  if (!txtDirectoryName_) return;
  // Without a tree path the directory source is switched off and the line text is not looked at.
  if (treePath.toQString().isEmpty()) {
    if (auto* selectedDir = findChild<QRadioButton*>("rbSelectedDir")) selectedDir->setEnabled(false);
    return;
  }
  txtDirectoryName_->setText(treePath.toQString());
  if (lineText.toQString().isEmpty()) return;
  if (auto* currentLine = findChild<QRadioButton*>("rbCurrentLine")) {
    currentLine->setToolTip(lineText.toQString());
    currentLine->setEnabled(true);
  }
}

void dlgSearchOptionsC::setReportName(const QString& name) {
  if (txtReportName_) txtReportName_->setText(name);
}

// Without a folder widget the list is empty, which accept treats as a search over all catalogs.
QList<PRefPtr<IndexTreeDisplayItemI>> dlgSearchOptionsC::getSelectedFolders() const {
  return folderWidget_ ? folderWidget_->getSelection() : QList<PRefPtr<IndexTreeDisplayItemI>>();
}

void dlgSearchOptionsC::enableFolder(bool on) {
  if (txtFolderPath_) txtFolderPath_->setEnabled(on);
  if (btnSelectFolder_) btnSelectFolder_->setEnabled(on);
}

// A button switched off reports its toggled(false) before the one switched on reports
// toggled(true): the folder is enabled exactly while the file system is the source, and the
// current line mode is on exactly while the current line is.
void dlgSearchOptionsC::OnSwitchToSelectedDir(bool checked) {
  currentLineMode_ = false;
  enableFolder(!checked);
}

void dlgSearchOptionsC::OnSwitchToFilesystem(bool checked) {
  currentLineMode_ = false;
  enableFolder(checked);
}

// Switching from here to the selected directory first calls this slot with false, which enables
// the folder, then OnSwitchToSelectedDir(true), which disables it again. The final state therefore
// depends on the second call.
void dlgSearchOptionsC::OnSwitchToCurrentLine(bool checked) {
  currentLineMode_ = false;
  enableFolder(!checked);
  currentLineMode_ = checked;
}

void dlgSearchOptionsC::OnSelectFolder() {
  if (!txtFolderPath_) return;
  txtFolderPath_->setText(QFileDialog::getExistingDirectory(
      this, reportkitText("Verzeichnis mit Zeichnungen auswählen"), QString(), QFileDialog::ShowDirsOnly));
}

void dlgSearchOptionsC::OnEditVariables() { editReportVariables(dataPath_, variables_, txtUserVariables_); }

void dlgSearchOptionsC::OnAccept() { writeStoredSettings(); }

void dlgSearchOptionsC::accept() {
  if (fileSystemChosen()) {
    const QString folder = txtFolderPath_->text();
    // The test for empty text is needed on its own: a QDir on an empty path means the current
    // directory, which would pass as existing.
    if (folder.trimmed().isEmpty() || !QDir(folder).exists()) {
      PMessage::Show(PString(reportkitText("Sie müssen ein gültiges Verzeichnis auswählen!")));
      // Returning without QDialog::accept keeps the dialog open, with nothing stored.
      return;
    }
  }
  // The catalogs are searched for every source: none chosen or the root means all of them.
  const QList<PRefPtr<IndexTreeDisplayItemI>> selection = getSelectedFolders();
  bool allCatalogs = selection.isEmpty();
  for (const PRefPtr<IndexTreeDisplayItemI>& item : selection) {
    const PRefPtr<IndexTreeNodeC> node = item ? item->getNode() : PRefPtr<IndexTreeNodeC>();
    if (!node) continue;
    const QString path = node->getBaseTreePath();
    // One such entry is enough, and later items cannot reset the flag: a selection of a single
    // catalog and "cat" still asks the question.
    allCatalogs = allCatalogs || path.isEmpty() || path == QLatin1String("cat");
  }
  // 0x44: a question with Yes and No; 7: No.
  if (allCatalogs && PMessage::Show(PString(reportkitText(allCatalogsQuestion)), 0x44) == 7) return;
  // Stored only after both checks, so a refused folder or a No leaves the configuration unchanged.
  writeStoredSettings();
  QDialog::accept();
}
