// The geometric index and its similarity search: the templates and the cache of the sample
// catalog, the search cases of fixtures/search_cases.psx, the casts and interfaces of the search
// objects, the refused geometric index fields, and the indexed search beside a plain scan of
// every sample over a generated catalog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geomcore/GeomIndexCacheC.h"
#include "geomcore/GeomIndexSettingsC.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/geomcoreCatalog.h"
#include "geomcore/geomcoreSearch.h"
#include "geomcore/prxIndexSearch.h"
#include "geomcoreTestSupport.h"

namespace {

// The message is checked with EXPECT because gtest's ASSERT macros return without a value and so
// cannot stand in a function that returns one.
std::unique_ptr<IndexTreeC> readSmall() {
  std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogFile(catalogSamples + "small.catalog");
  EXPECT_EQ(index->getMessage(), "");
  return index;
}

// Holds an object through its mzIDispatch base. The raw pointers used beside such a holder are
// good as long as the holder, or another reference, lives.
mzComPtrC holderOf(proxyObjectC* object) { return mzComPtrC(static_cast<mzIDispatch*>(object)); }

// One index search with its geometric search object, as a caller sets it up.
struct searchS {
  // Takes hold of the new search before calling it, then sets the folders and the line mode and
  // adds the geometric search object. An empty folder list means the whole catalog. The members
  // index and geom are plain pointers that rely on holder staying alive.
  searchS(IndexTreeC* tree, const PStringList& folders, bool lines) {
    prxIndexSearchC* made = new prxIndexSearchC(tree, new ProxyIndexSettingsC());
    holder = holderOf(made);
    made->SetFolders(folders);
    made->setLineSearch(lines ? 1 : 0);
    index = made;
    geom = prxCastTo<prxIndexGeomSearchC>(made->AddSearchObject("GeomSearch"));
  }
  // The sample of a part's data path (and line), held; empty when there is none.
  mzComPtrT<prxGeomSampleDataC> sample(const QString& path, int line) const {
    // A line of -1 asks for the sample of the part as a whole. A null answer becomes an empty
    // holder, which callers test with isValid().
    return mzComPtrT<prxGeomSampleDataC>(geom->GetSampleData2(path, line));
  }
  // Runs the search for the sample; the result set is held by the returned pointer.
  prxIndexSearchResultSetC* run(const mzComPtrT<prxGeomSampleDataC>& sample, mzComPtrC& held) const {
    // A search takes two starts: the tree object makes a result set for the index search, and the
    // set's own StartSearch then does the work. A null from the first or a 0 from the second gives
    // nullptr. The caller has to keep held for as long as it uses the set, because the tree object
    // made here is let go on return.
    geom->setSample(sample);
    prxIndexTreeC* tree = new prxIndexTreeC();
    const mzComPtrC treeHeld = holderOf(tree);
    prxIndexSearchResultSetC* set = prxCastTo<prxIndexSearchResultSetC>(tree->StartSearch(index));
    if (!set) return nullptr;
    held = holderOf(set);
    return set->StartSearch(index) ? set : nullptr;
  }

  mzComPtrC holder;
  prxIndexSearchC* index = nullptr;
  prxIndexGeomSearchC* geom = nullptr;
};

// The results as the case file writes them: P(path distance [BEST(line sub)]) and
// L(path line sub distance).
class resultTreeC {
 public:
  // EXPECT is used because gtest's ASSERT macros do not compile in a constructor.
  resultTreeC() { EXPECT_EQ(treeApi().newElementNode("RESULTS", &root_), 0u); }
  ~resultTreeC() { (void)treeApi().releaseNode(root_); }
  // The tree stays owned by this object, so the pointer is good only while the object lives.
  metaTreePtrT root() const { return root_; }

  // Appends one result in the order the case files use: path, line ids for a line result,
  // distance, then BEST. The order matters because the trees are compared child by child.
  void add(const prxIndexSearchResultC& result) {
    const PRefPtr<IndexTreeDisplayItemI> item = result.GetNode()->getDisplayItem();
    // Rounded to six decimals, since the samples are read as floats: a distance such as
    // 0.0400000006 becomes the 0.04 that a case file can write.
    const double distance = std::round(result.GetDistance() * 1e6) / 1e6;
    metaTreePtrT r = child(root_, item->isLine() ? "L" : "P");
    text(r, item->getNode()->getBaseTreePath().toStdString());
    if (item->isLine()) {
      integer(r, item->getLineId());
      integer(r, item->getLineIdLow());
    }
    number(r, distance);
    // A project result is expected to be of this class; the pointer is used only below, after the
    // check that it is not null.
    const auto* project = dynamic_cast<const IndexTreeSearchResultC*>(item.data());
    if (!item->isLine()) {
      ASSERT_NE(project, nullptr);
      EXPECT_EQ(item->getLineId(), -1);
      EXPECT_EQ(project->getResultData()->getDistance(), result.GetDistance());
      // There is a best line only where one of the part's lines was its nearest sample. When the
      // part's own sample was nearest, BEST is left out.
      if (const PRefPtr<GeomIndexSampleLineC> best = project->getResultData()->getBestLine();
          !best.isNull()) {
        metaTreePtrT b = child(r, "BEST");
        integer(b, best->getLineId());
        integer(b, best->getLineSubId());
      }
    }
  }

 private:
  metaTreePtrT child(metaTreePtrT parent, const char* key) {
    metaTreePtrT node = nullptr;
    EXPECT_EQ(treeApi().createChild(parent, key, -1, &node), 0u);
    return node;
  }
  void append(metaTreePtrT parent, metaTreePtrT value) {
    // appendChild takes the new node first and its parent second, the reverse of this helper.
    EXPECT_EQ(treeApi().appendChild(value, parent), 0u);
  }
  void text(metaTreePtrT parent, const std::string& value) {
    metaTreePtrT node = nullptr;
    EXPECT_EQ(treeApi().newStringNode(value, &node), 0u);
    append(parent, node);
  }
  void integer(metaTreePtrT parent, int value) {
    metaTreePtrT node = nullptr;
    EXPECT_EQ(treeApi().newIntNode(value, &node), 0u);
    append(parent, node);
  }
  void number(metaTreePtrT parent, double value) {
    metaTreePtrT node = nullptr;
    EXPECT_EQ(treeApi().newDoubleNode(value, &node), 0u);
    append(parent, node);
  }

