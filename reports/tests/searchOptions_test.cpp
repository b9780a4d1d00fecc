// The search options dialog of the make-or-buy family on its form: the form's widgets, the source
// choice, the stored settings per report class, the options handed on, the checks of OK, the
// custom variables' summary, the host's selection, the folder chooser, and forms lacking widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "geomcore/FileTreeSelectFolderWidget.h"
#include "geomcore/GeomIndexSettingsC.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "optionsDialogTestSupport.h"
#include "quilcore/PConfig.h"
#include "quilcore/PTranslateManager.h"
#include "quilcore/quilcoreEngineControl.h"
#include "quilcore/quilcoreReportControl.h"
#include "reportTestSupport.h"
#include "search/dlgSearchOptionsC.h"
#include "variables/customVariableEditors.h"
#include "variables/dlgCustomVariablesC.h"

// Drives the search options dialog through its widgets, found by object name, and judges it by
// what it leaves behind: the option map, the report class's .cfg file below user_, and the journal
// of messages in the engine. The fixture loads a catalog of its own and starts with an empty
// journal and no queued answers. A test usually writes its stored settings first, creates a
// dialog, hands over the index with setIndex, changes widgets and then reads the results. Where
// the dialog or a chooser runs modally, the reaction is queued on a ModalDriver beforehand,
// because the call blocks until the modal closes. The index tree, the answer queue and the journal
// outlive a single dialog, so they are reset between tests and, where needed, between cases.
extern "C" const quilcoreEngineControlS* quilcoreEngineControl();

