// The options dialog of the cost mock-up report: the search options dialog with its price group
// shown, the ERP field that holds a part's price (the ERP link's field names offered sorted, any
// name may be typed), whether matches without a usable price are dropped, and the currency text.
// The three are kept with the other settings of the report class.
#pragma once

#include "search/dlgSearchOptionsC.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// No meta-object of its own (it adds no slots): the library's other Qt classes share one moc unit,
// which would otherwise pull the search options dialog into every program that links them.
class dlgCostMockupOptionsC : public dlgSearchOptionsC {
 public:
  explicit dlgCostMockupOptionsC(const QString& reportClass, QWidget* parent = nullptr,
                                 Qt::WindowFlags flags = Qt::WindowFlags());

  // The base's, then the ERP link's field names (none without a link) behind a sorting model;
  // the price field keeps the stored text.
  void setIndexTree(IndexTreeC* tree, const PRefPtr<GeomIndexSettingsC>& indexSettings) override;
  // The base's, then "PriceVariable", "IgnoreWithoutErp" (bool) and "Currency".
  void storeOptions(QMap<QString, QVariant>& options) override;
  // The base's, then the three from the section "Settings" (missing: empty texts, unchecked).
  void loadSettings(PRefPtr<PConfig> config) override;
  // The base's, then the three into the section "Settings", the flag as 0 or 1.
  void saveSettings(PRefPtr<PConfig> config) override;

 protected:
  // The dialog on the form of the name ("forms:<file>"). A form without "grbPriceInformation"
  // gives a dialog that leaves the price settings and options alone.
  dlgCostMockupOptionsC(const QString& form, const QString& reportClass, QWidget* parent,
                        Qt::WindowFlags flags);

  QComboBox* cbPriceVariable_ = nullptr;
  QCheckBox* chkIgnoreWithoutErp_ = nullptr;
  QLineEdit* txtCurrency_ = nullptr;

 private:
  void findPriceWidgets();
};
