/*
 * Reads catalog texts and files into an index tree and checks its lookups, its nodes' fields and
 * its messages. A reader hands back an index even when it refuses the text: the message then says
 * why and the tree is empty, so the tests look at the message first. Nodes are found by tree path,
 * by the name of the class tree, or by the pair of classification and class id, which several
 * nodes may share. Most tests own a separate index; one works on the shared instance and reloads
 * it from another file.
 */
#include "geomcore/IndexTreeC.h"
#include "geomcore/prxLinkDbIfaceC.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "geomcore/geomcoreCatalog.h"
#include "geomcoreTestSupport.h"

namespace {

const std::string smallCatalog = catalogSamples + "small.catalog";

// An empty message is the sign of a successful read. The caller owns the index, and the node
// pointers it gets from it are valid only as long as it keeps it.
std::unique_ptr<IndexTreeC> readSmall() {
  std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(smallCatalog);
  EXPECT_EQ(index->getMessage(), "");
  return index;
}

// Keeps the order of the list, so comparing the result also checks the order of the nodes.
std::vector<QString> pathsOf(const IndexTreeNodeListC& nodes) {
  std::vector<QString> paths;
  for (const IndexTreeNodeC* node : nodes) paths.push_back(node->getBaseTreePath());
  return paths;
}

TEST(catalogIndex, SampleDumpsAsExpected) {
  const std::unique_ptr<IndexTreeC> index = readSmall();
  ASSERT_NE(index->getRoot(), nullptr);
  expectDumpOfFile(geomcoreDumpCatalog(*index), catalogSamples + "small.dump");
}

TEST(catalogIndex, RefusedTextsGiveAnEmptyIndexAndAMessage) {
  const caseFileC file("catalog_refused.psx");
  // Without this check an empty case file would pass, since the loop would have nothing to
  // compare.
  ASSERT_FALSE(file.cases().empty());
  for (const caseS& c : file.cases()) {
    const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogText(c.text, "");
    // A refused text leaves no half-read tree behind, and a lookup in the empty index answers null
    // instead of failing.
    EXPECT_EQ(index->getRoot(), nullptr) << c.name;
    EXPECT_TRUE(index->getAllNodes().empty()) << c.name;
    EXPECT_EQ(index->findNode("cat"), nullptr) << c.name;
    metaTreePtrT expected = nullptr;
    // The expected message is the first child of the MESSAGE element, so that the case file holds
    // both the text and its answer.
    ASSERT_EQ(treeApi().getFirstChild(childNamed(c.node, "MESSAGE"), &expected), 0u) << c.name;
    EXPECT_EQ(index->getMessage(), stringOf(expected)) << c.name;
  }
}

TEST(catalogIndex, RefusedFilesNameThemselves) {
  const std::string missing = geomcoreFixtures + "missing.catalog";
  // A message about a file starts with its path as it was given, while a refused text has no such
  // prefix.
  EXPECT_EQ(geomcoreReadCatalogFile(missing)->getMessage(),
            missing + ": the file cannot be opened: no such file");
  // A malformed copy of the sample: its last bracket is gone.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::ifstream in(smallCatalog);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last ')' closes the outermost element, so just that one stays open. The message points to
  // where the bracket was opened and not to the end of the text: in CATROOT( the bracket is the
  // eighth character, hence column 8.
  text.erase(text.rfind(')'), 1);
  const std::string copy = dir.path().toStdString() + "/broken.catalog";
  // The stream is a temporary, gone at the end of this statement, so the copy is written and
  // closed before the reader opens it.
  std::ofstream(copy) << text;
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(copy);
  EXPECT_EQ(index->getRoot(), nullptr);
  EXPECT_EQ(index->getMessage(), copy + ": line 2, column 8: '(' is not closed");
}

TEST(catalogIndex, FindsNodesByClassIdInDocumentOrder) {
  const std::unique_ptr<IndexTreeC> index = readSmall();
  // Two nodes share this pair, so the lookup gives a list, in document order. It also shows that a
  // class id need not match the path: DIN912/M8 belongs to the node DIN912-M8.
  EXPECT_EQ(
      pathsOf(index->findNodesByClassId("NORM", "DIN912/M8")),
      (std::vector<QString>{"cat/Normteile/Schrauben/DIN912-M8", "cat/Normteile/Schrauben/ISO4762-M8"}));
  EXPECT_EQ(pathsOf(index->findNodesByClassId("ACME", "Antriebe/Motoren/M-200")),
            (std::vector<QString>{"cat/Hersteller/Acme/Antriebe/Motoren/M-200"}));
  // An empty class id stands for the catalog itself.
  EXPECT_EQ(pathsOf(index->findNodesByClassId("NORM", "")), (std::vector<QString>{"cat/Normteile"}));
  // Both halves have to match: this class id belongs to NORM, not to OWN. An empty pair finds
  // nothing, although a group such as Hersteller has an empty classification.
  EXPECT_TRUE(index->findNodesByClassId("OWN", "Schrauben/DIN933-M8").isEmpty());
  EXPECT_TRUE(index->findNodesByClassId("", "").isEmpty());
}

TEST(catalogIndex, FindsNodesByTreePathAndClassTreeName) {
  const std::unique_ptr<IndexTreeC> index = readSmall();
  IndexTreeNodeC* norm = index->findNode("cat/Normteile");
  ASSERT_NE(norm, nullptr);
  EXPECT_TRUE(norm->isCatalogRoot());
  EXPECT_EQ(norm->getParent(), index->getRoot());
  // The class tree name is a name of its own, here "Normteile DIN" for the catalog Normteile. The
  // projects below give the same name, yet the search answers with the catalog.
  EXPECT_EQ(index->findNode("Normteile DIN", IndexTreeC::searchByClassTreeName), norm);
  EXPECT_EQ(index->findNode("Acme", IndexTreeC::searchByClassTreeName),
            index->findNode("cat/Hersteller/Acme"));
  EXPECT_EQ(index->findNode("Normteile", IndexTreeC::searchByClassTreeName), nullptr);
  // Without a search mode the text must be the whole tree path, exactly: a class tree name or a
  // slash at the end finds nothing.
  EXPECT_EQ(index->findNode("Normteile DIN"), nullptr);
  EXPECT_EQ(index->findNode("cat/Normteile/"), nullptr);
}

TEST(catalogIndex, SplitsBasePathsAtTheirCatalog) {
  const std::unique_ptr<IndexTreeC> index = readSmall();
  struct caseS {
    QString path, classification, item;
    bool found;
  };
  // The path up to the catalog is replaced by its classification and the rest is the item path,
  // which is empty for the catalog itself. A group above the catalogs has nothing to split at. In
  // "cat/Normteilex/a" the catalog's path matches as characters but not as a whole step, so it is
  // refused as well.
  const caseS cases[] = {
      {"cat/Normteile/Schrauben/DIN933-M8", "NORM", "Schrauben/DIN933-M8", true},
      {"cat/Hersteller/Acme/Antriebe", "ACME", "Antriebe", true},
      {"cat/Eigenteile", "OWN", "", true},
      {"cat/Hersteller", "", "", false},
      {"cat/Normteilex/a", "", "", false},
  };
  for (const caseS& c : cases) {
    // The stale texts show that both results are cleared when no catalog is found, too.
    QString classification = "stale", item = "stale";
    EXPECT_EQ(index->splitBasePathToClassificationAndItemPath(c.path, classification, item), c.found)
        << c.path.toStdString();
    EXPECT_EQ(classification, c.classification) << c.path.toStdString();
    EXPECT_EQ(item, c.item) << c.path.toStdString();
  }
}

TEST(catalogIndex, NodesGiveTheirFields) {
  const std::unique_ptr<IndexTreeC> index = readSmall();
  const IndexTreeNodeC* screw = index->findNode("cat/Normteile/Schrauben/DIN912-M6");
  ASSERT_NE(screw, nullptr);
  const QString folder = QString::fromStdString(catalogSamples);
  EXPECT_TRUE(screw->isPrj());
  EXPECT_FALSE(screw->isDir());
  EXPECT_TRUE(screw->isVisible());
  EXPECT_EQ(screw->getName(), "DIN912-M6");
  EXPECT_EQ(screw->getClassification(), "NORM");
  EXPECT_EQ(screw->getClassId(), "Schrauben/DIN912-M6");
  EXPECT_EQ(screw->getRelTreePath(), "Schrauben/DIN912-M6");
  EXPECT_EQ(screw->getCategoryName(), "cat");
  EXPECT_EQ(screw->getClassTreeName(), "Normteile DIN");
  EXPECT_EQ(screw->getShortDesc("en"), "Socket screw M6");
  // A language without a text gives an empty one, not the text of another language.
  EXPECT_EQ(screw->getShortDesc("fr"), "");
  // The resolved path starts at the folder of the catalog file, while the relative one stays as
  // the catalog writes it.
  EXPECT_EQ(screw->getResolvedDataPath(), folder + "parts/DIN912-M6.stl");
  EXPECT_EQ(screw->getRelDataPath(), "parts/DIN912-M6.stl");
  EXPECT_EQ(screw->getResolvedDirectory(), folder + "parts");
  EXPECT_EQ(screw->getPreviewPath(), folder + "previews/DIN912-M6.png");
  EXPECT_EQ(screw->getQuilTabPath(), folder + "tables/DIN912.tab");
  ASSERT_FALSE(screw->getPrjClass().isNull());
  EXPECT_EQ(screw->getPrjClass()->ClassList().Find(PString(QString("Screw"))), 0);
  EXPECT_EQ(screw->getErpState(), 1);
  EXPECT_EQ(screw->getChilds().count(), 0);

  const IndexTreeNodeC* hidden = index->findNode("cat/Normteile/Schrauben/DIN933-M10");
  ASSERT_NE(hidden, nullptr);
  // A hidden node stays in the index and is found by its path; leaving it out is up to the views.
  EXPECT_FALSE(hidden->isVisible());

  const IndexTreeNodeC* group = index->findNode("cat/Hersteller");
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->isGroup());
  EXPECT_TRUE(group->isDir());
  // The group lies above the catalogs, so it has no classification to give.
  EXPECT_EQ(group->getClassification(), "");
  const IndexTreeNodeC* category = index->findNode("cat/Hersteller/Acme/Antriebe");
  ASSERT_NE(category, nullptr);
  EXPECT_TRUE(category->isCategory());
  EXPECT_EQ(category->getCategoryName(), "sup");
  EXPECT_EQ(category->getClassTreeName(), "Acme");
  EXPECT_EQ(pathsOf(category->getChilds()), (std::vector<QString>{"cat/Hersteller/Acme/Antriebe/Motoren",
                                                                  "cat/Hersteller/Acme/Antriebe/Getriebe"}));
  // Two children have the places 0 and 1; a place past the end gives null.
  EXPECT_EQ(category->getChilds().at(2), nullptr);
  const IndexTreeNodeC* screws = index->findNode("cat/Normteile/Schrauben");
  ASSERT_NE(screws, nullptr);
  EXPECT_EQ(screws->getResolvedDirectory(), folder + "parts/schrauben");
  EXPECT_EQ(screws->getErpState(), 0);
}

