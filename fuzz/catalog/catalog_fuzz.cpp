// Any text: the catalog reader answers an index with a root and no message, or an index without
// nodes and a message. A read index finds each of its nodes by its tree path and by its
// classification and class id, and reads the same text to the same dump again. With a geometric
// index, a part's sample finds a part at distance 0 first, and the indexed search answers as the
// walk of every sample does.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "geomcore/GeomIndexSettingsC.h"
#include "geomcore/geomcoreCatalog.h"
#include "geomcore/prxIndexSearch.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The results of a search for the sample: (path, line id, distance) each.
std::vector<std::tuple<QString, int, double>> resultsOf(prxIndexSearchC* search, proxyObjectC* sample) {
  prxIndexGeomSearchC* geom = search->geomSearch();
  geom->setSample(mzComPtrT<prxGeomSampleDataC>(sample));
  prxIndexTreeC* tree = new prxIndexTreeC();
  const mzComPtrC treeHeld(static_cast<mzIDispatch*>(tree));
  prxIndexSearchResultSetC* set = prxCastTo<prxIndexSearchResultSetC>(tree->StartSearch(search));
  const mzComPtrC setHeld(static_cast<mzIDispatch*>(set));
  check(set && set->StartSearch(search) == 1);
  std::vector<std::tuple<QString, int, double>> results;
  for (int n = 0; n < set->Count(); ++n) {
    const PRefPtr<IndexTreeDisplayItemI> item = set->GetResult(n)->GetNode()->getDisplayItem();
    results.emplace_back(item->getNode()->getBaseTreePath(), item->getLineId(),
                         set->GetResult(n)->GetDistance());
  }
  return results;
}

void checkSearches(IndexTreeC& index) {
  const GeomIndexSettingsC* settings = index.getGeomIndexSettings();
  if (!settings) return;
  for (const bool lines : {false, true}) {
    prxIndexSearchC* search = new prxIndexSearchC(&index, new ProxyIndexSettingsC());
    const mzComPtrC held(static_cast<mzIDispatch*>(search));
    search->setLineSearch(lines);
    prxIndexGeomSearchC* geom = prxCastTo<prxIndexGeomSearchC>(search->AddSearchObject("GeomSearch"));
    check(geom != nullptr);
    for (int t = 0; t < settings->getSearchTemplateCount() && t < 4; ++t) {
      geom->setSearchTemplate(settings->getSearchTemplate(t)->getName());
      geom->setMaxResultCount(3);
      int searched = 0;
      for (const IndexTreeNodeC* node : index.getAllNodes()) {
        if (!node->isPrj() || searched >= 20) continue;
        proxyObjectC* sample = geom->GetSampleData(node->getResolvedDataPath());
        if (!sample) continue;
        ++searched;
        const mzComPtrC sampleHeld(static_cast<mzIDispatch*>(sample));
        search->setLinearScan(false);
        const auto indexed = resultsOf(search, sample);
        search->setLinearScan(true);
        check(resultsOf(search, sample) == indexed);
        for (const auto& [path, line, distance] : indexed) check(distance >= 0 && distance <= 1);
        // The part whose sample it is (the first of its data path) is found unless it is hidden.
        const bool shown = prxCastTo<prxGeomSampleDataC>(sample)->getSourceNode()->isVisible();
        check(!shown || (!indexed.empty() && std::get<2>(indexed.front()) == 0));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::unique_ptr<IndexTreeC> index = geomcoreReadCatalogText(input, "/fixtures");
  if (!index->getRoot()) {
    check(!index->getMessage().empty() && index->getAllNodes().empty());
    return 0;
  }
  check(index->getMessage().empty() && index->getAllNodes().front() == index->getRoot());
  for (IndexTreeNodeC* node : index->getAllNodes()) {
    check(index->findNode(node->getBaseTreePath()) == node);
    if (node->getClassification().isEmpty()) continue;
    bool found = false;
    for (IndexTreeNodeC* match : index->findNodesByClassId(node->getClassification(), node->getClassId()))
      found = found || match == node;
    check(found);
  }
  const std::string dump = geomcoreDumpCatalog(*index);
  check(!dump.empty() && geomcoreDumpCatalog(*geomcoreReadCatalogText(input, "/fixtures")) == dump);
  checkSearches(*index);
  return 0;
}
