/*
 * Searches an index folder for parts with similar geometry and gathers a source and its matches in
 * one group. A run starts with search, which looks up the template's algorithms, has
 * collectSources walk the node tree into sources_ and then runs a geometric search per source. The
 * index and geometry search objects are set up once and shared by the sources; only the sample is
 * exchanged between searches. The groups hang below root_, and writeReport hands them to the
 * report writer together with the two counters. Called before search, writeReport finds no groups
 * and stores nothing.
 */
#include "duplicates/DuplicateFinderC.h"

#include <QCoreApplication>

#include "QuilCore/loader/mzComPtr.h"
#include "geomcore/GeomIndexSettingsC.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/prxIndexSearch.h"
#include "items/IndexTreeDisplayItemCustomSourcesC.h"
#include "items/displayKeys.h"
#include "manager/ReportDataC.h"
#include "pages/ReportWriterC.h"
#include "quilcore/PProgress.h"

namespace {

// The same text as classId in DuplicateSearchC.cpp, which goes into the report's data and to the
// viewer; change both together.
const char reportClass[] = "Duplicates";

// The first holder of an object a search call made.
mzComPtrC holderOf(proxyObjectC* object) {
  // A null object gives an empty holder, so callers can wrap a call's result before they check it.
  return object ? mzComPtrC(static_cast<mzIDispatch*>(object)) : mzComPtrC();
}

// The sample of the source for the search's template, held; empty when the source has none.
mzComPtrT<prxGeomSampleDataC> sampleOf(prxIndexGeomSearchC& geom, const IndexTreeDisplayItemI& source) {
  const mzComPtrC made = holderOf(geom.GetSampleData2(source.getResolvedPath(), source.getLineId()));
  mzComPtrC dispatch;
  // A return of 0 from queryInterface means success; the pointer is checked as well, so that a
  // sample is handed on only when both agree.
  if (!made.isValid() || made->queryInterface(mzIIDS("mzIDispatch"), dispatch) != 0 || !dispatch.isValid())
    return mzComPtrT<prxGeomSampleDataC>();
  return mzComPtrT<prxGeomSampleDataC>(dispatch);
}

// The ids of the algorithms the template's aliases use; empty for a template the index does not know.
QSet<PString> algorithmIds(const PString& templateName, bool& known) {
  QSet<PString> ids;
  const GeomIndexSettingsC* settings = IndexTreeC::instance()->getGeomIndexSettings();
  const PRefPtr<GeomSearchTemplateC> found =
      settings ? settings->getSearchTemplate(templateName) : PRefPtr<GeomSearchTemplateC>();
  // An empty set alone would be ambiguous: a known template without usable aliases gives one too.
  // The flag lets search stop only for the unknown template.
  known = !found.isNull();
  if (!known) return ids;
  for (int i = 0; i < found->usedAliasCount(); ++i) {
    const PRefPtr<GeomIndexUsedAliasC> used = found->getUsedAlias(i);
    // An alias that is incomplete at one of these steps is left out; the remaining ones still
    // count.
    if (used.isNull() || used->getAlias().isNull() || used->getAlias()->getAlgo().isNull()) continue;
    ids.insert(used->getAlias()->getAlgo()->getAlgoId());
  }
  return ids;
}

// Whether the result item is the source's own part: the same class id in the same catalog (the
// source's, read once per source).
bool isOwnPart(const IndexTreeDisplayItemI& item, const PString& classId, const PString& classification) {
  return item.getClassId() == classId && item.getClassificationName() == classification;
}

}  // namespace

DuplicateFinderC::DuplicateFinderC(const PRefPtr<IndexTreeNodeC>& node, int maxResults, int threshold,
                                   const PString& templateName, bool searchLines, bool searchSourceLines)
    : node_(node),
      maxResults_(maxResults),
      threshold_(threshold),
      searchLines_(searchLines),
      searchSourceLines_(searchSourceLines),
      templateName_(templateName),
      root_(new IndexTreeDisplayItemChildrenRangeC(0, 0, true)),
      lineKey_(displayIndex(displayKeys::lineId)) {}