namespace {

using optionsT = QMap<QString, QVariant>;

// Takes a path relative to the tests' data folder, subfolders included, such as
// "searchoptions/search.catalog".
std::string dataFile(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/" + name;
}

// The whole journal line for a refused folder. The answer=1 in it is what gets recorded when no
// answer was queued, which is how the folder test runs.
const char folderMessage[] = "PMessage mode=0x0 answer=1 text=Sie müssen ein gültiges Verzeichnis auswählen!";
const char questionText[] =
    "<b>Beachten Sie:</b><p>Sie möchten eine geometrische Suche ber <b>alle Kataloge</b> durchführen. Dies "
    "kann "
    "einige Minuten in Anspruch nehmen. Schränken Sie die Anzahl der zu durchsuchenden Kataloge ein, um eine "
    "schnellere Suche auszuführen.</p><p><b>Möchten Sie die Suche dennoch ausführen?</b></p>";

// Builds the journal line of the question about all catalogs for a given answer; question(7)
// starts with "PMessage mode=0x44 answer=7 text=". In these tests 7 stands for No and 6 for Yes.
std::string question(int answer) {
  return "PMessage mode=0x44 answer=" + std::to_string(answer) + " text=" + questionText;
}

// The dialog with its folder tree at hand, for a report class of its own (each class its own
// configuration file), on the library's form or another one.
class searchOptionsDialogC : public dlgSearchOptionsC {
 public:
  // The report class comes first here but second in the base constructor. Both are QString, so
  // swapped arguments would still compile. Give a class of its own to a test that must not see
  // settings another dialog has stored.
  explicit searchOptionsDialogC(const QString& reportClass = "MakeOrBuy",
                                const QString& form = "forms:dlgSearchOptions.ui")
      : dlgSearchOptionsC(form, reportClass, nullptr, Qt::WindowFlags()) {}
  // Null when the form could not be loaded, so check it before use on such a dialog.
  FileTreeSelectFolderWidget* folders() const { return folderWidget_; }
  // The catalog tree with its root shown, so that the root can be chosen.
  void offerRoot() {
    // Meant for a dialog that already has its tree: the flag is changed first and the tree then
    // handed over again. Call this before setting a selection that contains the root "cat".
    folderWidget_->showRoot(true);
    folderWidget_->setIndexTree(IndexTreeC::instance());
  }
  // Starts from an empty map, so whatever it returns was put there by storeOptions. How the dialog
  // treats entries that are already in the map has to be tested by calling storeOptions directly.
  optionsT options() {
    optionsT map;
    storeOptions(map);
    return map;
  }
};

// The catalog fixture of the search options (data/searchoptions/search.catalog), the sample catalog
// afterwards; no answers queued for the core's messages.
class searchOptionsTest : public reportHostTest {
 protected:
  // The base fixture comes first because the rest builds on it. The catalog's path is set before
  // the reload that is to use it, and an empty message from the index tree is the sign that
  // loading worked. The journal is cleared last, so lines written during the set-up don't count in
  // a test.
  void SetUp() override {
    reportHostTest::SetUp();
    geomcoreSetCatalogFixture(dataFile("searchoptions/search.catalog").c_str());
    geomcoreReloadCatalog();
    ASSERT_EQ(IndexTreeC::instance()->getMessage(), "");
    quilcoreReportControl::reset();
    quilcoreEngineControl()->clearJournal();
  }
  // Drops answers a failed test may have left queued, which the next message would otherwise take,
  // and puts the sample catalog back before the base fixture is taken down.
  void TearDown() override {
    quilcoreReportControl::reset();
    geomcoreSetCatalogFixture(reportSampleCatalog().c_str());
    geomcoreReloadCatalog();
    reportHostTest::TearDown();
  }
  // The catalog tree and the templates, as the report run hands them; the stored settings then.
  static void setIndex(searchOptionsDialogC& dialog) {
    // The template box is empty until this call, so a stored template can be selected no earlier.
    // Settings a test wants to see in the form must therefore be on disk before it.
    dialog.setIndexTree(IndexTreeC::instance(),
                        PRefPtr<GeomIndexSettingsC>(IndexTreeC::instance()->getGeomIndexSettings()));
  }
  // The stored settings of a report class, as its configuration file holds them.
  void storeSettings(const QString& reportClass, const QList<QPair<const char*, const char*>>& entries) {
    PConfig config(PString(user_.filePath(reportClass + ".cfg")), true);
    // The arguments are key, section and value. The values are text, as in the file, which lets a
    // case store something that is no number, such as "viel".
    for (const auto& entry : entries) config.setItemValue(entry.first, "Settings", entry.second);
    // A failed ASSERT leaves just this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(config.WriteConfigFile());
  }
  // Opens the file anew on each call, so it sees what was written to disk and not what a dialog
  // still holds. The fallback "(none)" tells a key that was never written from one with an empty
  // value.
  QString storedSetting(const QString& reportClass, const char* key) {
    const PConfig config(PString(user_.filePath(reportClass + ".cfg")), true);
    return config.getItemValue(key, "Settings", "(none)").toQString();
  }
};

TEST_F(searchOptionsTest, LoadsTheFormAsDescribed) {
  const QString form = QStringLiteral(QUIL_SOURCE_DIR "/reports/forms/dlgSearchOptions.ui");
  // xmllint with --noout checks that the form is well-formed and prints nothing on success.
  // QProcess::execute returns a negative value if the program can't be started, so the test fails
  // on a machine without xmllint.
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", form}), 0);

  searchOptionsDialogC dialog;
  EXPECT_EQ(dialog.objectName(), "dlgSearchOptions");
  EXPECT_EQ(dialog.windowTitle(), "Make or Buy Report erstellen");
  auto* formWidget = child<QWidget>(&dialog, "dlgSearchOptions");
  ASSERT_NE(formWidget, nullptr);
  EXPECT_EQ(formWidget->minimumSize(), QSize(751, 426));
  // The dialog and the root widget of its form share one object name. Checking the parent shows
  // that the widget found is the inner one and not the dialog itself.
  EXPECT_EQ(formWidget->parentWidget(), &dialog);

  // The group boxes, each with its widgets.
  const struct {
    const char* title;
    QStringList widgets;
  } groups[] = {
      {"Suchquelle wählen:",
       {"rbSelectedDir", "txtDirectoryName", "rbFilesystem", "txtFolderPath", "btnSelectFolder",
        "rbCurrentLine", "chkSearchSubdirs"}},
      {"Suchoptionen:",
       {"txtReportName", "cbSearchTemplates", "sbThreshold", "sbMaxResults", "chkSearchSourceLines",
        "chkSearchLines"}},
      {"Preisoptionen:", {"cbPriceVariable", "txtCurrency", "chkIgnoreWithoutErp"}},
      {"In folgenden Katalogen suchen:", {"treeView"}},
      {"Benutzerdefinierte Variablen:", {"txtUserVariables", "btnEditVariables"}},
  };
  const QList<QGroupBox*> boxes = dialog.findChildren<QGroupBox*>();
  // Compares the exact number, so a group box added to the form fails here until it gets an entry
  // in the table. The cast avoids comparing a signed with an unsigned size.
  ASSERT_EQ(boxes.size(), int(std::size(groups)));
  for (const auto& g : groups) {
    QGroupBox* box = nullptr;
    for (QGroupBox* candidate : boxes)
      if (candidate->title() == QString::fromUtf8(g.title)) box = candidate;
    ASSERT_NE(box, nullptr) << g.title;
    for (const QString& name : g.widgets)
      EXPECT_NE(box->findChild<QWidget*>(name), nullptr) << g.title << name.toStdString();
  }
  EXPECT_EQ(child<QGroupBox>(&dialog, "grbPriceInformation")->title(), QString::fromUtf8("Preisoptionen:"));
  // isHidden() is used because the dialog is never shown in this test: isVisible() would be false
  // for any of its widgets, whereas isHidden() is true for a child that was hidden explicitly.
  EXPECT_TRUE(child<QGroupBox>(&dialog, "grbPriceInformation")->isHidden());

  // Captions and initial states.
  const struct {
    // These are the states of the bare form, before setIndex. Reading the settings afterwards
    // changes them even on first use: chkSearchLines goes from off to on, chkSearchSourceLines and
    // chkSearchSubdirs from on to off, as the first case of the stored settings test shows.
    const char* name;
    const char* text;
    bool enabled;
    bool checked;
  } buttons[] = {
      {"rbSelectedDir", "im gewählten Verzeichnis:", true, true},
      {"rbFilesystem", "Dateien im Dateisystem:", true, false},
      {"rbCurrentLine", "Nur nach der aktuellen Zeile suchen", false, false},
      {"chkSearchSubdirs", "Unterverzeichnisse durchsuchen", true, true},
      {"chkSearchSourceLines", "Alle Zeilen der Quelldateien durchsuchen, die Fingerprints enthalten", true,
       true},
      {"chkSearchLines", "Nur bestes Ergebnis pro Projekt anzeigen", true, false},
      {"chkIgnoreWithoutErp", "Projekte ignorieren, die keine Preisinformationen enthalten", true, false},
      {"btnSelectFolder", "...", false, false},
  };
  for (const auto& b : buttons) {
    // The common base class lets one table cover radio buttons, check boxes and the push button,
    // which isn't checkable and so reports false.
    auto* button = child<QAbstractButton>(&dialog, b.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(b.text)) << b.name;
    EXPECT_EQ(button->isEnabled(), b.enabled) << b.name;
    EXPECT_EQ(button->isChecked(), b.checked) << b.name;
  }
  const struct {
    const char* name;
    const char* text;
    bool enabled;
    // Kept apart from enabled because the two differ: txtDirectoryName is enabled but read-only,
    // while txtFolderPath is editable but disabled until the file system becomes the source.
    bool readOnly;
  } edits[] = {
      {"txtDirectoryName", "", true, true},
      {"txtFolderPath", "", false, false},
      {"txtReportName", "Make or Buy Report", true, false},
      {"txtCurrency", "€", true, false},
      {"txtUserVariables", "", true, true},
  };
  for (const auto& e : edits) {
    auto* edit = child<QLineEdit>(&dialog, e.name);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::fromUtf8(e.text)) << e.name;
    EXPECT_EQ(edit->isEnabled(), e.enabled) << e.name;
    EXPECT_EQ(edit->isReadOnly(), e.readOnly) << e.name;
  }
  expectSearchNumbers(&dialog);
  EXPECT_TRUE(child<QComboBox>(&dialog, "cbPriceVariable")->isEditable());
  EXPECT_EQ(child<QComboBox>(&dialog, "cbSearchTemplates")->count(), 0);
  EXPECT_EQ(child<QPushButton>(&dialog, "btnEditVariables")->toolTip(),
            "Benutzerdefinierte Variablen bearbeiten");
  QStringList labels;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
  // findChildren follows the object tree, not the layout, so sorting makes the comparison
  // independent of how the form is nested. A new label has to go into the expected list at its
  // sorted place.
  labels.sort();
  EXPECT_EQ(labels, QStringList({"Maximale Anzahl der Suchergebnisse:", "Name des Reports:", "Preisspalte:",
                                 "Schwellenwert in %:", "Suchquelle wählen:", "Suchvorlage:", "Währung:"}));
  auto* box = child<QDialogButtonBox>(&dialog, "buttonBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

  // The catalog tree: many catalogs at a time, the index's top entries once the tree is set.
  auto* view = child<QTreeView>(&dialog, "treeView");
  ASSERT_NE(dialog.folders(), nullptr);
  EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
  // The checks above need the untouched form, so the index is not set until here; it fills the
  // tree and the templates and applies the stored settings.
  setIndex(dialog);
  QStringList top;
  // rowCount() without a parent counts the top level alone. The root "cat" is not among these
  // rows, since this dialog was never told to show it.
  for (int row = 0; row < view->model()->rowCount(); ++row)
    top << view->model()->index(row, 0).data().toString();
  EXPECT_EQ(top, QStringList({"Normteile", "Hersteller", "Eigenteile"}));
  // Templates not meant for the comparison of preview images, description and name.
  EXPECT_EQ(templatesOf(&dialog), QStringList({"Nur das Gewicht = Gewicht", "Nur die Kontur = Kontur",
                                               "Kontur, klein geschrieben = kontur"}));
}

TEST_F(searchOptionsTest, TheSourceChoiceSwitchesTheFolderAndTheCurrentLineMode) {
  // Each case clicks the sources in order, from the form's choice of the selected directory.
  const struct {
    QStringList clicks;
    bool folder;
    bool currentLine;
  } cases[] = {
      {{}, false, false},
      {{"rbFilesystem"}, true, false},
      {{"rbCurrentLine"}, false, true},
      {{"rbFilesystem", "rbSelectedDir"}, false, false},
      {{"rbFilesystem", "rbCurrentLine"}, false, true},
      {{"rbCurrentLine", "rbFilesystem"}, true, false},
      {{"rbCurrentLine", "rbSelectedDir"}, false, false},
      {{"rbCurrentLine", "rbFilesystem", "rbCurrentLine", "rbSelectedDir", "rbFilesystem"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clicks.join(",").toStdString());
    searchOptionsDialogC dialog;
    // Both a tree path and a line text are needed to enable rbCurrentLine. Without them click() on
    // the disabled button would do nothing and the cases with that source would fail.
    dialog.setCurrentSelection("cat/Normteile/Schrauben", "", "DIN 912 M8 x 20");
    auto* folder = child<QLineEdit>(&dialog, "txtFolderPath");
    for (const QString& name : c.clicks) {
      child<QRadioButton>(&dialog, name.toLatin1().constData())->click();
      // setText works on a disabled field too, so after any click the field holds a valid path. In
      // the case rbFilesystem, rbSelectedDir the path is still there at the end, yet the option is
      // empty: the source decides, not the text.
      folder->setText(user_.path());
    }
    EXPECT_EQ(folder->isEnabled(), c.folder);
    EXPECT_EQ(child<QPushButton>(&dialog, "btnSelectFolder")->isEnabled(), c.folder);
    EXPECT_EQ(dialog.isCurrentLineMode(), c.currentLine);
    // The folder goes on only while the file system is the source.
    EXPECT_EQ(dialog.options().value("FileSystemFolderPath").toString(), c.folder ? user_.path() : QString());
  }
}

TEST_F(searchOptionsTest, StoredSettingsFillTheFormWhereTheyAreValid) {
  struct formS {
    QString searchTemplate;
    // A number outside the range is dropped, not clamped: a stored threshold of 0 or 150 leaves
    // the form's 90, while 1 and 100 are taken. Likewise 0 results leave 10, while 1 and 1000 are
    // taken.
    int threshold, maxResults;
    // The field lines holds the state of the check box, which is the reverse of the stored
    // setting: "1" gives false and "0" gives true. The other two follow their settings directly.
    bool lines, sourceLines, subdirs;
    // Lets a case compare all six values at once; the message of the check then prints them
    // singly.
    bool operator==(const formS& o) const {
      return searchTemplate == o.searchTemplate && threshold == o.threshold && maxResults == o.maxResults &&
             lines == o.lines && sourceLines == o.sourceLines && subdirs == o.subdirs;
    }
  };
  const struct {
    QList<QPair<const char*, const char*>> stored;
    formS form;  // the template's name, the spin boxes, and the three check boxes' states
  } cases[] = {
      // First use: the first template, the form's numbers, lines not searched, the others off.
      {{}, {"Gewicht", 90, 10, true, false, false}},
      {{{"SearchTemplate", "kontur"},
        {"Threshold", "75"},
        {"MaxResults", "25"},
        {"SearchLines", "1"},
        {"SearchSourceLines", "1"},
        {"SearchRecursive", "1"}},
       {"kontur", 75, 25, false, true, true}},
      {{{"SearchTemplate", "Kontur"}, {"SearchLines", "0"}, {"SearchRecursive", "1"}},
       {"Kontur", 90, 10, true, false, true}},
      // Template names compare with regard to case; one for the preview images is not listed.
      {{{"SearchTemplate", "KONTUR"}}, {"Gewicht", 90, 10, true, false, false}},
      {{{"SearchTemplate", "Form"}}, {"Gewicht", 90, 10, true, false, false}},
      {{{"Threshold", "0"}, {"MaxResults", "0"}}, {"Gewicht", 90, 10, true, false, false}},
      {{{"Threshold", "150"}}, {"Gewicht", 90, 10, true, false, false}},
      {{{"Threshold", "100"}, {"MaxResults", "1000"}}, {"Gewicht", 100, 1000, true, false, false}},
      {{{"Threshold", "1"}, {"MaxResults", "1"}}, {"Gewicht", 1, 1, true, false, false}},
      {{{"Threshold", "viel"}}, {"Gewicht", 90, 10, true, false, false}},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Numbering the classes gives each case its own configuration file, so no case inherits
    // settings from the one before.
    const QString reportClass = QString("Class%1").arg(++n);
    SCOPED_TRACE(reportClass.toStdString());
    // The first case writes no file at all, so it shows a real first use and not an empty section.
    if (!c.stored.isEmpty()) storeSettings(reportClass, c.stored);
    searchOptionsDialogC dialog(reportClass);
    setIndex(dialog);
    // The box displays description and name, as in "Nur die Kontur = Kontur", but its item data is
    // the bare name. That name is what the settings and the options carry.
    const formS shown{child<QComboBox>(&dialog, "cbSearchTemplates")->currentData().toString(),
                      child<QSpinBox>(&dialog, "sbThreshold")->value(),
                      child<QSpinBox>(&dialog, "sbMaxResults")->value(),
                      child<QCheckBox>(&dialog, "chkSearchLines")->isChecked(),
                      child<QCheckBox>(&dialog, "chkSearchSourceLines")->isChecked(),
                      child<QCheckBox>(&dialog, "chkSearchSubdirs")->isChecked()};
    EXPECT_TRUE(shown == c.form) << shown.searchTemplate.toStdString() << " " << shown.threshold << " "
                                 << shown.maxResults << " " << shown.lines << shown.sourceLines
                                 << shown.subdirs;
    // The box of lines checked means lines are not searched.
    EXPECT_EQ(dialog.options().value("SearchLines"), QVariant(!c.form.lines));
  }
}

TEST_F(searchOptionsTest, OkWritesTheSixSettingsAndTheOptionsFollowTheForm) {
  ModalDriver driver;
  // Queued before exec(), which doesn't return until the dialog is closed; the function then works
  // on the open dialog from inside its event loop.
  driver.answer([](QWidget* modal) {
    child<QLineEdit>(modal, "txtReportName")->setText("Wellen");
    auto* templates = child<QComboBox>(modal, "cbSearchTemplates");
    // findData compares with regard to case by default, so "kontur" is not mistaken for "Kontur".
    // For an unknown name it would return -1, which clears the choice.
    templates->setCurrentIndex(templates->findData("kontur"));
    child<QSpinBox>(modal, "sbThreshold")->setValue(65);
    child<QSpinBox>(modal, "sbMaxResults")->setValue(7);
    child<QCheckBox>(modal, "chkSearchLines")->setChecked(false);
    child<QCheckBox>(modal, "chkSearchSourceLines")->setChecked(true);
    child<QCheckBox>(modal, "chkSearchSubdirs")->setChecked(false);
    // Besides filling the selection, this keeps OK from asking about a search over all catalogs.
    // The static_cast relies on the modal being the dialog this test runs itself.
    static_cast<searchOptionsDialogC*>(modal)->folders()->setSelection({"cat/Normteile", "cat/Eigenteile"});
    clickOk(modal);
  });
  // The map is filled beforehand to show the merging: Threshold goes from 1 to 65, while "Other",
  // which the dialog doesn't know, survives next to its eight keys.
  optionsT options = {{"Threshold", 1}, {"Other", "kept"}};
  {
    searchOptionsDialogC dialog;
    setIndex(dialog);
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // Called after exec() has returned but while the dialog still exists, because the options are
    // read from its widgets.
    dialog.storeOptions(options);
  }
  EXPECT_EQ(options, optionsT({{"SearchName", "Wellen"},
                               {"SearchTemplateName", "kontur"},
                               {"Threshold", 65},
                               {"MaxResults", 7},
                               {"SearchLines", true},
                               {"SearchSourceLines", true},
                               {"FileSystemFolderPath", ""},
                               {"SearchRecursive", false},
                               {"Other", "kept"}}));
  const struct {
    // The keys of the file are not quite those of the options: the template is "SearchTemplate"
    // here but "SearchTemplateName" in the map. SearchLines is "1" because its box was unchecked.
    const char* key;
    const char* value;
  } stored[] = {{"SearchTemplate", "kontur"}, {"Threshold", "65"},        {"MaxResults", "7"},
                {"SearchLines", "1"},         {"SearchSourceLines", "1"}, {"SearchRecursive", "0"}};
  for (const auto& s : stored) EXPECT_EQ(storedSetting("MakeOrBuy", s.key), s.value) << s.key;
  // The report's name goes into the options but is not remembered for the next dialog.
  EXPECT_EQ(storedSetting("MakeOrBuy", "SearchName"), "(none)");
  // The next dialog of the class shows them.
  searchOptionsDialogC again;
  setIndex(again);
  EXPECT_EQ(again.options().value("SearchTemplateName"), "kontur");
  EXPECT_EQ(again.options().value("Threshold"), 65);
  EXPECT_EQ(again.options().value("SearchLines"), true);
  // Cancel writes nothing; OnAccept writes as OK does.
  child<QSpinBox>(&again, "sbThreshold")->setValue(20);
  // Rejecting leaves the widgets as they are, so the 20 entered just before is still there for
  // OnAccept to write.
  again.reject();
  EXPECT_EQ(storedSetting("MakeOrBuy", "Threshold"), "65");
  again.OnAccept();
  EXPECT_EQ(storedSetting("MakeOrBuy", "Threshold"), "20");
}

TEST_F(searchOptionsTest, AFileSystemSourceNeedsAFolderThatExists) {
  ModalDriver driver;
  driver.answer([this](QWidget* modal) {
    static_cast<searchOptionsDialogC*>(modal)->folders()->setSelection({"cat/Normteile"});
    child<QRadioButton>(modal, "rbFilesystem")->click();
    auto* folder = child<QLineEdit>(modal, "txtFolderPath");
    // Blank text, an empty field and a path that doesn't exist are refused alike. The dialog must
    // stay visible after each, and each adds one message to the journal.
    for (const QString& text : {QString("   "), QString(), user_.filePath("missing")}) {
      folder->setText(text);
      clickOk(modal);
      EXPECT_TRUE(modal->isVisible()) << text.toStdString();
    }
    folder->setText(user_.path());
    clickOk(modal);
  });
  searchOptionsDialogC dialog;
  setIndex(dialog);
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  // Exactly three lines: one per refused folder and none for the valid one. The selected catalog
  // keeps the question about all catalogs out of the journal.
  EXPECT_EQ(coreJournal(), std::vector<std::string>(3, folderMessage));
  EXPECT_EQ(dialog.options().value("FileSystemFolderPath"), user_.path());
  // No setting was stored beforehand, so the form's 90 can have come into the file through OK
  // alone.
  EXPECT_EQ(storedSetting("MakeOrBuy", "Threshold"), "90") << "OK stored the settings";
}

TEST_F(searchOptionsTest, ASearchOverAllCatalogsIsAskedAbout) {
  const struct {
    const char* name;
    QStringList selection;
    // The root stands for all catalogs, so choosing it leads to the question even when a single
    // catalog is selected beside it.
    bool root;        // the tree offers its root
    bool fileSystem;  // the source is a folder of the file system
    bool asked;
  } cases[] = {
      {"nothing", {}, false, false, true},
      {"the root", {"cat"}, true, false, true},
      {"the root and a catalog", {"cat", "cat/Normteile"}, true, false, true},
      {"one catalog", {"cat/Eigenteile"}, false, false, false},
      {"two catalogs", {"cat/Normteile", "cat/Hersteller/Acme"}, false, false, false},
      // The catalogs are searched for the parts of a folder as well.
      {"nothing for a folder", {}, false, true, true},
      {"one catalog for a folder", {"cat/Eigenteile"}, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not once per case, so the journal has to be emptied here.
    quilcoreEngineControl()->clearJournal();
    // No keeps the dialog open; Yes goes on.
    quilcoreReportControl::queueAnswer(7);
    quilcoreReportControl::queueAnswer(6);
    ModalDriver driver;
    driver.answer([this, &c](QWidget* modal) {
      auto* dialog = static_cast<searchOptionsDialogC*>(modal);
      if (c.root) dialog->offerRoot();
      if (c.fileSystem) {
        child<QRadioButton>(modal, "rbFilesystem")->click();
        child<QLineEdit>(modal, "txtFolderPath")->setText(user_.path());
      }
      dialog->folders()->setSelection(c.selection);
      // Makes sure the tree took the whole selection. If a path were dropped, for instance the
      // root while it isn't offered, the case would test something else.
      ASSERT_EQ(dialog->getSelectedFolders().size(), c.selection.size());
      clickOk(modal);
      if (c.asked) {
        EXPECT_TRUE(modal->isVisible());
        clickOk(modal);
      }
    });
    searchOptionsDialogC dialog(QString("Ask") + c.name);
    setIndex(dialog);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(coreJournal(),
              c.asked ? std::vector<std::string>({question(7), question(6)}) : std::vector<std::string>());
    // Checks the same from the other side: both answers used up if the question came twice, both
    // still waiting if it never came.
    EXPECT_EQ(quilcoreReportControl::queuedAnswers(), c.asked ? 0 : 2);
    // Removes the two answers a case without a question leaves, so they don't pile up for the next
    // one.
    quilcoreReportControl::reset();
  }
}

TEST_F(searchOptionsTest, TheMessagesAreTranslated) {
  // The report library's English catalogue, as its start-up registers it; the German one after.
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "en", 1), 0);
  // The language variable is set before the registration, as the catalogue is chosen by then. The
  // same pair of steps with "de" restores the German messages further down.
  PTranslateManager::instance().registerModule("reportkit");
  quilcoreEngineControl()->clearJournal();
  std::vector<std::string> journal;
  {
    searchOptionsDialogC dialog("English");
    setIndex(dialog);
    child<QRadioButton>(&dialog, "rbFilesystem")->click();
    // Calling accept() directly needs no modal loop. With the file system as source and no folder
    // entered, it yields the folder message; back on the selected directory with no catalog
    // chosen, the second accept() yields the question.
    dialog.accept();
    child<QRadioButton>(&dialog, "rbSelectedDir")->click();
    quilcoreReportControl::queueAnswer(7);
    dialog.accept();
    // Copied now and compared after German is restored, so the check itself runs with the usual
    // language back in place.
    journal = coreJournal();
  }
  ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "de", 1), 0);
  PTranslateManager::instance().registerModule("reportkit");
  unsetenv("TAVORIN_LANGUAGE");
  EXPECT_EQ(
      journal,
      std::vector<std::string>(
          {"PMessage mode=0x0 answer=1 text=You must choose a valid folder!",
           "PMessage mode=0x44 answer=7 text=<b>Please note:</b><p>You are about to run a geometric search "
           "over <b>all catalogs</b>. This may take several minutes. Limit the number of catalogs to search "
           "for a faster search.</p><p><b>Do you want to run the search anyway?</b></p>"}));
}

