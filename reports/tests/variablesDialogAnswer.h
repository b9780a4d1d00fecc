// The answer to the custom variables dialog that an options dialog opens: what it opened with is
// checked, its variables are replaced and one of its buttons is clicked.
#pragma once

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QList>
#include <QPushButton>
#include <QTreeWidget>

#include "manager/ReportVariableC.h"
#include "reportTestSupport.h"
#include "variables/customVariableEditors.h"
#include "variables/dlgCustomVariablesC.h"

// The dialog opens with the number of rows and with the one variable of the search settings that
// the data path names; it gets the variables given and the button is clicked.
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
