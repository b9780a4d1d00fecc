// The custom variables dialog on its form: the rows it is filled with and collects, adding,
// removing and moving rows, the type, variable and unit choosers as the list's editors, the
// variables the ERP link and the catalog's "search.cfg" offer, its window settings, and the dialog
// without its form.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>
#include <memory>

#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "quilcore/PTranslateManager.h"
#include "quilgui/ComboboxHeaderItemDelegate.h"
#include "quilgui/ComboboxHeaderProxyModel.h"
#include "reportTestSupport.h"
#include "variables/customVariableEditors.h"
#include "variables/dlgCustomVariablesC.h"

namespace {

std::string dataFile(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/customvariables/" + name;
}

// One variable as the dialog collects it.
struct variableS {
  QString source, name, caption, unit;
  bool operator==(const variableS& o) const {
    return source == o.source && name == o.name && caption == o.caption && unit == o.unit;
  }
};
void PrintTo(const variableS& v, std::ostream* os) {
  *os << v.source.toStdString() << "." << v.name.toStdString() << " \"" << v.caption.toStdString() << "\" ["
      << v.unit.toStdString() << "]";
}

QList<ReportVariableC> reportVariables(const QList<variableS>& list) {
  QList<ReportVariableC> variables;
  for (const variableS& v : list) variables << ReportVariableC(v.name, v.caption, v.unit, v.source);
  return variables;
}

QList<variableS> collected(const dlgCustomVariablesC& dialog) {
  QList<ReportVariableC> variables;
  dialog.getVariables(variables);
  QList<variableS> list;
  for (const ReportVariableC& v : variables)
    list << variableS{v.getSource().toQString(), v.getName().toQString(), v.getCaption().toQString(),
                      v.getUnit().toQString()};
  return list;
}

// One row of the list as it is shown and kept: the type's text and source, the variable's text and
// name, the caption and the unit.
struct rowS {
  QString type, source, text, name, caption, unit;
  bool operator==(const rowS& o) const {
    return type == o.type && source == o.source && text == o.text && name == o.name && caption == o.caption &&
           unit == o.unit;
  }
};
void PrintTo(const rowS& r, std::ostream* os) {
  *os << r.type.toStdString() << "(" << r.source.toStdString() << ") | " << r.text.toStdString() << "("
      << r.name.toStdString() << ") | " << r.caption.toStdString() << " | " << r.unit.toStdString();
}

QList<rowS> rowsOf(const QTreeWidget* tree) {
  QList<rowS> rows;
  for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = tree->topLevelItem(i);
    rows << rowS{row->text(0), row->data(0, Qt::UserRole).toString(),
                 row->text(1), row->data(1, Qt::UserRole).toString(),
                 row->text(2), row->text(3)};
  }
  return rows;
}

// The names of the rows' variables, in order.
QStringList namesOf(const QTreeWidget* tree) {
  QStringList names;
  for (const rowS& row : rowsOf(tree)) names << row.name;
  return names;
}

// A chooser's entries: each entry's text, "[text]" for a heading.
QStringList entriesOf(const QComboBox* combo) {
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i) {
    const QString text = combo->itemText(i);
    entries << (combo->itemData(i, Qt::UserRole + 1).toString() == "header" ? "[" + text + "]" : text);
  }
  return entries;
}

QTreeWidget* treeOf(QWidget* dialog) { return dialog->findChild<QTreeWidget*>("tvVariables"); }

void click(QWidget* dialog, const char* button) {
  auto* b = dialog->findChild<QPushButton*>(button);
  ASSERT_NE(b, nullptr) << button;
  b->click();
}

// Opens the cell's editor in the list as a user does, lets the action work on it, and ends the
// edit as the list does when the user leaves the cell: the editor's value is taken into the row.
void editCell(QTreeWidget* tree, int row, int column, const std::function<void(QComboBox*)>& action) {
  const QModelIndex index = tree->model()->index(row, column);
  ASSERT_TRUE(index.isValid()) << row << " " << column;
  tree->editItem(tree->topLevelItem(row), column);
  auto* combo = qobject_cast<QComboBox*>(tree->indexWidget(index));
  ASSERT_NE(combo, nullptr) << "no chooser in " << row << " " << column;
  action(combo);
  QAbstractItemDelegate* delegate = tree->itemDelegate(index);
  emit delegate->commitData(combo);
  emit delegate->closeEditor(combo, QAbstractItemDelegate::NoHint);
}