TEST_F(searchOptionsTest, TheVariablesDialogReplacesTheVariablesAndTheirSummary) {
  // The search settings of the catalog node's data path, read in the default section.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(dataFile("customvariables/search.cfg")),
                          user_.filePath("search.cfg")));
  unsetenv("TAVORIN_LANGUAGE");
  // The arguments are name, caption, unit and source. The second variable has no unit, to show
  // that the summary then omits the brackets: "B = b" next to "A = a [mm]".
  const QList<ReportVariableC> three = {ReportVariableC("a", "A", "mm", "erp"),
                                        ReportVariableC("b", "B", "", "quiltab"),
                                        ReportVariableC("c", "C", "kg", "erp")};
  searchOptionsDialogC dialog;
  setIndex(dialog);
  // The second argument is the folder the search settings were copied to above, so the copy has to
  // exist before the variables dialog is opened.
  dialog.setCurrentSelection("cat/Normteile", PString(user_.path()), "");
  auto* summary = child<QLineEdit>(&dialog, "txtUserVariables");
  // Each run of the variables dialog: what it opens with, what it ends with, and the summary.
  const struct {
    // Carries the state from run to run: 0 at first, 3 after the first OK, still 3 after Cancel,
    // then 1 because OK replaces the list instead of adding to it.
    int opened;  // the number of rows it opens with
    QList<ReportVariableC> given;
    QDialogButtonBox::StandardButton button;
    // The field joins the variables with "; ", the tool tip puts them on lines of their own. Text
    // put together by successive QString::arg calls would take the "%2" of "100%2" for a
    // placeholder, which the third run would show.
    const char* text;
    const char* toolTip;
  } runs[] = {
      {0, three, QDialogButtonBox::Ok, "A = a [mm]; B = b; C = c [kg]", "A = a [mm]\r\nB = b\r\nC = c [kg]"},
      // Cancel changes nothing.
      {3,
       {ReportVariableC("x", "X", "", "erp")},
       QDialogButtonBox::Cancel,
       "A = a [mm]; B = b; C = c [kg]",
       "A = a [mm]\r\nB = b\r\nC = c [kg]"},
      // A "%" in a caption or name stays as it is.
      {3,
       {ReportVariableC("n%1", "100%2", "%", "erp")},
       QDialogButtonBox::Ok,
       "100%2 = n%1 [%]",
       "100%2 = n%1 [%]"},
      {1, {}, QDialogButtonBox::Ok, "", ""},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.text);
    // A new driver per run, so answered() lists just the one dialog of this run.
    ModalDriver driver;
    driver.answer(variablesDialogAnswer(r.opened, r.given, r.button));
    child<QPushButton>(&dialog, "btnEditVariables")->click();
    EXPECT_EQ(driver.answered(), QStringList({"Benutzerdefinierte Variablen"}));
    EXPECT_EQ(summary->text(), r.text);
    EXPECT_EQ(summary->toolTip(), r.toolTip);
  }
  ASSERT_TRUE(dialog.getVariables().isEmpty());
}

