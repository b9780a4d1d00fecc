/*
 * Collects the results of a search run. One geometric search is set up at construction and reused
 * by searchPart, which changes its sample and result limit for each part and adds one line to the
 * root item for a part with matches. finishReport comes last: it stores the counters in the report
 * data and has the root item written, unless that is empty.
 */
#include "search/ReportGeneratorC.h"

#include <algorithm>

#include "QuilCore/loader/mzIDispatch.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/QuilTab.h"
#include "geomcore/prxIndexSearch.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "manager/ReportDataC.h"
#include "pages/ReportWriterC.h"

namespace {

// The catalog object held through its "mzIDispatch" interface (a new one gets its first
// reference); empty for null.
mzComPtrC dispatchOf(proxyObjectC* object) {
  mzComPtrC held;
  if (object && object->queryInterface(mzIDispatch::iid(), held) != 0) held.detach();
  return held;
}

// The held catalog object as its class T; null when it is empty or of another class.
template <class T>
T* objectOf(const mzComPtrC& held) {
  return held.isValid() ? prxCastTo<T>(static_cast<proxyObjectC*>(static_cast<mzIDispatch*>(held.iface())))
                        : nullptr;
}

}  // namespace

ReportGeneratorC::ReportGeneratorC(PRefPtr<IndexTreeNodeC> node, const PStringList& locations,
                                   const QMap<QString, QVariant>& settings, const PString& reportClass)
    : settings_(settings),
      indexNode_(std::move(node)),
      searchLocations_(locations),
      maxResults_(settings.value("MaxResults").toInt()),
      threshold_(settings.value("Threshold").toInt()),
      searchLines_(settings.value("SearchLines").toBool()),
      searchSourceLines_(settings.value("SearchSourceLines").toBool()),
      searchTemplateName_(settings.value("SearchTemplateName").toString()),
      rootItem_(new IndexTreeDisplayItemChildrenRangeC(0, 0, true)),
      reportClass_(reportClass) {
  // The search takes the locations, threshold, template and line flag from the members, so it is
  // set up after they are initialised. A missing MaxResults reads as 0, which lets no match
  // through.
  setupSearch();
}

ReportGeneratorC::~ReportGeneratorC() = default;

void ReportGeneratorC::setupSearch() {
  auto* search = new prxIndexSearchC(IndexTreeC::instance(), new ProxyIndexSettingsC());
  // The holder takes the first reference before the object is used further; the raw pointer is
  // valid as long as indexSearch_ holds it.
  indexSearch_ = dispatchOf(search);
  search->SetFolders(searchLocations_);
  if (searchLines_) search->setLineSearch(1);
  geomSearch_ = dispatchOf(search->AddSearchObject("GeomSearch"));
  if (auto* geom = objectOf<prxIndexGeomSearchC>(geomSearch_)) {
    geom->setWorstResult(static_cast<double>(threshold_));
    geom->setSearchTemplate(searchTemplateName_);
  }
}

int ReportGeneratorC::resultCap(const PRefPtr<IndexTreeDisplayItemI>& sample) const {
  int lines = 0;
  if (searchLines_ && sample) {
    const PRefPtr<IndexTreeNodeC> node = sample->getNode();
    if (const QuilTab* table = node ? node->getQuilTab() : nullptr) lines = table->GetVisibleLines();
  }
  // With 10 results wanted and 25 visible lines in the sample's table the limit is 36, so that
  // hits in the sample's own project, which acceptResult may reject, do not use up the places of
  // other matches.
  return maxResults_ + 1 + lines;
}