// Chooses the entry of the text; the test fails when there is none.
std::function<void(QComboBox*)> choose(const QString& text) {
  return [text](QComboBox* combo) {
    const int found = combo->findText(text);
    ASSERT_GE(found, 0) << text.toStdString() << " among " << entriesOf(combo).join(", ").toStdString();
    combo->setCurrentIndex(found);
  };
}

std::function<void(QComboBox*)> type(const QString& text) {
  return [text](QComboBox* combo) { combo->setEditText(text); };
}

// Answers the modal dialog with the action, then presses the button (also when the action failed,
// so that the dialog never stays open).
ModalDriver::answerF answerThenPress(std::function<void(QWidget*)> action,
                                     QDialogButtonBox::StandardButton button) {
  return [action, button](QWidget* modal) {
    action(modal);
    auto* box = modal->findChild<QDialogButtonBox*>("buttonBox");
    if (box && box->button(button))
      box->button(button)->click();
    else
      modal->close();
  };
}

// The catalog of the test (with an ERP link unless told otherwise), a German user, and the
// search settings of the test in the temporary user folder.
class customVariablesTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "german", 1), 0);
    useCatalog("erp.catalog");
    useSearchSettings("search.cfg");
  }
  void TearDown() override {
    geomcoreSetCatalogFixture(reportSampleCatalog().c_str());
    geomcoreReloadCatalog();
    unsetenv("TAVORIN_LANGUAGE");
    reportHostTest::TearDown();
  }
  static void useCatalog(const char* name) {
    geomcoreSetCatalogFixture(dataFile(name).c_str());
    geomcoreReloadCatalog();
    ASSERT_EQ(IndexTreeC::instance()->getMessage(), "") << name;
  }
  // The fixture as the user folder's "search.cfg"; null: no such file.
  void useSearchSettings(const char* fixture) {
    const QString target = user_.filePath("search.cfg");
    QFile::remove(target);
    if (!fixture) return;
    ASSERT_TRUE(QFile::copy(QString::fromStdString(dataFile(fixture)), target)) << fixture;
  }
  PString searchFolder() const { return PString(user_.path()); }

  // The delegate of the variable column.
  static ErpVariablesItemDelegate* variableDelegate(dlgCustomVariablesC& dialog) {
    QTreeWidget* tree = treeOf(&dialog);
    return tree ? dynamic_cast<ErpVariablesItemDelegate*>(tree->itemDelegateForColumn(1)) : nullptr;
  }
};

TEST_F(customVariablesTest, LoadsTheFormAsDescribed) {
  dlgCustomVariablesC dialog(searchFolder());
  EXPECT_EQ(dialog.objectName(), "dlgCustomVariables");
  EXPECT_EQ(dialog.windowTitle(), "Benutzerdefinierte Variablen");
  auto* form = dialog.findChild<QWidget*>("dlgCustomVariables");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->minimumSize(), QSize(528, 367));

  const QList<QLabel*> labels = form->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "Verwendete Variablen:");
  QTreeWidget* tree = treeOf(&dialog);
  ASSERT_NE(tree, nullptr);
  dialog.show();
  EXPECT_LT(labels[0]->geometry().bottom(), tree->geometry().top()) << "the label stands above the list";

  const struct {
    const char* name;
    const char* text;
  } buttons[] = {{"btnAddVariable", "Hinzufügen"},
                 {"btnRemoveVariable", "Entfernen"},
                 {"btnUp", "Nach oben"},
                 {"btnDown", "Nach unten"}};
  for (const auto& b : buttons) {
    auto* button = dialog.findChild<QPushButton*>(b.name);
    ASSERT_NE(button, nullptr) << b.name;
    EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
  }
  auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

  // The list: four columns, no root decoration, one editor per column.
  EXPECT_FALSE(tree->rootIsDecorated());
  ASSERT_EQ(tree->columnCount(), 4);
  const char* const headers[] = {"Variablentyp", "Variable", "Beschriftung", "Einheit"};
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(tree->headerItem()->text(column), headers[column]) << column;
  EXPECT_NE(dynamic_cast<VariableTypeItemDelegate*>(tree->itemDelegateForColumn(0)), nullptr);
  EXPECT_NE(dynamic_cast<ErpVariablesItemDelegate*>(tree->itemDelegateForColumn(1)), nullptr);
  EXPECT_EQ(tree->itemDelegateForColumn(2), nullptr);
  EXPECT_NE(dynamic_cast<BiggerStyledItemDelegate*>(tree->itemDelegate()), nullptr);
  auto* units = dynamic_cast<BiggerStyledItemDelegate*>(tree->itemDelegateForColumn(3));
  ASSERT_NE(units, nullptr);
  EXPECT_NE(units, tree->itemDelegate());
  EXPECT_NE(dynamic_cast<const UnitEditorFactory*>(units->itemEditorFactory()), nullptr);
  for (QAbstractItemDelegate* delegate : {tree->itemDelegate(), tree->itemDelegateForColumn(0),
                                          tree->itemDelegateForColumn(1), tree->itemDelegateForColumn(3)})
    EXPECT_EQ(delegate->parent(), &dialog);
}

