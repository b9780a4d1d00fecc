// The request-for-prices dialog on its form: the catalogs' rows with their preselected branches,
// the branch drop-down grouped by country, the recipients, the user fields kept in the report
// store's configuration file, the dialog state, and the catalogs' country classification.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>
#include <cstdlib>
#include <memory>

#include "geomcore/IndexTreeC.h"
#include "manager/ReportManagerC.h"
#include "purchasing/CompanyBranchesItemDelegate.h"
#include "purchasing/countryClassSystem.h"
#include "purchasing/dlgRequestForPricesC.h"
#include "quilcore/PConfig.h"
#include "reportTestSupport.h"

namespace {

using nodeP = PRefPtr<IndexTreeNodeC>;

// The two arrays run in parallel: index 5 pairs the key "Zip" with the line edit "txtZip". A new
// field needs an entry at the same position in both, and the loops below that count to 9 have to
// follow. The order of the edits is also the row order expected of the form's grid.
const char* const userKeys[] = {"Title", "FirstName", "LastName", "Street", "City",
                                "Zip",   "Country",   "State",    "Company"};
const char* const userEdits[] = {"txtTitle", "txtFirstName", "txtLastName", "txtStreet", "txtCity",
                                 "txtZip",   "txtCountry",   "txtState",    "txtCompany"};

// The supplier catalogs of data/branches.catalog, a German user, the sample catalog afterwards.
class requestForPricesTest : public reportHostTest {
 protected:
  // The language and the catalog are in place before a test body builds its first dialog. If
  // setenv fails, the assertion returns before the catalog is switched, and GoogleTest skips the
  // test body.
  void SetUp() override {
    reportHostTest::SetUp();
    ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "german", 1), 0);
    useCatalog(std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/branches.catalog");
  }
  // Undoes SetUp in reverse order, so the sample catalog is loaded again before the base class
  // cleans up. The unsetenv also removes a language that a test has set for itself, such as
  // "english".
  void TearDown() override {
    useCatalog(reportSampleCatalog());
    unsetenv("TAVORIN_LANGUAGE");
    reportHostTest::TearDown();
  }
  // The name is a path below "cat/", so a catalog inside a group is written "Gruppe/Mitglied" and
  // looked up as "cat/Gruppe/Mitglied".
  static nodeP catalog(const char* name) {
    return nodeP(IndexTreeC::instance()->findNode(QString("cat/") + name));
  }
  // Keeps the order of the names. The tests rely on it, because they address a catalog's row by
  // its position in this list.
  static QList<nodeP> catalogs(std::initializer_list<const char*> names) {
    QList<nodeP> list;
    for (const char* name : names) list << catalog(name);
    return list;
  }
  // Asks a new manager on each call instead of keeping the path, so the answer belongs to the
  // environment of the running test.
  static QString configPath() { return ReportManagerC().getConfigPath().toQString(); }
};

// Null if the view is missing or has no standard item model, as qobject_cast passes a null pointer
// through. rowsOf accepts that null and answers an empty list.
QStandardItemModel* tableOf(dlgRequestForPricesC& dialog) {
  auto* view = dialog.findChild<QTreeView*>("tvCatalogs");
  return view ? qobject_cast<QStandardItemModel*>(view->model()) : nullptr;
}

// A row as the user sees it: catalog, branch, e-mail address, and whether the branch cell holds a
// branch class.
struct rowS {
  QString catalog, branch, email;
  // Taken from the type of the cell's Qt::UserRole data and not from its text, so a cell that
  // shows a name but carries no branch class gives false.
  bool hasBranch;
  bool operator==(const rowS& o) const {
    return catalog == o.catalog && branch == o.branch && email == o.email && hasBranch == o.hasBranch;
  }
};
// GoogleTest finds this function by the namespace of its argument, so it has to stay in the same
// namespace as rowS. Without it a failed comparison would show the rows as raw bytes.
void PrintTo(const rowS& r, std::ostream* os) {
  *os << r.catalog.toStdString() << " | " << r.branch.toStdString() << " | " << r.email.toStdString() << " | "
      << r.hasBranch;
}

