/*
 * Collects the projects under the root at construction and lets next step through the finished
 * list, so count stays fixed during a run.
 */
#include "search/IndexTreeIteratorStrategy.h"

#include "indexTreeWalk.h"
#include "quilcore/PPathName.h"

IndexTreeIteratorStrategy::IndexTreeIteratorStrategy(const PRefPtr<IndexTreeNodeC>& root, bool recursive) {
  if (!root) return;
  if (!root->isDir()) {
    nodes_.append(root);
    return;
  }
  for (IndexTreeNodeC* child : root->getChilds()) collectNode(child, recursive);
}

void IndexTreeIteratorStrategy::collectNode(IndexTreeNodeC* node, bool recursive) {
  // The list holds a counted reference to each project, so the raw pointers from the walk stay
  // usable until next builds items from them.
  auto take = [this](IndexTreeNodeC* project) { nodes_.append(PRefPtr<IndexTreeNodeC>(project)); };
  walkVisibleProjects(node, recursive, take);
}

int IndexTreeIteratorStrategy::count() { return nodes_.size(); }

PRefPtr<IndexTreeDisplayItemI> IndexTreeIteratorStrategy::next(QString& path) {
  if (position_ >= nodes_.size()) return PRefPtr<IndexTreeDisplayItemI>();
  const PRefPtr<IndexTreeNodeC>& node = nodes_.at(position_++);
  path = PPathName(node->getResolvedDataPath()).native().toQString();
  return PRefPtr<IndexTreeDisplayItemI>(new IndexTreeDisplayItemC(node.data()));
}