TEST_F(customVariablesTest, TheHeadersAreTranslated) {
  // The report library's catalogue of the language, as its start-up registers it.
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "en", 1), 0);
  PTranslateManager::instance().registerModule("reportkit");
  dlgCustomVariablesC dialog(searchFolder());
  QTreeWidget* tree = treeOf(&dialog);
  ASSERT_NE(tree, nullptr);
  const char* const headers[] = {"Variable type", "Variable", "Caption", "Unit"};
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(tree->headerItem()->text(column), headers[column]) << column;
  dialog.setVariables(reportVariables({{"quiltab", "LENGTH", "", ""}}));
  dialog.OnAddVariable();
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "Table");
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "ERP");
  // The German catalogue again for the other cases.
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "de", 1), 0);
  PTranslateManager::instance().registerModule("reportkit");
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "german", 1), 0);
}

TEST_F(customVariablesTest, FilledRowsShowTheirTypeAndComeBackAsTheyWere) {
  const QList<variableS> variables = {{"erp", "PRICE", "Preis", ""},
                                      {"quiltab", "LENGTH", "Länge", "cm"},
                                      {"costmockup", "price", "Kosten", "EUR"}};
  dlgCustomVariablesC dialog(searchFolder());
  dialog.setVariables(reportVariables(variables));
  QTreeWidget* tree = treeOf(&dialog);
  EXPECT_EQ(rowsOf(tree), QList<rowS>({{"ERP", "erp", "PRICE", "PRICE", "Preis", ""},
                                       {"Tabelle", "quiltab", "LENGTH", "LENGTH", "Länge", "cm"},
                                       {"", "costmockup", "price", "price", "Kosten", "EUR"}}));
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    EXPECT_TRUE(tree->topLevelItem(i)->flags() & Qt::ItemIsEditable) << i;
  EXPECT_EQ(collected(dialog), variables);

  // Filling again appends; collecting appends to what the list holds.
  dialog.setVariables(reportVariables({{"erp", "ERP_PDM_NUMBER", "", ""}}));
  QList<ReportVariableC> list = reportVariables({{"erp", "OLD", "", ""}});
  dialog.getVariables(list);
  ASSERT_EQ(list.size(), 5);
  EXPECT_EQ(list.first().getName(), "OLD");
  EXPECT_EQ(list.last().getName(), "ERP_PDM_NUMBER");
}