QList<rowS> rowsOf(QStandardItemModel* model) {
  QList<rowS> rows;
  // The model is tested first in the condition, so a null model ends the loop before rowCount() is
  // called.
  for (int row = 0; model && row < model->rowCount(); ++row)
    rows << rowS{model->index(row, 0).data().toString(), model->index(row, 1).data().toString(),
                 model->index(row, 2).data().toString(),
                 model->index(row, 1).data(Qt::UserRole).userType() == branchClassMetaType()};
  return rows;
}

// The drop-down list of a branch cell: each entry's text, and "header" for a title.
QStringList entriesOf(QComboBox* combo) {
  QStringList entries;
  for (int i = 0; i < combo->count(); ++i) {
    const QString text = combo->itemText(i);
    // Titles are recognised by the text "header" in the role after Qt::UserRole. The brackets keep
    // them apart from branches in the expected lists: the title Deutschland becomes
    // "[Deutschland]".
    entries << (combo->itemData(i, Qt::UserRole + 1).toString() == "header" ? "[" + text + "]" : text);
  }
  return entries;
}

TEST_F(requestForPricesTest, LoadsTheFormAsDescribed) {
  dlgRequestForPricesC dialog;
  EXPECT_EQ(dialog.objectName(), "dlgRequestForPrices");
  EXPECT_EQ(dialog.windowTitle(), "Preisanfrage versenden");
  // findChild searches descendants only, so this is a child widget that bears the same name as the
  // dialog, not the dialog itself.
  auto* form = dialog.findChild<QWidget*>("dlgRequestForPrices");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->size(), QSize(810, 582));

  auto* horizontal = dialog.findChild<QSplitter*>("splitter_hor");
  auto* vertical = dialog.findChild<QSplitter*>("splitter");
  ASSERT_NE(horizontal, nullptr);
  ASSERT_NE(vertical, nullptr);
  EXPECT_EQ(horizontal->orientation(), Qt::Horizontal);
  EXPECT_EQ(vertical->orientation(), Qt::Vertical);
  EXPECT_FALSE(horizontal->childrenCollapsible());
  EXPECT_FALSE(vertical->childrenCollapsible());
  // Both counts are asserted, not just expected, because widget(0) and widget(1) are used below
  // and QSplitter answers null for an index out of range.
  ASSERT_EQ(horizontal->count(), 2);
  ASSERT_EQ(vertical->count(), 2);
  // The splitters are nested: the horizontal one is the outer, with the vertical one on its left
  // and the user information on its right.
  EXPECT_EQ(horizontal->widget(0), vertical);

  struct {
    QWidget* box;
    const char* title;
    const char* content;
  } groups[] = {{vertical->widget(0), "Ausgewählte Kataloge:", "tvCatalogs"},
                {vertical->widget(1), "Zusätzlicher Text:", "txtText"},
                {horizontal->widget(1), "Benutzerinformationen:", "txtCompany"}};
  for (const auto& g : groups) {
    auto* box = qobject_cast<QGroupBox*>(g.box);
    ASSERT_NE(box, nullptr) << g.title;
    EXPECT_EQ(box->title(), QString::fromUtf8(g.title));
    EXPECT_NE(box->findChild<QWidget*>(g.content), nullptr) << g.content;
  }
  EXPECT_EQ(horizontal->widget(1)->minimumWidth(), 200);
  // The search goes through the whole group, so a size of 1 also rules out a second label deeper
  // inside it.
  const QList<QLabel*> catalogLabels = vertical->widget(0)->findChildren<QLabel*>();
  ASSERT_EQ(catalogLabels.size(), 1);
  EXPECT_EQ(catalogLabels[0]->text(),
            QString::fromUtf8(
                "Sie haben Bauteile folgender Kataloge ausgewählt. Wählen Sie die Niederlassungen aus, "
                "die Sie anschreiben möchten:"));
  EXPECT_FALSE(dialog.findChild<QTreeView*>("tvCatalogs")->rootIsDecorated());

  // The user fields: one labelled line edit per grid row, in order, then the spacer.
  const char* const labels[] = {
      "Anrede:", "Vorname:", "Nachname:", "Straße:", "Stadt:", "PLZ:", "Land:", "Bundesland:", "Firma:"};
  auto* grid = qobject_cast<QGridLayout*>(horizontal->widget(1)->layout());
  ASSERT_NE(grid, nullptr);
  // Nine field rows, 0 to 8, and the spacer in row 9.
  ASSERT_EQ(grid->rowCount(), 10);
  for (int row = 0; row < 9; ++row) {
    auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
    auto* edit = qobject_cast<QLineEdit*>(grid->itemAtPosition(row, 1)->widget());
    ASSERT_NE(label, nullptr) << row;
    ASSERT_NE(edit, nullptr) << row;
    EXPECT_EQ(label->text(), QString::fromUtf8(labels[row]));
    EXPECT_EQ(edit->objectName(), userEdits[row]);
  }
  ASSERT_NE(grid->itemAtPosition(9, 0), nullptr);
  EXPECT_NE(grid->itemAtPosition(9, 0)->spacerItem(), nullptr);

  // Cancel from the form, "Senden" added by the dialog as its accept button.
  auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(box, nullptr);
  const QList<QAbstractButton*> buttons = box->buttons();
  ASSERT_EQ(buttons.size(), 2);
  // A button added with its own text and a role is not a standard button, so only Cancel is
  // reported here although the box holds two buttons.
  EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Cancel);
  // The order of buttons() depends on roles and not on when a button was added, so the accept
  // button is found as the one that is not Cancel.
  QAbstractButton* send = box->button(QDialogButtonBox::Cancel) == buttons[0] ? buttons[1] : buttons[0];
  EXPECT_EQ(send->text(), "Senden");
  EXPECT_EQ(box->buttonRole(send), QDialogButtonBox::AcceptRole);
}