TEST_F(searchOptionsTest, TheHostsSelectionSetsTheSources) {
  const struct {
    const char* treePath;
    // A line text without a tree path enables nothing, as the second case shows: searching for the
    // current line needs a place in the tree as well.
    const char* lineText;
    bool selectedDir;
    bool currentLine;
    const char* directory;
  } cases[] = {
      {"", "", false, false, ""},
      {"", "DIN 912 M8 x 20", false, false, ""},
      {"cat/Normteile/Schrauben", "", true, false, "cat/Normteile/Schrauben"},
      {"cat/Normteile/Schrauben", "DIN 912 M8 x 20", true, true, "cat/Normteile/Schrauben"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.treePath) + " | " + c.lineText);
    searchOptionsDialogC dialog;
    dialog.setCurrentSelection(c.treePath, "", c.lineText);
    EXPECT_EQ(child<QRadioButton>(&dialog, "rbSelectedDir")->isEnabled(), c.selectedDir);
    auto* currentLine = child<QRadioButton>(&dialog, "rbCurrentLine");
    EXPECT_EQ(currentLine->isEnabled(), c.currentLine);
    EXPECT_EQ(currentLine->toolTip(), c.currentLine ? c.lineText : "");
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtDirectoryName")->text(), c.directory);
  }
  searchOptionsDialogC dialog;
  dialog.setReportName("Bleche");
  EXPECT_EQ(dialog.options().value("SearchName"), "Bleche");
}