TEST_F(customVariablesTest, TheUserEditsRowsAndOkGivesTheRowsWithAVariableInOrder) {
  ModalDriver driver;
  driver.answer(answerThenPress(
      [](QWidget* modal) {
        QTreeWidget* tree = treeOf(modal);
        ASSERT_NE(tree, nullptr);
        // A new row is an ERP row, current and with the keyboard focus.
        modal->findChild<QPushButton*>("btnAddVariable")->setFocus();
        click(modal, "btnAddVariable");
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
        // (the dialog's focus widget: the window itself may not be active yet)
        EXPECT_EQ(modal->focusWidget(), tree);
        EXPECT_EQ(rowsOf(tree)[1], (rowS{"ERP", "erp", "", "", "", ""}));
        editCell(tree, 1, 1, choose("PRICE (Price per unit)"));
        editCell(tree, 1, 3, choose("cm"));
        // A table row whose variable the search settings lack opens with its name as the text.
        editCell(tree, 0, 1, [](QComboBox* combo) {
          EXPECT_EQ(combo->currentIndex(), -1);
          EXPECT_EQ(combo->currentText(), "WIDTH");
        });
        // A third row left without variable, then moved up between the two.
        click(modal, "btnAddVariable");
        click(modal, "btnUp");
        EXPECT_EQ(namesOf(tree), QStringList({"WIDTH", "", "PRICE"}));
        // The first row moved down, then a new one removed again.
        tree->setCurrentItem(tree->topLevelItem(0));
        click(modal, "btnDown");
        EXPECT_EQ(namesOf(tree), QStringList({"", "WIDTH", "PRICE"}));
        click(modal, "btnAddVariable");
        click(modal, "btnRemoveVariable");
      },
      QDialogButtonBox::Ok));
  dlgCustomVariablesC dialog(searchFolder());
  dialog.setVariables(reportVariables({{"quiltab", "WIDTH", "Breite", "mm"}}));
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(driver.answered(), QStringList({"Benutzerdefinierte Variablen"}));
  EXPECT_EQ(rowsOf(treeOf(&dialog)),
            QList<rowS>({{"ERP", "erp", "", "", "", ""},
                         {"Tabelle", "quiltab", "WIDTH", "WIDTH", "Breite", "mm"},
                         {"ERP", "erp", "PRICE (Price per unit)", "PRICE", "Price per unit", "cm"}}));
  EXPECT_EQ(collected(dialog), QList<variableS>({{"quiltab", "WIDTH", "Breite", "mm"},
                                                 {"erp", "PRICE", "Price per unit", "cm"}}));
}

TEST_F(customVariablesTest, ANewRowLeftWithoutVariableAddsNothing) {
  for (const auto button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
    ModalDriver driver;
    driver.answer(answerThenPress([](QWidget* modal) { click(modal, "btnAddVariable"); }, button));
    dlgCustomVariablesC dialog(searchFolder());
    EXPECT_EQ(dialog.exec(), button == QDialogButtonBox::Ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(treeOf(&dialog)->topLevelItemCount(), 1);
    EXPECT_TRUE(collected(dialog).isEmpty());
  }
}

TEST_F(customVariablesTest, TheChosenOrTypedTextGivesTheNameAndCaption) {
  // Each step edits the variable of one ERP row, in order; the caption as it stands after it.
  const struct {
    std::function<void(QComboBox*)> action;
    const char* text;
    const char* name;
    const char* caption;
  } steps[] = {
      {choose("PRICE (Price per unit)"), "PRICE (Price per unit)", "PRICE", "Price per unit"},
      // A text without parentheses is the name whole; the caption is emptied.
      {type("NEWNAME"), "NEWNAME", "NEWNAME", ""},
      // The caption ends before the first ")"; blanks around the name go.
      {type("  A (B (C))"), "  A (B (C))", "A", "B (C"},
      {choose("DELIVERY (Lieferzeit (Tage))"), "DELIVERY (Lieferzeit (Tage))", "DELIVERY",
       "Lieferzeit (Tage"},
      // No ")": an empty caption.
      {type("X (Y"), "X (Y", "X", ""},
      // A ")" before the "(" ends nothing between them.
      {type("Q) (R"), "Q) (R", "Q)", ""},
      {type("ERP_PDM_NUMBER"), "ERP_PDM_NUMBER", "ERP_PDM_NUMBER", ""},
  };
  dlgCustomVariablesC dialog(searchFolder());
  dialog.show();
  dialog.OnAddVariable();
  QTreeWidget* tree = treeOf(&dialog);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text);
    editCell(tree, 0, 1, s.action);
    EXPECT_EQ(rowsOf(tree)[0], (rowS{"ERP", "erp", s.text, s.name, QString::fromUtf8(s.caption), ""}));
  }
  // The same variable again keeps a caption edited by hand; the chooser opens on its entry.
  editCell(tree, 0, 1, choose("PRICE (Price per unit)"));
  tree->topLevelItem(0)->setText(2, "Stückpreis");
  editCell(tree, 0, 1, [](QComboBox* combo) {
    EXPECT_EQ(combo->currentText(), "PRICE (Price per unit)");
    choose("PRICE (Price per unit)")(combo);
  });
  EXPECT_EQ(rowsOf(tree)[0], (rowS{"ERP", "erp", "PRICE (Price per unit)", "PRICE", "Stückpreis", ""}));
  // Typing the name alone keeps it too: the name did not change.
  editCell(tree, 0, 1, type("PRICE"));
  EXPECT_EQ(rowsOf(tree)[0], (rowS{"ERP", "erp", "PRICE", "PRICE", "Stückpreis", ""}));
}