// In the German case Lieferant has two German branches. Lieferant Nord GmbH comes first in the
// drop-down list, but its address card has no e-mail address, so Lieferant Süd GmbH is the one
// expected. A catalog without a fitting branch still gets its row, with both cells empty.
TEST_F(requestForPricesTest, PreselectsTheFirstBranchOfTheUsersCountryWithAnEmailAddress) {
  const struct {
    const char* language;
    QList<rowS> rows;
  } cases[] = {
      {"german",
       {{"Lieferant AG", "Lieferant Süd GmbH", "sued@lieferant.example", true},
        {"Einzelhandel", "Einzel GmbH", "mitte@einzel.example", true},
        {"Ohne Länder", "", "", false},
        {"Eigener Ordner", "Eigen GmbH", "eigen@eigen.example", true},
        {"Andere Klassen", "", "", false},
        {"Gruppenmitglied", "Gruppe GmbH", "gruppe@gruppe.example", true}}},
      // The main country of english is GB, where no catalog has a branch.
      {"english",
       {{"Lieferant AG", "", "", false},
        {"Einzelhandel", "", "", false},
        {"Ohne Länder", "", "", false},
        {"Eigener Ordner", "", "", false},
        {"Andere Klassen", "", "", false},
        {"Gruppenmitglied", "", "", false}}},
  };
  for (const auto& c : cases) {
    // The language changes before the dialog exists, so the constructor and setCatalogs both run
    // under the same one.
    ASSERT_EQ(setenv("TAVORIN_LANGUAGE", c.language, 1), 0);
    dlgRequestForPricesC dialog;
    dialog.setCatalogs(catalogs({"Lieferant", "Einzel", "Ohne", "Eigen", "Leer", "Gruppe/Mitglied"}));
    QStandardItemModel* model = tableOf(dialog);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Katalog");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Niederlassung");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Email Adresse");
    EXPECT_EQ(rowsOf(model), c.rows) << c.language;
    EXPECT_FALSE(model->item(0, 0)->isEditable());
    // Compares node pointers: the catalog cell has to carry the very node that a new lookup finds,
    // not just one of the same name.
    EXPECT_EQ(model->index(0, 0).data(Qt::UserRole).value<nodeP>().data(), catalog("Lieferant").data());
  }
  // Catalogs set again replace the rows.
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "german", 1), 0);
  // German is set again for this part because the loop ended with english, under which
  // Einzelhandel would have no branch to show.
  dlgRequestForPricesC dialog;
  dialog.setCatalogs(catalogs({"Lieferant", "Ohne"}));
  // One row has to remain. Had the second call appended, there would be three.
  dialog.setCatalogs(catalogs({"Einzel"}));
  EXPECT_EQ(rowsOf(tableOf(dialog)),
            QList<rowS>({{"Einzelhandel", "Einzel GmbH", "mitte@einzel.example", true}}));
}

