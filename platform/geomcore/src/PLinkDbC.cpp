/*
 * Holds field values by tree path, line and field name and puts them on display items. The
 * provider walks the items, reads each field through the main object and sets it as a display
 * value under (10, name, 0), where expressions look for it.
 */
#include "geomcore/PLinkDbC.h"

#include "geomcore/IndexTreeC.h"

const PLinkDbFieldInfoC* PLinkDbFieldInfoListC::getItem(int n) const {
  return n >= 0 && n < count() ? &fields_[static_cast<size_t>(n)] : nullptr;
}

const PLinkDbFieldInfoC* PLinkDbFieldInfoListC::getItemByName(const PString& name) const {
  for (const PLinkDbFieldInfoC& field : fields_)
    if (field.getName() == name.toQString()) return &field;
  return nullptr;
}

// The separators keep the ids 1 and 23 apart from 12 and 3.
QString PLinkDbC::key(const QString& treePath, int lineId, int lineIdLow, const QString& field) {
  return treePath + '\x1f' + QString::number(lineId) + '\x1f' + QString::number(lineIdLow) + '\x1f' + field;
}

// An absent value is an empty text, not a null one.
QString PLinkDbC::getValue(const QString& treePath, int lineId, int lineIdLow, const QString& field) const {
  return values_.value(key(treePath, lineId, lineIdLow, field), QString(""));
}

void PLinkDbTableModuleC::onQuilTableLoaded(QuilTab*, int) {}

void ErpDataProviderC::provideErpData(const PRefPtr<IndexTreeDisplayItemListC>& items, bool) {
  if (!main_ || items.isNull()) return;
  const PLinkDbFieldInfoListC* fields = main_->getLinkDbFields();
  for (int n = 0; n < items->count(); ++n) {
    const PRefPtr<IndexTreeDisplayItemI> item = items->getItem(n);
    const PRefPtr<IndexTreeNodeC> node = !item.isNull() ? item->getNode() : PRefPtr<IndexTreeNodeC>();
    if (node.isNull()) continue;
    for (int f = 0; f < fields->count(); ++f) {
      const QString& name = fields->getItem(f)->getName();
      // Absent values are set too, as empty texts, so expressions see the field as known.
      item->setDisplayValue(
          PRefPtr<DisplayIndexC>(new DisplayIndexC(10, name, 0)),
          QVariant(main_->getValue(node->getBaseTreePath(), item->getLineId(), item->getLineIdLow(), name)));
    }
  }
}