TEST_F(customVariablesTest, ATextTypedAndEnteredEndsTheEditWithItsVariable) {
  const struct {
    const char* typed;
    const char* name;
    const char* caption;
  } cases[] = {
      {"ZZZ (Letzte)", "ZZZ", "Letzte"},  // sorted after every entry
      {"AAA", "AAA", ""},                 // sorted before every entry
  };
  dlgCustomVariablesC dialog(searchFolder());
  dialog.show();
  QTreeWidget* tree = treeOf(&dialog);
  for (int row = 0; row < int(std::size(cases)); ++row) {
    const auto& c = cases[row];
    SCOPED_TRACE(c.typed);
    dialog.OnAddVariable();
    tree->editItem(tree->topLevelItem(row), 1);
    auto* combo = qobject_cast<QComboBox*>(tree->indexWidget(tree->model()->index(row, 1)));
    ASSERT_NE(combo, nullptr);
    QTest::keyClicks(combo->lineEdit(), c.typed);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    // The list ends the edit once the key is handled.
    QApplication::processEvents();
    EXPECT_EQ(tree->indexWidget(tree->model()->index(row, 1)), nullptr);
    EXPECT_EQ(rowsOf(tree)[row], (rowS{"ERP", "erp", c.typed, c.name, c.caption, ""}));
  }
}

TEST_F(customVariablesTest, TheVariableChooserOffersTheEntriesOfTheRowsTypeSorted) {
  const struct {
    const char* source;
    const char* name;  // the row's variable
    QStringList entries;
    int current;
    const char* text;
  } cases[] = {
      {"erp",
       "",
       {"DELIVERY (Lieferzeit (Tage))", "ERP_PDM_NUMBER (Sachnummer)", "PRICE (Price per unit)"},
       -1,
       ""},
      {"erp",
       "PRICE",
       {"DELIVERY (Lieferzeit (Tage))", "ERP_PDM_NUMBER (Sachnummer)", "PRICE (Price per unit)"},
       2,
       "PRICE (Price per unit)"},
      {"quiltab",
       "LENGTH",
       {"ANGLE (Winkel (Grad))", "DIAMETER (Durchmesser)", "LENGTH (Länge)"},
       2,
       "LENGTH (Länge)"},
      // A name the entries lack is the edit text.
      {"quiltab",
       "PRICE",
       {"ANGLE (Winkel (Grad))", "DIAMETER (Durchmesser)", "LENGTH (Länge)"},
       -1,
       "PRICE"},
      {"costmockup", "price", {}, -1, "price"},
  };
  dlgCustomVariablesC dialog(searchFolder());
  dialog.show();
  QTreeWidget* tree = treeOf(&dialog);
  for (int row = 0; row < int(std::size(cases)); ++row) {
    const auto& c = cases[row];
    dialog.setVariables(reportVariables({{c.source, c.name, "", ""}}));
    editCell(tree, row, 1, [&c](QComboBox* combo) {
      EXPECT_TRUE(combo->isEditable());
      EXPECT_EQ(combo->insertPolicy(), QComboBox::InsertAtTop);
      EXPECT_EQ(combo->view()->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
      EXPECT_EQ(combo->view()->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
      EXPECT_NE(dynamic_cast<PComboBox*>(combo), nullptr);
      EXPECT_EQ(entriesOf(combo), c.entries) << c.source << " " << c.name;
      EXPECT_EQ(combo->currentIndex(), c.current) << c.source << " " << c.name;
      EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.text)) << c.source << " " << c.name;
      for (int i = 0; i < combo->count(); ++i)
        EXPECT_EQ(combo->itemData(i).toString(), combo->itemText(i).section(" (", 0, 0)) << i;
    });
  }
}