// Sets up the shared search objects, collects the sources, then searches them one after the other.
// The result tells only whether the user cancelled: a missing search object or an unknown template
// also gives true, with root_ left without new groups, and the caller learns of it through the
// empty path of writeReport.
bool DuplicateFinderC::search() {
  IndexTreeC* tree = IndexTreeC::instance();
  auto* index = new prxIndexSearchC(tree, new ProxyIndexSettingsC());
  // Keeps the index object for the whole method, because the code below goes on using the raw
  // pointer.
  const mzComPtrC indexHeld = holderOf(index);
  index->SetFolder(node_.isNull() ? PString() : PString(node_->getBaseTreePath()));
  if (searchLines_) index->setLineSearch(1);
  prxIndexGeomSearchC* geom = prxCastTo<prxIndexGeomSearchC>(index->AddSearchObject("GeomSearch"));
  if (!geom) return true;
  geom->setWorstResult(double(threshold_));
  geom->setSearchTemplate(templateName_);
  // One more than wanted, because the source usually finds itself and is dropped below. With a
  // maximum of 10, 11 results are asked for, and 10 remain without the source.
  geom->setMaxResultCount(maxResults_ + 1);

  bool knownTemplate = false;
  const QSet<PString> algoIds = algorithmIds(templateName_, knownTemplate);
  sources_.clear();
  seenSourceKeys_.clear();
  if (!knownTemplate) return true;
  collectSources(node_, algoIds);

  PProgress progress(0, sources_.size(), 1, true);
  progress.setRange(0);
  QCoreApplication::processEvents();
  // One index tree object starts every source's search.
  auto* treeObject = new prxIndexTreeC();
  const mzComPtrC treeHeld = holderOf(treeObject);
  const PRefPtr<DisplayIndexC> subLineKey = displayIndex(displayKeys::subLineId);
  const PRefPtr<DisplayIndexC> bestKey = displayIndex(displayKeys::distance, displayKeys::distanceBest);
  for (const PRefPtr<IndexTreeDisplayItemI>& source : sources_) {
    const mzComPtrT<prxGeomSampleDataC> sample = sampleOf(*geom, *source);
    // A source without a sample cannot be searched and is not counted, so searched_ can be smaller
    // than the number of sources.
    if (!sample.isValid()) continue;
    geom->setSample(sample);
    ++searched_;

    proxyObjectC* started = treeObject->StartSearch(index);
    const mzComPtrC setHeld = holderOf(started);
    prxIndexSearchResultSetC* results = prxCastTo<prxIndexSearchResultSetC>(started);
    // Results are read only when the tree gave a result set, the set's own start returned nonzero
    // and there is at least one entry.
    if (results && results->StartSearch(index) != 0 && results->Count() > 0) {
      // Made with its first accepted match: most sources find only themselves.
      PRefPtr<IndexTreeDisplayItemCustomSourcesC> group;
      const PString sourceClassId = source->getClassId();
      const PString sourceClassification = source->getClassificationName();
      double best = 100.0;
      int matches = 0;
      const bool linesOfOnePart = searchLines_ && searchSourceLines_;
      for (int n = 0; n < results->Count(); ++n) {
        const prxIndexSearchResultC* result = results->GetResult(n);
        const prxIndexNodeC* found = result ? result->GetNode() : nullptr;
        const PRefPtr<IndexTreeDisplayItemI> item =
            found ? found->getDisplayItem() : PRefPtr<IndexTreeDisplayItemI>();
        if (item.isNull() || !(item->isPrj() || item->isLine())) continue;
        if (isOwnPart(*item, sourceClassId, sourceClassification) &&
            !(linesOfOnePart && item->getLineId() != source->getLineId()))
          continue;
        // This catches the extra result when the source was not among the results. The skipped
        // result does not enter the best distance either.
        if (matches >= maxResults_) continue;  // the group's children are its matches
        if (group.isNull()) {
          group = PRefPtr<IndexTreeDisplayItemCustomSourcesC>(new IndexTreeDisplayItemCustomSourcesC());
          setDisplayMark(group.data(), true);
        }
        group->addChild(item);
        ++matches;
        // A match for a part as a whole has no line of its own, so the line and sub-line that
        // matched best are written into it. Without a best line it keeps -1.
        if (item->getLineId() == -1)
          if (const auto* projectResult = dynamic_cast<const IndexTreeSearchResultC*>(item.data())) {
            const PRefPtr<IndexTreeSearchResultDataC> data = projectResult->getResultData();
            const PRefPtr<GeomIndexSampleLineC> bestLine =
                data.isNull() ? PRefPtr<GeomIndexSampleLineC>() : data->getBestLine();
            if (!bestLine.isNull()) {
              item->setValue(lineKey_, QVariant(bestLine->getLineId()));
              item->setValue(subLineKey, QVariant(bestLine->getLineSubId()));
            }
          }
        // The smallest distance of the accepted matches wins: 0.04 followed by 0.02 gives 0.02.
        // The source's own hit was skipped above and cannot pull it down.
        if (result->GetDistance() < best) best = result->GetDistance();
      }
      // With at least one match the group exists; without one it is still null and must not be
      // touched.
      if (matches > 0) {
        ++withMatches_;
        group->setValue(bestKey, QVariant(best));
        group->addSource(source);
        // Done only after the search, since sampleOf had to see -1 to fetch the sample of the
        // whole part. Now the source names the line its sample came from.
        if (source->getLineId() == -1) source->setValue(lineKey_, QVariant(sample->getSourceLineId()));
        root_->addChild(PRefPtr<IndexTreeDisplayItemI>(group.data()));
      }
    }
    // Groups found before a cancel stay in root_, but createReport returns on false and does not
    // write them.
    if (progress.isCanceled()) return false;
    progress.nextStep();
    QCoreApplication::processEvents();
  }
  return true;
}

