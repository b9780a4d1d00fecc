/*
 * Fills a tree widget taken from a dialog form with one top-level row per variable and reads the
 * rows back into a list. The tree is the only store: source and name sit as user-role data behind
 * the shown texts of their cells, caption and unit as plain texts. Rows come from setVariables and
 * OnAddVariable, the column delegates change them in place, and getVariables collects them in
 * their present order. Without a form or its tree, tree_ stays null and the row methods do
 * nothing.
 */
#include "variables/dlgCustomVariablesC.h"

#include <QPushButton>
#include <QTreeWidget>

#include "quilgui/PApplication.h"
#include "variables/customVariableEditors.h"
#include "variables/reportDialogForm.h"

dlgCustomVariablesC::dlgCustomVariablesC(const PString& searchPath, QWidget* parent, Qt::WindowFlags flags)
    : dlgCustomVariablesC(QStringLiteral("forms:dlgCustomVariables.ui"), searchPath, parent, flags) {}

dlgCustomVariablesC::dlgCustomVariablesC(const QString& formName, const PString& searchPath, QWidget* parent,
                                         Qt::WindowFlags flags)
    : QDialog(parent, flags), searchPath_(searchPath) {
  setObjectName("dlgCustomVariables");
  formLoaded_ = loadDialogForm(this, formName) != nullptr;
  // Leaving here keeps tree_ null, which the row methods test before they touch it.
  if (!formLoaded_) return;
  connectDialogButtons(this);
  tree_ = findChild<QTreeWidget*>("tvVariables");
  const struct {
    const char* name;
    void (dlgCustomVariablesC::*slot)();
  } buttons[] = {{"btnAddVariable", &dlgCustomVariablesC::OnAddVariable},
                 {"btnRemoveVariable", &dlgCustomVariablesC::OnRemoveVariable},
                 {"btnUp", &dlgCustomVariablesC::OnMoveUp},
                 {"btnDown", &dlgCustomVariablesC::OnMoveDown}};
  // A button the form lacks is skipped; the others still work.
  for (const auto& b : buttons)
    if (auto* button = findChild<QPushButton*>(b.name)) connect(button, &QPushButton::clicked, this, b.slot);
  QuilApp()->setupWindow(this);
  setupTree();
}

dlgCustomVariablesC::~dlgCustomVariablesC() {
  // An empty dialog's geometry would replace the one of the dialog on its form.
  if (formLoaded_) QuilApp()->saveWindow(this);
}

void dlgCustomVariablesC::setupTree() {
  if (!tree_) return;
  tree_->setRootIsDecorated(false);
  tree_->setHeaderLabels({reportkitText("Variablentyp"), reportkitText("Variable"),
                          reportkitText("Beschriftung"), reportkitText("Einheit")});
  auto* types = new VariableTypeItemDelegate(this);
  // This delegate reads the ERP fields and search settings in its constructor, so later changes to
  // them do not reach an open dialog.
  auto* variables = new ErpVariablesItemDelegate(searchPath_, this);
  auto* cells = new BiggerStyledItemDelegate(this);
  auto* units = new BiggerStyledItemDelegate(this);
  unitEditors_ = std::make_unique<UnitEditorFactory>();
  units->setItemEditorFactory(unitEditors_.get());
  // A column delegate takes precedence over this general one, which therefore serves the caption
  // column alone.
  tree_->setItemDelegate(cells);
  tree_->setItemDelegateForColumn(variableTypeColumn, types);
  tree_->setItemDelegateForColumn(variableNameColumn, variables);
  tree_->setItemDelegateForColumn(variableUnitColumn, units);
}

namespace {

QTreeWidgetItem* newRow(QTreeWidget* tree, const QString& source) {
  auto* row = new QTreeWidgetItem(tree);
  // Tree widget items are not editable by default; without the flag no delegate would open an
  // editor.
  row->setFlags(row->flags() | Qt::ItemIsEditable);
  row->setText(variableTypeColumn, variableTypeName(source));
  // The shown text is translated and is empty for a source other than "erp" and "quiltab"; the
  // untranslated source kept here is what the name chooser and getVariables read.
  row->setData(variableTypeColumn, Qt::UserRole, source);
  return row;
}

}  // namespace

void dlgCustomVariablesC::setVariables(const QList<ReportVariableC>& variables) {
  if (!tree_) return;
  for (const ReportVariableC& variable : variables) {
    QTreeWidgetItem* row = newRow(tree_, variable.getSource().toQString());
    row->setText(variableNameColumn, variable.getName().toQString());
    // The chooser finds its entry by this name. After an edit the text may read "PRICE (Net
    // price)" while this data holds just "PRICE".
    row->setData(variableNameColumn, Qt::UserRole, variable.getName().toQString());
    row->setText(variableCaptionColumn, variable.getCaption().toQString());
    row->setText(variableUnitColumn, variable.getUnit().toQString());
  }
}

void dlgCustomVariablesC::getVariables(QList<ReportVariableC>& variables) const {
  if (!tree_) return;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = tree_->topLevelItem(i);
    // A row added but not yet given a variable is left out.
    if (row->text(variableNameColumn).isEmpty()) continue;
    variables.append(ReportVariableC(row->data(variableNameColumn, Qt::UserRole).toString(),
                                     row->text(variableCaptionColumn), row->text(variableUnitColumn),
                                     row->data(variableTypeColumn, Qt::UserRole).toString()));
  }
}

void dlgCustomVariablesC::OnAddVariable() {
  if (!tree_) return;
  QTreeWidgetItem* row = newRow(tree_, QStringLiteral("erp"));
  tree_->setCurrentItem(row);
  tree_->setFocus();
}

int dlgCustomVariablesC::selectedRow() const {
  const QList<QTreeWidgetItem*> selected = tree_ ? tree_->selectedItems() : QList<QTreeWidgetItem*>();
  // None or several selected rows give -1, as does a missing tree, so a caller that gets 0 or more
  // may use tree_ unchecked.
  return selected.size() == 1 ? tree_->indexOfTopLevelItem(selected.first()) : -1;
}

void dlgCustomVariablesC::OnRemoveVariable() {
  const int row = selectedRow();
  // Taking the item out hands its ownership to the caller, so it is deleted here.
  if (row >= 0) delete tree_->takeTopLevelItem(row);
}

void dlgCustomVariablesC::moveSelected(int step) {
  const int row = selectedRow();
  const int target = row + step;
  // With three rows, row 2 moved by 1 gives target 3 and stays. The row needs its own test: -1
  // moved by 1 would give the valid target 0.
  if (row < 0 || target < 0 || target >= tree_->topLevelItemCount()) return;
  QTreeWidgetItem* item = tree_->takeTopLevelItem(row);
  tree_->insertTopLevelItem(target, item);
  // Taking the item out loses its place as current item; restoring it lets repeated clicks move
  // the same row.
  tree_->setCurrentItem(item);
}

void dlgCustomVariablesC::OnMoveUp() { moveSelected(-1); }

void dlgCustomVariablesC::OnMoveDown() { moveSelected(1); }