TEST_F(customVariablesTest, SearchVariablesComeFromTheLanguagesSectionOrElseTheDefaultOne) {
  const struct {
    const char* file;        // null: none
    const char* language;    // null: not set
    const char* searchPath;  // below the user folder; "" the folder itself
    ErpVariablesItemDelegate::entriesT expected;
  } cases[] = {
      // An entry without comma is skipped; text after a second comma ignored.
      {"search.cfg",
       "german",
       "",
       {{"LENGTH", "Länge"}, {"DIAMETER", "Durchmesser"}, {"ANGLE", "Winkel (Grad)"}}},
      // A file inside the folder names the folder.
      {"search.cfg",
       "german",
       "/project.prj",
       {{"LENGTH", "Länge"}, {"DIAMETER", "Durchmesser"}, {"ANGLE", "Winkel (Grad)"}}},
      {"search.cfg", "english", "", {{"MASS", "Masse"}}},
      {"search.cfg", nullptr, "", {{"MASS", "Masse"}}},
      {"search-default.cfg", "german", "", {{"MASS", "Masse"}, {"VOLUME", "Volumen"}}},
      {"search-default.cfg", "english", "", {{"LENGTH", "Length"}}},
      // The language's section is there but offers none: the default one is not looked at.
      {"search-empty.cfg", "german", "", {}},
      {"search-none.cfg", "german", "", {}},
      {nullptr, "german", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "no file") + " " + (c.language ? c.language : "no language") +
                 " " + c.searchPath);
    useSearchSettings(c.file);
    if (c.language) {
      ASSERT_EQ(setenv("TAVORIN_LANGUAGE", c.language, 1), 0);
    } else {
      unsetenv("TAVORIN_LANGUAGE");
    }
    ErpVariablesItemDelegate delegate(PString(user_.path() + c.searchPath));
    EXPECT_EQ(delegate.searchVariables(), c.expected);
  }
  // Without a search path no file is read, not even one of the current folder.
  useSearchSettings("search.cfg");
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "german", 1), 0);
  const QString current = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(user_.path()));
  ErpVariablesItemDelegate pathless{PString()};
  ASSERT_TRUE(QDir::setCurrent(current));
  EXPECT_TRUE(pathless.searchVariables().isEmpty());
}

TEST_F(customVariablesTest, WithoutErpLinkNoFieldsAreOfferedAndAnyTextCanBeTyped) {
  useCatalog("noerp.catalog");
  dlgCustomVariablesC dialog(searchFolder());
  dialog.show();
  ErpVariablesItemDelegate* delegate = variableDelegate(dialog);
  ASSERT_NE(delegate, nullptr);
  EXPECT_TRUE(delegate->erpFields().isEmpty());
  EXPECT_EQ(delegate->searchVariables().size(), 3);
  dialog.OnAddVariable();
  QTreeWidget* tree = treeOf(&dialog);
  editCell(tree, 0, 1, [](QComboBox* combo) {
    EXPECT_EQ(combo->count(), 0);
    type("PRICE (Preis)")(combo);
  });
  EXPECT_EQ(collected(dialog), QList<variableS>({{"erp", "PRICE", "Preis", ""}}));
}

TEST_F(customVariablesTest, TheErpFieldsAreReadOnceWithTheirDescriptions) {
  dlgCustomVariablesC dialog(searchFolder());
  ErpVariablesItemDelegate* delegate = variableDelegate(dialog);
  ASSERT_NE(delegate, nullptr);
  const ErpVariablesItemDelegate::entriesT fields = {
      {"PRICE", "Price per unit"}, {"ERP_PDM_NUMBER", "Sachnummer"}, {"DELIVERY", "Lieferzeit (Tage)"}};
  EXPECT_EQ(delegate->erpFields(), fields);
  // Another catalog later changes nothing for the dialog's list.
  useCatalog("noerp.catalog");
  EXPECT_EQ(delegate->erpFields(), fields);
}

