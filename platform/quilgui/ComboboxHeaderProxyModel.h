// The grouped combo box's model: rows of the source model that carry the text "header" under the
// header role are group titles, shown bold, neither selectable nor enabled, so that neither the
// mouse nor the keyboard can choose them.
#pragma once

#include <QIdentityProxyModel>

#include "quilgui/quilguiExport.h"

class QUILGUI_CLASS ComboboxHeaderProxyModel : public QIdentityProxyModel {
 public:
  explicit ComboboxHeaderProxyModel(QObject* parent = nullptr, int headerRole = Qt::UserRole + 1);

  // The source model; the model takes the proxy as its parent, as a combo box's former model does.
  void setModel(QAbstractItemModel* model);

  bool isHeader(const QModelIndex& index) const;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  int headerRole_;
};
