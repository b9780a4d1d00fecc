// The per-user report store: the running numbers and safe names of report folders, the lists of
// "reports.cfg" (read back with the core's configuration class after each step), the queries and
// the deletion, which touches nothing but a folder the store lists.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <string>

#include "manager/ReportManagerC.h"
#include "quilcore/PConfig.h"
#include "reportTestSupport.h"

namespace {

// A list one value a line, as failures show it.
std::string lines(const QStringList& values) { return values.join('\n').toStdString(); }
std::string lines(const PStringList& values) {
  QStringList list;
  for (const PString& value : values) list << value.toQString();
  return lines(list);
}

// The entries of a folder, one a line.
std::string entriesOf(const QString& folder) {
  return lines(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name));
}

PStringList texts(const QStringList& values) {
  PStringList list;
  for (const QString& value : values) list.append(value);
  return list;
}

// What "reports.cfg" holds for one class: the three numbered lists.
struct classBlockS {
  QStringList names;
  QStringList paths;
  QStringList indexPaths;
};

class reportStoreTest : public reportHostTest {
 protected:
  QString user() const { return QDir::fromNativeSeparators(user_.path()); }
  QString store(const QString& name = {}) const { return user() + "/Reports/" + name; }
  QString config() const { return manager_.getConfigPath().toQString(); }

  // Adds a report and answers its path (empty when addReport failed).
  std::string add(const char* classId, const QString& name, const QString& indexPath = "GEN/F1") {
    ReportDescriptor descriptor(classId);
    descriptor.name = name;
    descriptor.indexPath = indexPath;
    return manager_.addReport(classId, descriptor) ? descriptor.path.toQString().toStdString() : "";
  }

  // The class's block and the last running number as the file holds them.
  void expectStored(const char* classId, const classBlockS& expected, const char* lastIndex) {
    const PConfig back(manager_.getConfigPath(), true);
    PStringList values;
    back.GetNumberedKeyValues("Name", classId, values, -1);
    EXPECT_EQ(lines(values), lines(expected.names)) << classId << " Name";
    back.GetNumberedKeyValues("Path", classId, values, -1);
    EXPECT_EQ(lines(values), lines(expected.paths)) << classId << " Path";
    back.GetNumberedKeyValues("IndexPath", classId, values, -1);
    EXPECT_EQ(lines(values), lines(expected.indexPaths)) << classId << " IndexPath";
    // No numbered key stays beyond the lists.
    for (const char* key : {"Name", "Path", "IndexPath"}) {
      const PString beyond = QString("%1.%2").arg(key).arg(expected.paths.size() + 1);
      EXPECT_EQ(back.getItemValue(beyond, classId, "none"), "none") << classId << " " << key;
    }
    EXPECT_EQ(back.getItemValue("LastIndex", "ReportManagerSettings", "none"), lastIndex);
  }

  // What the queries give for the class, as the three lists.
  static classBlockS listed(const QList<ReportDescriptor>& descriptors, const char* classId) {
    classBlockS block;
    for (const ReportDescriptor& d : descriptors) {
      EXPECT_EQ(d.getReportClass(), classId);
      block.names << d.name.toQString();
      block.paths << d.path.toQString();
      block.indexPaths << d.indexPath.toQString();
    }
    return block;
  }

  void expectListed(const char* classId, const classBlockS& expected) {
    const classBlockS got = listed(manager_.getReports(classId), classId);
    EXPECT_EQ(lines(got.names), lines(expected.names)) << classId;
    EXPECT_EQ(lines(got.paths), lines(expected.paths)) << classId;
    EXPECT_EQ(lines(got.indexPaths), lines(expected.indexPaths)) << classId;
  }

  // Sets entries of "reports.cfg" the way a user editing it would.
  void editConfig(const std::function<void(PConfig&)>& edit) {
    ASSERT_TRUE(QDir().mkpath(store()));
    PConfig config(manager_.getConfigPath(), true);
    edit(config);
    ASSERT_TRUE(config.WriteConfigFile());
  }