TEST_F(searchOptionsTest, TheFolderChooserFillsTheFolderFieldAndACancelEmptiesIt) {
  const QString chosen = QDir(user_.path()).filePath("Zeichnungen");
  ASSERT_TRUE(QDir().mkpath(chosen));
  searchOptionsDialogC dialog;
  dialog.show();
  child<QRadioButton>(&dialog, "rbFilesystem")->click();
  auto* folder = child<QLineEdit>(&dialog, "txtFolderPath");
  for (const bool accept : {true, false}) {
    // A known text beforehand makes the result of Cancel visible: the field must end up empty,
    // neither keeping "alt" nor taking the chooser's folder.
    folder->setText("alt");
    ModalDriver driver;
    driver.answer([&chosen, accept](QWidget* modal) {
      auto* chooser = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(chooser, nullptr);
      EXPECT_TRUE(chooser->testOption(QFileDialog::ShowDirsOnly));
      chooser->setDirectory(chosen);
      // As the chooser's buttons do.
      QDialog* asDialog = chooser;
      if (accept)
        asDialog->accept();
      else
        asDialog->reject();
    });
    child<QPushButton>(&dialog, "btnSelectFolder")->click();
    EXPECT_EQ(driver.answered(), QStringList({QString::fromUtf8("Verzeichnis mit Zeichnungen auswählen")}));
    EXPECT_EQ(folder->text(), accept ? chosen : QString());
  }
}

