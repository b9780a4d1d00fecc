// The walk of the index-tree strategies below a root folder.
#pragma once

#include "geomcore/IndexTreeNodeC.h"
#include "geomcore/IndexTreeNodeListC.h"

// Hands take every visible project at or below node, depth first in the children's order: a
// visible folder is entered only when recursive; invisible nodes, folders that are not entered
// and nodes that are neither are skipped.
template <class takeF>
void walkVisibleProjects(IndexTreeNodeC* node, bool recursive, takeF& take) {
  if (node->isVisible() && node->isDir() && recursive) {
    for (IndexTreeNodeC* child : node->getChilds()) walkVisibleProjects(child, recursive, take);
  } else if (node->isPrj() && node->isVisible()) {
    take(node);
  }
}