TEST(catalogIndex, AnyNodeMayHaveAnErpState) {
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogText(
      R"(CATROOT( NAME("cat") ERPSTATE(4) CATALOG( NAME("A") CLASSIFICATION("A") ERPSTATE(3)
           FOLDER( NAME("F") ERPSTATE(2) DATA("/abs/f") PROJECT( NAME("p") ERPSTATE(1) ) ) ) ))",
      "/data");
  ASSERT_EQ(index->getMessage(), "");
  // Four different states, one for each level, show that a node gives its own and not that of its
  // parent.
  const struct {
    const char* path;
    int state;
  } nodes[] = {{"cat", 4}, {"cat/A", 3}, {"cat/A/F", 2}, {"cat/A/F/p", 1}};
  for (const auto& n : nodes) {
    const IndexTreeNodeC* node = index->findNode(n.path);
    ASSERT_NE(node, nullptr) << n.path;
    EXPECT_EQ(node->getErpState(), n.state) << n.path;
  }
  // An absolute path is kept as it is, although the text is read with the folder "/data". The
  // project below has no DATA and does not take over its folder's.
  EXPECT_EQ(index->findNode("cat/A/F")->getRelDataPath(), "/abs/f");
  EXPECT_EQ(index->findNode("cat/A/F/p")->getRelDataPath(), "");
}

