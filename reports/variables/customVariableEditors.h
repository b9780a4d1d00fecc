// The in-place editors of the custom variables list: a combo box whose edit text is its value, the
// delegate that gives an editor the room it asks for, the type chooser, the chooser of the
// variables the ERP link and the catalog's search settings offer, and the unit chooser with its
// units grouped under headings.
#pragma once

#include <QComboBox>
#include <QItemEditorFactory>
#include <QList>
#include <QPair>
#include <QString>
#include <QStyledItemDelegate>

#include "manager/reportkitTexts.h"
#include "quilcore/PString.h"

// The name of a variable's source for the user: "ERP" for "erp", "Tabelle" for "quiltab",
// translated; empty for any other source.
QString variableTypeName(const QString& source);

// The named fields of the catalog's ERP link (name, description), in the link's order; none
// without a link.
QList<QPair<QString, QString>> catalogErpFields();

// The columns of the variables list.
enum customVariableColumnE {
  variableTypeColumn = 0,
  variableNameColumn = 1,
  variableCaptionColumn = 2,
  variableUnitColumn = 3
};

// A combo box whose value for the item views is its edit text ("editorText"): reading gives the
// current text, writing sets the text of its line edit.
class PComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(QString editorText READ editorText WRITE setEditorText USER true)
 public:
  explicit PComboBox(QWidget* parent = nullptr);
  QString editorText() const;
  void setEditorText(const QString& text);
};

// Places its editors on the cell, widened to the right and extended downward to the editor's size
// hint where the cell is smaller.
class BiggerStyledItemDelegate : public QStyledItemDelegate {
 public:
  explicit BiggerStyledItemDelegate(QObject* parent = nullptr);
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
};

// The type chooser: "ERP" (source "erp") and "Tabelle" (source "quiltab"); the source is the
// cell's user-role data.
class VariableTypeItemDelegate : public BiggerStyledItemDelegate {
 public:
  explicit VariableTypeItemDelegate(QObject* parent = nullptr);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// The variable chooser: the ERP link's fields for a row of type "erp", the search variables of
// "search.cfg" for one of type "quiltab", each as "NAME (description)", sorted by that text; any
// other text may be typed. The variable's name is the cell's user-role data; a newly chosen name
// sets the caption cell from the text between the parentheses.
class ErpVariablesItemDelegate : public BiggerStyledItemDelegate {
 public:
  // The search path names the folder that holds "search.cfg", or a file inside it; the ERP fields
  // and the search variables are read here, once.
  ErpVariablesItemDelegate(const PString& searchPath, QObject* parent = nullptr);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

  // Each a name and its description: the ERP link's fields in the link's order, none without a
  // link; the variables of the search settings in file order.
  using entriesT = QList<QPair<QString, QString>>;
  const entriesT& erpFields() const { return erpFields_; }
  const entriesT& searchVariables() const { return searchVariables_; }

 private:
  entriesT erpFields_;
  entriesT searchVariables_;
};

// The unit chooser's editors: an editable PComboBox of the unit service's units under the
// translated headings of their groups, which cannot be chosen.
class UnitEditorFactory : public QItemEditorFactory {
 public:
  QWidget* createEditor(int userType, QWidget* parent) const override;
  QByteArray valuePropertyName(int userType) const override;
};
