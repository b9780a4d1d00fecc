// The options dialog of the duplicate-parts report: the report's name, the search template (those
// not meant for the comparison of preview images), the minimal similarity, the most results per
// part, the two line options and the custom variables, beside the index folder that is searched.
// All but the name and the variables are kept in the user's configuration "duplicates", section
// "Settings", written whenever the dialog is accepted.
#pragma once

#include <QDialog>
#include <QList>

#include "geomcore/GeomIndexSettingsC.h"
#include "manager/ReportVariableC.h"
#include "quilcore/PRefObject.h"
#include "quilcore/PString.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class dlgDuplicateOptionsC : public QDialog {
  Q_OBJECT
 public:
  explicit dlgDuplicateOptionsC(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  // Stores the window settings.
  ~dlgDuplicateOptionsC() override;

  // The templates offered, then the stored settings. Without settings no template is offered.
  void setGeomIndexSettings(const PRefPtr<GeomIndexSettingsC>& settings);
  // The folder shown and the data path of its index node (where the variables' search settings are).
  void setIndexFolder(const PString& folderText, const PString& dataPath);
  // The stored settings into the form, each only where it is valid.
  void loadSettings();

  // The options, each its default when the form lacks the widget.
  PString getReportName() const;
  // Empty also when no template is selected.
  PString getSearchTemplate() const;
  int getThreshold() const;
  int getMaxResults() const;
  // True when the box of the best result per project is not checked.
  bool getSearchLines() const;
  bool getSearchSourceLines() const;
  QList<ReportVariableC> getVariables() const { return variables_; }

 public slots:
  // Writes the settings (the dialog's accepted()).
  void OnAccept();
  void OnEditVariables();

 protected:
  // The dialog on the form of the name ("forms:<file>"); a form that cannot be loaded gives an
  // empty dialog whose getters answer their defaults.
  dlgDuplicateOptionsC(const QString& form, QWidget* parent, Qt::WindowFlags flags);

 private:
  QWidget* form_ = nullptr;
  QLineEdit* txtReportName_ = nullptr;
  QComboBox* cbSearchTemplates_ = nullptr;
  QSpinBox* sbThreshold_ = nullptr;
  QSpinBox* sbMaxResults_ = nullptr;
  QCheckBox* chkSearchLines_ = nullptr;
  QCheckBox* chkSearchSourceLines_ = nullptr;
  QLineEdit* txtIndexFolder_ = nullptr;
  QLineEdit* txtUserVariables_ = nullptr;
  PString dataPath_;
  QList<ReportVariableC> variables_;
};