TEST_F(requestForPricesTest, OffersTheBranchesOfKnownCountriesUnderTitlesInCodeOrder) {
  dlgRequestForPricesC dialog;
  dialog.setCatalogs(catalogs({"Lieferant", "Ohne"}));
  auto* view = dialog.findChild<QTreeView*>("tvCatalogs");
  // The delegate belongs to column 1 alone, the branch column. The tests call it directly, so no
  // edit has to be started in the view.
  auto* delegate = dynamic_cast<CompanyBranchesItemDelegate*>(view->itemDelegateForColumn(1));
  ASSERT_NE(delegate, nullptr);
  const struct {
    int row;
    QStringList entries;
  } cases[] = {
      // FR is unknown to the settings; the AT branch without a company is left out; "de" is DE.
      {0,
       {"[Österreich]", "<b>x</b> & Wien", "[Deutschland]", "Lieferant Nord GmbH", "Lieferant Süd GmbH",
        "[Vereinigte Staaten]", "Supplier Inc."}},
      {1, {}},
  };
  for (const auto& c : cases) {
    // The viewport is the editor's parent, yet the unique_ptr may delete it, because a deleted
    // widget leaves its parent's list of children. The pointer has to go before the dialog does,
    // otherwise the editor would be deleted twice.
    std::unique_ptr<QWidget> editor(
        delegate->createEditor(view->viewport(), QStyleOptionViewItem(), view->model()->index(c.row, 1)));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    // A catalog without branches, as in row 1, still gets a combo box, only with an empty list.
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(entriesOf(combo), c.entries) << c.row;
  }

  std::unique_ptr<QWidget> editor(
      delegate->createEditor(view->viewport(), QStyleOptionViewItem(), view->model()->index(0, 1)));
  auto* combo = qobject_cast<QComboBox*>(editor.get());
  // Titles can be chosen neither with the mouse nor with the keyboard.
  for (int i : {0, 2, 5}) {
    // 0, 2 and 5 are the positions of the three titles in the list expected for row 0: Österreich,
    // Deutschland and Vereinigte Staaten.
    const Qt::ItemFlags flags = combo->model()->index(i, 0).flags();
    EXPECT_FALSE(flags & (Qt::ItemIsEnabled | Qt::ItemIsSelectable)) << i;
    // itemData reads Qt::UserRole by default, where a branch entry would hold its class. A title
    // holds nothing there.
    EXPECT_FALSE(combo->itemData(i).isValid()) << i;
  }
  combo->show();
  combo->setFocus();
  // Starts on the first entry that can be chosen. Each key then goes on from where the last one
  // stopped: Down leads from 1 over the title at 2 to 3, and from 4 over the title at 5 to 6. Up
  // at 1 stays there and Home stops at 1, as entry 0 is a title.
  combo->setCurrentIndex(1);
  const struct {
    Qt::Key key;
    int current;
  } keys[] = {{Qt::Key_Up, 1},   {Qt::Key_Down, 3}, {Qt::Key_Down, 4},
              {Qt::Key_Down, 6}, {Qt::Key_Up, 4},   {Qt::Key_Home, 1}};
  for (const auto& k : keys) {
    QTest::keyClick(combo, k.key);
    EXPECT_EQ(combo->currentIndex(), k.current) << k.key;
  }

  // The address card shows the company's markup as text.
  QTextDocument card;
  // The card is read as rich text and turned back into plain text. Markup that had not been
  // escaped would be lost on the way, leaving "x & Wien" as the first line.
  card.setHtml(combo->itemData(1, Qt::ToolTipRole).toString());
  EXPECT_EQ(card.toPlainText(), "<b>x</b> & Wien\nRing 1\n1010 Wien\n+43 1\nwien@lieferant.example");
  card.setHtml(combo->itemData(3, Qt::ToolTipRole).toString());
  // This card ends without an e-mail address, which is why picking this branch in the next test
  // leaves the old address in the row.
  EXPECT_EQ(card.toPlainText(), "Lieferant Nord GmbH\n\n040 1");
}