TEST(catalogIndex, InstanceReadsTheFixtureTheEnvironmentNames) {
  geomcoreSetCatalogFixture(smallCatalog.c_str());
  // Naming another fixture does not by itself change an instance that has been read, so the reload
  // has to follow.
  geomcoreReloadCatalog();
  IndexTreeC* index = IndexTreeC::instance();
  EXPECT_EQ(index->getMessage(), "");
  EXPECT_EQ(index->getAllNodes().size(), 38u);
  EXPECT_TRUE(index->getLinkDbIface().isValid());
  // Without the variable the file in the user folder is read.
  QTemporaryDir user;
  ASSERT_TRUE(user.isValid());
  geomcoreSetCatalogFixture("");
  ASSERT_EQ(setenv("TAVORIN_USER", user.path().toUtf8().constData(), 1), 0);
  // The temporary stream closes the file at the end of the statement, before the reload reads it.
  std::ofstream(user.path().toStdString() + "/fixture.catalog")
      << "CATROOT( NAME(\"cat\") GROUP( NAME(\"g\") ) )";
  geomcoreReloadCatalog();
  // A reload fills the same object again, so pointers to the index stay good while its content
  // changes from 38 nodes to 2, "cat" and "g". The instance and TAVORIN_USER stay changed after
  // this test, so a later test that needs the instance has to name its fixture and reload.
  EXPECT_EQ(IndexTreeC::instance(), index);
  EXPECT_EQ(index->getAllNodes().size(), 2u);
  EXPECT_NE(index->findNode("cat/g"), nullptr);
  EXPECT_FALSE(index->getLinkDbIface().isValid());  // read again, without a link
}

}  // namespace