  metaTreePtrT root_ = nullptr;
};

// Reads the number in an element's first child. A missing element, a failed read or an empty
// element gives the fallback, which makes case fields optional: without MAX a case runs with 10,
// without LINE with -1.
double numberOf(metaTreePtrT element, double otherwise) {
  metaTreePtrT value = nullptr;
  if (!element || treeApi().getFirstChild(element, &value) != 0 || !value) return otherwise;
  double number = otherwise;
  EXPECT_EQ(treeApi().getNumber(value, &number), 0u);
  return number;
}

// Collects the texts of an element's children; a missing element gives an empty list, the same as
// one without children.
std::vector<std::string> stringsOf(metaTreePtrT element) {
  std::vector<std::string> texts;
  metaTreePtrT value = nullptr;
  if (!element || treeApi().getFirstChild(element, &value) != 0) return texts;
  // The status of getNextSibling is dropped, so the loop ends by the null that it stores after the
  // last child.
  for (; value; (void)treeApi().getNextSibling(value, &value)) texts.push_back(stringOf(value));
  return texts;
}

// The top-level elements of a fixture file, released with it.
class fixtureFileC {
 public:
  explicit fixtureFileC(const std::string& file) {
    EXPECT_EQ(treeApi().readFile((geomcoreFixtures + file).c_str(), &first_), 0u) << file;
  }
  // Releases the top-level nodes one by one. The next sibling is fetched first, since a released
  // node can no longer be asked for it.
  ~fixtureFileC() {
    for (metaTreePtrT node = first_; node;) {
      metaTreePtrT next = nullptr;
      (void)treeApi().getNextSibling(node, &next);
      (void)treeApi().releaseNode(node);
      node = next;
    }
  }
  // The returned nodes still belong to this object and must not be used after it.
  std::vector<std::pair<std::string, metaTreePtrT>> elements() const {
    std::vector<std::pair<std::string, metaTreePtrT>> found;
    for (metaTreePtrT node = first_; node; (void)treeApi().getNextSibling(node, &node)) {
      std::string name;
      (void)treeApi().getKeyText(node, &name);
      found.emplace_back(name, node);
    }
    return found;
  }