TEST_F(customVariablesTest, TheTypeChooserSetsTheSourceAndLeavesTheOtherCells) {
  dlgCustomVariablesC dialog(searchFolder());
  dialog.show();
  dialog.setVariables(reportVariables({{"erp", "PRICE", "Preis", "mm"}, {"other", "X", "", ""}}));
  QTreeWidget* tree = treeOf(&dialog);
  editCell(tree, 0, 0, [](QComboBox* combo) {
    EXPECT_EQ(entriesOf(combo), QStringList({"ERP", "Tabelle"}));
    EXPECT_EQ(combo->itemData(0).toString(), "erp");
    EXPECT_EQ(combo->itemData(1).toString(), "quiltab");
    EXPECT_EQ(combo->currentIndex(), 0);
    choose("Tabelle")(combo);
  });
  EXPECT_EQ(rowsOf(tree)[0], (rowS{"Tabelle", "quiltab", "PRICE", "PRICE", "Preis", "mm"}));
  editCell(tree, 0, 0, [](QComboBox* combo) { EXPECT_EQ(combo->currentIndex(), 1); });
  // An unknown source opens on the first entry, which is taken when the edit ends.
  editCell(tree, 1, 0, [](QComboBox* combo) { EXPECT_EQ(combo->currentIndex(), 0); });
  EXPECT_EQ(rowsOf(tree)[1], (rowS{"ERP", "erp", "X", "X", "", ""}));
}

TEST_F(customVariablesTest, TheUnitChooserGroupsTheUnitsUnderHeadingsThatCannotBeChosen) {
  dlgCustomVariablesC dialog(searchFolder());
  dialog.show();
  dialog.setVariables(reportVariables({{"quiltab", "LENGTH", "", "kg"}}));
  QTreeWidget* tree = treeOf(&dialog);
  editCell(tree, 0, 3, [](QComboBox* combo) {
    EXPECT_NE(dynamic_cast<PComboBox*>(combo), nullptr);
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(combo->view()->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(combo->view()->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
    EXPECT_NE(dynamic_cast<ComboboxHeaderItemDelegate*>(combo->itemDelegate()), nullptr);
    EXPECT_NE(dynamic_cast<ComboboxHeaderProxyModel*>(combo->model()), nullptr);
    EXPECT_EQ(entriesOf(combo), QStringList({"[Länge]", "mm", "cm", "m", "inch", "[Masse]", "g", "kg"}));
    // The cell's unit is the edit text.
    EXPECT_EQ(combo->currentText(), "kg");
    // Headings can be chosen neither with the mouse nor with the keyboard.
    for (int i : {0, 5}) {
      const Qt::ItemFlags flags = combo->model()->index(i, 0).flags();
      EXPECT_FALSE(flags & (Qt::ItemIsEnabled | Qt::ItemIsSelectable)) << i;
    }
    combo->setCurrentIndex(4);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 6);
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentIndex(), 4);
    choose("cm")(combo);
  });
  EXPECT_EQ(rowsOf(tree)[0].unit, "cm");
  // A unit typed by hand and entered is taken as it is.
  tree->editItem(tree->topLevelItem(0), 3);
  auto* combo = qobject_cast<QComboBox*>(tree->indexWidget(tree->model()->index(0, 3)));
  ASSERT_NE(combo, nullptr);
  combo->clearEditText();
  QTest::keyClicks(combo->lineEdit(), "N/mm");
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(collected(dialog), QList<variableS>({{"quiltab", "LENGTH", "", "N/mm"}}));
}

TEST_F(customVariablesTest, RowsMoveAndGoOneAtATime) {
  // Each step selects rows (by their names) and presses a button; the names after it.
  const struct {
    QStringList selected;
    const char* button;
    QStringList names;
  } steps[] = {
      {{"A"}, "btnUp", {"A", "B", "C"}},  // up on the first does nothing
      {{"C"}, "btnDown", {"A", "B", "C"}},        {{"C"}, "btnUp", {"A", "C", "B"}},
      {{"C"}, "btnUp", {"C", "A", "B"}},          {{"A"}, "btnDown", {"C", "B", "A"}},
      {{"A", "B"}, "btnUp", {"C", "B", "A"}},  // two rows: nothing
      {{"A", "B"}, "btnDown", {"C", "B", "A"}},   {{"A", "B"}, "btnRemoveVariable", {"C", "B", "A"}},
      {{}, "btnRemoveVariable", {"C", "B", "A"}}, {{"B"}, "btnRemoveVariable", {"C", "A"}},
  };
  dlgCustomVariablesC dialog(searchFolder());
  dialog.show();
  dialog.setVariables(reportVariables({{"erp", "A", "", ""}, {"erp", "B", "", ""}, {"erp", "C", "", ""}}));
  QTreeWidget* tree = treeOf(&dialog);
  EXPECT_EQ(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.button + (" " + s.selected.join(",")).toStdString());
    tree->clearSelection();
    // One row is chosen as a click chooses it, current and selected; more are added to the selection.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = tree->topLevelItem(i);
      if (!s.selected.contains(item->text(1))) continue;
      if (s.selected.size() == 1)
        tree->setCurrentItem(item);
      else
        item->setSelected(true);
    }
    ASSERT_EQ(tree->selectedItems().size(), s.selected.size());
    click(&dialog, s.button);
    EXPECT_EQ(namesOf(tree), s.names);
    // A moved row stays the current one.
    if (s.selected.size() == 1 && QByteArray(s.button) != "btnRemoveVariable") {
      ASSERT_NE(tree->currentItem(), nullptr);
      EXPECT_EQ(tree->currentItem()->text(1), s.selected[0]);
      EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>({tree->currentItem()}));
    }
  }
}