  // Every entry below the user folder but "reports.cfg", links not followed.
  std::string userTree() const {
    QStringList entries;
    QDirIterator it(user(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString name = QDir(user()).relativeFilePath(it.next());
      if (name != "Reports/reports.cfg") entries << name;
    }
    entries.sort();
    return lines(entries);
  }

  static void touch(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  ReportManagerC manager_;
};

TEST_F(reportStoreTest, RunningNumbersGrowOverAllClassesAndAreNeverReused) {
  EXPECT_EQ(add("MakeOrBuy", "Pumps", "GEN/F1"), "1_Pumps");
  EXPECT_TRUE(QFileInfo(store("MakeOrBuy/1_Pumps")).isDir());
  expectStored("MakeOrBuy", {{"Pumps"}, {"1_Pumps"}, {"GEN/F1"}}, "1");
  EXPECT_TRUE(manager_.deleteReport("MakeOrBuy", "1_Pumps"));
  EXPECT_FALSE(QFileInfo::exists(store("MakeOrBuy/1_Pumps")));
  expectStored("MakeOrBuy", {}, "1");
  EXPECT_EQ(add("Duplicates", "Flansche", "GEN/F2"), "2_Flansche");
  expectStored("Duplicates", {{"Flansche"}, {"2_Flansche"}, {"GEN/F2"}}, "2");
  expectStored("MakeOrBuy", {}, "2");
}

TEST_F(reportStoreTest, EntriesOfTheCandidateNameAreSkippedAndTheNumberUsedIsStored) {
  ASSERT_TRUE(QDir().mkpath(store("MakeOrBuy/1_Pumps")));
  touch(store("MakeOrBuy/2_Pumps"));
  ASSERT_TRUE(QFile::link(store("nowhere"), store("MakeOrBuy/3_Pumps")));
  EXPECT_EQ(add("MakeOrBuy", "Pumps"), "4_Pumps");
  expectStored("MakeOrBuy", {{"Pumps"}, {"4_Pumps"}, {"GEN/F1"}}, "4");
  EXPECT_EQ(add("Kanban", "Pumps"), "5_Pumps") << "another class folder has no 5_Pumps either";
}

// A running number the file gives that cannot be counted on from starts the count anew.
TEST_F(reportStoreTest, ALastIndexThatCannotBeCountedOnStartsTheCountAnew) {
  for (const char* last : {"9223372036854775807", "-5", "x"}) {
    SCOPED_TRACE(last);
    ASSERT_TRUE(QDir(store("")).removeRecursively());
    editConfig([&](PConfig& c) { c.setItemValue("LastIndex", "ReportManagerSettings", last); });
    EXPECT_EQ(add("MakeOrBuy", "Pumps"), "1_Pumps");
  }
}

TEST_F(reportStoreTest, NamesAreMadeSafeForTheFolderCharacterByCharacter) {
  editConfig([](PConfig& c) { c.setItemValue("LastIndex", "ReportManagerSettings", "7"); });
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {
      {"Welle 20/30", "8_Welle 20_30"},
      {"a:b*c?.d", "9_a_b_c__d"},
      {"Müller", "10_Müller"},
      {"/:*", "11____"},
      {"Mutter (M8) - neu_2", "12_Mutter (M8) - neu_2"},
      {"Ø 20²\t€", "13_Ø 20²__"},
      {"\U0001D400x", "14_\U0001D400x"},  // a letter beyond the basic plane is one character
      {"a\\b\"c<d>e|f", "15_a_b_c_d_e_f"},
      {"Rest  ", "16_Rest"},  // blanks at the end would not survive the file's values
      {"", "17_"},
  };
  QStringList names;
  QStringList folders;
  QStringList indexPaths;
  for (const auto& c : cases) {
    const QString folder = QString::fromUtf8(c.folder);
    EXPECT_EQ(add("MakeOrBuy", QString::fromUtf8(c.name)), c.folder) << c.name;
    EXPECT_TRUE(QFileInfo(store("MakeOrBuy/" + folder)).isDir()) << c.folder;
    EXPECT_EQ(manager_.getGlobalPath("MakeOrBuy", folder).toQString().toStdString(),
              store("MakeOrBuy/" + folder).toStdString());
    names << QString::fromUtf8(c.name).trimmed();
    folders << folder;
    indexPaths << "GEN/F1";
  }
  expectStored("MakeOrBuy", {names, folders, indexPaths}, "17");
  // Every folder is found again by its stored path and goes with its report.
  for (const QString& folder : folders) EXPECT_TRUE(manager_.deleteReport("MakeOrBuy", folder));
  EXPECT_EQ(entriesOf(store("MakeOrBuy")), "");
}

TEST_F(reportStoreTest, ReportsOfOneNameAreTwoAndTheMiddleOfThreeGoesWithoutAStaleKey) {
  ASSERT_EQ(add("SupplierSearch", "Lager", "GEN/A"), "1_Lager");
  ASSERT_EQ(add("SupplierSearch", "Lager", "GEN/B"), "2_Lager");
  ASSERT_EQ(add("SupplierSearch", "Halle", "GEN/B"), "3_Halle");
  const classBlockS all = {
      {"Lager", "Lager", "Halle"}, {"1_Lager", "2_Lager", "3_Halle"}, {"GEN/A", "GEN/B", "GEN/B"}};
  expectListed("SupplierSearch", all);
  const struct {
    const char* key;
    QList<ReportDescriptor> found;
    QStringList paths;
  } queries[] = {
      {"Name Lager", manager_.getReportsByName("SupplierSearch", "Lager"), {"1_Lager", "2_Lager"}},
      {"Name lager", manager_.getReportsByName("SupplierSearch", "lager"), {}},
      {"Path 3_Halle", manager_.getReportsByPath("SupplierSearch", "3_Halle"), {"3_Halle"}},
      {"IndexPath GEN/B", manager_.getReportsByIndexPath("SupplierSearch", "GEN/B"), {"2_Lager", "3_Halle"}},
      {"IndexPath GEN", manager_.getReportsByIndexPath("SupplierSearch", "GEN"), {}},
      {"Name of another class", manager_.getReportsByName("Kanban", "Lager"), {}},
  };
  for (const auto& q : queries)
    EXPECT_EQ(lines(listed(q.found, "SupplierSearch").paths), lines(q.paths)) << q.key;

  EXPECT_TRUE(manager_.deleteReport("SupplierSearch", "2_Lager"));
  const classBlockS left = {{"Lager", "Halle"}, {"1_Lager", "3_Halle"}, {"GEN/A", "GEN/B"}};
  expectStored("SupplierSearch", left, "3");
  expectListed("SupplierSearch", left);
  EXPECT_EQ(entriesOf(store("SupplierSearch")), "1_Lager\n3_Halle");
}

TEST_F(reportStoreTest, ListsOfDifferentLengthsGiveEmptyQueriesAndStayAsTheyAre) {
  editConfig([](PConfig& c) {
    c.SetNumberedKeyValues("Name", "CostMockup", texts({"Lager", "Halle"}), -1);
    c.SetNumberedKeyValues("Path", "CostMockup", texts({"1_Lager", "2_Halle"}), -1);
    c.SetNumberedKeyValues("IndexPath", "CostMockup", texts({"GEN/A"}), -1);
  });
  EXPECT_TRUE(manager_.getReports("CostMockup").isEmpty());
  EXPECT_TRUE(manager_.getReportsByName("CostMockup", "Lager").isEmpty());
  EXPECT_TRUE(manager_.getReportsByPath("CostMockup", "1_Lager").isEmpty());
  EXPECT_TRUE(manager_.getReportsByIndexPath("CostMockup", "GEN/A").isEmpty());
  EXPECT_EQ(add("CostMockup", "Neu", "GEN/C"), "1_Neu");
  expectStored("CostMockup", {{"Lager", "Halle", "Neu"}, {"1_Lager", "2_Halle", "1_Neu"}, {"GEN/A", "GEN/C"}},
               "1");
  EXPECT_TRUE(manager_.getReports("CostMockup").isEmpty());
}

TEST_F(reportStoreTest, NumbersLeftBeyondAGapNeverJoinTheLists) {
  // An edited file: the reports at the third position are gone, those at the fourth and fifth
  // stay behind the gap.
  editConfig([](PConfig& c) {
    for (const char* key : {"Name", "Path", "IndexPath"}) {
      c.SetNumberedKeyValues(key, "Kanban", texts({"1_Lager", "2_Halle"}), -1);
      c.setItemValue(QString("%1.4").arg(key), "Kanban", "4_Alt");
      c.setItemValue(QString("%1.5").arg(key), "Kanban", "5_Alt");
    }
    c.setItemValue("LastIndex", "ReportManagerSettings", "5");
  });
  EXPECT_EQ(add("Kanban", "Neu", "GEN/N"), "6_Neu");
  expectStored(
      "Kanban",
      {{"1_Lager", "2_Halle", "Neu"}, {"1_Lager", "2_Halle", "6_Neu"}, {"1_Lager", "2_Halle", "GEN/N"}}, "6");
  EXPECT_EQ(add("Kanban", "Neuer", "GEN/M"), "7_Neuer");
  const classBlockS four = {{"1_Lager", "2_Halle", "Neu", "Neuer"},
                            {"1_Lager", "2_Halle", "6_Neu", "7_Neuer"},
                            {"1_Lager", "2_Halle", "GEN/N", "GEN/M"}};
  expectStored("Kanban", four, "7");
  expectListed("Kanban", four);
}

TEST_F(reportStoreTest, WithoutTheFileQueriesAreEmptyAndDeletingTouchesNothing) {
  ASSERT_TRUE(QDir().mkpath(store("MakeOrBuy/1_Pumps")));
  EXPECT_TRUE(manager_.getReports("MakeOrBuy").isEmpty());
  EXPECT_TRUE(manager_.getReportsByPath("MakeOrBuy", "1_Pumps").isEmpty());
  EXPECT_FALSE(manager_.deleteReport("MakeOrBuy", "1_Pumps"));
  EXPECT_TRUE(QFileInfo(store("MakeOrBuy/1_Pumps")).isDir());
  EXPECT_FALSE(QFileInfo::exists(config()));
}

TEST_F(reportStoreTest, DeletingRemovesOnlyAFolderTheClassListsInsideTheClassFolder) {
  ASSERT_EQ(add("MakeOrBuy", "Pumps"), "1_Pumps");
  touch(store("MakeOrBuy/1_Pumps/index.html"));
  touch(store("MakeOrBuy/unlisted/index.html"));
  touch(store("Other/keep.html"));
  touch(store("Duplicates/2_Flansche/index.html"));
  touch(user() + "/outside/keep.txt");
  ASSERT_TRUE(QFile::link(user() + "/outside", store("MakeOrBuy/3_Link")));
  // Paths a hand-edited file may list: none of them names a folder of the class folder.
  const QStringList unsafe = {"..", "../Other", user() + "/outside", ".", "", "3_Link", "a/../../Other"};
  editConfig([&](PConfig& c) {
    c.SetNumberedKeyValues("Name", "MakeOrBuy", texts(QStringList{"Pumps"} + unsafe), -1);
    c.SetNumberedKeyValues("Path", "MakeOrBuy", texts(QStringList{"1_Pumps"} + unsafe), -1);
    c.SetNumberedKeyValues("IndexPath", "MakeOrBuy", texts(QStringList{"GEN/F1"} + unsafe), -1);
  });
  const std::string before = userTree();
  for (const QString& path : unsafe + QStringList{"unlisted", "../Duplicates/2_Flansche"}) {
    const QString expected = path == "unlisted" ? store("MakeOrBuy/unlisted") : QString();
    EXPECT_EQ(manager_.getGlobalPath("MakeOrBuy", path).toQString().toStdString(), expected.toStdString())
        << path.toStdString();
    EXPECT_TRUE(manager_.deleteReport("MakeOrBuy", path)) << path.toStdString();
    EXPECT_EQ(userTree(), before) << path.toStdString();
  }
  // The unsafe entries went from the list; the report stays with its folder until it is deleted.
  expectStored("MakeOrBuy", {{"Pumps"}, {"1_Pumps"}, {"GEN/F1"}}, "1");
  EXPECT_TRUE(manager_.deleteReport("MakeOrBuy", "1_Pumps"));
  QStringList after = QString::fromStdString(before).split('\n');
  after.removeAll("Reports/MakeOrBuy/1_Pumps");
  after.removeAll("Reports/MakeOrBuy/1_Pumps/index.html");
  EXPECT_EQ(userTree(), lines(after));
}

TEST_F(reportStoreTest, AFolderThatCannotBeMadeRecordsNothing) {
  const QString longName(300, QLatin1Char('x'));  // beyond the longest name a folder may have
  const struct {
    const char* what;
    const char* blocker;  // a file where a folder of the store belongs
    bool configFolder;    // "reports.cfg" is a folder, so the file cannot be written
    QString name;
  } cases[] = {
      {"no reports folder", "Reports", false, "Pumps"},
      {"no class folder", "Reports/MakeOrBuy", false, "Pumps"},
      {"no report folder", nullptr, false, longName},
      {"no file", nullptr, true, "Pumps"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(QDir(user()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(user()));
    if (c.blocker) touch(user() + "/" + c.blocker);
    if (c.configFolder) {
      ASSERT_TRUE(QDir().mkpath(config()));
    }
    ReportDescriptor descriptor("MakeOrBuy");
    descriptor.name = c.name;
    EXPECT_FALSE(manager_.addReport("MakeOrBuy", descriptor)) << c.what;
    EXPECT_EQ(descriptor.path, "") << c.what;
    EXPECT_FALSE(QFileInfo(config()).isFile()) << c.what;
    EXPECT_EQ(entriesOf(store("MakeOrBuy")), "") << c.what << ": no report folder stays";
  }
}

TEST_F(reportStoreTest, TheCreationDateIsThatOfTheIndexPageAndNullWithoutIt) {
  ASSERT_EQ(add("Kanban", "Lager"), "1_Lager");
  ReportDescriptor descriptor = manager_.getReports("Kanban").value(0, ReportDescriptor("Kanban"));
  EXPECT_TRUE(descriptor.getCreationDate().isNull());
  const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
  touch(store("Kanban/1_Lager/index.html"));
  const QDateTime created = descriptor.getCreationDate();
  EXPECT_TRUE(created.isValid());
  EXPECT_GE(created, before);
  EXPECT_LE(created, QDateTime::currentDateTime().addSecs(2));
  // A path that names no folder of the class gives no date, even when a page lies there.
  touch(store("index.html"));
  descriptor.path = "..";
  EXPECT_TRUE(descriptor.getCreationDate().isNull());
}

}  // namespace
