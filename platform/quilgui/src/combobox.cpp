/*
 * Keeps group titles out of reach in a combo box and draws them as titles. The proxy recognises a
 * title by its header role and takes away its enabled and selectable flags. The delegate does not
 * read that role, it looks only at the enabled flag, so a row disabled for another reason is drawn
 * as a title too.
 */
#include "quilgui/ComboboxHeaderItemDelegate.h"
#include "quilgui/ComboboxHeaderProxyModel.h"

#include <QFont>

ComboboxHeaderProxyModel::ComboboxHeaderProxyModel(QObject* parent, int headerRole)
    : QIdentityProxyModel(parent), headerRole_(headerRole) {}

void ComboboxHeaderProxyModel::setModel(QAbstractItemModel* model) {
  // A combo box deletes a former model that it owns, so the proxy takes the model over before it
  // replaces it there.
  if (model) model->setParent(this);
  setSourceModel(model);
}

bool ComboboxHeaderProxyModel::isHeader(const QModelIndex& index) const {
  return index.isValid() && QIdentityProxyModel::data(index, headerRole_).toString() == "header";
}

Qt::ItemFlags ComboboxHeaderProxyModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
  return isHeader(index) ? flags & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled) : flags;
}

QVariant ComboboxHeaderProxyModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::FontRole && isHeader(index)) {
    // Without a source font this is a default QFont; only its weight gets set, so the rest comes
    // from the view.
    QFont font = QIdentityProxyModel::data(index, role).value<QFont>();
    font.setBold(true);
    return font;
  }
  return QIdentityProxyModel::data(index, role);
}

ComboboxHeaderItemDelegate::ComboboxHeaderItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ComboboxHeaderItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                                 const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.flags() & Qt::ItemIsEnabled) return;
  // A title: drawn in full colour, never as hovered or chosen.
  option->state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
  option->state |= QStyle::State_Enabled;
  option->font.setBold(true);
}