 private:
  // Stays null when the file cannot be read; both loops over the siblings then do nothing, and
  // elements() is empty.
  metaTreePtrT first_ = nullptr;
};

// Runs each element of the case file as one search: the named part gives the sample, the optional
// fields give the settings, and the results are built up as a tree and compared with the case's
// RESULTS.
TEST(geomSearch, CasesOfTheSampleCatalog) {
  std::unique_ptr<IndexTreeC> index = readSmall();
  const fixtureFileC file("search_cases.psx");
  ASSERT_FALSE(file.elements().empty());
  for (const auto& [name, node] : file.elements()) {
    SCOPED_TRACE(name);
    const struct { metaTreePtrT node; } c{node};
    const std::vector<std::string> sampleName = stringsOf(childNamed(c.node, "SAMPLE"));
    ASSERT_EQ(sampleName.size(), 1u);
    const IndexTreeNodeC* part = index->findNode(QString::fromStdString(sampleName[0]));
    ASSERT_NE(part, nullptr);
    PStringList folders;
    for (const std::string& folder : stringsOf(childNamed(c.node, "FOLDERS")))
      folders << QString::fromStdString(folder);
    // LINES works by being there; its content is not read.
    const searchS search(index.get(), folders, childNamed(c.node, "LINES") != nullptr);
    ASSERT_NE(search.geom, nullptr);
    const std::vector<std::string> templateName = stringsOf(childNamed(c.node, "TEMPLATE"));
    search.geom->setSearchTemplate(QString::fromStdString(templateName.empty() ? "Form" : templateName[0]));
    search.geom->setWorstResult(numberOf(childNamed(c.node, "WORST"), 0));
    search.geom->setMaxResultCount(static_cast<int>(numberOf(childNamed(c.node, "MAX"), 10)));
    const int line = static_cast<int>(numberOf(childNamed(c.node, "LINE"), -1));
    const mzComPtrT<prxGeomSampleDataC> sample =
        line < 0 ? mzComPtrT<prxGeomSampleDataC>(search.geom->GetSampleData(part->getResolvedDataPath()))
                 : search.sample(part->getResolvedDataPath(), line);
    // Such a case ends here, since there is nothing to search with.
    if (childNamed(c.node, "NOSAMPLE")) {
      EXPECT_FALSE(sample.isValid());
      continue;
    }
    ASSERT_TRUE(sample.isValid());
    // SOURCE names the line the sample should come from and is checked just in the cases that give
    // it.
    if (metaTreePtrT source = childNamed(c.node, "SOURCE")) {
      EXPECT_EQ(sample->getSourceLineId(), static_cast<int>(numberOf(source, 0)));
    }
    // Declared outside run() so that the result set lives through the reading of its results
    // below.
    mzComPtrC held;
    prxIndexSearchResultSetC* set = search.run(sample, held);
    ASSERT_NE(set, nullptr);
    resultTreeC found;
    for (int n = 0; n < set->Count(); ++n) found.add(*set->GetResult(n));
    EXPECT_EQ(set->GetResult(set->Count()), nullptr);
    std::string text;
    // The text serves the failure message alone; the comparison itself works on the trees.
    EXPECT_EQ(treeApi().writeString(found.root(), &text, 1, 0), 0u);
    int32_t equal = 0;
    // The status tells whether the comparison ran and equal tells what it found, so both are
    // checked.
    EXPECT_EQ(treeApi().compareTrees(found.root(), childNamed(c.node, "RESULTS"), 1, &equal), 0u);
    EXPECT_TRUE(equal) << text;
  }
}

TEST(geomSearch, TemplatesOfTheSampleCatalog) {
  std::unique_ptr<IndexTreeC> index = readSmall();
  const GeomIndexSettingsC* settings = index->getGeomIndexSettings();
  ASSERT_NE(settings, nullptr);
  ASSERT_EQ(settings->getSearchTemplateCount(), 3);
  const PRefPtr<GeomSearchTemplateC> form = settings->getSearchTemplate(PString("Form"));
  ASSERT_FALSE(form.isNull());
  // By position and by name the same object is answered. Positions run from 0 to 2, so 3 gives
  // null, and a name in the wrong case gives null too.
  EXPECT_EQ(settings->getSearchTemplate(0).data(), form.data());
  EXPECT_TRUE(settings->getSearchTemplate(3).isNull());
  EXPECT_TRUE(settings->getSearchTemplate(PString("form")).isNull());
  EXPECT_EQ(form->getDescription(), PString("Kontur und Bohrungen"));
  EXPECT_TRUE(form->isAvailableForBmpCmp());
  EXPECT_FALSE(settings->getSearchTemplate(1)->isAvailableForBmpCmp());
  // Two aliases of one algorithm: three uses, two algorithms.
  std::vector<QString> aliases, algos;
  // The uses keep the catalog's order. "Kontur" and "Umriss" both lead to "contour", so that
  // algorithm turns up twice here but once in algorithms().
  for (int n = 0; n < form->usedAliasCount(); ++n) {
    aliases.push_back(form->getUsedAlias(n)->getAlias()->getName().toQString());
    algos.push_back(form->getUsedAlias(n)->getAlias()->getAlgo()->getAlgoId().toQString());
  }
  EXPECT_EQ(aliases, (std::vector<QString>{"Kontur", "Bohrungen", "Umriss"}));
  EXPECT_EQ(algos, (std::vector<QString>{"contour", "holes", "contour"}));
  EXPECT_TRUE(form->getUsedAlias(3).isNull());
  EXPECT_EQ(form->algorithms().size(), 2u);
  // A catalog without a geometric index has no settings.
  EXPECT_EQ(geomcoreReadCatalogText("CATROOT( NAME(\"cat\") )", "")->getGeomIndexSettings(), nullptr);
}

TEST(geomSearch, CacheAnswersTheSampleLinesOfAProject) {
  std::unique_ptr<IndexTreeC> index = readSmall();
  PRefPtr<GeomIndexCacheC> cache(new GeomIndexCacheC(10));
  EXPECT_TRUE(cache->getItemByClassification(PString("OWN"), 0, false).isNull());  // no tree yet
  cache->setIndexTree(index.get());
  EXPECT_TRUE(cache->getItemByClassification(PString("NONE"), 0, false).isNull());
  const PRefPtr<GeomIndexCacheItemI> item = cache->getItemByClassification(PString("OWN"), 0, false);
  ASSERT_FALSE(item.isNull());
  // The second question gets the very same item, which shows that it was kept and not made again.
  EXPECT_EQ(cache->getItemByClassification(PString("OWN"), 0, false).data(), item.data());
  const PRefPtr<GeometricIndexC> geometric = item->getGeometricIndex();
  ASSERT_FALSE(geometric.isNull());
  EXPECT_TRUE(geometric->isValid());
  EXPECT_TRUE(geometric->isOpen());
  struct caseS {
    const char* name;
    QString classId;
    QSet<PString> algos;
    QSet<int> lines;
    bool list;
    std::vector<int> lineIds;
  };
  // An empty set of algorithms or lines sets no limit. Lines come back in ascending order, not as
  // asked for: 3 and 1 give 1, 3. A known project where nothing matches gives an empty list, while
  // an unknown class id gives no list at all.
  const std::vector<caseS> cases = {
      {"all lines", "Wellen/W-001", {PString("contour"), PString("holes")}, {}, true, {1, 2, 3}},
      {"any algorithm", "Wellen/W-001", {}, {}, true, {1, 2, 3}},
      {"chosen lines", "Wellen/W-001", {PString("contour")}, {3, 1}, true, {1, 3}},
      {"an algorithm no line has", "Wellen/W-001", {PString("mass")}, {}, true, {}},
      {"an unknown algorithm", "Wellen/W-001", {PString("colour")}, {}, true, {}},
      {"a project without lines", "Bleche/B-001", {PString("contour")}, {}, true, {}},
      {"an unknown class id", "Wellen/W-999", {}, {}, false, {}},
  };
  for (const caseS& c : cases) {
    const PRefPtr<GeomIndexSampleLineListC> list = geometric->getAlgoList4Prj(c.classId, c.algos, c.lines);
    ASSERT_EQ(!list.isNull(), c.list) << c.name;
    std::vector<int> ids;
    // The null test comes first in the condition, as a missing list must not be asked for its
    // size.
    for (int n = 0; !list.isNull() && n < static_cast<int>(list->getLineList().size()); ++n)
      ids.push_back(list->getLineList()[static_cast<size_t>(n)]->getLineId());
    EXPECT_EQ(ids, c.lineIds) << c.name;
  }
  // Without a geometric index the catalog's index is neither valid nor open.
  const std::unique_ptr<IndexTreeC> plain =
      geomcoreReadCatalogText("CATROOT( NAME(\"cat\") CATALOG( NAME(\"A\") CLASSIFICATION(\"A\") ) )", "");
  // From here the same cache answers for another tree, where the classification "A" exists but has
  // no geometric index.
  cache->setIndexTree(plain.get());
  const PRefPtr<GeomIndexCacheItemI> other = cache->getItemByClassification(PString("A"), 0, false);
  ASSERT_FALSE(other.isNull());
  // The item and its index object exist all the same; the index just is not open and gives no
  // list.
  EXPECT_FALSE(other->getGeometricIndex()->isOpen());
  EXPECT_TRUE(other->getGeometricIndex()->getAlgoList4Prj(PString(""), {}, {}).isNull());
}

// Checks how the search objects are identified: by interface through queryInterface and the typed
// holders, and by class through prxCastTo, which gives null where the class differs.
TEST(geomSearch, ObjectsAnswerDispatchAndCastOnlyToTheirClass) {
  std::unique_ptr<IndexTreeC> index = readSmall();
  searchS search(index.get(), {}, false);
  search.geom->setSearchTemplate(PString("Form"));
  proxyObjectC* geomObject = search.index->AddSearchObject("GeomSearch");
  EXPECT_EQ(geomObject, static_cast<proxyObjectC*>(search.geom));  // the same object again
  EXPECT_EQ(search.index->AddSearchObject("TextSearch"), nullptr);
  // Every object answers mzIDispatch.
  const IndexTreeNodeC* part = index->findNode("cat/Eigenteile/Bleche/B-001");
  mzComPtrT<prxGeomSampleDataC> sample(search.geom->GetSampleData(part->getResolvedDataPath()));
  ASSERT_TRUE(sample.isValid());
  mzComPtrC held;
  prxIndexSearchResultSetC* set = search.run(sample, held);
  ASSERT_NE(set, nullptr);
  // Has to stop the test on an empty set, because the first result is used without a check below.
  ASSERT_GT(set->Count(), 0);
  const std::vector<proxyObjectC*> objects = {search.index, search.geom,       sample.iface(),
                                              set,          set->GetResult(0), set->GetResult(0)->GetNode()};
  for (proxyObjectC* object : objects) {
    // Made anew in each pass, so the reference to one object is dropped before the next is asked.
    mzComPtrC dispatch;
    EXPECT_EQ(object->queryInterface(mzIDispatch::iid(), dispatch), 0u);
    EXPECT_TRUE(dispatch.isValid());
  }
  // A sample is held by its own identifier; other objects lack it.
  EXPECT_TRUE(mzComPtrT<prxGeomSampleDataC>(mzComPtrC(sample)).isValid());
  // Building a typed holder from an object of another kind does not fail; it gives an empty
  // holder.
  EXPECT_FALSE(mzComPtrT<prxGeomSampleDataC>(static_cast<proxyObjectC*>(set)).isValid());
  // A cast to the object's class answers it, to any other class null.
  EXPECT_EQ(prxCastTo<prxIndexGeomSearchC>(geomObject), search.geom);
  EXPECT_EQ(prxCastTo<prxIndexSearchResultSetC>(geomObject), nullptr);
  EXPECT_EQ(prxCastTo<prxIndexNodeC>(set->GetResult(0)), nullptr);
  EXPECT_EQ(prxCastTo<prxIndexSearchC>(static_cast<proxyObjectC*>(search.geom)), nullptr);
  EXPECT_EQ(prxCastTo<prxIndexSearchC>(nullptr), nullptr);
  // A search started on another object than an index search does not run.
  prxIndexTreeC* tree = new prxIndexTreeC();
  const mzComPtrC treeHeld = holderOf(tree);
  EXPECT_EQ(tree->StartSearch(search.geom), nullptr);
  // A refused start returns 0 and also empties the set. This stands at the end because the results
  // used above are gone afterwards.
  EXPECT_EQ(set->StartSearch(search.geom), 0);
  EXPECT_EQ(set->Count(), 0);
}

// A part file of the user's own, which the index does not hold, has the sample of its tree's
// numbers (SEARCH.md, "Samples of files"); a file that is no such tree, and a line of a file,
// have none.
TEST(geomSearch, FilesOutsideTheIndexHaveTheSampleOfTheirTree) {
  std::unique_ptr<IndexTreeC> index = readSmall();
  const std::string ownParts = QUIL_SOURCE_DIR "/samples/reports/own-parts/";
  struct caseS {
    std::string file;
    int line;
    std::vector<double> values;  // empty: no sample
    QStringList nearest;         // "tree path distance", nearest first, at 90 % at least
  };
  // The index numbers are read as floats, so an expected value has to take the same way:
  // float(0.1) widened to double is about 0.1000000015, too far from 0.1 for EXPECT_DOUBLE_EQ.
  const auto f = [](double value) { return double(float(value)); };
  const caseS cases[] = {
      {ownParts + "part.psx",
       -1,
       {f(0.1), 0, 0, f(0.5)},
       {"cat/Eigenteile/Wellen/W-002 0.04", "cat/Eigenteile/Wellen/W-003 0.065"}},
      {ownParts + "bolt-long.psx",
       -1,
       {f(0.14), 0, 0, f(0.7)},
       {"cat/Eigenteile/Wellen/W-003 0.005", "cat/Eigenteile/Wellen/W-002 0.025"}},
      {ownParts + "plate.psx",
       -1,
       {f(0.1), f(0.4), f(0.05), f(0.5)},
       {"cat/Eigenteile/Bleche/B-001 0.0025", "cat/Eigenteile/Bleche/B-002 0.01"}},
      {QUIL_SOURCE_DIR "/platform/geomcore/tests/fixtures/twotrees.psx",
       -1,
       {f(0.1), 0, 0, f(0.5)},
       {"cat/Eigenteile/Wellen/W-002 0.04", "cat/Eigenteile/Wellen/W-003 0.065"}},
      {ownParts + "part.psx", 0, {}, {}},
      {QUIL_SOURCE_DIR "/reports/tests/data/parts/T01.stl", -1, {}, {}},
      {ownParts + "missing.psx", -1, {}, {}},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.file + " line " + std::to_string(c.line));
    // The folder leaves the standard parts of the catalog out, so the nearest parts come from
    // cat/Eigenteile.
    const searchS search(index.get(), {PString("cat/Eigenteile")}, false);
    search.geom->setSearchTemplate(PString("Gestalt"));
    search.geom->setWorstResult(90);
    const mzComPtrT<prxGeomSampleDataC> sample = search.sample(QString::fromStdString(c.file), c.line);
    ASSERT_EQ(sample.isValid(), !c.values.empty());
    if (c.values.empty()) continue;
    // No project stands behind such a sample: the node is null, the line is -1, and the file path
    // alone says where it came from.
    EXPECT_EQ(sample->getSourceNode(), nullptr);
    EXPECT_EQ(sample->getSourceLineId(), -1);
    EXPECT_EQ(sample->getFilePath().toQString().toStdString(), c.file);
    // Has to hold before the loop, which reads as many values from the sample as the case lists.
    ASSERT_EQ(sample->getValues().size(), c.values.size());
    for (size_t k = 0; k < c.values.size(); ++k) EXPECT_DOUBLE_EQ(sample->getValues()[k], c.values[k]) << k;
    mzComPtrC held;
    prxIndexSearchResultSetC* set = search.run(sample, held);
    ASSERT_NE(set, nullptr);
    QStringList nearest;
    for (int n = 0; n < set->Count(); ++n) {
      const PRefPtr<IndexTreeDisplayItemI> item = set->GetResult(n)->GetNode()->getDisplayItem();
      nearest << item->getNode()->getBaseTreePath() + " " +
                     QString::number(std::round(set->GetResult(n)->GetDistance() * 1e6) / 1e6);
      // The result's item answers its distance, as the reports' pages read it.
      EXPECT_EQ(item->getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(16, 2))).toDouble(),
                set->GetResult(n)->GetDistance());
    }
    EXPECT_EQ(nearest, c.nearest);
  }
}

