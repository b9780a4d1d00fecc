// The kanban report's options dialog on its form: the form's widgets, the suppliers offered from
// the supplier files, the getters, the catalogs chosen in its tree, its window settings apart from
// the search options dialog's, and the dialog without its form.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTreeView>

#include "geomcore/IndexTreeC.h"
#include "kanbanTestSupport.h"
#include "optionsDialogTestSupport.h"
#include "purchasing/dlgKanbanOptionsC.h"

namespace {

using kanbanTests::kanbanTest;

// The dialog on the library's form or another one.
class kanbanOptionsDialogC : public dlgKanbanOptionsC {
 public:
  // The form's name is a parameter so that a test can pass one that does not exist. Without a
  // parent the dialog belongs to the test's own block and ends with it.
  explicit kanbanOptionsDialogC(const QString& form = "forms:dlgKanbanOptions.ui")
      : dlgKanbanOptionsC(form, nullptr, Qt::WindowFlags()) {}
};

// The suppliers offered, each "name = file".
QStringList suppliersOf(QWidget* dialog) {
  QStringList list;
  auto* combo = dialog->findChild<QComboBox*>("cbSupplier");
  // The combo box is null in a dialog without its form; the condition then ends the loop at once
  // and the list stays empty. An entry's file name is its user data, not part of its text.
  for (int i = 0; combo && i < combo->count(); ++i)
    list << combo->itemText(i) + " = " + combo->itemData(i, Qt::UserRole).toString();
  return list;
}

QStringList pathsOf(const QList<PRefPtr<IndexTreeDisplayItemI>>& items) {
  QStringList paths;
  // Each item needs a node, as its path is read through it. The order of the items is kept.
  for (const PRefPtr<IndexTreeDisplayItemI>& item : items) paths << item->getNode()->getBaseTreePath();
  return paths;
}

class kanbanOptionsTest : public kanbanTest {};

TEST_F(kanbanOptionsTest, ShowsItsForm) {
  kanbanOptionsDialogC dialog;
  // The object name is shared with the search options dialog, so in the window settings only the
  // class name in front of it keeps the two apart.
  EXPECT_EQ(dialog.objectName(), "dlgSearchOptions");
  EXPECT_EQ(dialog.windowTitle(), "Kanban Report erstellen");
  QStringList boxes;
  // findChildren searches the whole widget tree, so a box or label added to the form changes these
  // lists.
  for (const QGroupBox* box : dialog.findChildren<QGroupBox*>()) boxes << box->title();
  EXPECT_EQ(boxes, (QStringList{"Suchoptionen:", "Kataloge:"}));
  QStringList labels;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  EXPECT_EQ(labels, (QStringList{"Name des Reports:", "Lieferant:"}));
  EXPECT_EQ(child<QLineEdit>(&dialog, "txtReportName")->text(), "Kanban Report");
  EXPECT_EQ(dialog.getReportName(), "Kanban Report");
  auto* box = child<QDialogButtonBox>(&dialog, "buttonBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* view = child<QTreeView>(&dialog, "tvCatalogs");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
  // Nothing is offered before the index is handed over.
  EXPECT_EQ(suppliersOf(&dialog), QStringList());
  EXPECT_EQ(dialog.getSupplierFile(), "");
  EXPECT_TRUE(dialog.getSelection().isEmpty());
}

TEST_F(kanbanOptionsTest, TheGettersAnswerTheChoices) {
  kanbanOptionsDialogC dialog;
  dialog.setIndexTree(IndexTreeC::instance());
  // The supplier file without a name is not offered.
  EXPECT_EQ(suppliersOf(&dialog), (QStringList{"Acme Normteile = acme.cfg", "Klein und Co = broken.cfg"}));
  // Nothing has been chosen yet: the first entry is current by itself, so the getter already
  // answers its file.
  EXPECT_EQ(dialog.getSupplierFile(), "acme.cfg");
  child<QComboBox>(&dialog, "cbSupplier")->setCurrentIndex(1);
  EXPECT_EQ(dialog.getSupplierFile(), "broken.cfg");
  child<QLineEdit>(&dialog, "txtReportName")->setText("Lager Nord");
  EXPECT_EQ(dialog.getReportName(), "Lager Nord");
  // The names are given against the order of the tree, so that the check below can tell tree order
  // from the order of choosing.
  chooseCatalogs(&dialog, {"Ohne", "Normteile"}, "tvCatalogs");
  // In the order of the tree.
  EXPECT_EQ(pathsOf(dialog.getSelection()), (QStringList{"cat/Normteile", "cat/Ohne"}));
}

TEST_F(kanbanOptionsTest, OffersTheSuppliersWithANameInFileNameOrder) {
  const QByteArray named = "[Supplier]\nName=Gleich\nPartlist=a.csv\n";
  struct caseS {
    const char* name;
    QList<QPair<QString, QByteArray>> files;
    QStringList offered;
  };
  const caseS cases[] = {
      {"an empty folder", {}, {}},
      {"two equal names, without regard to case by file name",
       {{"b.cfg", named}, {"A.cfg", named}, {"c.CFG", "[supplier]\nname = Klein\n"}},
       {"Gleich = A.cfg", "Gleich = b.cfg", "Klein = c.CFG"}},
      {"an empty name, a missing one, another section, another extension",
       {{"empty.cfg", "[Supplier]\nName=\nPartlist=a.csv\n"},
        {"none.cfg", "[Supplier]\nPartlist=a.csv\n"},
        {"other.cfg", "[Lieferant]\nName=Anders\n"},
        {"text.txt", named},
        {"ok.cfg", named}},
       {"Gleich = ok.cfg"}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    // The files must be in place before the dialog gets the index, and a new dialog per case
    // starts with an empty list.
    useSuppliers(c.files);
    kanbanOptionsDialogC dialog;
    dialog.setIndexTree(IndexTreeC::instance());
    EXPECT_EQ(suppliersOf(&dialog), c.offered);
    // The first entry is the current one; section takes what follows the first separator, so
    // "Gleich = A.cfg" gives "A.cfg".
    EXPECT_EQ(dialog.getSupplierFile(), c.offered.isEmpty() ? QString() : c.offered[0].section(" = ", 1));
  }
  // A missing folder offers nothing either.
  ASSERT_TRUE(QDir(suppliersFolder()).removeRecursively());
  kanbanOptionsDialogC dialog;
  dialog.setIndexTree(IndexTreeC::instance());
  EXPECT_EQ(suppliersOf(&dialog), QStringList());
  EXPECT_EQ(dialog.getSupplierFile(), "");
}

TEST_F(kanbanOptionsTest, KeepsItsWindowSettingsApartFromTheSearchOptions) {
  {
    // The block ends the dialog before the settings file is read, so its size has been stored by
    // then.
    kanbanOptionsDialogC dialog;
    dialog.resize(611, 433);
  }
  QSettings stored(user_.filePath("windows.cfg"), QSettings::IniFormat);
  EXPECT_TRUE(stored.childGroups().contains("dlgKanbanOptionsC-dlgSearchOptions"))
      << stored.childGroups().join(",").toStdString();
  EXPECT_FALSE(stored.childGroups().contains("dlgSearchOptionsC-dlgSearchOptions"));
  kanbanOptionsDialogC again;
  // The size comes back on construction already, without the dialog being shown.
  EXPECT_EQ(again.size(), QSize(611, 433));
}

TEST_F(kanbanOptionsTest, WithoutItsFormIsEmptyAndCanOnlyBeRejected) {
  {
    kanbanOptionsDialogC dialog("forms:missing.ui");
    EXPECT_EQ(dialog.objectName(), "dlgSearchOptions");
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    EXPECT_TRUE(dialog.findChildren<QWidget*>().isEmpty());
    // There is no combo box or tree to fill here, so the call must do without them, and the
    // getters below answer with empty values.
    dialog.setIndexTree(IndexTreeC::instance());
    EXPECT_EQ(dialog.getReportName(), "");
    EXPECT_EQ(dialog.getSupplierFile(), "");
    EXPECT_TRUE(dialog.getSelection().isEmpty());
    ModalDriver driver;
    // The answer has to be registered before exec, which blocks until the dialog is closed. With
    // no buttons to click, closing the window is the way out, and QDialog takes that as a
    // rejection.
    driver.answer([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(driver.pending(), 0);
  }
  // Checked after the block, when the dialog is gone: one without its form leaves no window
  // settings behind.
  EXPECT_FALSE(QFile::exists(user_.filePath("windows.cfg")));
}

}  // namespace