namespace {

// Pairs whose texts run together alike stay apart, and a pair that many nodes share keeps them
// all in document order while the table grows around them.
TEST(catalogIndex, KeepsPairsApartAndTheNodesOfAPairInOrderAsItGrows) {
  // AB with C and A with BC both run together to "ABC", so an index that simply joined the two
  // texts would mix them up.
  std::string text =
      "CATROOT( NAME(\"cat\")"
      " CATALOG( NAME(\"AB\") CLASSIFICATION(\"AB\") PROJECT( NAME(\"p\") CLASSID(\"C\") ) )"
      " CATALOG( NAME(\"A\") CLASSIFICATION(\"A\") PROJECT( NAME(\"q\") CLASSID(\"BC\") ) )"
      " CATALOG( NAME(\"Many\") CLASSIFICATION(\"M\")";
  std::vector<QString> shared;
  // Shared and single pairs take turns: 600 projects with 301 different class ids. The list of
  // "same" therefore grows while new pairs keep coming in between.
  for (int k = 0; k < 300; ++k) {
    text += " PROJECT( NAME(\"s" + std::to_string(k) + "\") CLASSID(\"same\") )";
    text += " PROJECT( NAME(\"d" + std::to_string(k) + "\") CLASSID(\"own" + std::to_string(k) + "\") )";
    shared.push_back(QString::fromStdString("cat/Many/s" + std::to_string(k)));
  }
  text += " ) )";
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogText(text, "");
  ASSERT_EQ(index->getMessage(), "");
  EXPECT_EQ(pathsOf(index->findNodesByClassId("AB", "C")), (std::vector<QString>{"cat/AB/p"}));
  EXPECT_EQ(pathsOf(index->findNodesByClassId("A", "BC")), (std::vector<QString>{"cat/A/q"}));
  EXPECT_TRUE(index->findNodesByClassId("A", "B").isEmpty());
  // The joined text as a classification with an empty class id must not find either catalog's
  // project.
  EXPECT_TRUE(index->findNodesByClassId("ABC", "").isEmpty());
  EXPECT_EQ(pathsOf(index->findNodesByClassId("M", "same")), shared);
  EXPECT_TRUE(index->findNodesByClassId("m", "same").isEmpty());  // exactly, in case too
  // A step of 37 takes nine samples from 0 to 296, spread over the whole growth of the table.
  for (int k = 0; k < 300; k += 37)
    EXPECT_EQ(pathsOf(index->findNodesByClassId("M", QString("own%1").arg(k))),
              (std::vector<QString>{QString("cat/Many/d%1").arg(k)}));
}

TEST(catalogIndex, GeneratedCatalogsHoldTheirParts) {
  // The counts cover no part, a single one, exactly one full folder of 100, and a third folder
  // half full.
  for (int parts : {0, 1, 100, 250}) {
    const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogText(geomcoreGenerateCatalog(parts), "");
    ASSERT_EQ(index->getMessage(), "") << parts;
    int projects = 0;
    for (const IndexTreeNodeC* node : index->getAllNodes()) projects += node->isPrj();
    EXPECT_EQ(projects, parts);
    // Without parts there is no last part to look for; the number below would be -1.
    if (parts == 0) continue;
    // A folder holds 100 parts, both counted from 0. With 250 parts the last is P249 in folder 249
    // / 100 = 2, so "2/P249"; with 100 it is still "0/P99".
    const std::string last = std::to_string((parts - 1) / 100) + "/P" + std::to_string(parts - 1);
    // The same text serves as class id and as the path below the catalog, so the last part must be
    // found in both ways.
    EXPECT_EQ(index->findNodesByClassId("GEN", QString::fromStdString("F" + last)).count(), 1) << parts;
    EXPECT_NE(index->findNode(QString::fromStdString("cat/Gen/F" + last)), nullptr) << parts;
  }
}

}  // namespace