// Walks the tree depth first and appends to sources_ without clearing it; search does that
// beforehand. An invisible folder cuts off its whole subtree. The algorithms matter only when
// table lines are the sources.
void DuplicateFinderC::collectSources(const PRefPtr<IndexTreeNodeC>& node, const QSet<PString>& algoIds) {
  // Made on the first call and shared by the whole recursion.
  if (cache_.isNull()) {
    cache_ = PRefPtr<GeomIndexCacheC>(new GeomIndexCacheC(1));
    cache_->setIndexTree(IndexTreeC::instance());
  }
  if (node.isNull() || !node->isVisible()) return;
  if (node->isDir()) {
    for (IndexTreeNodeC* child : node->getChilds()) collectSources(PRefPtr<IndexTreeNodeC>(child), algoIds);
    return;
  }
  if (!node->isPrj()) return;
  if (!searchSourceLines_) {
    // The part as a whole: no table line (-1), so that its sample is the part's own.
    const PRefPtr<IndexTreeDisplayItemI> source(new IndexTreeDisplayItemC(node.data()));
    source->setValue(lineKey_, QVariant(-1));
    sources_.append(source);
    return;
  }
  const PRefPtr<GeomIndexCacheItemI> cached =
      cache_->getItemByClassification(node->getClassification(), 0, false);
  const PRefPtr<GeometricIndexC> geometric =
      cached.isNull() ? PRefPtr<GeometricIndexC>() : cached->getGeometricIndex();
  // A part whose catalog has no open, valid geometric index adds no sources; the walk goes on with
  // the next node.
  if (geometric.isNull() || !geometric->isValid() || !geometric->isOpen()) return;
  const PRefPtr<GeomIndexSampleLineListC> lines =
      geometric->getAlgoList4Prj(node->getClassId(), algoIds, QSet<int>());
  if (lines.isNull()) return;
  for (const PRefPtr<GeomIndexSampleLineC>& line : lines->getLineList()) {
    // The node's relative data path names the part; the key keeps each of its lines from being
    // searched twice.
    const QString key = node->getRelDataPath() + ":" + QString::number(line->getLineId());
    if (seenSourceKeys_.contains(key)) continue;
    seenSourceKeys_.insert(key);
    const PRefPtr<IndexTreeDisplayItemI> source(new IndexTreeDisplayItemC(node.data()));
    source->setValue(lineKey_, QVariant(line->getLineId()));
    sources_.append(source);
  }
}

PString DuplicateFinderC::writeReport(const PString& name, AssemblyDistributor* distributor,
                                      ReportDataC* data) {
  // Set before the writer receives the data: without "SearchedParts" the summary generator returns
  // an item without figures.
  data->setProperty("SearchedParts", searched_);
  data->setProperty("PartsWithMatches", withMatches_);
  // The writer stores a root with an empty list of lines too; a run without groups stores nothing.
  if (root_->countAllChildren() == 0) return PString();
  ReportWriterC writer;
  const PString path = writer.writeReport(name, root_, node_, PString(reportClass), searchLines_,
                                          searchSourceLines_, distributor, data);
  // Fetched while the local writer still exists. When there were no groups this line is not
  // reached and the text stays empty, which lets the caller tell the two cases apart.
  writeFailure_ = writer.failure();
  return path;
}