TEST_F(requestForPricesTest, PickedBranchesAndEditedAddressesMakeTheRecipients) {
  dlgRequestForPricesC dialog;
  dialog.setCatalogs(catalogs({"Lieferant", "Einzel", "Ohne"}));
  auto* view = dialog.findChild<QTreeView*>("tvCatalogs");
  QAbstractItemModel* model = view->model();
  auto* delegate = dynamic_cast<CompanyBranchesItemDelegate*>(view->itemDelegateForColumn(1));
  ASSERT_NE(delegate, nullptr);
  // Does by hand what the view does in an edit: create the editor, fill it from the cell, choose
  // an entry and write it back. The result is the text the editor showed before the choice, so the
  // caller can check what it opened on.
  const auto pick = [&](int row, const QString& company) {
    const QModelIndex cell = model->index(row, 1);
    std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), QStyleOptionViewItem(), cell));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    // Has to come before currentText() is read, as this call is what moves the combo box to the
    // branch of the cell.
    delegate->setEditorData(combo, cell);
    const QString current = combo->currentText();
    const int chosen = combo->findText(company);
    EXPECT_GE(chosen, 0) << company.toStdString();
    combo->setCurrentIndex(chosen);
    delegate->setModelData(combo, model, cell);
    return current;
  };
  // Writes each recipient as node name, language and address. The map is keyed by node, an order
  // that need not follow the names, so the list is sorted to make it comparable.
  const auto recipients = [&dialog] {
    QStringList list;
    const auto map = dialog.getRecipients();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
      list << it.key()->getName() + " " + it.value().language.toQString() + " " +
                  it.value().email.toQString();
    list.sort();
    return list;
  };
  // Each step picks a branch; the editor opens on the cell's branch (by name and identifying text).
  const struct {
    int row;
    const char* company;
    const char* branch;
    const char* email;
    QStringList recipients;
  } steps[] = {
      {0,
       "Lieferant Nord GmbH",
       "Lieferant Nord GmbH",
       "sued@lieferant.example",
       {"Einzel german mitte@einzel.example", "Lieferant german sued@lieferant.example"}},
      {0,
       "<b>x</b> & Wien",
       "<b>x</b> & Wien",
       "wien@lieferant.example",
       {"Einzel german mitte@einzel.example", "Lieferant german wien@lieferant.example"}},
      {0,
       "Supplier Inc.",
       "Supplier Inc.",
       "ohio@lieferant.example",
       {"Einzel german mitte@einzel.example", "Lieferant english ohio@lieferant.example"}},
  };
  QStringList currents;
  for (const auto& s : steps) {
    currents << pick(s.row, QString::fromUtf8(s.company));
    EXPECT_EQ(model->index(s.row, 1).data().toString(), QString::fromUtf8(s.branch));
    EXPECT_EQ(model->index(s.row, 2).data().toString(), s.email);
    EXPECT_EQ(recipients(), s.recipients);
  }
  // One step behind the picks: the preselected Süd first, then the branches chosen in the first
  // and second steps.
  EXPECT_EQ(currents,
            QStringList({QString::fromUtf8("Lieferant Süd GmbH"), QString::fromUtf8("Lieferant Nord GmbH"),
                         QString::fromUtf8("<b>x</b> & Wien")}));

  // A hand-edited address is the one sent to; an emptied one makes no recipient, nor does a row
  // with an address but no branch.
  model->setData(model->index(0, 2), "einkauf@lieferant.example");
  model->setData(model->index(1, 2), "");
  model->setData(model->index(2, 2), "ohne@ohne.example");
  // Lieferant is still english from the last step, so a new address changes where the request goes
  // but not its language.
  EXPECT_EQ(recipients(), QStringList({"Lieferant english einkauf@lieferant.example"}));
}

