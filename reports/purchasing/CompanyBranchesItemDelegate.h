// The editor of the branch column of the request-for-prices table: a drop-down list of every
// branch of the row's supplier catalog, grouped under a title per country.
#pragma once

#include <QStyledItemDelegate>

class CompanyBranchesItemDelegate : public QStyledItemDelegate {
 public:
  explicit CompanyBranchesItemDelegate(QObject* parent = nullptr);

  // A combo box: per country code the settings know, in code order, a title (the country's name,
  // "header" under role 33) and then the country's branches that have a company, each with its
  // class as user data and its address card as tool tip.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  // Selects the entry of the cell's branch.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  // The chosen branch into the cell, and its e-mail address, when it has one, into the next column.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
