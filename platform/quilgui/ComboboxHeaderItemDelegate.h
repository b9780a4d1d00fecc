// The grouped combo box's delegate: group titles (the rows its model disables, see
// ComboboxHeaderProxyModel) are drawn as titles, without hover or selection highlight.
#pragma once

#include <QStyledItemDelegate>

#include "quilgui/quilguiExport.h"

class QUILGUI_CLASS ComboboxHeaderItemDelegate : public QStyledItemDelegate {
 public:
  explicit ComboboxHeaderItemDelegate(QObject* parent = nullptr);

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