TEST_F(requestForPricesTest, StoresTheUserFieldsButNotTheFreeTextAlsoOnCancel) {
  ModalDriver driver;
  // The answer is set up before exec(), which does not return until the modal dialog is closed.
  // The click on Cancel in the callback is what ends it.
  driver.answer([](QWidget* modal) {
    for (const char* edit : userEdits)
      modal->findChild<QLineEdit*>(edit)->setText(QString("%1 value").arg(edit));
    modal->findChild<QTextEdit*>("txtText")->setPlainText("Bitte bis Freitag");
    modal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
  });
  QMap<QString, QString> information;
  {
    dlgRequestForPricesC dialog;
    dialog.setCatalogs(catalogs({"Lieferant"}));
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // Read after exec() has returned but while the dialog still exists. The block then destroys
    // the dialog before the configuration file is checked.
    information = dialog.getUserInformation();
  }
  EXPECT_EQ(driver.answered(), QStringList({"Preisanfrage versenden"}));
  QMap<QString, QString> expected;
  for (int i = 0; i < 9; ++i) expected.insert(userKeys[i], QString("%1 value").arg(userEdits[i]));
  // The free text belongs to the information handed to the caller, though the checks below expect
  // it to be absent from the file.
  expected.insert("CustomText", "Bitte bis Freitag");
  EXPECT_EQ(information, expected);

  // The fallback "-" differs from each expected value, so a key that was not stored fails the
  // comparison.
  const PConfig config(PString(configPath()), true);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(config.getItemValue(userKeys[i], "RFP_UserInformation", "-").toQString(),
              QString("%1 value").arg(userEdits[i]));
  QFile file(configPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Searches the raw bytes, so the text would be noticed under whatever key or section it had been
  // written.
  EXPECT_FALSE(file.readAll().contains("Freitag"));

  // A second dialog has to start with the stored fields and an empty free text.
  dlgRequestForPricesC again;
  again.setCatalogs(catalogs({"Lieferant"}));
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(again.findChild<QLineEdit*>(userEdits[i])->text(), QString("%1 value").arg(userEdits[i]));
  EXPECT_TRUE(again.findChild<QTextEdit*>("txtText")->toPlainText().isEmpty());
}

TEST_F(requestForPricesTest, RestoresBothSplittersAndTheHeaderFromItsState) {
  QByteArray state;
  QList<int> vertical, horizontal;
  int section = 0;
  {
    dlgRequestForPricesC dialog;
    dialog.setCatalogs(catalogs({"Lieferant", "Einzel"}));
    dialog.show();
    auto* v = dialog.findChild<QSplitter*>("splitter");
    auto* h = dialog.findChild<QSplitter*>("splitter_hor");
    v->setSizes({100, 300});
    h->setSizes({500, 250});
    auto* header = dialog.findChild<QTreeView*>("tvCatalogs")->header();
    header->resizeSection(0, 123);
    // The sizes are read back because a splitter fits the requested ones to the space it has, so
    // 100 and 300 need not be what it ends up with.
    vertical = v->sizes(), horizontal = h->sizes(), section = header->sectionSize(0);
    state = dialog.saveState();
  }
  dlgRequestForPricesC dialog;
  dialog.setCatalogs(catalogs({"Lieferant", "Einzel"}));
  dialog.show();
  dialog.restoreState(state);
  EXPECT_EQ(dialog.findChild<QSplitter*>("splitter")->sizes(), vertical);
  EXPECT_EQ(dialog.findChild<QSplitter*>("splitter_hor")->sizes(), horizontal);
  EXPECT_EQ(dialog.findChild<QTreeView*>("tvCatalogs")->header()->sectionSize(0), section);
  // Saving again has to give the same bytes, which also covers parts of the state not compared one
  // by one above.
  EXPECT_EQ(dialog.saveState(), state);
}

// Unlike the test before, nothing here calls saveState or restoreState. The first dialog has to
// leave its layout behind by the end of its block, and the second has to pick it up by itself.
TEST_F(requestForPricesTest, KeepsItsStateInTheWindowSettingsAcrossDialogs) {
  QList<int> vertical, horizontal;
  {
    dlgRequestForPricesC dialog;
    dialog.setCatalogs(catalogs({"Lieferant"}));
    dialog.show();
    auto* v = dialog.findChild<QSplitter*>("splitter");
    auto* h = dialog.findChild<QSplitter*>("splitter_hor");
    v->setSizes({120, 280});
    h->setSizes({480, 270});
    dialog.findChild<QTreeView*>("tvCatalogs")->header()->resizeSection(1, 145);
    vertical = v->sizes(), horizontal = h->sizes();
  }
  // The new dialog restores its state before its table has a model; the header keeps it.
  dlgRequestForPricesC dialog;
  dialog.setCatalogs(catalogs({"Lieferant"}));
  dialog.show();
  EXPECT_EQ(dialog.findChild<QSplitter*>("splitter")->sizes(), vertical);
  EXPECT_EQ(dialog.findChild<QSplitter*>("splitter_hor")->sizes(), horizontal);
  EXPECT_EQ(dialog.findChild<QTreeView*>("tvCatalogs")->header()->sectionSize(1), 145);
}

// The dialog on a form the application object cannot load.
class formlessDialogC : public dlgRequestForPricesC {
 public:
  // Differs from the dialog of the other tests only in the form name, which cannot be loaded.
  // There is no parent and no window flag.
  formlessDialogC() : dlgRequestForPricesC("forms:missing.ui", nullptr, Qt::WindowFlags()) {}
};

TEST_F(requestForPricesTest, WithoutItsFormIsEmptyHasNoRecipientsAndStoresNothing) {
  {
    formlessDialogC dialog;
    // There is no table to fill here, so the call has to do nothing rather than fail.
    dialog.setCatalogs(catalogs({"Lieferant", "Einzel"}));
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    EXPECT_TRUE(dialog.findChildren<QWidget*>().isEmpty());
    EXPECT_TRUE(dialog.getRecipients().isEmpty());
    EXPECT_TRUE(dialog.getUserInformation().isEmpty());
  }
  // Checked after the block, so a write made while the dialog is destroyed would be caught too.
  // The test depends on starting without either file.
  EXPECT_FALSE(QFile::exists(configPath()));
  EXPECT_FALSE(QFile::exists(user_.filePath("windows.cfg")));
}

TEST_F(requestForPricesTest, FindsTheCountryClassificationInTheCatalogOrItsClassFile) {
  const struct {
    const char* catalog;
    const char* firstBranch;  // null: no country classification
  } cases[] = {
      {"Lieferant", "Ohio"},          // the catalog's own classification
      {"Gruppe/Mitglied", "Gruppe"},  // the group's categories.prj, not the catalog's own folder's
      {"Eigen", "Eigen"},             // the catalog's own folder's categories.prj
      {"Leer", nullptr},              // a class file without country data
      {"Ohne", nullptr},              // no classification data at all
      {"Gruppe", nullptr},            // a group carries none
  };
  for (const auto& c : cases) {
    const nodeP node = catalog(c.catalog);
    // A null node also gives a null system, as the last line of this test shows. Without this
    // check a misspelt catalog would pass as one without classification.
    ASSERT_TRUE(node) << c.catalog;
    // The caller owns the returned system, so the unique_ptr deletes it at the end of each round.
    const std::unique_ptr<PrjClassClassSys> system(loadCountryClassSystem(node));
    if (!c.firstBranch) {
      EXPECT_EQ(system.get(), nullptr) << c.catalog;
      continue;
    }
    ASSERT_NE(system.get(), nullptr) << c.catalog;
    EXPECT_EQ(system->getName(), "countryconnection");
    // Asserted because Item(0) is read next and needs at least one class.
    ASSERT_GT(system->Count(), 0);
    EXPECT_EQ(system->Item(0).getIdentText(), QString::fromUtf8(c.firstBranch)) << c.catalog;
  }
  EXPECT_EQ(loadCountryClassSystem(nodeP()), nullptr);
}

TEST_F(requestForPricesTest, RegistersTheItemDataTypesOnceByName) {
  // These calls register the types and so come before the lookups by name, since QMetaType::type
  // answers 0 for a name it does not know.
  const int branch = branchClassMetaType(), node = catalogNodeMetaType();
  EXPECT_EQ(QMetaType::type("PrjClassClassInfo"), branch);
  EXPECT_EQ(QMetaType::type("PRefPtr<IndexTreeNodeC>"), node);
  EXPECT_EQ(branchClassMetaType(), branch);
  EXPECT_EQ(catalogNodeMetaType(), node);
  // Values wrapped by fromValue have to carry the same ids, or the comparison in rowsOf would
  // never recognise a branch cell.
  EXPECT_EQ(QVariant::fromValue(PrjClassClassInfo()).userType(), branchClassMetaType());
  EXPECT_EQ(QVariant::fromValue(nodeP()).userType(), catalogNodeMetaType());
}

}  // namespace
