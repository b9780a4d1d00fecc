// The supplier branches report run over the supplier fixture and a temporary store: generate
// with its options dialog answered, the stored report and its viewer; the run without the
// by-country classification; the catalogs a selection gives; the dialog, its country list and
// its splitter state; the report type in the manager's table.
#include <QDomDocument>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTreeView>
#include <memory>

#include "geomcore/IndexTreeC.h"
#include "geomcore/PStaticHtml.h"
#include "manager/ReportManagerC.h"
#include "optionsDialogTestSupport.h"
#include "purchasing/CountryListModel.h"
#include "purchasing/SupplierBranchPageObjects.h"
#include "purchasing/SupplierBranchSearchC.h"
#include "purchasing/dlgSupplierBranchOptions.h"
#include "quilcore/PProgress.h"
#include "reportPagesTestSupport.h"
#include "reportRunTestSupport.h"
#include "searchTestSupport.h"
#include "supplierBranchTestSupport.h"

namespace {

using namespace supplierBranchTest;
using reportPages::loadedPageC;
using reportPages::shownMessages;

const QString dialogTitle = "Lieferantenstandorte suchen";
const QString missingClassification =
    "Sie müssen die By-Country Klassifikation installiert haben, um die Lieferantenstandorte-Berichte "
    "erstellen "
    "zu können!";

using reportRuns::closeViewers;
using reportRuns::openViewers;

QStringList trimmed(QStringList texts) {
  for (QString& text : texts) text = text.trimmed();
  return texts;
}

// The names of the items.
QStringList namesOf(const QList<itemP>& items) {
  QStringList names;
  for (const itemP& item : items) names << (item ? item->getName().toQString() : QString("(null)"));
  return names;
}

// The top entries of the catalog tree with these names selected in place of the selection.
void selectCatalogs(QWidget* dialog, const QStringList& names) {
  auto* view = child<QTreeView>(dialog, "tvCatalogs");
  ASSERT_NE(view, nullptr);
  view->selectionModel()->clearSelection();
  chooseCatalogs(dialog, names, "tvCatalogs");
}

// Ticks the rows of the country list (by their codes' row in the fixture: DE 0, AT 1, US 2).
void tick(QWidget* dialog, const QList<int>& rows, Qt::CheckState state = Qt::Checked) {
  CountryListModel* model = static_cast<dlgSupplierBranchOptions*>(dialog)->countryModel();
  for (int row : rows) ASSERT_TRUE(model->setData(model->index(row), int(state), Qt::CheckStateRole));
}

// The dialog's answer: the name, the catalogs and the ticked countries, then OK.
struct optionsS {
  const char* name = "Standorte";
  QStringList catalogs;
  QList<int> countries;
};
ModalDriver::answerF acceptWith(optionsS options) {
  return [options](QWidget* dialog) {
    child<QLineEdit>(dialog, "txtReportName")->setText(options.name);
    selectCatalogs(dialog, options.catalogs);
    tick(dialog, options.countries);
    clickOk(dialog);
  };
}

class supplierBranchRunTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "german", 1), 0);
    useCatalog(fixture("supplierbranch.catalog"));
    setReportGeneratorSource([](const PString& reportClass) -> PRefPtr<ReportGeneratorI> {
      if (reportClass.toQString() != "SupplierBranch") return PRefPtr<ReportGeneratorI>();
      return PRefPtr<ReportGeneratorI>(new SupplierBranchSearchC());
    });
    quilcoreEngineControl()->clearJournal();
  }
  void TearDown() override {
    setReportGeneratorSource(nullptr);
    closeViewers();
    unsetenv("TAVORIN_LANGUAGE");
    useCatalog(reportSampleCatalog());
    reportHostTest::TearDown();
  }
  // The run through the generator with the dialog answered (or, without answer, none expected).
  void generate(const char* node, ModalDriver::answerF answer) {
    ModalDriver driver;
    const bool answered = bool(answer);
    if (answered) driver.answer(std::move(answer));
    SupplierBranchSearchC generator;
    generator.generate(node ? searchTests::nodeOf(node) : PRefPtr<IndexTreeNodeC>(), -1, 0,
                       PRefPtr<GeomIndexSettingsC>(), nullptr, nullptr, nullptr);
    EXPECT_EQ(driver.answered(), answered ? QStringList{dialogTitle} : QStringList());
    EXPECT_EQ(driver.pending(), 0);
  }
  static QList<ReportDescriptor> storedReports() { return ReportManagerC().getReports("SupplierBranch"); }
  // The folder of the one stored report.
  static QString storedFolder() {
    const QList<ReportDescriptor> stored = storedReports();
    EXPECT_EQ(stored.size(), 1);
    if (stored.size() != 1) return QString();
    return ReportManagerC().getGlobalPath("SupplierBranch", stored[0].path).toQString();
  }
};

