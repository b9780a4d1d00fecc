// The options dialog of the duplicate-parts report on its form: the form's widgets, the templates
// offered, the stored settings of the configuration "duplicates" taken where they are valid and
// written on OK, the getters, the index folder, the custom variables' summary, and the dialog
// without its form.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <cstdlib>
#include <string>

#include "duplicates/dlgDuplicateOptionsC.h"
#include "geomcore/GeomIndexSettingsC.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "optionsDialogTestSupport.h"
#include "quilcore/PConfig.h"
#include "reportTestSupport.h"

namespace {

std::string dataFile(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/reports/tests/data/" + name;
}

// The dialog on the library's form or another one.
class duplicateOptionsDialogC : public dlgDuplicateOptionsC {
 public:
  explicit duplicateOptionsDialogC(const QString& form = "forms:dlgDuplicateOptions.ui")
      : dlgDuplicateOptionsC(form, nullptr, Qt::WindowFlags()) {}
};

// The catalog of the search options (its templates: one for the preview images, two whose names
// differ in case only), the sample catalog afterwards.
class duplicateOptionsTest : public reportHostTest {
 protected:
  void SetUp() override {
    reportHostTest::SetUp();
    useCatalog(dataFile("searchoptions/search.catalog"));
  }
  void TearDown() override {
    useCatalog(reportSampleCatalog());
    reportHostTest::TearDown();
  }
  static void setIndex(dlgDuplicateOptionsC& dialog) {
    dialog.setGeomIndexSettings(PRefPtr<GeomIndexSettingsC>(IndexTreeC::instance()->getGeomIndexSettings()));
  }
  // A user folder of its own below the test's: a configuration "duplicates" not read before.
  void useUserFolder(const QString& name) {
    const QString folder = QDir(user_.path()).filePath(name);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(setenv("TAVORIN_USER", folder.toLocal8Bit().constData(), 1), 0);
  }
  static QString configPath() { return PString("$TAVORIN_USER/duplicates.cfg").resolved().toQString(); }
  static void storeSettings(const QList<QPair<const char*, const char*>>& entries) {
    PConfig config(PString(configPath()), true);
    for (const auto& entry : entries) config.setItemValue(entry.first, "Settings", entry.second);
    ASSERT_TRUE(config.WriteConfigFile());
  }
  static QString storedSetting(const char* key) {
    const PConfig config(PString(configPath()), true);
    return config.getItemValue(key, "Settings", "(none)").toQString();
  }
};

// What the getters answer.
struct optionsS {
  QString name, searchTemplate;
  int threshold, maxResults;
  bool lines, sourceLines;
  bool operator==(const optionsS& o) const {
    return name == o.name && searchTemplate == o.searchTemplate && threshold == o.threshold &&
           maxResults == o.maxResults && lines == o.lines && sourceLines == o.sourceLines;
  }
};
void PrintTo(const optionsS& o, std::ostream* os) {
  *os << '"' << o.name.toStdString() << "\" template=" << o.searchTemplate.toStdString()
      << " threshold=" << o.threshold << " max=" << o.maxResults << " lines=" << o.lines
      << " sourceLines=" << o.sourceLines;
}
optionsS optionsOf(const dlgDuplicateOptionsC& dialog) {
  return {dialog.getReportName().toQString(),
          dialog.getSearchTemplate().toQString(),
          dialog.getThreshold(),
          dialog.getMaxResults(),
          dialog.getSearchLines(),
          dialog.getSearchSourceLines()};
}

TEST_F(duplicateOptionsTest, LoadsTheFormAsDescribed) {
  const QString form = QStringLiteral(QUIL_SOURCE_DIR "/reports/forms/dlgDuplicateOptions.ui");
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", form}), 0);

  duplicateOptionsDialogC dialog;
  EXPECT_EQ(dialog.objectName(), "dlgDuplicateOptions");
  EXPECT_EQ(dialog.windowTitle(), "Dubletten- Report erstellen");
  auto* formWidget = child<QWidget>(&dialog, "dlgDuplicateOptions");
  ASSERT_NE(formWidget, nullptr);
  EXPECT_EQ(formWidget->parentWidget(), &dialog);
  // The dialog keeps the form's size.
  EXPECT_EQ(dialog.minimumSize(), QSize(583, 299));
  EXPECT_EQ(dialog.maximumSize(), QSize(583, 299));

  QStringList labels;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    labels << label->objectName() + "=" + label->text();
  labels.sort();
  EXPECT_EQ(labels, QStringList({"label=Verzeichnis durchsuchen:", "label_2=Minimale Ähnlichkeit in %:",
                                 "label_3=Name des Reports:", "label_4=Suchvorlage:",
                                 "label_5=Maximale Anzahl der Suchergebnisse:"}));
  const struct {
    const char* name;
    const char* text;
    bool readOnly;
  } edits[] = {{"txtIndexFolder", "", true},
               {"txtReportName", "Dubletten Report", false},
               {"txtUserVariables", "", true}};
  for (const auto& e : edits) {
    auto* edit = child<QLineEdit>(&dialog, e.name);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::fromUtf8(e.text)) << e.name;
    EXPECT_EQ(edit->isReadOnly(), e.readOnly) << e.name;
  }
  expectSearchNumbers(&dialog);
  EXPECT_EQ(child<QCheckBox>(&dialog, "chkSearchSourceLines")->text(),
            "Alle Zeilen der Quelldateien durchsuchen, die Fingerprints enthalten");
  EXPECT_EQ(child<QCheckBox>(&dialog, "chkSearchLines")->text(), "Nur bestes Ergebnis pro Projekt anzeigen");
  auto* group = child<QGroupBox>(&dialog, "groupBox");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "Benutzerdefinierte Variablen:");
  auto* edit = child<QPushButton>(group, "btnEditVariables");
  ASSERT_NE(edit, nullptr);
  EXPECT_NE(group->findChild<QLineEdit*>("txtUserVariables"), nullptr);
  EXPECT_EQ(edit->text(), "");
  EXPECT_EQ(edit->toolTip(), "Benutzerdefinierte Variablen bearbeiten");
  auto* box = child<QDialogButtonBox>(&dialog, "buttonBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

  // Templates not meant for the comparison of preview images: description and name.
  auto* templates = child<QComboBox>(&dialog, "cbSearchTemplates");
  EXPECT_EQ(templates->count(), 0);
  setIndex(dialog);
  EXPECT_EQ(templatesOf(&dialog), QStringList({"Nur das Gewicht = Gewicht", "Nur die Kontur = Kontur",
                                               "Kontur, klein geschrieben = kontur"}));
  // The index folder is shown as it is given.
  dialog.setIndexFolder("cat/Normteile/Schrauben", PString(user_.path()));
  EXPECT_EQ(child<QLineEdit>(&dialog, "txtIndexFolder")->text(), "cat/Normteile/Schrauben");
}

