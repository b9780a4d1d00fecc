// Helpers of the options dialogs' tests: their widgets by name, their OK, the search templates
// they offer, and the answer to the custom variables dialog they open.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QList>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTreeView>
#include <QTreeWidget>

#include "manager/ReportVariableC.h"
#include "reportTestSupport.h"
#include "variables/customVariableEditors.h"
#include "variables/dlgCustomVariablesC.h"

// The dialog's widget of the name; null, and a failure, when it has none.
template <class T>
T* child(QWidget* dialog, const char* name) {
  T* widget = dialog->findChild<T*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

inline void clickOk(QWidget* dialog) {
  if (auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox"))
    box->button(QDialogButtonBox::Ok)->click();
}

// Chooses the top entries of the dialog's folder tree (by default "treeView") with these names, in
// addition to those chosen.
inline void chooseCatalogs(QWidget* dialog, const QStringList& names, const char* tree = "treeView") {
  auto* view = child<QTreeView>(dialog, tree);
  if (!view) return;
  for (const QString& name : names) {
    const QModelIndexList found =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << name.toStdString();
    if (!found.isEmpty()) view->selectionModel()->select(found[0], QItemSelectionModel::Select);
  }
}

// The two numbers of a search as the forms give them: the threshold from 0 to 100 at 90 and the
// most results from 0 to 1000 at 10, both right-aligned.
inline void expectSearchNumbers(QWidget* dialog) {
  const struct {
    const char* name;
    int minimum, maximum, value;
  } spins[] = {{"sbThreshold", 0, 100, 90}, {"sbMaxResults", 0, 1000, 10}};
  for (const auto& s : spins) {
    auto* spin = child<QSpinBox>(dialog, s.name);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), s.minimum) << s.name;
    EXPECT_EQ(spin->maximum(), s.maximum) << s.name;
    EXPECT_EQ(spin->value(), s.value) << s.name;
    EXPECT_EQ(spin->alignment(), Qt::AlignRight | Qt::AlignVCenter) << s.name;
  }
}

// The templates of "cbSearchTemplates" in order, each "description = name".
inline QStringList templatesOf(QWidget* dialog) {
  QStringList list;
  auto* combo = dialog->findChild<QComboBox*>("cbSearchTemplates");
  for (int i = 0; combo && i < combo->count(); ++i)
    list << combo->itemText(i) + " = " + combo->itemData(i, Qt::UserRole).toString();
  return list;
}

// The custom variables dialog opens with the number of rows and with the one variable of the search settings
// that the data path names; it gets the variables given and the button is clicked.
inline ModalDriver::answerF variablesDialogAnswer(int opened, const QList<ReportVariableC>& given,
                                                  QDialogButtonBox::StandardButton button) {
  return [opened, given, button](QWidget* modal) {
    auto* variables = dynamic_cast<dlgCustomVariablesC*>(modal);
    ASSERT_NE(variables, nullptr);
    QTreeWidget* tree = modal->findChild<QTreeWidget*>("tvVariables");
    EXPECT_EQ(tree->topLevelItemCount(), opened);
    // The data path names the folder of the search settings.
    auto* delegate = dynamic_cast<ErpVariablesItemDelegate*>(tree->itemDelegateForColumn(1));
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->searchVariables().size(), 1);
    tree->clear();
    variables->setVariables(given);
    modal->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
  };
}
