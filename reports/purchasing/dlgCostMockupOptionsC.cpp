/*
 * Adds three price inputs to the search options dialog and carries their values between the
 * widgets, the report's option map and the stored settings. Both constructors look the widgets up
 * once the base has been built. A widget that isn't found stays null, and each override passes
 * over it after calling the base's method. The names offered in the price field come from the
 * base's catalogErpFields().
 */
#include "purchasing/dlgCostMockupOptionsC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QSortFilterProxyModel>

#include "quilcore/PConfig.h"
#include "variables/customVariableEditors.h"
#include "variables/reportDialogForm.h"

dlgCostMockupOptionsC::dlgCostMockupOptionsC(const QString& reportClass, QWidget* parent,
                                             Qt::WindowFlags flags)
    : dlgSearchOptionsC(reportClass, parent, flags) {
  findPriceWidgets();
}

dlgCostMockupOptionsC::dlgCostMockupOptionsC(const QString& form, const QString& reportClass, QWidget* parent,
                                             Qt::WindowFlags flags)
    : dlgSearchOptionsC(form, reportClass, parent, flags) {
  findPriceWidgets();
}

// Without the group the lookup ends early and the three pointers stay null, so the overrides then
// do only what the base does. With the group, each widget is looked up on its own, so a form may
// leave one out.
void dlgCostMockupOptionsC::findPriceWidgets() {
  auto* group = findChild<QGroupBox*>("grbPriceInformation");
  if (!group) return;
  // The base hides the group, so that the other reports never show it.
  group->setVisible(true);
  cbPriceVariable_ = findChild<QComboBox*>("cbPriceVariable");
  chkIgnoreWithoutErp_ = findChild<QCheckBox*>("chkIgnoreWithoutErp");
  txtCurrency_ = findChild<QLineEdit*>("txtCurrency");
  if (txtCurrency_) txtCurrency_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void dlgCostMockupOptionsC::setIndexTree(IndexTreeC* tree, const PRefPtr<GeomIndexSettingsC>& indexSettings) {
  dlgSearchOptionsC::setIndexTree(tree, indexSettings);
  if (!cbPriceVariable_) return;
  const QList<QPair<QString, QString>> fields = catalogErpFields();
  if (fields.isEmpty()) return;
  // Read before the items are added: adding to an empty combo box and setting a model both move
  // the current index, which overwrites the edit text. The last line puts the text back.
  const QString stored = cbPriceVariable_->currentText();
  for (const auto& field : fields) cbPriceVariable_->addItem(QIcon(), field.first, QVariant());
  auto* sorted = new QSortFilterProxyModel(cbPriceVariable_);
  QAbstractItemModel* names = cbPriceVariable_->model();
  sorted->setSourceModel(names);
  // setModel deletes the old model when the combo box is its parent. Moving it under the proxy
  // keeps the source alive and frees it together with the proxy.
  names->setParent(sorted);
  cbPriceVariable_->setModel(sorted);
  sorted->sort(0, Qt::AscendingOrder);
  cbPriceVariable_->setEditText(stored);
}

void dlgCostMockupOptionsC::storeOptions(QMap<QString, QVariant>& options) {
  dlgSearchOptionsC::storeOptions(options);
  if (cbPriceVariable_) options.insert("PriceVariable", cbPriceVariable_->currentText());
  if (chkIgnoreWithoutErp_) options.insert("IgnoreWithoutErp", chkIgnoreWithoutErp_->isChecked());
  if (txtCurrency_) options.insert("Currency", txtCurrency_->text());
}

void dlgCostMockupOptionsC::loadSettings(PRefPtr<PConfig> config) {
  dlgSearchOptionsC::loadSettings(config);
  // A null config leaves the three widgets as they are; the base has already had its call.
  if (!config) return;
  if (cbPriceVariable_) cbPriceVariable_->setEditText(storedSetting(*config, "PriceVariable").toQString());
  if (chkIgnoreWithoutErp_)
    chkIgnoreWithoutErp_->setChecked(PConfigValue(storedSetting(*config, "IgnoreWithoutErp")).GetBool());
  if (txtCurrency_) txtCurrency_->setText(storedSetting(*config, "Currency").toQString());
}

void dlgCostMockupOptionsC::saveSettings(PRefPtr<PConfig> config) {
  dlgSearchOptionsC::saveSettings(config);
  if (!config) return;
  if (cbPriceVariable_) storeSetting(*config, "PriceVariable", PString(cbPriceVariable_->currentText()));
  if (chkIgnoreWithoutErp_)
    storeSetting(*config, "IgnoreWithoutErp", chkIgnoreWithoutErp_->isChecked() ? 1 : 0);
  if (txtCurrency_) storeSetting(*config, "Currency", PString(txtCurrency_->text()));
}
