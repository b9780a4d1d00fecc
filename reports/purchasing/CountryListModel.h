// The countries of the supplier branches dialog: one checkable row per class of the catalog
// system's by-country classification ("cls/countryconnection"), shown by its short description
// in the current language. No country list without that classification. GUI thread.
#pragma once

#include <QAbstractListModel>
#include <QMap>
#include <QModelIndex>

#include "geomcore/IndexTreeDisplayItemI.h"
#include "quilcore/PRefObject.h"

class CountryListModel : public QAbstractListModel {
 public:
  explicit CountryListModel(QObject* parent = nullptr);

  // The countries' count below the root; none below a country.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // Checkable and enabled, neither selectable nor editable.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Display (0): the country's short description; decoration (1): its icon (18, 2) when that is
  // one; check state (10): the stored state, unchecked when none is stored.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Stores a check state (role 10) and tells the views; false for any other role.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The country item of a row; null outside the list.
  PRefPtr<IndexTreeDisplayItemI> country(int row) const;

 private:
  QMap<QModelIndex, int> checkStates_;
  PRefPtr<IndexTreeDisplayItemListC> countries_;  // null without the classification
};
