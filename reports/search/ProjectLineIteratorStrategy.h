// Every line of the visible projects below an index node for which the catalog's geometric index
// holds sample data of the given algorithms: one item of the project per sample line, its display
// value 48 the line id. The projects are walked as the index-tree strategy walks them, except that
// a root that is itself a project counts only when it is visible. One geometric index cache serves
// every project of the strategy and lives as long as it.
#pragma once

#include <QList>
#include <QSet>

#include "geomcore/GeomIndexCacheC.h"
#include "geomcore/IndexTreeNodeC.h"
#include "quilcore/PString.h"
#include "search/ItemIteratorStrategyI.h"

class ProjectLineIteratorStrategy : public ItemIteratorStrategyI {
 public:
  // Collects the lines now, through the catalog's index (IndexTreeC::instance()); a null root
  // holds no items. Projects without a cache item, whose index is missing or not open, or with no
  // sample lines of the algorithms give none.
  ProjectLineIteratorStrategy(const PRefPtr<IndexTreeNodeC>& root, const QSet<PString>& algorithmIds,
                              bool recursive);

  int count() override;
  // The next prepared item (the one the strategy holds), its resolved path written into path.
  PRefPtr<IndexTreeDisplayItemI> next(QString& path) override;

 private:
  void collectNode(IndexTreeNodeC* node, bool recursive);
  // One item per sample line of the project's geometric index.
  void collectLines(IndexTreeNodeC* project);

  QList<PRefPtr<IndexTreeDisplayItemI>> items_;
  QSet<PString> algorithmIds_;
  PRefPtr<GeomIndexCacheC> cache_;
  int position_ = 0;
};