TEST_F(supplierBranchRunTest, WithoutTheByCountryClassificationOnlyTheMessage) {
  useCatalog(fixture("noclasses.catalog"));
  generate("cat/Alpha", nullptr);
  const QStringList shown = shownMessages();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith("PMessage mode=0x10 ")) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].endsWith(" text=" + missingClassification)) << shown[0].toStdString();
  EXPECT_TRUE(storedReports().isEmpty());
  EXPECT_TRUE(openViewers().isEmpty());
}

TEST_F(supplierBranchRunTest, TheRunWritesOneGroupPerCatalogWithTheTickedCountries) {
  PProgress::setJournal(true);
  generate("cat/Ohne", [](QWidget* dialog) {
    auto* options = static_cast<dlgSupplierBranchOptions*>(dialog);
    // The node given is preselected.
    EXPECT_EQ(namesOf(options->getSelection()), QStringList{"Ohne"});
    CountryListModel* model = options->countryModel();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // US ticked and unticked: the stored 0 is no tick.
    tick(dialog, {2, 0, 1});
    tick(dialog, {2}, Qt::Unchecked);
    ASSERT_EQ(changed.size(), 4);
    for (int i = 0; i < changed.size(); ++i)
      EXPECT_EQ(changed[i][0].value<QModelIndex>().row(), QList<int>({2, 0, 1, 2})[i]);
    EXPECT_EQ(model->data(model->index(2), Qt::CheckStateRole), QVariant(0));
    EXPECT_EQ(namesOf(options->getCheckedCountries()), QStringList({"DE", "AT"}));
    child<QLineEdit>(dialog, "txtReportName")->setText("Standorte");
    selectCatalogs(dialog, {"Lieferanten", "Gamma"});
    clickOk(dialog);
  });
  const QStringList progress = PProgress::takeJournal();
  PProgress::setJournal(false);
  // The run's own scope: the groups in its first step, the report writer's progress after it.
  EXPECT_EQ(progress.mid(0, 4),
            QStringList({"open level=1 from=0 to=5 step=1 cancel=0", "range level=1 from=0 to=1",
                         "step level=1 position=1 total=20", "range level=1 from=1 to=5"}));
  EXPECT_EQ(progress.filter("level=1").size(), 5);
  EXPECT_EQ(shownMessages(), QStringList());
  const QString folder = storedFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_EQ(reportRuns::storedProperties(folder),
            (QMap<QString, QString>{{"name", "Standorte"}, {"ReportClass", "SupplierBranch"}}));
  // The index node is the root "cat" (no classification), not the preselected catalog.
  QFile file(QDir(folder).filePath("Report.xml"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QDomDocument document;
  ASSERT_TRUE(document.setContent(&file));
  const QDomElement indexNode = document.documentElement().firstChildElement("IndexNode");
  ASSERT_FALSE(indexNode.isNull());
  EXPECT_EQ(indexNode.firstChildElement("Classification").text(), "");
  EXPECT_EQ(indexNode.firstChildElement("ClassId").text(), "");

  loadedPageC page(QDir(folder).filePath("html/0_sorted.html"));
  EXPECT_EQ(page.texts("td.catalog_name"), QStringList({"Alpha", "Beta", "Delta", "Gamma"}));
  EXPECT_EQ(trimmed(page.texts("th.country")), QStringList({"DE", "AT"}));
  // No summary page.
  EXPECT_FALSE(QFile::exists(QDir(folder).filePath("html/summary.html")));

  reportRuns::expectOneViewerOn(folder);
}

TEST_F(supplierBranchRunTest, NoCatalogOrNoCountryStillWritesAReport) {
  struct caseS {
    const char* name;
    optionsS options;
    QStringList catalogs;
    int countries;
  };
  const caseS cases[] = {
      {"no catalog", {"Ohne Kataloge", {}, {0, 1}}, {}, 0},
      {"no country", {"Ohne Länder", {"Lieferanten"}, {}}, {"Alpha", "Beta", "Delta"}, 0},
      // Ten groups fill one content page.
      {"ten groups",
       {"Zehn", {"Zehn"}, {0}},
       {"Z0", "Z1", "Z2", "Z3", "Z4", "Z5", "Z6", "Z7", "Z8", "Z9"},
       1},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    generate(nullptr, acceptWith(c.options));
    const QString folder = storedFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("index.html")));
    // The page writer writes content pages for the lines there are: none without a catalog.
    EXPECT_EQ(QFile::exists(QDir(folder).filePath("html/0_sorted.html")), !c.catalogs.isEmpty());
    if (!c.catalogs.isEmpty()) {
      loadedPageC page(QDir(folder).filePath("html/0_sorted.html"));
      EXPECT_EQ(page.texts("td.catalog_name"), c.catalogs);
      EXPECT_EQ(page.count("th.country"), c.countries);
      EXPECT_EQ(page.count("td.country_cell"), c.countries * c.catalogs.size());
    }
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("html/1_sorted.html")));
    EXPECT_EQ(openViewers().size(), 1);
    ASSERT_TRUE(ReportManagerC().deleteReport("SupplierBranch", storedReports()[0].path));
    closeViewers();
  }
}