TEST_F(duplicateOptionsTest, StoredSettingsFillTheFormWhereTheyAreValid) {
  const QString name = QString::fromUtf8("Dubletten Report");
  const struct {
    QList<QPair<const char*, const char*>> stored;
    optionsS shown;
    bool linesBox;  // "chkSearchLines" checked
  } cases[] = {
      // First use: the first template, the form's numbers, the box of lines checked.
      {{}, {name, "Gewicht", 90, 10, false, false}, true},
      {{{"SearchTemplate", "kontur"},
        {"Threshold", "75"},
        {"MaxResults", "25"},
        {"SearchLines", "1"},
        {"SearchSourceLines", "1"}},
       {name, "kontur", 75, 25, true, true},
       false},
      {{{"SearchLines", "0"}, {"SearchSourceLines", "0"}}, {name, "Gewicht", 90, 10, false, false}, true},
      // Template names compare with regard to case; one for the preview images is not offered.
      {{{"SearchTemplate", "KONTUR"}}, {name, "Gewicht", 90, 10, false, false}, true},
      {{{"SearchTemplate", "Form"}}, {name, "Gewicht", 90, 10, false, false}, true},
      // Numbers outside their ranges leave the form's.
      {{{"Threshold", "0"}, {"MaxResults", "0"}}, {name, "Gewicht", 90, 10, false, false}, true},
      {{{"Threshold", "150"}, {"MaxResults", "1001"}}, {name, "Gewicht", 90, 10, false, false}, true},
      {{{"Threshold", "-5"}, {"MaxResults", "viel"}}, {name, "Gewicht", 90, 10, false, false}, true},
      {{{"Threshold", "100"}, {"MaxResults", "1000"}}, {name, "Gewicht", 100, 1000, false, false}, true},
      {{{"Threshold", "1"}, {"MaxResults", "1"}}, {name, "Gewicht", 1, 1, false, false}, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    useUserFolder(QString("case%1").arg(++n));
    if (!c.stored.isEmpty()) storeSettings(c.stored);
    duplicateOptionsDialogC dialog;
    setIndex(dialog);
    EXPECT_EQ(optionsOf(dialog), c.shown);
    EXPECT_EQ(child<QCheckBox>(&dialog, "chkSearchLines")->isChecked(), c.linesBox);
  }
}

TEST_F(duplicateOptionsTest, OkWritesTheSettingsAndTheGettersFollowTheForm) {
  storeSettings({{"SearchLines", "0"}, {"Threshold", "80"}});
  ModalDriver driver;
  driver.answer([](QWidget* modal) {
    // Stored "SearchLines" 0: the box is checked, and stays so.
    EXPECT_TRUE(child<QCheckBox>(modal, "chkSearchLines")->isChecked());
    child<QLineEdit>(modal, "txtReportName")->setText("Flansche");
    auto* templates = child<QComboBox>(modal, "cbSearchTemplates");
    templates->setCurrentIndex(templates->findData("kontur"));
    child<QSpinBox>(modal, "sbThreshold")->setValue(65);
    child<QSpinBox>(modal, "sbMaxResults")->setValue(7);
    child<QCheckBox>(modal, "chkSearchSourceLines")->setChecked(true);
    clickOk(modal);
  });
  {
    duplicateOptionsDialogC dialog;
    setIndex(dialog);
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(optionsOf(dialog), (optionsS{"Flansche", "kontur", 65, 7, false, true}));
  }
  EXPECT_EQ(driver.answered(), QStringList({"Dubletten- Report erstellen"}));
  const struct {
    const char* key;
    const char* value;
  } stored[] = {{"SearchTemplate", "kontur"},
                {"Threshold", "65"},
                {"MaxResults", "7"},
                {"SearchLines", "0"},
                {"SearchSourceLines", "1"}};
  for (const auto& s : stored) EXPECT_EQ(storedSetting(s.key), s.value) << s.key;
  // Neither the name nor the variables are kept.
  EXPECT_EQ(storedSetting("ReportName"), "(none)");

  duplicateOptionsDialogC again;
  setIndex(again);
  EXPECT_EQ(optionsOf(again), (optionsS{"Dubletten Report", "kontur", 65, 7, false, true}));
  // Cancel writes nothing; 0 is written as it stands and not taken on the next opening.
  child<QSpinBox>(&again, "sbThreshold")->setValue(0);
  child<QCheckBox>(&again, "chkSearchLines")->setChecked(false);
  again.reject();
  EXPECT_EQ(storedSetting("Threshold"), "65");
  again.accept();
  EXPECT_EQ(storedSetting("Threshold"), "0");
  EXPECT_EQ(storedSetting("SearchLines"), "1");
  EXPECT_TRUE(again.getSearchLines());
  duplicateOptionsDialogC third;
  setIndex(third);
  EXPECT_EQ(third.getThreshold(), 90);
  EXPECT_TRUE(third.getSearchLines());
}

TEST_F(duplicateOptionsTest, TheVariablesDialogReplacesTheVariablesAndTheirSummary) {
  // The search settings of the index node's data path, read in the default section.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(dataFile("customvariables/search.cfg")),
                          user_.filePath("search.cfg")));
  unsetenv("TAVORIN_LANGUAGE");
  duplicateOptionsDialogC dialog;
  setIndex(dialog);
  dialog.setIndexFolder("cat/Normteile", PString(user_.path()));
  auto* summary = child<QLineEdit>(&dialog, "txtUserVariables");
  const QList<ReportVariableC> two = {ReportVariableC("x", "A", "mm", "erp"),
                                      ReportVariableC("y", "B", "", "erp")};
  // Each run of the variables dialog: what it opens with, what it ends with, and the summary.
  const struct {
    int opened;  // the number of rows it opens with
    QList<ReportVariableC> given;
    QDialogButtonBox::StandardButton button;
    int kept;  // the variables afterwards
    const char* text;
    const char* toolTip;
  } runs[] = {
      {0, two, QDialogButtonBox::Ok, 2, "A = x [mm]; B = y", "A = x [mm]\r\nB = y"},
      // Cancel changes nothing.
      {2,
       {ReportVariableC("z", "C", "", "erp")},
       QDialogButtonBox::Cancel,
       2,
       "A = x [mm]; B = y",
       "A = x [mm]\r\nB = y"},
      {2, {}, QDialogButtonBox::Ok, 0, "", ""},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.text);
    ModalDriver driver;
    driver.answer(variablesDialogAnswer(r.opened, r.given, r.button));
    child<QPushButton>(&dialog, "btnEditVariables")->click();
    EXPECT_EQ(driver.answered(), QStringList({"Benutzerdefinierte Variablen"}));
    EXPECT_EQ(summary->text(), r.text);
    EXPECT_EQ(summary->toolTip(), r.toolTip);
    EXPECT_EQ(dialog.getVariables().size(), r.kept);
  }
}

TEST_F(duplicateOptionsTest, WithoutItsFormIsEmptyAndAnswersTheDefaults) {
  storeSettings({{"Threshold", "75"}});
  {
    duplicateOptionsDialogC dialog("forms:missing.ui");
    EXPECT_EQ(dialog.objectName(), "dlgDuplicateOptions");
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    EXPECT_TRUE(dialog.findChildren<QWidget*>().isEmpty());
    setIndex(dialog);
    dialog.setIndexFolder("cat/Normteile", PString(user_.path()));
    dialog.loadSettings();
    EXPECT_EQ(optionsOf(dialog), (optionsS{"", "", 50, 10, false, false}));
    EXPECT_TRUE(dialog.getVariables().isEmpty());
    dialog.OnAccept();
  }
  EXPECT_FALSE(QFile::exists(user_.filePath("windows.cfg")));
  EXPECT_EQ(storedSetting("Threshold"), "75");
  EXPECT_EQ(storedSetting("SearchLines"), "(none)");
}

}  // namespace