TEST_F(searchOptionsTest, KeepsItsWindowGeometryAcrossDialogs) {
  QSize size;
  {
    // The inner block destroys the first dialog before the settings are read and the second one is
    // created.
    searchOptionsDialogC dialog;
    dialog.show();
    dialog.resize(dialog.size() + QSize(50, 20));
    size = dialog.size();
  }
  QSettings settings(user_.filePath("windows.cfg"), QSettings::IniFormat);
  // The key carries the name of the library's dialog class and the object name, not the name of
  // the test's subclass.
  EXPECT_TRUE(settings.contains("dlgSearchOptionsC-dlgSearchOptions/geometry"));
  searchOptionsDialogC dialog;
  // The second dialog is never shown, so the size must have been restored by its constructor.
  EXPECT_EQ(dialog.size(), size);
}

TEST_F(searchOptionsTest, AFormWithoutTheSpinBoxesGivesTheirDefaults) {
  storeSettings(
      "NoSpin",
      {{"Threshold", "75"}, {"MaxResults", "25"}, {"SearchLines", "1"}, {"SearchTemplate", "Kontur"}});
  searchOptionsDialogC dialog("NoSpin", "forms:dlgSearchOptionsNoSpinBoxes.ui");
  // Proves that the variant form was loaded. The report name in the options below is this same
  // text.
  ASSERT_EQ(dialog.windowTitle(), "Ohne Zahlenfelder");
  setIndex(dialog);
  // The stored 75 and 25 have no spin box to go to, so the options carry fixed defaults. The
  // threshold default is 50, not the 90 that the usual form shows.
  EXPECT_EQ(dialog.options(), optionsT({{"SearchName", "Ohne Zahlenfelder"},
                                        {"SearchTemplateName", "Kontur"},
                                        {"Threshold", 50},
                                        {"MaxResults", 10},
                                        {"SearchLines", true},
                                        {"SearchSourceLines", false},
                                        {"FileSystemFolderPath", ""},
                                        {"SearchRecursive", false}}));
  // Only the settings of widgets the form has are written.
  child<QCheckBox>(&dialog, "chkSearchLines")->setChecked(true);
  // With a catalog selected accept() goes through without a question, and it sets the result even
  // though exec() was never called.
  dialog.folders()->setSelection({"cat/Normteile"});
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(storedSetting("NoSpin", "SearchLines"), "0");
  // The old value must stay as it was: the dialog neither deletes the key nor overwrites it with
  // the default of 50.
  EXPECT_EQ(storedSetting("NoSpin", "Threshold"), "75");
  EXPECT_EQ(storedSetting("NoSpin", "SearchRecursive"), "(none)");
}