TEST_F(supplierBranchRunTest, ARejectedDialogEndsTheRun) {
  generate("cat/Gamma", [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  EXPECT_EQ(shownMessages(), QStringList());
  EXPECT_TRUE(storedReports().isEmpty());
  EXPECT_TRUE(openViewers().isEmpty());
}

TEST_F(supplierBranchRunTest, ASelectionGivesTheCatalogsAtOrBelowIt) {
  struct caseS {
    const char* name;
    QList<const char*> selected;
    QStringList catalogs;
  };
  const caseS cases[] = {
      {"a group: its catalogs", {"cat/Lieferanten"}, {"Alpha", "Beta", "Delta"}},
      {"a catalog root", {"cat/Gamma"}, {"Gamma"}},
      {"a catalog in a group", {"cat/Lieferanten/Beta"}, {"Beta"}},
      {"two groups",
       {"cat/Zehn", "cat/Lieferanten"},
       {"Z0", "Z1", "Z2", "Z3", "Z4", "Z5", "Z6", "Z7", "Z8", "Z9", "Alpha", "Beta", "Delta"}},
      // A category holds no catalog; a folder, a project and the root are none.
      {"a category", {"cat/Gamma/Kat"}, {}},
      {"a folder", {"cat/Gamma/Kat/Ordner"}, {}},
      {"a project", {"cat/Gamma/Kat/Ordner/Teil"}, {}},
      {"the root", {"cat"}, {}},
  };
  for (const caseS& c : cases) {
    QList<itemP> list;
    for (const char* path : c.selected) collectSupplierCatalogs(catalog(path), list);
    EXPECT_EQ(namesOf(list), c.catalogs) << c.name;
  }
  // The same item object reached twice is listed once; an item without node gives nothing.
  const itemP gamma = catalog("cat/Gamma");
  QList<itemP> list;
  collectSupplierCatalogs(gamma, list);
  collectSupplierCatalogs(gamma, list);
  collectSupplierCatalogs(reportPages::namedItem("x"), list);
  collectSupplierCatalogs(itemP(), list);
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].data(), gamma.data());
}

TEST_F(supplierBranchRunTest, TheDialogOnItsForm) {
  dlgSupplierBranchOptions dialog;
  EXPECT_EQ(dialog.objectName(), "dlgSupplierBranchOptions");
  EXPECT_EQ(dialog.windowTitle(), dialogTitle);
  EXPECT_EQ(dialog.getReportName(), "Lieferantenstandorte");
  EXPECT_TRUE(dialog.getSelection().isEmpty());
  dialog.setIndexNode(PRefPtr<IndexTreeNodeC>());
  EXPECT_TRUE(dialog.getSelection().isEmpty());
  // A catalog is preselected by its own entry, not the first catalog's.
  dialog.setIndexNode(PRefPtr<IndexTreeNodeC>(IndexTreeC::instance()->findNode("cat/Lieferanten/Beta")));
  EXPECT_EQ(namesOf(dialog.getSelection()), QStringList{"Beta"});
  dialog.setIndexNode(PRefPtr<IndexTreeNodeC>());
  EXPECT_EQ(namesOf(dialog.getSelection()), QStringList{"Beta"});
  // The catalog tree lists groups and catalogs, no category.
  auto* catalogs = child<QTreeView>(&dialog, "tvCatalogs");
  QStringList top;
  for (int row = 0; row < catalogs->model()->rowCount(); ++row)
    top << catalogs->model()->index(row, 0).data().toString();
  EXPECT_EQ(top, QStringList({"Lieferanten", "Gamma", "Ohne", "Leer", "Zehn"}));
  EXPECT_EQ(catalogs->selectionMode(), QAbstractItemView::ExtendedSelection);

  auto* countries = child<QTreeView>(&dialog, "tvCountries");
  CountryListModel* model = dialog.countryModel();
  ASSERT_NE(model, nullptr);
  // A list: no rows below a country.
  ASSERT_GT(model->rowCount(), 0);
  EXPECT_EQ(model->rowCount(model->index(0)), 0);
  EXPECT_EQ(countries->model(), model);
  EXPECT_EQ(model->parent(), countries);
  EXPECT_FALSE(countries->rootIsDecorated());
  EXPECT_TRUE(countries->header()->isHidden());
  QStringList shown;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row);
    shown << model->data(index, Qt::DisplayRole).toString();
    EXPECT_EQ(int(model->flags(index)), 48);
    EXPECT_EQ(model->data(index, Qt::CheckStateRole), QVariant(0));
    // The country items answer their icon by name, which is no icon.
    EXPECT_FALSE(model->data(index, Qt::DecorationRole).isValid());
    EXPECT_FALSE(model->data(index, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model->setData(index, QString("x"), Qt::EditRole));
  }
  EXPECT_EQ(shown, QStringList({"Deutschland", "Österreich", "Vereinigte Staaten", "Nirgendwo"}));
  EXPECT_FALSE(model->data(model->index(9), Qt::DisplayRole).isValid());
  EXPECT_TRUE(dialog.getCheckedCountries().isEmpty());
  // Only the state 2 is a tick.
  tick(&dialog, {0}, Qt::PartiallyChecked);
  tick(&dialog, {3});
  EXPECT_EQ(model->data(model->index(0), Qt::CheckStateRole), QVariant(1));
  EXPECT_EQ(namesOf(dialog.getCheckedCountries()), QStringList{"../x"});
}