void ReportGeneratorC::searchPart(const PString& samplePath, PRefPtr<IndexTreeDisplayItemI> sample) {
  auto* geom = objectOf<prxIndexGeomSearchC>(geomSearch_);
  if (!geom) return;
  geom->setMaxResultCount(resultCap(sample));
  const bool byLine = searchSourceLines_ && sample && sample->getLineId() != -1;
  const mzComPtrT<prxGeomSampleDataC> sampleData(
      byLine ? geom->GetSampleData2(samplePath, sample->getLineId()) : geom->GetSampleData(samplePath));
  // A part without sample data is left out of the count of searched parts, while one that is
  // searched without finding anything is counted.
  if (!sampleData.isValid()) return;
  geom->setSample(sampleData);
  ++searchedParts_;

  auto* search = objectOf<prxIndexSearchC>(indexSearch_);
  const mzComPtrC tree = dispatchOf(new prxIndexTreeC());
  const mzComPtrC results = dispatchOf(objectOf<prxIndexTreeC>(tree)->StartSearch(search));
  auto* resultSet = objectOf<prxIndexSearchResultSetC>(results);
  if (!resultSet || resultSet->StartSearch(search) == 0 || resultSet->Count() < 1) return;

  const PRefPtr<IndexTreeDisplayItemCustomSourcesC> line(new IndexTreeDisplayItemCustomSourcesC());
  setDisplayMark(line.data(), true);
  double bestDistance = 100.0;
  int matches = 0;
  for (int i = 0; i < resultSet->Count(); ++i) {
    const prxIndexSearchResultC* result = resultSet->GetResult(i);
    const prxIndexNodeC* found = result ? result->GetNode() : nullptr;
    const PRefPtr<IndexTreeDisplayItemI> item =
        found ? found->getDisplayItem() : PRefPtr<IndexTreeDisplayItemI>();
    if (!item || !(item->isPrj() || item->isLine()) || !acceptResult(item, sample)) continue;
    const PRefPtr<IndexTreeDisplayItemListC> children = line->getChildList(IndexTreeDisplayItemI::childsAll);
    // Hits past the limit do not touch the best distance either, which thus describes only the
    // matches kept.
    if ((children ? children->count() : 0) >= maxResults_) continue;
    line->addChild(item);
    ++matches;
    // A hit on a whole project has no line of its own, so it is given the line and sub-line that
    // matched best.
    if (item->getLineId() == -1) {
      const auto* project = dynamic_cast<const IndexTreeSearchResultC*>(item.data());
      const PRefPtr<IndexTreeSearchResultDataC> data =
          project ? project->getResultData() : PRefPtr<IndexTreeSearchResultDataC>();
      if (const PRefPtr<GeomIndexSampleLineC> best =
              data ? data->getBestLine() : PRefPtr<GeomIndexSampleLineC>()) {
        item->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(best->getLineId()));
        item->setDisplayValue(displayIndex(displayKeys::subLineId), QVariant(best->getLineSubId()));
      }
    }
    bestDistance = std::min(bestDistance, result->GetDistance());
  }
  if (matches == 0) return;
  ++partsWithMatches_;
  line->setDisplayValue(displayIndex(displayKeys::distance, displayKeys::distanceBest),
                        QVariant(bestDistance));
  if (sample) {
    line->addSource(sample);
    // Set only after the loop, since acceptResult compares the sample's line id with those of the
    // hits. A sample searched as a whole part gets the id of the line its data came from.
    if (sample->getLineId() == -1)
      sample->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(sampleData->getSourceLineId()));
  }
  rootItem_->addChild(PRefPtr<IndexTreeDisplayItemI>(line.data()));
}

bool ReportGeneratorC::acceptResult(const PRefPtr<IndexTreeDisplayItemI>& result,
                                    const PRefPtr<IndexTreeDisplayItemI>& sample) {
  if (!sample || result->getClassificationName() != sample->getClassificationName() ||
      result->getClassId() != sample->getClassId())
    return true;
  return searchLines_ && searchSourceLines_ && result->getLineId() != sample->getLineId();
}

void ReportGeneratorC::writeCounters(ReportDataC* data) {
  if (!data) return;
  data->setProperty("SearchedParts", QVariant(searchedParts_));
  data->setProperty("PartsWithMatches", QVariant(partsWithMatches_));
}

PString ReportGeneratorC::finishReport(const PString& name, AssemblyDistributor* distributor,
                                       ReportDataC* data) {
  // The counters are stored before the test for matches, so the data holds them even when no
  // report is written.
  writeCounters(data);
  if (rootItem_->countAllChildren() == 0) return PString();
  ReportWriterC writer;
  const PString path = writer.writeReport(name, rootItem_, indexNode_, reportClass_, searchLines_,
                                          searchSourceLines_, distributor, data);
  // Copied here because the writer is gone on return. A run without matches leaves the member as
  // it was.
  writeFailure_ = writer.failure();
  return path;
}