TEST_F(searchOptionsTest, WithoutItsFormIsEmptyAndAnswersTheDefaults) {
  {
    searchOptionsDialogC dialog("Formless", "forms:missing.ui");
    EXPECT_EQ(dialog.objectName(), "dlgSearchOptions");
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    EXPECT_TRUE(dialog.findChildren<QWidget*>().isEmpty());
    // Without a tree there is nothing to select from, so the calls that follow must cope with a
    // null folder widget.
    EXPECT_EQ(dialog.folders(), nullptr);
    setIndex(dialog);
    dialog.setCurrentSelection("cat/Normteile", PString(user_.path()), "line");
    dialog.setReportName("Name");
    dialog.OnSelectFolder();
    dialog.OnSwitchToFilesystem(true);
    // The name given to setReportName is lost, since the field that would hold it doesn't exist;
    // SearchName is therefore empty and not "Name".
    EXPECT_EQ(dialog.options(), optionsT({{"SearchName", ""},
                                          {"SearchTemplateName", ""},
                                          {"Threshold", 50},
                                          {"MaxResults", 10},
                                          {"SearchLines", false},
                                          {"SearchSourceLines", false},
                                          {"FileSystemFolderPath", ""},
                                          {"SearchRecursive", false}}));
    EXPECT_TRUE(dialog.getSelectedFolders().isEmpty());
    EXPECT_TRUE(dialog.getVariables().isEmpty());
    EXPECT_FALSE(dialog.isCurrentLineMode());
    dialog.writeStoredSettings();
  }
  // Checked after the block because destroying the dialog must not save a window geometry either.
  EXPECT_FALSE(QFile::exists(user_.filePath("windows.cfg")));
  EXPECT_EQ(storedSetting("Formless", "Threshold"), "(none)");
}

}  // namespace