TEST_F(supplierBranchRunTest, TheCountryListIsEmptyWithoutTheClassification) {
  useCatalog(fixture("noclasses.catalog"));
  CountryListModel model;
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
}

TEST_F(supplierBranchRunTest, SaveStateThenRestoreStateOnANewDialogRestoresTheSplitter) {
  QByteArray state;
  QList<int> sizes;
  {
    dlgSupplierBranchOptions first;
    first.resize(700, 400);
    first.show();
    auto* splitter = child<QSplitter>(&first, "splitter");
    splitter->setSizes({150, 450});
    sizes = splitter->sizes();
    // Reached by name through the meta-object.
    ASSERT_TRUE(QMetaObject::invokeMethod(&first, "saveState", Q_RETURN_ARG(QByteArray, state)));
  }
  dlgSupplierBranchOptions second;
  second.resize(700, 400);
  second.show();
  auto* splitter = child<QSplitter>(&second, "splitter");
  splitter->setSizes({450, 150});
  ASSERT_TRUE(QMetaObject::invokeMethod(&second, "restoreState", Q_ARG(QByteArray, state)));
  EXPECT_EQ(splitter->sizes(), sizes);
}

TEST_F(supplierBranchRunTest, WithoutItsFormTheDialogIsEmptyAndRejected) {
  dlgSupplierBranchOptions dialog("forms:noSuchForm.ui", nullptr, Qt::WindowFlags());
  EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
  EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
  EXPECT_EQ(dialog.getReportName(), "");
  EXPECT_TRUE(dialog.getCheckedCountries().isEmpty());
  EXPECT_TRUE(dialog.getSelection().isEmpty());
  EXPECT_EQ(dialog.countryModel(), nullptr);
  dialog.setIndexNode(PRefPtr<IndexTreeNodeC>(IndexTreeC::instance()->findNode("cat/Gamma")));
  dialog.restoreState(dialog.saveState());
}

// Its names, group, flag and interfaces are the manager's table's (the manager's tests): the four
// page objects in order, no script object.
TEST_F(supplierBranchRunTest, TheReportTypeGivesItsPageObjects) {
  SupplierBranchSearchC own;
  PStaticHtml engine(nullptr);
  QList<PStaticUserObjBase*> objects;
  own.addUserObjects(nullptr, &engine, objects);
  ASSERT_EQ(objects.size(), 4);
  EXPECT_NE(dynamic_cast<CountriesLoopC*>(objects[0]), nullptr);
  EXPECT_NE(dynamic_cast<ClassesLoopC*>(objects[1]), nullptr);
  EXPECT_NE(dynamic_cast<InstanceLoopC*>(objects[2]), nullptr);
  EXPECT_NE(dynamic_cast<SupplierBranchValueEvaluatorC*>(objects[3]), nullptr);
  QStringList blocks;
  for (PStaticUserObjBase* object : objects) {
    EXPECT_EQ(object->getEngine(), &engine);
    blocks << QString("%1:%2/%3")
                  .arg(object->getObjType())
                  .arg(object->BgnLoopTag().toQString(), object->EndLoopTag().toQString());
    engine.AddUserObject(object);
  }
  EXPECT_EQ(blocks, QStringList({"3:do countries/loop countries", "3:do classes/loop classes",
                                 "3:do instances/loop instances", "4:/"}));
  EXPECT_EQ(own.createScriptObject(nullptr), nullptr);
}

}  // namespace
