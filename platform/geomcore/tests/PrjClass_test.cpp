/*
 * Checks how class systems are read from catalog nodes and from categories.prj files, and how a
 * catalog's class settings supply country names, class nodes and previews. The lookup helper tries
 * the node's own class data first and then a file, and the branch test runs both catalogs and a
 * failing lookup through it. The other tests query the settings of an index directly or feed
 * malformed files to the loader. Each index stays in a local owner for the whole test, because the
 * nodes and settings taken from it are used as raw pointers.
 */
#include "geomcore/PrjClass.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>

#include "geomcore/geomcoreCatalog.h"
#include "geomcoreTestSupport.h"

namespace {

PString text(const char* value) { return PString(QString::fromUtf8(value)); }

// The class system "countryconnection" of a catalog as the supplier pages find it: the node's own
// classification data, else the categories.prj of its group's folder (or its own); null when
// neither holds it.
std::unique_ptr<PrjClassClassSys> countrySystem(const IndexTreeNodeC& catalog, std::string& message) {
  // A node without class data ends the search at once: the file is not tried and message stays as
  // it was.
  const PRefPtr<PrjClass> data = catalog.getPrjClass();
  if (data.isNull()) return nullptr;
  const int own = data->ClassList().Find(text("countryconnection"));
  // Find gives -1 for a missing name, otherwise the position that Item takes. The result is a copy
  // here and below, where the scanned data is a local that ends with this function.
  if (own != -1) return std::make_unique<PrjClassClassSys>(*data->ClassList().Item(own));
  const IndexTreeNodeC* parent = catalog.getParent();
  const QString folder =
      parent && parent->isGroup() ? parent->getResolvedDirectory() : catalog.getResolvedDirectory();
  PrjFile file;
  PrjClass scanned;
  // A failed load only records its message. The scan that follows refuses such a file, so the
  // caller gets null together with the reason.
  if (!file.Load(PString(folder + "/categories.prj"))) message = file.getMessage();
  if (!scanned.ScanClassSystem(file)) return nullptr;
  const int found = scanned.ClassList().Find(text("countryconnection"));
  return found != -1 ? std::make_unique<PrjClassClassSys>(*scanned.ClassList().Item(found)) : nullptr;
}

TEST(classification, BranchesInlineAndInTheGroupsFile) {
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(catalogSamples + "small.catalog");
  struct branchS {
    const char* country;
    const char* classId;
    const char* ident;
    const char* email;
  };
  struct caseS {
    const char* catalog;
    std::vector<branchS> branches;
  };
  // Country code and class ID are listed apart because they can differ in spelling: the Basel
  // branch has the country "ch" but the class ID "CH".
  const caseS cases[] = {
      {"cat/Normteile",
       {{"DE", "DE", "Nord", "nord@normteile.example"}, {"DE", "DE", "Süd", "sued@normteile.example"}}},
      {"cat/Hersteller/Acme",
       {{"AT", "AT", "Wien", "wien@acme.example"}, {"ch", "CH", "Basel", "basel@acme.example"}}},
  };
  for (const caseS& c : cases) {
    std::string message;
    const std::unique_ptr<PrjClassClassSys> system = countrySystem(*index->findNode(c.catalog), message);
    ASSERT_NE(system, nullptr) << c.catalog << ": " << message;
    EXPECT_EQ(system->getName(), "countryconnection");
    // The loop indexes the expected branches with the same n, so a differing count has to stop the
    // test first.
    ASSERT_EQ(system->Count(), static_cast<int>(c.branches.size())) << c.catalog;
    for (int n = 0; n < system->Count(); ++n) {
      const PrjClassClassInfo& branch = system->Item(n);
      EXPECT_EQ(branch.getCountryCode(), QString::fromUtf8(c.branches[n].country)) << c.catalog << n;
      EXPECT_EQ(branch.getClassId(), QString::fromUtf8(c.branches[n].classId)) << c.catalog << n;
      EXPECT_EQ(branch.getIdentText(), QString::fromUtf8(c.branches[n].ident)) << c.catalog << n;
      PrjClassClassVar variable;
      ASSERT_TRUE(branch.findClassVariable(text("EMAIL"), variable, 0)) << c.catalog << n;
      EXPECT_EQ(variable.getValue(), QString::fromUtf8(c.branches[n].email));
      // Filled beforehand to show that a failed search leaves the variable alone: its value is
      // still "y" after both misses. The second miss also shows that variable names are
      // case-sensitive, as "EMAIL" was found just above.
      PrjClassClassVar untouched("x", "y");
      EXPECT_FALSE(branch.findClassVariable(text("FAX"), untouched, 0));
      EXPECT_FALSE(branch.findClassVariable(text("email"), untouched, 0));
      EXPECT_EQ(untouched.getValue(), "y");
    }
  }
  std::string unused;
  const std::unique_ptr<PrjClassClassSys> acme =
      countrySystem(*index->findNode("cat/Hersteller/Acme"), unused);
  ASSERT_NE(acme, nullptr);
  PrjClassClassVar street;
  ASSERT_TRUE(acme->Item(0).findClassVariable(text("STREET"), street, 0));
  EXPECT_EQ(street.getValue(), QString::fromUtf8("Ringstraße 1"));

  // Class data without the class system and no categories.prj beside it: no class system.
  std::string message;
  EXPECT_EQ(countrySystem(*index->findNode("cat/Eigenteile"), message), nullptr);
  // Null alone would also come from a node without class data; the message proves that the search
  // went on to the file.
  EXPECT_EQ(message, catalogSamples + "parts/categories.prj: the file cannot be opened: no such file");
  // A node without class data has none.
  EXPECT_TRUE(index->findNode("cat/Normteile/Schrauben")->getPrjClass().isNull());
}

TEST(classification, CountryNamesFromTheClassSettings) {
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(catalogSamples + "small.catalog");
  const IndexTreeClassSystemSettingsC* countries =
      index->getClassSystemSettings(PString(QString("%1/%2").arg("cls", "countryconnection")));
  ASSERT_NE(countries, nullptr);
  struct caseS {
    const char* code;
    const char* german;
    const char* english;
  };
  // The mixed spellings are deliberate: "at" and "Ch" must find their classes too, so codes are
  // matched without regard to case, unlike the variable names of a branch.
  const caseS cases[] = {
      {"DE", "Deutschland", "Germany"}, {"at", "Österreich", "Austria"}, {"Ch", "Schweiz", "Switzerland"}};
  for (const caseS& c : cases) {
    const IndexTreeNodeC* node = countries->findNode(text(c.code));
    ASSERT_NE(node, nullptr) << c.code;
    EXPECT_EQ(node->getShortDesc("de"), QString::fromUtf8(c.german));
    EXPECT_EQ(node->getShortDesc("en"), QString::fromUtf8(c.english));
    EXPECT_EQ(node->getKind(), IndexTreeNodeC::kindClass);
  }
  EXPECT_EQ(countries->findNode(text("FR")), nullptr);
  EXPECT_EQ(index->getClassSystemSettings(text("cls/other")), nullptr);
  // The key needs both parts, "cls/" and the system's name; the name alone finds nothing.
  EXPECT_EQ(index->getClassSystemSettings(text("countryconnection")), nullptr);
  // The class nodes stand outside the tree.
  EXPECT_EQ(index->findNode("cls/countryconnection/DE"), nullptr);
}

TEST(classification, TheClassSystemIsANodeWhoseChildrenAreItsClasses) {
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(catalogSamples + "small.catalog");
  const IndexTreeClassSystemSettingsC* countries =
      index->getClassSystemSettings(text("cls/countryconnection"));
  ASSERT_NE(countries, nullptr);
  // The path of the class system itself leads to a node, although the longer path of a class below
  // it, such as cls/countryconnection/DE, gives null from the same findNode.
  IndexTreeNodeC* system = index->findNode("cls/countryconnection");
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system, countries->getSystemNode());
  EXPECT_EQ(system->getKind(), IndexTreeNodeC::kindClass);
  QStringList classes;
  for (IndexTreeNodeC* child : system->getChilds()) {
    EXPECT_EQ(child->getParent(), system);
    // The child list and the search by name must lead to the same node object, not to equal
    // copies.
    EXPECT_EQ(child, countries->findNode(PString(child->getName())));
    classes << child->getClassId() + "=" + child->getBaseTreePath();
  }
  EXPECT_EQ(classes, QStringList({"DE=cls/countryconnection/DE", "AT=cls/countryconnection/AT",
                                  "CH=cls/countryconnection/CH"}));
  // A class's preview, resolved against the fixture's folder.
  const std::unique_ptr<IndexTreeC> flags = geomcoreReadCatalogText(
      R"(CATROOT( NAME("cat") CLASSSETTINGS( NAME("c") CLASS( NAME("DE") PREVIEW("flags/de.png") ) CLASS( NAME("AT") ) ) ))",
      "/data");
  ASSERT_EQ(flags->getMessage(), "");
  const IndexTreeClassSystemSettingsC* c = flags->getClassSystemSettings(text("cls/c"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->findNode(text("DE"))->getPreviewPath(), "/data/flags/de.png");
  EXPECT_EQ(c->findNode(text("DE"))->getPreviewPath(3, 1), "/data/flags/de.png");
  // A class without PREVIEW gives an empty path, not the bare folder "/data".
  EXPECT_EQ(c->findNode(text("AT"))->getPreviewPath(), "");
  // Only by tree path, and not among the tree's nodes.
  EXPECT_EQ(index->findNode("cls/countryconnection", IndexTreeC::searchByClassTreeName), nullptr);
  EXPECT_EQ(index->findNode("cls/other"), nullptr);
  for (const IndexTreeNodeC* node : index->getAllNodes()) EXPECT_NE(node, system);
}

TEST(classification, RefusedFilesAreNotScanned) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct caseS {
    const char* text;
    const char* message;  // after the path and ": "
  };
  // One text for each way to be refused: two top-level blocks, a wrong top-level block, a class
  // without a name, and an open bracket. In the last, the two closing brackets end NAME and
  // CLASSSYS, which leaves the one after the eight letters of PRJCLASS, at column 9.
  const caseS cases[] = {
      {"PRJCLASS() PRJCLASS()", "the text holds no single top-level PRJCLASS"},
      {"CLASSSYS( NAME(\"c\") )", "the text holds no single top-level PRJCLASS"},
      {"PRJCLASS( CLASSSYS( NAME(\"c\") CLASS() ) )", "PRJCLASS, CLASSSYS 1, CLASS 1: NAME is missing"},
      {"PRJCLASS( CLASSSYS( NAME(\"c\") )", "line 1, column 9: '(' is not closed"},
  };
  for (const caseS& c : cases) {
    const std::string path = dir.filePath("categories.prj").toStdString();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Load reads it. Opening it also empties the file of the previous case.
    std::ofstream(path) << c.text;
    PrjFile file;
    EXPECT_FALSE(file.Load(PString(QString::fromStdString(path)))) << c.text;
    EXPECT_EQ(file.getMessage(), path + ": " + c.message) << c.text;
    PrjClass data;
    EXPECT_FALSE(data.ScanClassSystem(file)) << c.text;
    EXPECT_EQ(data.ClassList().Count(), 0) << c.text;
  }
  // A file object that never loaded anything is refused like one whose load failed.
  PrjClass data;
  EXPECT_FALSE(data.ScanClassSystem(PrjFile()));
}

}  // namespace
