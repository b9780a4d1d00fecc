#include "QuilMetaApi/m2d/m2dChainShapes.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "QuilMetaApi/mbase/mBaseLine2d.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

constexpr double kTouching = 1e-8;

using vec2 = vectorC2d<double>;

// The container's shapes with their end points, read once and kept up to date by every reversal,
// so that matching walks no tree.
class shapeTableC {
 public:
  explicit shapeTableC(const metaObjectVirtualDataBaseC& container) : container_(container) {
    for (metaTreePtrT child = metaops::firstChild(container.getThis()); child;
         child = metaops::nextSibling(child))
      add(child);
  }

  int32_t count() const { return static_cast<int32_t>(nodes_.size()); }
  metaTreePtrT node(int32_t shape) const { return nodes_[shape]; }
  const vec2& start(int32_t shape) const { return starts_[shape]; }
  const vec2& end(int32_t shape) const { return ends_[shape]; }

  void reverse(int32_t shape) {
    (void)mBaseShape2dC(nodes_[shape], false).reverse();
    std::swap(starts_[shape], ends_[shape]);
  }
  // A new "LINE" from a to b at the end of the container; its index.
  int32_t addLine(const vec2& a, const vec2& b) {
    const mBaseShape2dC line = createShapeOfClass(container_, mBaseLine2dC::getClassKey());
    (void)line.setEndPoints(a, b);
    add(line.getThis());
    return count() - 1;
  }

 private:
  void add(metaTreePtrT node) {
    vec2 a;
    vec2 b;
    (void)mBaseShape2dC(node, false).getEndPoints(a, b);
    nodes_.push_back(node);
    starts_.push_back(a);
    ends_.push_back(b);
  }

  const metaObjectVirtualDataBaseC& container_;
  std::vector<metaTreePtrT> nodes_;
  std::vector<vec2> starts_;
  std::vector<vec2> ends_;
};

using chainT = std::deque<int32_t>;

bool touching(const vec2& a, const vec2& b) { return a.isEqual(b, kTouching); }

// Step 1: every shape joins the first chain one of whose ends it meets, or starts a new one.
std::vector<chainT> chainTouching(shapeTableC& shapes) {
  std::vector<chainT> chains{chainT{0}};
  for (int32_t s = 1; s < shapes.count(); ++s) {
    bool taken = false;
    for (chainT& chain : chains) {
      const vec2 first = shapes.start(chain.front());
      const vec2 last = shapes.end(chain.back());
      if (touching(shapes.start(s), first)) {
        shapes.reverse(s);
        chain.push_front(s);
      } else if (touching(shapes.end(s), first)) {
        chain.push_front(s);
      } else if (touching(shapes.start(s), last)) {
        chain.push_back(s);
      } else if (touching(shapes.end(s), last)) {
        shapes.reverse(s);
        chain.push_back(s);
      } else {
        continue;
      }
      taken = true;
      break;
    }
    if (!taken) chains.push_back(chainT{s});
  }
  return chains;
}

// Step 2: each chain in turn takes in the later chain whose free end is nearest to its end.
void joinNearest(shapeTableC& shapes, std::vector<chainT>& chains) {
  for (size_t i = 0; i < chains.size(); ++i) {
    const vec2 from = shapes.end(chains[i].back());
    double nearest = 1e10;
    size_t other = chains.size();
    bool atEnd = false;
    for (size_t j = i + 1; j < chains.size(); ++j) {
      const double toStart = (shapes.start(chains[j].front()) - from).length();
      const double toEnd = (shapes.end(chains[j].back()) - from).length();
      if (toStart < nearest) {
        nearest = toStart;
        other = j;
        atEnd = false;
      }
      if (toEnd < nearest) {
        nearest = toEnd;
        other = j;
        atEnd = true;
      }
    }
    if (other == chains.size()) continue;
    chainT taken = std::move(chains[other]);
    chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(other));
    if (atEnd) {
      std::reverse(taken.begin(), taken.end());
      for (int32_t s : taken) shapes.reverse(s);
    }
    const vec2 to = shapes.start(taken.front());
    // Chains whose ends meet are joined as they are: a line of length 0 would be a degenerate edge.
    if (!touching(from, to)) chains[i].push_back(shapes.addLine(from, to));
    chains[i].insert(chains[i].end(), taken.begin(), taken.end());
  }
}

// Step 3: a chain of several shapes is closed from its end to its start unless they meet.
void closeChains(shapeTableC& shapes, std::vector<chainT>& chains) {
  for (chainT& chain : chains) {
    if (chain.front() == chain.back()) continue;
    const vec2 end = shapes.end(chain.back());
    const vec2 start = shapes.start(chain.front());
    if (!touching(end, start)) chain.push_back(shapes.addLine(end, start));
  }
}

}  // namespace

mBaseShape2dC createShapeOfClass(const metaObjectVirtualDataBaseC& container, const mzComStringC& classKey) {
  return mBaseShape2dC(container.addAttr(classKey), false);
}

int32_t chainShapes(const metaObjectVirtualDataBaseC& container) {
  shapeTableC shapes(container);
  if (shapes.count() < 2) return 1;
  std::vector<chainT> chains = chainTouching(shapes);
  joinNearest(shapes, chains);
  closeChains(shapes, chains);
  if (chains.size() == 1) {
    // Detached by the store alone, so references to the shapes stay valid, and appended again.
    for (int32_t s : chains.front()) {
      const metaTreePtrT node = shapes.node(s);
      (void)metaops::unlink(node);
      (void)metaops::appendChild(node, container.getThis());
    }
  }
  return 1;
}
