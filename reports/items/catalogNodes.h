// The catalog node the reports show for a classification and class id.
#pragma once

#include <QLatin1String>
#include <QString>

#include "geomcore/IndexTreeC.h"
#include "geomcore/IndexTreeNodeC.h"
#include "quilcore/PRefObject.h"

// The first node of the catalog's own category "cat", else the first; null when the catalog has
// none (or no catalog is open).
inline IndexTreeNodeC* catalogNodeOf(const QString& classification, const QString& classId) {
  IndexTreeC* index = IndexTreeC::instance();
  if (!index) return nullptr;
  const IndexTreeNodeListC nodes = index->findNodesByClassId(classification, classId);
  for (IndexTreeNodeC* node : nodes)
    if (node->getCategoryName() == QLatin1String("cat")) return node;
  return nodes.first();
}

// The first visible node of the category "cat" with the classification and class id; null when
// none.
inline PRefPtr<IndexTreeNodeC> visibleCatalogNode(const QString& classification, const QString& classId) {
  for (IndexTreeNodeC* node : IndexTreeC::instance()->findNodesByClassId(classification, classId))
    if (node && node->getCategoryName() == QLatin1String("cat") && node->isVisible())
      return PRefPtr<IndexTreeNodeC>(node);
  return PRefPtr<IndexTreeNodeC>();
}