TEST(geomSearch, SearchWithoutSampleOrTemplateDoesNotRun) {
  std::unique_ptr<IndexTreeC> index = readSmall();
  const searchS search(index.get(), {}, false);
  mzComPtrC held;
  // At this point no template has been chosen either, so this start lacks both.
  EXPECT_EQ(search.run(mzComPtrT<prxGeomSampleDataC>(), held), nullptr);  // no sample
  search.geom->setSearchTemplate(PString("Form"));
  const mzComPtrT<prxGeomSampleDataC> sample =
      search.sample(index->findNode("cat/Eigenteile/Bleche/B-001")->getResolvedDataPath(), -1);
  ASSERT_TRUE(sample.isValid());
  // The sample was taken under "Form" and stays tied to it. Under "Gewicht" the start is refused;
  // after going back to "Form" the same sample runs, so a refusal leaves no trace.
  search.geom->setSearchTemplate(PString("Gewicht"));  // the sample is one of another template
  EXPECT_EQ(search.run(sample, held), nullptr);
  search.geom->setSearchTemplate(PString("Form"));
  EXPECT_NE(search.run(sample, held), nullptr);
}

// Compares addresses to show that a prepared search space is kept per template: asking for
// "Gewicht" in between does not throw away the one for "Form". An unknown template has none.
TEST(geomSearch, IndexIsMadeOncePerSearchAndTemplate) {
  std::unique_ptr<IndexTreeC> index = readSmall();
  const searchS search(index.get(), {}, false);
  const geomSearchSpaceC* form = search.index->searchSpace(PString("Form"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(search.index->searchSpace(PString("Form")), form);
  EXPECT_NE(search.index->searchSpace(PString("Gewicht")), nullptr);
  EXPECT_EQ(search.index->searchSpace(PString("Form")), form);
  EXPECT_EQ(search.index->searchSpace(PString("Farbe")), nullptr);
  search.index->SetFolder(PString("cat/Eigenteile"));
  // Checked just for being there. After a change of folder the earlier address proves nothing, as
  // a new space could lie at the old place.
  EXPECT_NE(search.index->searchSpace(PString("Form")), nullptr);
}

// An index search kept across reloads of the process's catalog searches the catalog read last
// (its caches are of the index they were made for).
TEST(geomSearch, AReloadedCatalogIsSearchedAnew) {
  // The process id in the name keeps test runs at the same time out of each other's files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("geomsearch-reload-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // Kept so that the end of the test can put back the catalog that other tests in this process may
  // use.
  const std::string previous = geomcoreCatalogFixture();
  const auto use = [&](int parts) {
    const std::filesystem::path file = folder / ("gen" + std::to_string(parts) + ".catalog");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the catalog is read from it.
    std::ofstream(file) << geomcoreGenerateSearchCatalog(parts, 7);
    geomcoreSetCatalogFixture(file.c_str());
    geomcoreReloadCatalog();
    // Inside a lambda an ASSERT leaves just the lambda; the test itself goes on.
    ASSERT_EQ(IndexTreeC::instance()->getMessage(), "");
  };
  // Every part a result: the count is the parts of the catalog searched.
  const auto results = [](const searchS& search) {
    QString path;
    for (const IndexTreeNodeC* node : IndexTreeC::instance()->getAllNodes())
      if (node->isPrj() && node->isVisible()) {
        path = node->getResolvedDataPath();
        break;
      }
    const mzComPtrT<prxGeomSampleDataC> sample = search.sample(path, -1);
    mzComPtrC held;
    const prxIndexSearchResultSetC* set = sample.isValid() ? search.run(sample, held) : nullptr;
    return set ? set->Count() : -1;
  };
  use(300);
  const searchS search(IndexTreeC::instance(), {}, false);
  search.geom->setSearchTemplate(PString("Form"));
  // With a worst result of 0 and the largest int as the limit, nothing is cut off, so the count
  // follows the size of the catalog.
  search.geom->setWorstResult(0);
  search.geom->setMaxResultCount(0x7fffffff);
  const int first = results(search);
  EXPECT_GT(first, 0);
  use(500);
  use(500);  // twice, with no search between
  EXPECT_GT(results(search), first);
  geomcoreSetCatalogFixture(previous);
  geomcoreReloadCatalog();
  std::filesystem::remove_all(folder);
}

TEST(geomSearch, ASampleIsOfTheFirstProjectWithSamplesOfItsDataPath) {
  // P1 and P10 share the start of their paths; Q1 repeats P1's path after it, R without samples
  // before it.
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogText(
      "CATROOT( NAME(\"cat\") CATALOG( NAME(\"Gen\") CLASSIFICATION(\"GEN\")\n"
      " FOLDER( NAME(\"F\")\n"
      "  PROJECT( NAME(\"R\") DATA(\"/d/P1.stl\") )\n"
      "  PROJECT( NAME(\"P1\") DATA(\"/d/P1.stl\") GEOM( S(\"contour\" 10 20 30) S(\"holes\" 1) ) )\n"
      "  PROJECT( NAME(\"P10\") DATA(\"/d/P10.stl\") GEOM( S(\"contour\" 40 50 60) S(\"holes\" 2) ) )\n"
      "  PROJECT( NAME(\"Q1\") DATA(\"/d/P1.stl\") GEOM( S(\"contour\" 70 80 90) S(\"holes\" 3) ) ) )\n"
      ") GEOMINDEX( ALGO(\"contour\" 3 0 100) ALGO(\"holes\" 1 0 20) ALIAS(\"Kontur\" \"contour\") "
      "ALIAS(\"Bohrungen\" \"holes\") TEMPLATE(\"Form\" \"Kontur und Bohrungen\" USE(\"Kontur\") "
      "USE(\"Bohrungen\")) ) )\n",
      "");
  ASSERT_EQ(index->getMessage(), "");
  const searchS search(index.get(), {}, false);
  search.geom->setSearchTemplate(PString("Form"));
  // The first number shows which project answered: "contour" runs from 0 to 100, so P1's 10
  // becomes 0.1 and P10's 40 becomes 0.4, while Q1's 70 would show as 0.7. Paths have to match as
  // a whole, so "/d/P1" and "/d/P100.stl" find nothing.
  const struct {
    const char* path;
    const char* project;  // null: no sample
    double first;         // the sample's first number, normalised
  } cases[] = {
      {"/d/P1.stl", "cat/Gen/F/P1", 0.1},
      {"/d/P10.stl", "cat/Gen/F/P10", 0.4},
      {"/d/P1", nullptr, 0},
      {"/d/P100.stl", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const auto& c : cases) {
    const mzComPtrT<prxGeomSampleDataC> sample = search.sample(QString(c.path), -1);
    ASSERT_EQ(sample.isValid(), c.project != nullptr) << c.path;
    if (!c.project) continue;
    EXPECT_EQ(sample->getSourceNode()->getBaseTreePath(), QString(c.project)) << c.path;
    // Three numbers of "contour" and one of "holes" make four.
    ASSERT_EQ(sample->getValues().size(), 4u) << c.path;
    EXPECT_NEAR(sample->getValues()[0], c.first, 1e-6) << c.path;  // read as floats
  }
}

TEST(geomSearch, RefusedIndexFieldsGiveAnEmptyIndexAndAMessage) {
  const caseFileC file("geomindex_refused.psx");
  ASSERT_FALSE(file.cases().empty());
  for (const caseS& c : file.cases()) {
    const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogText(c.text, "");
    // A bad field in the geometric index refuses the whole catalog, not just its index part: there
    // is no root either.
    EXPECT_EQ(index->getRoot(), nullptr) << c.name;
    EXPECT_EQ(index->getGeomIndexSettings(), nullptr) << c.name;
    metaTreePtrT expected = nullptr;
    ASSERT_EQ(treeApi().getFirstChild(childNamed(c.node, "MESSAGE"), &expected), 0u) << c.name;
    EXPECT_EQ(index->getMessage(), stringOf(expected)) << c.name;
  }
}

// ---- the indexed search beside a scan of every sample ----

struct expectedS {
  QString path;
  int lineId;    // of a line result; -1 for a project result
  int bestLine;  // of a project result; -1 without
  double distance;
  // Distances are compared exactly, with no tolerance, so scan() has to reach the same double as
  // the search does.
  bool operator==(const expectedS&) const = default;
};

// Lets gtest print the entries of two differing lists in readable form.
std::ostream& operator<<(std::ostream& out, const expectedS& e) {
  return out << e.path.toStdString() << " line " << e.lineId << " best " << e.bestLine << " d " << e.distance;
}

// Every sample of the template's projects, in tree order: project, its line (-1: its own) and vector.
struct candidateS {
  // Points into the index, which has to outlive the candidates.
  const IndexTreeNodeC* project;
  int rank;  // the project's position in tree order
  int lineId;
  std::vector<double> values;
};

// Lists the samples a search can meet, for scan() to walk through. For each project its own sample
// comes first and its lines follow; scan() settles equal distances by this order, so it is part of
// the expected answer.
std::vector<candidateS> candidatesOf(const IndexTreeC& index, const searchS& search) {
  std::vector<candidateS> all;
  int rank = 0;
  PRefPtr<GeomIndexCacheC> cache(new GeomIndexCacheC(1));
  cache->setIndexTree(&index);
  for (const IndexTreeNodeC* node : index.getAllNodes()) {
    if (!node->isPrj()) continue;
    const mzComPtrT<prxGeomSampleDataC> own = search.sample(node->getResolvedDataPath(), -1);
    // Where the answer is one of the part's lines instead of its own sample, it is skipped here,
    // as the loop below adds the lines and would count it twice.
    if (own.isValid() && own->getSourceLineId() == -1) all.push_back({node, rank, -1, own->getValues()});
    // The chain has no null checks, so it needs a catalog in which each project's classification
    // and class id are known to the geometric index.
    const PRefPtr<GeomIndexSampleLineListC> lines =
        cache->getItemByClassification(node->getClassification(), 0, false)
            ->getGeometricIndex()
            ->getAlgoList4Prj(node->getClassId(), {PString("contour"), PString("holes")}, {});
    // The vectors come through the same call as the queries' samples, so both sides are normalised
    // alike.
    for (const PRefPtr<GeomIndexSampleLineC>& line : lines->getLineList())
      all.push_back({node, rank, line->getLineId(),
                     search.sample(node->getResolvedDataPath(), line->getLineId())->getValues()});
    ++rank;
  }
  return all;
}

// Climbs from the node to the root and compares tree paths. The node itself is the first step, so
// a part can be named as a folder: "cat/Gen/F20/P2005" lets in that part.
bool inFolders(const IndexTreeNodeC* node, const PStringList& folders) {
  if (folders.isEmpty()) return true;
  for (; node; node = node->getParent())
    for (const PString& folder : folders)
      if (node->getBaseTreePath() == folder.toQString()) return true;
  return false;
}

// Works out the expected answer the plain way: measure each candidate, drop those out of bounds,
// keep the nearest per project unless lines are wanted, sort, and cut at cap.
std::vector<expectedS> scan(const std::vector<candidateS>& all, const std::vector<double>& query,
                            double worst, int cap, const PStringList& folders, bool lines) {
  struct hitS {
    double distance;
    int order;  // the candidate (lines) or the project's rank
    size_t candidate;
  };
  std::vector<hitS> hits;
  // Keyed by rank, so that a project gives one hit however many of its samples are close enough.
  std::map<int, hitS> nearest;  // per project rank
  for (size_t n = 0; n < all.size(); ++n) {
    const candidateS& c = all[n];
    if (!c.project->isVisible() || !inFolders(c.project, folders)) continue;
    double sum = 0;
    for (size_t k = 0; k < query.size(); ++k) sum += std::fabs(c.values[k] - query[k]);
    // The distance is the mean absolute difference. Differences of 0.1, 0, 0 and 0.1 over four
    // numbers give 0.2 / 4 = 0.05, which counts as 95 %.
    const double distance = sum / static_cast<double>(query.size());
    // The bound itself still passes: with worst at 95 a result of exactly 95 % stays. A worst of
    // 100 leaves those at distance 0.
    if (100.0 - 100.0 * distance < worst) continue;
    if (lines) {
      hits.push_back({distance, static_cast<int>(n), n});
    } else if (!nearest.count(c.rank) || distance < nearest.at(c.rank).distance) {
      nearest[c.rank] = {distance, c.rank, n};
    }
  }
  for (const auto& [rank, hit] : nearest) hits.push_back(hit);
  // Nearest first; equal distances go by tree order, which makes the expected list the same for
  // the same input.
  std::stable_sort(hits.begin(), hits.end(), [](const hitS& a, const hitS& b) {
    return a.distance < b.distance || (a.distance == b.distance && a.order < b.order);
  });
  std::vector<expectedS> expected;
  for (const hitS& hit : hits) {
    // Tested before adding, so a cap of 0 gives an empty list.
    if (static_cast<int>(expected.size()) >= cap) break;
    const candidateS& c = all[hit.candidate];
    // Even in a line search a part's own sample gives a project result, with -1 for both line and
    // best line. In a project search the winning line goes into bestLine.
    const bool lineResult = lines && c.lineId >= 0;
    expected.push_back(
        {c.project->getBaseTreePath(), lineResult ? c.lineId : -1, lineResult ? -1 : c.lineId, hit.distance});
  }
  return expected;
}

TEST(geomSearch, IndexedSearchAnswersAsAScanOfEverySample) {
  const std::unique_ptr<IndexTreeC> index =
      geomcoreReadCatalogText(geomcoreGenerateSearchCatalog(2500, 7), "");
  ASSERT_EQ(index->getMessage(), "");
  // The fixed seed repeats the same queries on each run with the same standard library, so a
  // failing query number can be found again.
  std::mt19937 random(133);
  // Index searches over every catalog, one folder, three folders and a part, with and without lines.
  const std::vector<PStringList> folderSets = {
      {},
      {PString("cat/Gen/F3")},
      {PString("cat/Gen/F1"), PString("cat/Gen/F7"), PString("cat/Gen/F20/P2005")}};
  // Filled per folder set, first without lines and then with them. Position 3 is therefore folder
  // set 3 / 2 = 1 with lines; the comparison below depends on this order.
  std::vector<std::unique_ptr<searchS>> searches;
  for (const PStringList& folders : folderSets)
    for (const bool lines : {false, true}) {
      searches.push_back(std::make_unique<searchS>(index.get(), folders, lines));
      searches.back()->geom->setSearchTemplate(PString("Form"));
    }
  // The first search has no folder limit and already has its template, which the samples need.
  const std::vector<candidateS> all = candidatesOf(*index, *searches[0]);
  ASSERT_GT(all.size(), 2500u);
  const PRefPtr<DisplayIndexC> distanceKey(new DisplayIndexC(16, 2));
  const std::vector<double> worsts = {0, 50, 80, 90, 95, 97.5, 100};
  // The edges are included: 0 must give no results, and the largest int sets no real limit.
  const std::vector<int> caps = {0, 1, 3, 11, 40, 0x7fffffff};
  size_t nonEmpty = 0;
  for (int n = 0; n < 500; ++n) {
    // The sample may belong to a project outside the chosen folders, so even the part itself need
    // not be among the results.
    const candidateS& sampleOf = all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(random)];
    const size_t which = std::uniform_int_distribution<size_t>(0, searches.size() - 1)(random);
    const searchS& search = *searches[which];
    const double worst = worsts[std::uniform_int_distribution<size_t>(0, worsts.size() - 1)(random)];
    const int cap = caps[std::uniform_int_distribution<size_t>(0, caps.size() - 1)(random)];
    search.geom->setWorstResult(worst);
    search.geom->setMaxResultCount(cap);
    const mzComPtrT<prxGeomSampleDataC> sample =
        search.sample(sampleOf.project->getResolvedDataPath(), sampleOf.lineId);
    ASSERT_TRUE(sample.isValid());
    mzComPtrC held;
    const prxIndexSearchResultSetC* set = search.run(sample, held);
    ASSERT_NE(set, nullptr);
    std::vector<expectedS> found;
    for (int r = 0; r < set->Count(); ++r) {
      const prxIndexSearchResultC* result = set->GetResult(r);
      const PRefPtr<IndexTreeDisplayItemI> item = result->GetNode()->getDisplayItem();
      const auto* project = dynamic_cast<const IndexTreeSearchResultC*>(item.data());
      const PRefPtr<GeomIndexSampleLineC> best =
          project ? project->getResultData()->getBestLine() : PRefPtr<GeomIndexSampleLineC>();
      found.push_back({item->getNode()->getBaseTreePath(), item->isLine() ? item->getLineId() : -1,
                       best.isNull() ? -1 : best->getLineId(), result->GetDistance()});
      // The item carries its own distance, as a report's match does.
      ASSERT_EQ(item->getValue(distanceKey).toDouble(), result->GetDistance()) << "query " << n;
    }
    // Adds 1 for a query with at least two results, as the comparison yields a bool.
    nonEmpty += found.size() > 1;
    ASSERT_EQ(found, scan(all, sample->getValues(), worst, cap, folderSets[which / 2], which % 2 == 1))
        << "query " << n << ": " << sampleOf.project->getBaseTreePath().toStdString() << " line "
        << sampleOf.lineId << ", worst " << worst << ", cap " << cap << ", search " << which;
  }
  EXPECT_GT(nonEmpty, 100u);  // the queries find more than the sample itself
}

TEST(geomSearch, TheJournalNamesEveryCallWhileItIsOn) {
  std::unique_ptr<IndexTreeC> index = readSmall();
  const QString b001 = index->findNode("cat/Eigenteile/Bleche/B-001")->getResolvedDataPath();
  const QString w001 = index->findNode("cat/Eigenteile/Wellen/W-001")->getResolvedDataPath();
  (void)geomcoreTakeSearchJournal();
  // Off: nothing is journaled.
  searchS(index.get(), {PString("cat/Eigenteile")}, true).geom->setMaxResultCount(3);
  // Taking the journal also empties it, which is why it was taken once before the test began.
  EXPECT_EQ(geomcoreTakeSearchJournal(), "");

  geomcoreSetSearchJournal(true);
  // The constructor's own calls are journaled too: the first three lines of the expected text come
  // from here.
  searchS search(index.get(), {PString("cat/Eigenteile/Bleche"), PString("cat/Eigenteile/Wellen")}, true);
  search.geom->setWorstResult(97.5);
  search.geom->setSearchTemplate(PString("Form"));
  search.geom->setMaxResultCount(3);
  EXPECT_EQ(search.index->AddSearchObject("TextSearch"), nullptr);
  (void)search.sample(w001, 7);
  const mzComPtrT<prxGeomSampleDataC> line(search.geom->GetSampleData(w001));
  mzComPtrC held;
  // The sample is fetched before run() starts, so its line stands ahead of the lines for
  // setSample, the search and its outcome.
  ASSERT_NE(search.run(mzComPtrT<prxGeomSampleDataC>(search.geom->GetSampleData(b001)), held), nullptr);
  search.geom->setSample(mzComPtrT<prxGeomSampleDataC>());
  // Switching off keeps what has been written: the text is taken afterwards, and the limit of 4
  // set in between must not show up in it.
  geomcoreSetSearchJournal(false);
  search.geom->setMaxResultCount(4);
  // The resolved paths depend on where the samples lie, so they are put into the expected text
  // instead of being written out.
  const std::string w = w001.toStdString(), b = b001.toStdString();
  EXPECT_EQ(geomcoreTakeSearchJournal(),
            "SetFolders(cat/Eigenteile/Bleche, cat/Eigenteile/Wellen)\n"
            "setLineSearch(1)\n"
            "AddSearchObject(GeomSearch) = prxIndexGeomSearchC\n"
            "setWorstResult(97.5)\n"
            "setSearchTemplate(Form)\n"
            "setMaxResultCount(3)\n"
            "AddSearchObject(TextSearch) = null\n"
            "GetSampleData2(" +
                w +
                ", 7) = null\n"
                "GetSampleData(" +
                w +
                ") = cat/Eigenteile/Wellen/W-001 line 1\n"
                "GetSampleData(" +
                b +
                ") = cat/Eigenteile/Bleche/B-001 own\n"
                "setSample(cat/Eigenteile/Bleche/B-001 own)\n"
                "search cat/Eigenteile/Bleche/B-001 line=-1 lines=1 template=Form worst=97.5 max=3\n"
                "StartSearch = 1, 3 results\n"
                "setSample(null)\n");
}

TEST(geomSearch, TheJournalNamesTheSampleLinesAskedForWithTheIdsSorted) {
  std::unique_ptr<IndexTreeC> index = readSmall();
  PRefPtr<GeomIndexCacheC> cache(new GeomIndexCacheC(10));
  cache->setIndexTree(index.get());
  const PRefPtr<GeometricIndexC> geometric =
      cache->getItemByClassification(PString("OWN"), 0, false)->getGeometricIndex();
  (void)geomcoreTakeSearchJournal();
  // Switched on after the item was fetched, so the journal starts with the first question for
  // lines.
  geomcoreSetSearchJournal(true);
  (void)geometric->getAlgoList4Prj(PString("Wellen/W-001"), {PString("holes"), PString("contour")},
                                   {3, 1, 20});
  (void)geometric->getAlgoList4Prj(PString("Wellen/W-999"), {}, {});
  geomcoreSetSearchJournal(false);
  (void)geometric->getAlgoList4Prj(PString("Wellen/W-001"), {}, {});
  EXPECT_EQ(geomcoreTakeSearchJournal(),
            "getAlgoList4Prj(Wellen/W-001, [contour, holes], [1, 3, 20]) = 2 lines\n"
            "getAlgoList4Prj(Wellen/W-999, [], []) = null\n");
}

}  // namespace
