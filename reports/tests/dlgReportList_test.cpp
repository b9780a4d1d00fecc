// The report list over a temporary store of three "Duplicates" reports and one "MakeOrBuy"
// report, on the viewer's catalog and the catalog host in-process: the rows and their sorting,
// the buttons following the selection, opening a report in the viewer, deleting one, its folder
// for the desktop, its catalog node on the tree views, the header's state, the manager opening
// the list, and forms that lack the form or some of its widgets.
#include "viewer/dlgReportListC.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWebView>

#include "geomcore/FileTreeGroup.h"
#include "manager/ReportManagerC.h"
#include "quilcore/PConfig.h"
#include "quilcore/PString.h"
#include "reportPagesTestSupport.h"

namespace {

// Expected texts take the same context "reportkit" for translation, so they are compared as
// translated and not as the German source text.
QString tr(const char* source) { return PString::translate(source, "reportkit").toQString(); }

// Built from the source folder, so the data is found whatever the working directory of the test
// run is.
std::string listData(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/reportlist/" + name;
}

// The list on a form of the tests' resources, or on none.
class formListC : public dlgReportListC {
 public:
  // Hands the form's name to the base constructor and fixes the report class to "Duplicates", so a
  // list on a damaged form can be compared with one on the normal form.
  formListC(const QString& form, FileTreeGroup* group = nullptr)
      : dlgReportListC(form, "Duplicates", group, nullptr, Qt::WindowFlags()) {}
};

// One row of the list as it shows it.
struct rowS {
  // The name and the index path are the texts of columns 0 and 1. The path is not shown: it is
  // kept as user data of column 0 and is relative to the store until getGlobalPath resolves it.
  QString name, indexPath, path;
  QDateTime date;
  // Compares all four fields, so that a search with contains finds a row only if its hidden path
  // and its date agree as well.
  bool operator==(const rowS& other) const {
    return name == other.name && indexPath == other.indexPath && path == other.path && date == other.date;
  }
};

// Reads the rows from top to bottom as they are sorted at the moment. The date is taken as a value
// and not as the shown text, so it keeps its full precision for the comparison with the store.
QList<rowS> rowsOf(const QTreeWidget& tree) {
  QList<rowS> rows;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = tree.topLevelItem(i);
    rows.append({item->text(0), item->text(1), item->data(0, Qt::UserRole).toString(),
                 item->data(2, Qt::DisplayRole).toDateTime()});
  }
  return rows;
}

// Keeps the order, which lets the sorting be checked by comparing plain name lists.
QStringList namesOf(const QList<rowS>& rows) {
  QStringList names;
  for (const rowS& row : rows) names << row.name;
  return names;
}

// Finds windows by the class name in their meta object, so the viewer's header is not needed. The
// cast is unchecked: widgetT has to be the named class or one of its bases, such as QWidget for
// "dlgSearchResultsC".
template <typename widgetT>
QList<widgetT*> topLevel(const char* className) {
  QList<widgetT*> found;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->inherits(className)) found << static_cast<widgetT*>(window);
  return found;
}

