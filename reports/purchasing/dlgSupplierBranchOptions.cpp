/*
 * Lets the user pick countries and catalog entries for a supplier branches report. The constructor
 * does the wiring: it filters the catalog tree and gives it the shared index, puts a country model
 * with check states behind the second view, and sets up the window last. The getters read the
 * widgets and the model directly, so the choices can be fetched after exec returns, as long as the
 * dialog exists. Widgets absent from the form leave null pointers, which the methods test.
 */
#include "purchasing/dlgSupplierBranchOptions.h"

#include <QDataStream>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegExp>
#include <QSplitter>
#include <QTreeView>

#include "geomcore/FileTreeSelectFolderWidget.h"
#include "geomcore/IndexTreeC.h"
#include "purchasing/CountryListModel.h"
#include "quilgui/PApplication.h"
#include "variables/reportDialogForm.h"

dlgSupplierBranchOptions::dlgSupplierBranchOptions(QWidget* parent, Qt::WindowFlags flags)
    : dlgSupplierBranchOptions(QStringLiteral("forms:dlgSupplierBranchOptions.ui"), parent, flags) {}

dlgSupplierBranchOptions::dlgSupplierBranchOptions(const QString& formName, QWidget* parent,
                                                   Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setObjectName("dlgSupplierBranchOptions");
  form_ = loadDialogForm(this, formName);
  if (!form_) return;
  connectDialogButtons(this);
  if (auto* catalogs = findChild<QTreeView*>("tvCatalogs")) {
    catalogTree_ = new FileTreeSelectFolderWidget(catalogs);
    catalogTree_->setMultiSelection(true);
    // The pattern is an alternation matched with regard to case: "GROUP" matches, "group" does
    // not.
    catalogTree_->setFilterRegExp(47, QStringLiteral("CATEGORY|GROUP|CLASS"), Qt::CaseSensitive,
                                  QRegExp::RegExp, false);
    catalogTree_->fastChildDetection(false);
    catalogTree_->setIndexTree(IndexTreeC::instance());
  }
  auto* countries = findChild<QTreeView*>("tvCountries");
  // Without this view there is no model: countryModel() gives null and getCheckedCountries an
  // empty list.
  if (countries) {
    countryModel_ = new CountryListModel(countries);
    countries->setModel(countryModel_);
    countries->setRootIsDecorated(false);
    countries->header()->hide();
  }
  txtReportName_ = findChild<QLineEdit*>("txtReportName");
  splitter_ = findChild<QSplitter*>("splitter");
  // restoreState passes over a null splitter, so the lookup has to come before the window settings
  // are applied.
  QuilApp()->setupWindow(this);
}

dlgSupplierBranchOptions::~dlgSupplierBranchOptions() {
  // An empty dialog's geometry would replace the one of the dialog on its form.
  if (form_) QuilApp()->saveWindow(this);
}

int dlgSupplierBranchOptions::exec() {
  if (!form_) {
    // Makes result() agree with the returned value, for callers that ask the dialog afterwards.
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  return QDialog::exec();
}

void dlgSupplierBranchOptions::setIndexNode(const PRefPtr<IndexTreeNodeC>& node) {
  // The base tree path names the node's entry alone (its path below the catalog is empty for
  // every catalog, and would pick the first of them).
  if (node && catalogTree_) catalogTree_->setSelection(QStringList{node->getBaseTreePath()});
}

QString dlgSupplierBranchOptions::getReportName() const {
  return txtReportName_ ? txtReportName_->text() : QString();
}

QList<PRefPtr<IndexTreeDisplayItemI>> dlgSupplierBranchOptions::getCheckedCountries() const {
  QList<PRefPtr<IndexTreeDisplayItemI>> countries;
  for (int row = 0; countryModel_ && row < countryModel_->rowCount(); ++row) {
    const PRefPtr<IndexTreeDisplayItemI> country = countryModel_->country(row);
    // A ticked row whose country is null is left out: with rows 0, 2 and 3 ticked and row 2 null,
    // the list holds the countries of rows 0 and 3.
    if (countryModel_->data(countryModel_->index(row), Qt::CheckStateRole).toInt() == Qt::Checked && country)
      countries.append(country);
  }
  return countries;
}

QList<PRefPtr<IndexTreeDisplayItemI>> dlgSupplierBranchOptions::getSelection() const {
  return catalogTree_ ? catalogTree_->getSelection() : QList<PRefPtr<IndexTreeDisplayItemI>>();
}

QByteArray dlgSupplierBranchOptions::saveState() {
  QByteArray state;
  QDataStream stream(&state, QIODevice::WriteOnly);
  stream << (splitter_ ? splitter_->saveState() : QByteArray());
  return state;
}

void dlgSupplierBranchOptions::restoreState(QByteArray state) {
  QDataStream stream(&state, QIODevice::ReadOnly);
  QByteArray splitterState;
  // An empty state reads as an empty array, which QSplitter refuses, keeping its sizes as they
  // are.
  stream >> splitterState;
  if (splitter_) splitter_->restoreState(splitterState);
}
