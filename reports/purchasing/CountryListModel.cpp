/*
 * Presents the classes of the by-country classification as a flat, checkable list. The country
 * items are fetched once in the constructor, and rowCount, country and data all answer from that
 * list. Check marks live apart from the items, in a map that setData fills and data reads.
 */
#include "purchasing/CountryListModel.h"

#include <QIcon>

#include "geomcore/IndexTreeC.h"
#include "items/displayKeys.h"
#include "purchasing/countryClassSystem.h"
#include "quilcore/PString.h"

CountryListModel::CountryListModel(QObject* parent) : QAbstractListModel(parent) {
  IndexTreeC* tree = IndexTreeC::instance();
  const PString path = byCountryPath();
  // Leaving here keeps the country list null, which the other methods treat as an empty list.
  if (!tree->getClassSystemSettings(path)) return;
  IndexTreeNodeC* node = tree->findNode(path.toQString(), IndexTreeC::searchByTreePath);
  const PRefPtr<IndexTreeDisplayItemI> item = IndexTreeDisplayItemC::createFromNode(node);
  if (item) countries_ = item->getChildList(IndexTreeDisplayItemI::childsClasses);
}

// A list: its items have no rows below them, or a walk over the model would never end.
int CountryListModel::rowCount(const QModelIndex& parent) const {
  return !parent.isValid() && countries_ ? countries_->count() : 0;
}

Qt::ItemFlags CountryListModel::flags(const QModelIndex&) const {
  return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

PRefPtr<IndexTreeDisplayItemI> CountryListModel::country(int row) const {
  // The range check also covers the row -1 of an invalid index, so data can pass any index on.
  return countries_ && row >= 0 && row < countries_->count() ? countries_->getItem(row)
                                                             : PRefPtr<IndexTreeDisplayItemI>();
}

QVariant CountryListModel::data(const QModelIndex& index, int role) const {
  switch (role) {
    case Qt::DisplayRole: {
      const PRefPtr<IndexTreeDisplayItemI> item = country(index.row());
      const PRefPtr<IndexTreeNodeC> node = item ? item->getNode() : PRefPtr<IndexTreeNodeC>();
      if (!node) return QVariant();
      return node->getShortDesc(PString("$TAVORIN_LANGUAGE").resolved().toQString());
    }
    case Qt::DecorationRole: {
      const PRefPtr<IndexTreeDisplayItemI> item = country(index.row());
      if (!item) return QVariant();
      const QVariant icon = item->getValue(displayIndex(18, 2));
      return icon.isValid() && icon.userType() == QMetaType::QIcon ? icon : QVariant();
    }
    case Qt::CheckStateRole:
      // A country without a stored state must still answer Unchecked: for an empty QVariant the
      // views would draw no check box, and the user could not tick it.
      return checkStates_.value(index, Qt::Unchecked);
    default:
      return QVariant();
  }
}

bool CountryListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole) return false;
  // Plain model indexes can serve as keys because the rows never change after construction; a
  // model that inserted or removed rows would need persistent ones.
  checkStates_.insert(index, value.toInt());
  // The views repaint the box.
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}