// The store of the tests on the viewer's catalog: "Bolzen", "Wellen" and "Leer" of "Duplicates",
// made in this order, and "Eigene" of "MakeOrBuy" with an index path as classification and class
// id, each with an index page. Only "Duplicates" has a report type.
class reportListTest : public reportHostTest {
 protected:
  // The catalog and the generators are in place before the reports are added. The selections and
  // the journal are emptied last, so that a test sees only what it caused itself.
  void SetUp() override {
    reportHostTest::SetUp();
    useCatalog(std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/viewer/viewer.catalog");
    // Covers the three cases a list can meet: "Duplicates" has a generator of its own id,
    // "Renamed" gets one that calls itself "Other", and any other class, "MakeOrBuy" among them,
    // gets none.
    setReportGeneratorSource([](const PString& reportClass) -> PRefPtr<ReportGeneratorI> {
      if (reportClass.toQString() == "Duplicates")
        return PRefPtr<ReportGeneratorI>(new reportPages::plainGeneratorC("Duplicates", "Doppelteile"));
      if (reportClass.toQString() == "Renamed")
        return PRefPtr<ReportGeneratorI>(new reportPages::plainGeneratorC("Other", "Umbenannt"));
      return PRefPtr<ReportGeneratorI>();
    });
    // The order of these calls is the order of the creation dates: Bolzen, Wellen, Leer. The
    // sorting by the date column is checked against it.
    addStoredReport("Duplicates", "Bolzen", "cat/Norm/BOLT");
    addStoredReport("Duplicates", "Wellen", "cat/Lager/TWIN");
    addStoredReport("Duplicates", "Leer", "cat/Norm/NONE");
    addStoredReport("MakeOrBuy", "Eigene", "VIEW/TWIN");
    (void)FileTreeGroup::takeSelections();
    quilcoreEngineControl()->clearJournal();
  }
  // Windows that a failed ASSERT left open are deleted first, while the generators and the catalog
  // they were opened on are still there.
  void TearDown() override {
    for (QWidget* window : topLevel<QWidget>("dlgSearchResultsC")) delete window;
    for (QWidget* window : topLevel<QWidget>("dlgReportListC")) delete window;
    setReportGeneratorSource(nullptr);
    useCatalog(reportSampleCatalog());
    reportHostTest::TearDown();
  }

  // Adds the report to the store and then writes its page. The descriptor's path is read only
  // after addReport, and the page can be opened only if the report's folder exists by then, since
  // opening a file creates no folder.
  void addStoredReport(const char* reportClass, const char* name, const char* indexPath) {
    ReportDescriptor descriptor(reportClass);
    descriptor.name = name;
    descriptor.indexPath = indexPath;
    ASSERT_TRUE(manager_.addReport(reportClass, descriptor));
    QFile page(QDir(manager_.getGlobalPath(reportClass, descriptor.path).toQString()).filePath("index.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>Bericht</body></html>\n");
    page.close();
    // The creation dates differ, so that the rows sort by them: the next report is made once the
    // clock has passed this one's date by more than a tick of the coarse clock the file system
    // stamps files with (a few milliseconds), so two pages never share a stamp.
    const QDateTime created = descriptor.getCreationDate();
    // An invalid date could not be waited for in any useful way, so it ends the set-up here.
    ASSERT_TRUE(created.isValid());
    // Waits about 50 ms for each report, so the four of them add roughly 200 ms to each test; the
    // 10 seconds are only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentDateTime() > created.addMSecs(50); }, 10000));
  }
  // The rows the store gives for the class, in its order.
  QList<rowS> storedRows(const char* reportClass) {
    QList<rowS> rows;
    // Fills the same fields as rowsOf does from the widget, so that both lists can be compared row
    // by row.
    for (const ReportDescriptor& d : manager_.getReports(reportClass))
      rows.append({d.name.toQString(), d.indexPath.toQString(), d.path.toQString(), d.getCreationDate()});
    return rows;
  }
  // Works for rows of "Duplicates" only, as the class is fixed; the path is the one kept in the
  // row's user data.
  QString folderOf(const QString& path) {
    return manager_.getGlobalPath("Duplicates", PString(path)).toQString();
  }
  // Needs the whole name, so "Bolzen" does not find "Bolzen 2". A missing row is noted as a
  // failure and gives null, which the caller has to check.
  static QTreeWidgetItem* rowNamed(QTreeWidget& tree, const QString& name) {
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
      if (tree.topLevelItem(i)->text(0) == name) return tree.topLevelItem(i);
    ADD_FAILURE() << "no row " << name.toStdString();
    return nullptr;
  }
  // Makes the row current, which also selects it and so enables the buttons. If the row is
  // missing, the selection stays as it was and the test is already marked as failed.
  static void select(QTreeWidget& tree, const QString& name) {
    if (QTreeWidgetItem* item = rowNamed(tree, name)) tree.setCurrentItem(item);
  }

  // Adds the reports in SetUp and later tells what the store really holds, to compare with what
  // the list shows.
  ReportManagerC manager_;
};

// The slots as the form's widgets and the window settings reach them: their order.
TEST(dlgReportListC, SlotsHaveTheirOrder) {
  // The strings have to match the declared names letter by letter, "OnShowInExlorer()" included,
  // since slots are looked up by their signature.
  const char* const expected[] = {"OnShowReport()",          "OnDeleteReport()",     "OnShowInExlorer()",
                                  "OnSelectProject()",       "OnSelectionChanged()", "saveState()",
                                  "restoreState(QByteArray)"};
  const QMetaObject& meta = dlgReportListC::staticMetaObject;
  // The difference counts only the methods this class declares itself, not the inherited ones:
  // seven. An added slot or signal fails here, and the loop never asks for an index beyond the
  // end.
  ASSERT_EQ(meta.methodCount() - meta.methodOffset(), int(std::size(expected)));
  for (int i = 0; i < int(std::size(expected)); ++i) {
    const QMetaMethod method = meta.method(meta.methodOffset() + i);
    EXPECT_EQ(method.methodSignature(), expected[i]) << i;
    EXPECT_EQ(method.methodType(), QMetaMethod::Slot) << i;
  }
}

// The title needs a generator whose own class id equals the list's class. "MakeOrBuy" has none and
// "Renamed" gets one called "Other", so both titles stay empty.
TEST_F(reportListTest, TheFormGivesWidgetsCaptionsAndTheTitleOfTheReportType) {
  const struct {
    const char* reportClass;
    QString title;
  } cases[] = {
      {"Duplicates", tr("Berichtverwaltung %1 Reports").arg("Doppelteile")},
      {"MakeOrBuy", QString()},
      // A generator of another class id is not the class's.
      {"Renamed", QString()},
  };
  for (const auto& c : cases) {
    dlgReportListC list(c.reportClass, nullptr, nullptr);
    EXPECT_EQ(list.objectName(), "dlgReportList") << c.reportClass;
    EXPECT_EQ(list.windowTitle(), c.title) << c.reportClass;
  }
  dlgReportListC list("Duplicates", nullptr, nullptr);
  // The dialog and the form inside it have the same object name. findChild searches only below the
  // dialog and therefore gives the form, which keeps its own title "Erstellte Berichte".
  auto* form = list.findChild<QWidget*>("dlgReportList");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Erstellte Berichte");
  EXPECT_EQ(form->minimumSize(), QSize(434, 455));
  const std::pair<const char*, const char*> buttons[] = {{"btnShowReport", "Anzeigen"},
                                                         {"btnDeleteReport", "Löschen"},
                                                         {"btnShowInExplorer", "Berichtordner öffnen"},
                                                         {"btnSelectProject", "Gehe zu Verzeichnis"},
                                                         {"btnClose", "Schliessen"}};
  for (const auto& [name, caption] : buttons) {
    auto* button = list.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    // The captions come from the form. They are decoded as UTF-8 because "Löschen" and
    // "Berichtordner öffnen" hold umlauts.
    EXPECT_EQ(button->text(), QString::fromUtf8(caption)) << name;
  }
  auto* tree = list.findChild<QTreeWidget*>("tvReports");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->columnCount(), 3);
  const QTreeWidgetItem* header = tree->headerItem();
  EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2)}),
            QStringList({tr("Bericht"), tr("Verzeichnis"), tr("Erstellt am")}));
  EXPECT_EQ(tree->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_FALSE(tree->rootIsDecorated());
  // The columns cannot be dragged, so their order on screen stays name, folder, date.
  EXPECT_FALSE(tree->header()->sectionsMovable());
  EXPECT_TRUE(tree->isSortingEnabled());
}

