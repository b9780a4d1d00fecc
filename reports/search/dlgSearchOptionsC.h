// The options dialog of the make-or-buy family of searches: the source parts (the current line,
// the selected index directory or a file-system folder), the catalogs to search in, the search
// template with its threshold and maximum of matches, whether lines are searched, the report's
// name and its custom variables. Its settings are kept per report class in the user's
// configuration of that name, section "Settings".
#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "geomcore/GeomIndexSettingsC.h"
#include "geomcore/IndexTreeDisplayItemI.h"
#include "manager/ReportVariableC.h"
#include "quilcore/PConfig.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class FileTreeSelectFolderWidget;
class IndexTreeC;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class dlgSearchOptionsC : public QDialog {
  Q_OBJECT
 public:
  // The report class names the configuration that keeps the dialog's settings.
  explicit dlgSearchOptionsC(const QString& reportClass, QWidget* parent = nullptr,
                             Qt::WindowFlags flags = Qt::WindowFlags());
  // Stores the window settings.
  ~dlgSearchOptionsC() override;

  // The catalog tree to choose from and the search templates (those not meant for the comparison
  // of preview images); then the stored settings.
  virtual void setIndexTree(IndexTreeC* tree, const PRefPtr<GeomIndexSettingsC>& indexSettings);
  // The chosen options under their names, replacing values already there.
  virtual void storeOptions(QMap<QString, QVariant>& options);
  // The settings of the section "Settings" into the form, each where it is valid.
  virtual void loadSettings(PRefPtr<PConfig> config);
  // The form's settings into the section "Settings" (in memory).
  virtual void saveSettings(PRefPtr<PConfig> config);

  // What the host has selected: the index directory's tree path, the catalog node's data path
  // (where the custom variables' search settings are), and the text of the current line.
  void setCurrentSelection(const PString& treePath, const PString& dataPath, const PString& lineText);
  void setReportName(const QString& name);

  bool isCurrentLineMode() const { return currentLineMode_; }
  // The chosen catalogs, in the order of the tree.
  QList<PRefPtr<IndexTreeDisplayItemI>> getSelectedFolders() const;
  QList<ReportVariableC> getVariables() const { return variables_; }

  // The settings of the report class's configuration into the form, and back into its file.
  void readStoredSettings();
  void writeStoredSettings();

 public slots:
  // Stores the settings; nothing calls it, the dialog's OK is accept.
  void OnAccept();
  void OnSwitchToSelectedDir(bool checked);
  void OnSwitchToFilesystem(bool checked);
  void OnSwitchToCurrentLine(bool checked);
  void OnSelectFolder();
  void OnEditVariables();

 public:
  // OK: a file-system source needs a folder that exists; a search over all catalogs is asked
  // about first. Then the settings are stored.
  void accept() override;

 protected:
  // The dialog on the form of the name ("forms:<file>"); a form that cannot be loaded gives an
  // empty dialog whose options are the defaults.
  dlgSearchOptionsC(const QString& form, const QString& reportClass, QWidget* parent, Qt::WindowFlags flags);

  // The options, each the default when the form lacks its widget (empty texts, false, threshold
  // 50, maximum 10).
  QString searchName() const;
  QString searchTemplateName() const;
  int threshold() const;
  int maxResults() const;
  bool searchLines() const;
  bool searchSourceLines() const;
  // The folder while the file-system source is chosen, else empty.
  QString fileSystemFolderPath() const;
  bool searchRecursive() const;
  bool fileSystemChosen() const;

  QWidget* form_ = nullptr;
  QString reportClass_;
  FileTreeSelectFolderWidget* folderWidget_ = nullptr;
  QLineEdit* txtReportName_ = nullptr;
  QComboBox* cbSearchTemplates_ = nullptr;
  QSpinBox* sbMaxResults_ = nullptr;
  QSpinBox* sbThreshold_ = nullptr;
  QCheckBox* chkSearchLines_ = nullptr;
  QCheckBox* chkSearchSourceLines_ = nullptr;
  QLineEdit* txtDirectoryName_ = nullptr;
  QLineEdit* txtFolderPath_ = nullptr;
  QPushButton* btnSelectFolder_ = nullptr;
  QCheckBox* chkSearchSubdirs_ = nullptr;
  QLineEdit* txtUserVariables_ = nullptr;
  QPushButton* btnEditVariables_ = nullptr;
  QList<ReportVariableC> variables_;
  bool currentLineMode_ = false;
  PString dataPath_;

 private:
  void enableFolder(bool on);
};
