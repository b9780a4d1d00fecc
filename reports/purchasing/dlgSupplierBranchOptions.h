// The options dialog of the supplier branches report: the report's name, the countries to tick
// and the catalogs (groups, catalogs and categories of the catalog tree) to report on, on the
// form "forms:dlgSupplierBranchOptions.ui". Lives for one report run. GUI thread.
//
// Without its form the dialog is empty: the getters answer empty, and exec ends at once as
// rejected (the dialog has no buttons to accept it with).
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "geomcore/IndexTreeNodeC.h"
#include "quilcore/PRefObject.h"

class CountryListModel;
class FileTreeSelectFolderWidget;
class QLineEdit;
class QSplitter;

class dlgSupplierBranchOptions : public QDialog {
  Q_OBJECT
 public:
  explicit dlgSupplierBranchOptions(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  // The dialog on another form (the tests' forms).
  dlgSupplierBranchOptions(const QString& formName, QWidget* parent, Qt::WindowFlags flags);
  // Stores the window settings first.
  ~dlgSupplierBranchOptions() override;

  // Rejected at once without a form; else the modal run.
  int exec() override;

  // Selects the node's entry in the catalog tree; a null node leaves the selection as it is.
  void setIndexNode(const PRefPtr<IndexTreeNodeC>& node);
  // The report name typed.
  QString getReportName() const;
  // The ticked countries in row order.
  QList<PRefPtr<IndexTreeDisplayItemI>> getCheckedCountries() const;
  // The selected catalog-tree entries in tree order.
  QList<PRefPtr<IndexTreeDisplayItemI>> getSelection() const;

  CountryListModel* countryModel() const { return countryModel_; }

 public slots:
  // The splitter's state, and its state restored from such an array.
  QByteArray saveState();
  void restoreState(QByteArray state);

 private:
  QWidget* form_ = nullptr;
  FileTreeSelectFolderWidget* catalogTree_ = nullptr;
  QLineEdit* txtReportName_ = nullptr;
  QSplitter* splitter_ = nullptr;
  CountryListModel* countryModel_ = nullptr;
};