TEST_F(reportListTest, TheManagerShowsTheRowsOfTheClassModelessAndTheListDeletesItselfOnClose) {
  // Only the address of this number is used, as a value to recognise again in the dialog; the test
  // never reads through the converted pointer.
  int distributor = 0;
  manager_.setAssemblyDistributor(reinterpret_cast<AssemblyDistributor*>(&distributor));
  manager_.showReportList("Duplicates", nullptr, nullptr);
  const QList<dlgReportListC*> shown = topLevel<dlgReportListC>("dlgReportListC");
  ASSERT_EQ(shown.size(), 1);
  // A QPointer turns null when the dialog is destroyed, which is how the end of the test sees that
  // the list deleted itself.
  QPointer<dlgReportListC> list = shown.first();
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->windowModality(), Qt::NonModal);
  EXPECT_TRUE(list->testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_EQ(list->getAssemblyDistributor(), reinterpret_cast<AssemblyDistributor*>(&distributor));

  QTreeWidget* tree = list->findChild<QTreeWidget*>("tvReports");
  ASSERT_NE(tree, nullptr);
  const QList<rowS> stored = storedRows("Duplicates");
  ASSERT_EQ(stored.size(), 3);
  for (const rowS& row : stored) EXPECT_TRUE(row.date.isValid()) << row.name.toStdString();
  QList<rowS> rows = rowsOf(*tree);
  ASSERT_EQ(rows.size(), 3);
  // Both lists have three rows and the stored names differ, so finding each stored row is enough
  // to show that they are the same set, whatever the sorting.
  for (const rowS& row : stored) EXPECT_TRUE(rows.contains(row)) << row.name.toStdString();

  // Each column sorts the rows, both ways.
  const struct {
    int column;
    QStringList ascending;
  } sorts[] = {
      {0, {"Bolzen", "Leer", "Wellen"}},
      {1, {"Wellen", "Bolzen", "Leer"}},
      {2, {"Bolzen", "Wellen", "Leer"}},
  };
  // The three columns give three different orders, so sorting by a wrong column cannot pass. By
  // index path, "cat/Lager/TWIN" of Wellen comes before "cat/Norm/BOLT" of Bolzen, and that before
  // "cat/Norm/NONE" of Leer.
  for (const auto& s : sorts) {
    tree->sortByColumn(s.column, Qt::AscendingOrder);
    EXPECT_EQ(namesOf(rowsOf(*tree)), s.ascending) << s.column;
    tree->sortByColumn(s.column, Qt::DescendingOrder);
    // No two rows share a value in a column, so descending has to be the exact reverse of
    // ascending.
    QStringList descending = s.ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(namesOf(rowsOf(*tree)), descending) << s.column;
  }

  // Filled again, the list shows each report once.
  list->fillReportList();
  EXPECT_EQ(rowsOf(*tree).size(), 3);

  list->findChild<QPushButton*>("btnClose")->click();
  // A dialog that deletes itself on close does so through a posted event, which has to be
  // delivered before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(list.isNull());
}