TEST_F(customVariablesTest, EditorsGetTheRoomTheyAskFor) {
  BiggerStyledItemDelegate delegate;
  QLineEdit editor;
  const QSize hint = editor.sizeHint();
  const struct {
    QRect cell;
    QRect placed;
  } cases[] = {
      {QRect(10, 20, 5, 4), QRect(10, 20, hint.width(), hint.height())},
      {QRect(10, 20, hint.width() + 30, 4), QRect(10, 20, hint.width() + 30, hint.height())},
      {QRect(10, 20, 5, hint.height() + 9), QRect(10, 20, hint.width(), hint.height() + 9)},
      {QRect(0, 0, hint.width() + 1, hint.height() + 1), QRect(0, 0, hint.width() + 1, hint.height() + 1)},
  };
  for (const auto& c : cases) {
    QStyleOptionViewItem option;
    option.rect = c.cell;
    delegate.updateEditorGeometry(&editor, option, QModelIndex());
    EXPECT_EQ(editor.geometry(), c.placed);
  }
}

TEST_F(customVariablesTest, ThePComboBoxValueIsItsEditText) {
  PComboBox combo;
  combo.setEditable(true);
  combo.addItems({"mm", "cm"});
  EXPECT_EQ(QByteArray(combo.metaObject()->userProperty().name()), "editorText");
  combo.setCurrentIndex(1);
  EXPECT_EQ(combo.property("editorText").toString(), "cm");
  combo.setProperty("editorText", "inch");
  EXPECT_EQ(combo.currentText(), "inch");
  EXPECT_EQ(combo.currentIndex(), 1) << "writing the text chooses no entry";
  EXPECT_EQ(UnitEditorFactory().valuePropertyName(QMetaType::QString), "editorText");
}

TEST_F(customVariablesTest, KeepsItsWindowGeometryAcrossDialogs) {
  QSize size;
  {
    dlgCustomVariablesC dialog(searchFolder());
    dialog.show();
    dialog.resize(dialog.size() + QSize(40, 30));
    size = dialog.size();
  }
  QSettings settings(user_.filePath("windows.cfg"), QSettings::IniFormat);
  EXPECT_TRUE(settings.contains("dlgCustomVariablesC-dlgCustomVariables/geometry"));
  dlgCustomVariablesC dialog(searchFolder());
  EXPECT_EQ(dialog.size(), size);
}

// The dialog on a form the application object cannot load.
class formlessDialogC : public dlgCustomVariablesC {
 public:
  explicit formlessDialogC(const PString& searchPath)
      : dlgCustomVariablesC("forms:missing.ui", searchPath, nullptr, Qt::WindowFlags()) {}
};

TEST_F(customVariablesTest, WithoutItsFormIsEmptyFillsAndCollectsNothing) {
  {
    formlessDialogC dialog(searchFolder());
    EXPECT_EQ(dialog.objectName(), "dlgCustomVariables");
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    EXPECT_TRUE(dialog.findChildren<QWidget*>().isEmpty());
    dialog.setVariables(reportVariables({{"erp", "PRICE", "Preis", ""}}));
    dialog.OnAddVariable();
    dialog.OnMoveUp();
    dialog.OnMoveDown();
    dialog.OnRemoveVariable();
    QList<ReportVariableC> list = reportVariables({{"erp", "OLD", "", ""}});
    dialog.getVariables(list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].getName(), "OLD");
  }
  EXPECT_FALSE(QFile::exists(user_.filePath("windows.cfg")));
}

}  // namespace
