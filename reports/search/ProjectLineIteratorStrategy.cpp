/*
 * Turns each matching sample line of the index into its own display item at construction; next
 * then only hands the prepared items out. The walk calls collectLines for the visible projects,
 * and the algorithm ids given at construction decide which lines count.
 */
#include "search/ProjectLineIteratorStrategy.h"

#include "geomcore/IndexTreeC.h"
#include "indexTreeWalk.h"
#include "items/displayKeys.h"

ProjectLineIteratorStrategy::ProjectLineIteratorStrategy(const PRefPtr<IndexTreeNodeC>& root,
                                                         const QSet<PString>& algorithmIds, bool recursive)
    : algorithmIds_(algorithmIds), cache_(new GeomIndexCacheC(10)) {
  // The cache gets its index tree before the walk starts, because collectLines already looks
  // projects up through it.
  cache_->setIndexTree(IndexTreeC::instance());
  if (!root) return;
  if (!root->isDir()) {
    collectNode(root.data(), recursive);
    return;
  }
  for (IndexTreeNodeC* child : root->getChilds()) collectNode(child, recursive);
}

void ProjectLineIteratorStrategy::collectNode(IndexTreeNodeC* node, bool recursive) {
  auto take = [this](IndexTreeNodeC* project) { collectLines(project); };
  walkVisibleProjects(node, recursive, take);
}

void ProjectLineIteratorStrategy::collectLines(IndexTreeNodeC* node) {
  const PRefPtr<GeomIndexCacheItemI> entry =
      cache_->getItemByClassification(node->getClassification(), 0, false);
  if (!entry) return;
  const PRefPtr<GeometricIndexC> index = entry->getGeometricIndex();
  if (!index || !index->isOpen()) return;
  const PRefPtr<GeomIndexSampleLineListC> lines =
      index->getAlgoList4Prj(node->getClassId(), algorithmIds_, {});
  if (!lines) return;
  for (const PRefPtr<GeomIndexSampleLineC>& line : lines->getLineList()) {
    // A project with three sample lines gives three items of the same node, told apart by their
    // line id.
    const PRefPtr<IndexTreeDisplayItemI> item(new IndexTreeDisplayItemC(node));
    item->setDisplayValue(displayIndex(displayKeys::lineId), QVariant(line->getLineId()));
    items_.append(item);
  }
}

int ProjectLineIteratorStrategy::count() { return items_.size(); }

PRefPtr<IndexTreeDisplayItemI> ProjectLineIteratorStrategy::next(QString& path) {
  if (position_ >= items_.size()) return PRefPtr<IndexTreeDisplayItemI>();
  // The stored item itself is returned, so a value the run sets on it also shows in the strategy's
  // list.
  const PRefPtr<IndexTreeDisplayItemI>& item = items_.at(position_++);
  path = item->getResolvedPath().toQString();
  return item;
}