TEST_F(reportListTest, TheReportButtonsFollowTheSelection) {
  dlgReportListC list("Duplicates", nullptr, nullptr);
  auto* tree = list.findChild<QTreeWidget*>("tvReports");
  ASSERT_NE(tree, nullptr);
  const char* const names[] = {"btnShowReport", "btnDeleteReport", "btnShowInExplorer", "btnSelectProject"};
  // Reads the four states anew at each call, in the order of the names above.
  const auto enabled = [&list, &names] {
    QList<bool> states;
    for (const char* name : names) states << list.findChild<QPushButton*>(name)->isEnabled();
    return states;
  };
  // Filling the list selects nothing, so the buttons that need a report start disabled; Close does
  // not depend on the selection.
  EXPECT_EQ(enabled(), QList<bool>({false, false, false, false}));
  select(*tree, "Wellen");
  EXPECT_EQ(enabled(), QList<bool>({true, true, true, true}));
  tree->clearSelection();
  EXPECT_EQ(enabled(), QList<bool>({false, false, false, false}));
  EXPECT_TRUE(list.findChild<QPushButton*>("btnClose")->isEnabled());
}

// The list is opened by the manager, because the viewer has to receive the manager's distributor
// by way of the list.
TEST_F(reportListTest, ShowAndADoubleClickOpenTheRowsReportWhileTheListStaysOpen) {
  int distributor = 0;
  manager_.setAssemblyDistributor(reinterpret_cast<AssemblyDistributor*>(&distributor));
  manager_.showReportList("Duplicates", nullptr, nullptr);
  ASSERT_EQ(topLevel<dlgReportListC>("dlgReportListC").size(), 1);
  dlgReportListC* list = topLevel<dlgReportListC>("dlgReportListC").first();
  auto* tree = list->findChild<QTreeWidget*>("tvReports");
  // The mouse events below aim at positions in the tree, so the window has to be on the screen and
  // laid out first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list));

  const struct {
    const char* how;
    const char* name;
  } cases[] = {{"the button", "Bolzen"}, {"a double click", "Wellen"}};
  for (const auto& c : cases) {
    QTreeWidgetItem* item = rowNamed(*tree, c.name);
    ASSERT_NE(item, nullptr);
    const QString page = QDir(folderOf(item->data(0, Qt::UserRole).toString())).filePath("index.html");
    if (QString(c.how) == "the button") {
      tree->setCurrentItem(item);
      list->findChild<QPushButton*>("btnShowReport")->click();
    } else {
      // With nothing selected, the double click has to pick the row itself instead of relying on
      // an earlier selection.
      tree->clearSelection();
      // A double click follows the press of the same row.
      const QPoint centre = tree->visualItemRect(item).center();
      // visualItemRect gives coordinates of the viewport, so the events go to the viewport and not
      // to the tree.
      QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
      QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
      QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    const QList<QWidget*> viewers = topLevel<QWidget>("dlgSearchResultsC");
    ASSERT_EQ(viewers.size(), 1) << c.how;
    QWidget* viewer = viewers.first();
    EXPECT_TRUE(viewer->isVisible()) << c.how;
    EXPECT_EQ(viewer->windowModality(), Qt::NonModal) << c.how;
    EXPECT_EQ(dynamic_cast<AssemblyDistributorAwareI*>(viewer)->getAssemblyDistributor(),
              reinterpret_cast<AssemblyDistributor*>(&distributor))
        << c.how;
    auto* view = viewer->findChild<QWebView*>();
    ASSERT_NE(view, nullptr);
    // The page loads after the click has returned, so its address is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->url() == QUrl::fromLocalFile(page); }, 10000))
        << c.how << ": " << view->url().toString().toStdString();
    EXPECT_TRUE(list->isVisible()) << c.how;
    // The next round expects exactly one viewer, so this one has to go first.
    delete viewer;
  }
}

// The delete question answered: No, closed, Yes; and Yes when the store refuses.
TEST_F(reportListTest, DeletingAsksAndRemovesTheReportOnlyWhenTheAnswerIsYesAndTheStoreDidIt) {
  const struct {
    const char* name;
    const char* answer;  // "No", "close", "Yes"
    bool refused;        // the store's file is gone
    bool deleted;
  } cases[] = {
      {"answered No", "No", false, false},
      {"closed", "close", false, false},
      {"refused by the store", "Yes", true, false},
      {"answered Yes", "Yes", false, true},
  };
  const QString config = manager_.getConfigPath().toQString();
  for (const auto& c : cases) {
    dlgReportListC list("Duplicates", nullptr, nullptr);
    auto* tree = list.findChild<QTreeWidget*>("tvReports");
    ASSERT_NE(tree, nullptr);
    select(*tree, "Wellen");
    // Read before the click, because the row and its data are gone after a successful delete.
    const QString path = tree->currentItem()->data(0, Qt::UserRole).toString();
    QByteArray kept;
    // The store's file is removed only after the list has been filled, so the row is still there
    // to select while the store has nothing left to delete from. The content is kept to be written
    // back.
    if (c.refused) {
      QFile file(config);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      kept = file.readAll();
      file.close();
      ASSERT_TRUE(QFile::remove(config));
    }
    quilcoreEngineControl()->clearJournal();
    ModalDriver driver;
    QString text;
    const QString answer = c.answer;
    // Two answers are queued: the first for the question, the second only to report any further
    // dialog and close it, so that the test does not hang in a modal loop.
    driver.answer([&text, answer](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) {
        ADD_FAILURE() << "the question was expected, not " << modal->metaObject()->className();
        modal->close();
        return;
      }
      text = box->text();
      // No button is preset, so deleting always takes a deliberate choice.
      EXPECT_EQ(box->defaultButton(), nullptr);
      if (answer == "close") return (void)box->close();
      box->button(answer == "Yes" ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    driver.answer([](QWidget* modal) {
      ADD_FAILURE() << "nothing more was to open, not " << modal->windowTitle().toStdString();
      modal->close();
    });
    // The click returns only after the modal question has been answered, so the text is set by the
    // next line.
    list.findChild<QPushButton*>("btnDeleteReport")->click();
    // The question is asked and answered inside the click; what it queued runs here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Exactly one title in the list means that the question was the only dialog, also when the
    // store refused.
    EXPECT_EQ(driver.answered(), QStringList{tr("Bericht löschen")}) << c.name;
    EXPECT_EQ(text, QString::fromUtf8("Sind Sie sicher, dass Sie den markierten Bericht löschen wollen?"))
        << c.name;
    // In none of the four cases does deleting call the catalog host.
    EXPECT_EQ(coreJournal(), std::vector<std::string>()) << c.name;
    // Written back before the checks below, which ask the store for the report, and for the next
    // round.
    if (c.refused) {
      QFile file(config);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(kept);
    }
    // The folder, the store's entry and the row have to agree: either all three are still there or
    // all three are gone.
    EXPECT_EQ(QFileInfo(folderOf(path)).isDir(), !c.deleted) << c.name;
    EXPECT_EQ(manager_.getReportsByPath("Duplicates", PString(path)).size(), c.deleted ? 0 : 1) << c.name;
    const QStringList names = namesOf(rowsOf(*tree));
    EXPECT_EQ(names.size(), c.deleted ? 2 : 3) << c.name;
    EXPECT_EQ(names.contains("Wellen"), !c.deleted) << c.name;
  }
  EXPECT_EQ(namesOf(storedRows("Duplicates")), QStringList({"Bolzen", "Leer"}));
}

// The links object is made first, so that it receives the address instead of a real file manager.
TEST_F(reportListTest, TheFolderButtonHandsTheReportsFolderToTheDesktop) {
  desktopLinksC links;
  dlgReportListC list("Duplicates", nullptr, nullptr);
  auto* tree = list.findChild<QTreeWidget*>("tvReports");
  ASSERT_NE(tree, nullptr);
  // Called directly because the button is disabled without a selection and a click on it would do
  // nothing. No link may come of it.
  list.OnShowInExlorer();
  EXPECT_TRUE(links.links.isEmpty());
  select(*tree, "Leer");
  list.findChild<QPushButton*>("btnShowInExplorer")->click();
  const QString folder = folderOf(tree->currentItem()->data(0, Qt::UserRole).toString());
  ASSERT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(links.links, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

// "Gehe zu Verzeichnis" on one row: what the host journaled and the tree views selected, against
// data/reportlist/select.expected.
TEST_F(reportListTest, SelectProjectSelectsTheCatNodeOfTheIndexPath) {
  // A second entry of the path of "Bolzen".
  {
    // Works on the store's file directly. The block ends before the first list is opened, so the
    // lists read the finished file.
    PConfig config(manager_.getConfigPath(), true);
    PStringList names, paths, indexPaths;
    // The three lists are parallel: the same position in each belongs to one report. All three
    // therefore grow by one before they are written back; otherwise names and paths would no
    // longer fit together.
    config.GetNumberedKeyValues("Name", "Duplicates", names, -1);
    config.GetNumberedKeyValues("Path", "Duplicates", paths, -1);
    config.GetNumberedKeyValues("IndexPath", "Duplicates", indexPaths, -1);
    ASSERT_EQ(paths.size(), 3);
    names.append("Bolzen 2");
    paths.append(paths.first());
    indexPaths.append(indexPaths.first());
    config.SetNumberedKeyValues("Name", "Duplicates", names, -1);
    config.SetNumberedKeyValues("Path", "Duplicates", paths, -1);
    config.SetNumberedKeyValues("IndexPath", "Duplicates", indexPaths, -1);
    ASSERT_TRUE(config.WriteConfigFile());
  }
  const struct {
    const char* name;  // the CASE of the expected file
    const char* reportClass;
    const char* row;
    bool treeGroup;
  } cases[] = {
      {"TheCatNodeBeforeTheFirst", "Duplicates", "Wellen", true},
      {"WithoutTreeGroup", "Duplicates", "Wellen", false},
      {"WithoutNode", "Duplicates", "Leer", true},
      {"TwoReportsOfThePath", "Duplicates", "Bolzen", true},
      {"AnIndexPathNoCatalogStarts", "MakeOrBuy", "Eigene", true},
  };
  IMetaTreeApi& store = *host_.store();
  // The expected file is read once into a chain of CASE nodes, which the loop at the end of the
  // test releases.
  metaTreePtrT expectedCases = nullptr;
  ASSERT_EQ(store.readFile(listData("select.expected").c_str(), &expectedCases), 0u);
  for (const auto& c : cases) {
    // Declared before the list that points to it, so it is destroyed after the list.
    FileTreeGroup group;
    dlgReportListC list(c.reportClass, c.treeGroup ? &group : nullptr, nullptr);
    auto* tree = list.findChild<QTreeWidget*>("tvReports");
    ASSERT_NE(tree, nullptr);
    select(*tree, c.row);
    list.findChild<QPushButton*>("btnSelectProject")->click();

    // The host answers through callbacks, so the journal is complete only when these have run.
    simulation().waitForCallbacks();
    metaTreePtrT actual = nullptr;
    // Builds what happened in the shape of the expected file: a CASE with its NAME, then the
    // journal, then the SELECTIONS of the tree views in their order.
    ASSERT_EQ(store.newElementNode("CASE", &actual), 0u);
    metaTreePtrT element = nullptr;
    ASSERT_EQ(store.createChild(actual, "NAME", -1, &element), 0u);
    metaTreePtrT value = nullptr;
    ASSERT_EQ(store.newStringNode(c.name, &value), 0u);
    ASSERT_EQ(store.appendChild(value, element), 0u);
    ASSERT_EQ(store.appendChild(simulation().journalTree(), actual), 0u);
    ASSERT_EQ(store.createChild(actual, "SELECTIONS", -1, &element), 0u);
    for (const QString& selection : FileTreeGroup::takeSelections()) {
      ASSERT_EQ(store.newStringNode(selection.toStdString(), &value), 0u);
      ASSERT_EQ(store.appendChild(value, element), 0u);
    }
    // The same tree as text, only for the failure messages.
    std::string text;
    (void)store.writeString(actual, &text, 1, 1);

    metaTreePtrT pattern = nullptr;
    // A CASE that holds nothing but the NAME serves as the pattern, and the expected case with
    // this name is looked up by it.
    ASSERT_EQ(store.newElementNode("CASE", &pattern), 0u);
    ASSERT_EQ(store.createChild(pattern, "NAME", -1, &element), 0u);
    ASSERT_EQ(store.newStringNode(c.name, &value), 0u);
    ASSERT_EQ(store.appendChild(value, element), 0u);
    metaTreePtrT expected = nullptr;
    ASSERT_EQ(store.findMatch(pattern, expectedCases, 1, &expected), 0u);
    (void)store.releaseNode(pattern);
    // A new case without expected data fails here and prints what the list did.
    ASSERT_NE(expected, nullptr) << "no CASE " << c.name << "; the list did\n" << text;
    int32_t equal = 0;
    ASSERT_EQ(store.compareTrees(actual, expected, 1, &equal), 0u);
    EXPECT_TRUE(equal) << "the list did\n" << text;
    (void)store.releaseNode(actual);
  }
  for (metaTreePtrT node = expectedCases; node;) {
    // The next node is fetched before this one is released, as a released node can no longer be
    // asked for its sibling.
    metaTreePtrT next = nullptr;
    (void)store.getNextSibling(node, &next);
    (void)store.releaseNode(node);
    node = next;
  }
}

// The widths travel two ways: through the settings, when the first list is destroyed and a second
// one is made, and through saveState and restoreState directly.
TEST_F(reportListTest, TheHeadersStateGoesToANewListAndThroughTheWindowSettings) {
  // Declared outside the block, so the state outlives the list that gave it.
  QByteArray state;
  {
    dlgReportListC list("Duplicates", nullptr, nullptr);
    auto* tree = list.findChild<QTreeWidget*>("tvReports");
    ASSERT_NE(tree, nullptr);
    tree->header()->resizeSection(0, 211);
    tree->header()->resizeSection(1, 97);
    state = list.saveState();
    EXPECT_FALSE(state.isEmpty());
  }
  // The closed list stored its state; a new one starts with it.
  dlgReportListC stored("Duplicates", nullptr, nullptr);
  QHeaderView* header = stored.findChild<QTreeWidget*>("tvReports")->header();
  EXPECT_EQ(header->sectionSize(0), 211);
  EXPECT_EQ(header->sectionSize(1), 97);
  // Changed away from the stored widths first; otherwise a restoreState that did nothing would
  // pass as well.
  header->resizeSection(0, 40);
  header->resizeSection(1, 40);
  stored.restoreState(state);
  EXPECT_EQ(header->sectionSize(0), 211);
  EXPECT_EQ(header->sectionSize(1), 97);
  // A state that is none changes nothing.
  stored.restoreState(QByteArray("kein Zustand"));
  EXPECT_EQ(header->sectionSize(0), 211);
  // Nor does a damaged one: the last section item standing for 2^31 - 1 sections (the header's
  // own reader would make them all). It ends with three fields of 9 bytes after the items.
  QByteArray damaged = header->saveState();
  // Keeps the index below positive: it lies 17 bytes before the end, 9 for the closing fields and
  // 8 for the last item. A state of 100 bytes would be changed at 83 to 86.
  ASSERT_GT(damaged.size(), 17);
  const int count = damaged.size() - 9 - 8;
  // The four bytes 7f ff ff ff are 2^31 - 1 with the highest byte first, the order in which
  // QDataStream writes.
  damaged[count] = '\x7f';
  for (int k = 1; k < 4; ++k) damaged[count + k] = '\xff';
  QByteArray wrapped;
  {
    QDataStream out(&wrapped, QIODevice::WriteOnly);
    // The damaged bytes are wrapped in a stream as one byte array, with their length in front, so
    // that only the content is wrong and not the wrapping.
    out << damaged;
  }
  // At 40 the outcome can be seen: taking over any part of the damaged state with its stored width
  // would bring back 211.
  header->resizeSection(0, 40);
  stored.restoreState(wrapped);
  EXPECT_EQ(header->sectionSize(0), 40);
  EXPECT_EQ(header->count(), 3);
}

// A form that cannot be loaded, one without tree and one without the delete button.
TEST_F(reportListTest, AMissingFormGivesAnEmptyDialogWhoseSlotsDoNothing) {
  desktopLinksC links;
  FileTreeGroup group;
  for (const char* form : {"forms:dlgReportListMissing.ui", "forms:dlgReportListNoTree.ui"}) {
    formListC list(form, &group);
    // Without a form the dialog stays wholly empty. Without the tree the buttons exist, but
    // nothing can be selected, so those that need a report stay disabled.
    if (QString(form).endsWith("Missing.ui")) {
      EXPECT_EQ(list.layout(), nullptr);
      EXPECT_TRUE(list.findChildren<QWidget*>().isEmpty());
      EXPECT_EQ(list.windowTitle(), QString());
    } else {
      for (auto* button : list.findChildren<QPushButton*>()) {
        if (button->objectName() != "btnClose") {
          EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        }
      }
    }
    // The one queued answer is there to catch an unexpected dialog. It must still be waiting at
    // the end, which is why pending is expected to be 1.
    ModalDriver driver;
    driver.answer([](QWidget* modal) {
      ADD_FAILURE() << "nothing was to open, not " << modal->windowTitle().toStdString();
      modal->close();
    });
    list.fillReportList();
    list.OnShowReport();
    list.OnDeleteReport();
    list.OnShowInExlorer();
    list.OnSelectProject();
    list.OnSelectionChanged();
    list.restoreState(list.saveState());
    // There is no header to ask for its state, so the state is empty, and giving this empty state
    // back above has to be harmless.
    EXPECT_TRUE(list.saveState().isEmpty()) << form;
    for (auto* button : list.findChildren<QPushButton*>()) button->click();
    // Every slot runs inside its click; what they queued runs here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(driver.pending(), 1) << form;
    // Together with the two checks that follow, this shows that no slot had an effect outside the
    // dialog: no viewer, no folder for the desktop, no selection in the trees.
    EXPECT_TRUE(topLevel<QWidget>("dlgSearchResultsC").isEmpty()) << form;
    EXPECT_TRUE(links.links.isEmpty()) << form;
    EXPECT_EQ(FileTreeGroup::takeSelections(), QStringList()) << form;
  }
}

// One missing button must not stop the rest: the rows are filled, the show button follows the
// selection, and a click opens the viewer, which TearDown deletes.
TEST_F(reportListTest, AFormWithoutTheDeleteButtonListsAndOpensReports) {
  formListC list("forms:dlgReportListNoDelete.ui");
  auto* tree = list.findChild<QTreeWidget*>("tvReports");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(rowsOf(*tree).size(), 3);
  auto* show = list.findChild<QPushButton*>("btnShowReport");
  ASSERT_NE(show, nullptr);
  EXPECT_FALSE(show->isEnabled());
  select(*tree, "Bolzen");
  EXPECT_TRUE(show->isEnabled());
  show->click();
  EXPECT_EQ(topLevel<QWidget>("dlgSearchResultsC").size(), 1);
}

}  // namespace
