#include "geomSearchSpace.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_set>

#include "geomcore/IndexTreeC.h"

namespace {

constexpr uint32_t leafSize = 16;
// A cell is skipped only when its bound exceeds the limit by more than rounding can explain.
constexpr double slack = 1e-9;

template <class T>
double distanceOf(const T* a, const double* b, size_t dim) {
  double sum = 0;
  for (size_t k = 0; k < dim; ++k) sum += std::fabs(static_cast<double>(a[k]) - b[k]);
  return dim ? sum / static_cast<double>(dim) : 0.0;
}

}  // namespace

// The best results so far: samples ranked by (distance, entry), or projects by (distance, rank)
// with each project's nearest sample. The kept keys are a heap with the farthest on top; a
// project that comes nearer is pushed again, and its earlier key, now stale, is dropped when it
// reaches the top.
class geomSearchSpaceC::collectorC {
  using keyS = geomSearchSpaceC::keyS;
  using nearestS = geomSearchSpaceC::nearestS;

 public:
  collectorC(const geomSearchSpaceC& space, double worst, size_t cap, bool lines)
      : space_(space), worst_(worst), limit_((100.0 - worst) / 100.0), cap_(cap), lines_(lines) {
    if (!lines_ && ++space_.stamp_ == 0) {  // a new stamp marks every project as not yet seen
      std::fill(space_.nearest_.begin(), space_.nearest_.end(), nearestS{});
      space_.stamp_ = 1;
    }
  }

  // The distance beyond which nothing can be taken any more.
  double bound() const { return bound_; }

  void offer(uint32_t entry, double distance) {
    // Beyond the farthest kept result a sample neither enters nor improves a kept project.
    if (distance > bound_ || 100.0 - 100.0 * distance < worst_) return;
    if (lines_) {
      place(keyS{distance, entry});
      return;
    }
    const uint32_t project = space_.entries_[entry].projectRank;
    nearestS& known = space_.nearest_[project];
    if (known.stamp == space_.stamp_ && known.kept) {
      if (!(keyS{distance, entry} < known.key)) return;
      const bool nearer = distance < known.key.distance;
      known.key = keyS{distance, entry};
      if (nearer) push(keyS{distance, project});
      settle();
      return;
    }
    // Kept before it is placed, so that its key counts as valid there.
    const nearestS before = known;
    known = nearestS{space_.stamp_, true, keyS{distance, entry}};
    if (!place(keyS{distance, project})) known = before;
  }

  std::vector<geomHitS> hits() {
    std::vector<keyS> kept;
    for (const keyS& key : heap_)
      if (valid(key)) kept.push_back(key);
    std::sort(kept.begin(), kept.end());
    std::vector<geomHitS> found;
    for (const keyS& key : kept)
      found.push_back(lines_ ? geomHitS{key.rank, key.distance}
                             : geomHitS{space_.nearest_[key.rank].key.rank, key.distance});
    return found;
  }

 private:
  bool valid(const keyS& key) const {
    if (lines_) return true;
    const nearestS& known = space_.nearest_[key.rank];
    return known.stamp == space_.stamp_ && known.kept && known.key.distance == key.distance;
  }
  void push(const keyS& key) {
    heap_.push_back(key);
    std::push_heap(heap_.begin(), heap_.end());
  }
  // Drops stale keys from the top; once the cap is reached the top is the farthest kept result.
  void settle() {
    while (!heap_.empty() && !valid(heap_.front())) {
      std::pop_heap(heap_.begin(), heap_.end());
      heap_.pop_back();
    }
    if (count_ == cap_ && !heap_.empty()) bound_ = heap_.front().distance;
  }
  // Keeps the key when it ranks among the cap best; the one it pushes out goes.
  bool place(const keyS& key) {
    if (cap_ == 0) return false;
    if (count_ == cap_) {
      settle();
      if (!(key < heap_.front())) return false;
      if (!lines_) space_.nearest_[heap_.front().rank].kept = false;
      std::pop_heap(heap_.begin(), heap_.end());
      heap_.pop_back();
      --count_;
    }
    push(key);
    ++count_;
    settle();
    return true;
  }

  const geomSearchSpaceC& space_;
  double worst_, limit_;
  double bound_ = limit_ + slack;  // the exact test of the similarity decides at the limit
  size_t cap_;
  bool lines_;
  size_t count_ = 0;  // kept results
  std::vector<keyS> heap_;
};

geomSearchSpaceC::geomSearchSpaceC(const IndexTreeC& tree, const geomIndexDataC& data,
                                   const std::vector<int>& algos,
                                   const std::vector<const IndexTreeNodeC*>& roots, bool restricted)
    : dim_(0) {
  for (const int algo : algos) dim_ += static_cast<size_t>(data.algos[static_cast<size_t>(algo)]->getSize());
  const std::unordered_set<const IndexTreeNodeC*> rootSet(roots.begin(), roots.end());
  const auto below = [&](const IndexTreeNodeC* node) {
    if (!restricted) return true;
    for (; node; node = node->getParent())
      if (rootSet.count(node)) return true;
    return false;
  };
  uint32_t rank = 0;
  for (IndexTreeNodeC* node : tree.getAllNodes()) {
    if (!node->isPrj() || !node->isVisible()) continue;
    const geomProjectS* project = data.project(node);
    if (!project || !below(node)) continue;
    bool any = false;
    const auto add = [&](const geomSampleT& sample, int lineId, int lineSubId) {
      const std::vector<double> values = geomTemplateVector(sample, algos);
      if (values.empty()) return;
      entries_.push_back(entryS{node, lineId, lineSubId, rank});
      coords_.insert(coords_.end(), values.begin(), values.end());
      any = true;
    };
    add(project->own, -1, 0);
    for (const geomSampleLineS& line : project->lines) add(line.sample, line.lineId, line.lineSubId);
    if (any) ++rank;
  }
  nearest_.resize(rank);
  order_.resize(entries_.size());
  for (uint32_t n = 0; n < order_.size(); ++n) order_[n] = n;
  if (entries_.empty() || dim_ == 0) return;
  build(0, static_cast<uint32_t>(entries_.size()));
  // The cells' samples side by side, in the order the cells hold them.
  cellCoords_.resize(coords_.size());
  for (size_t n = 0; n < order_.size(); ++n)
    for (size_t k = 0; k < dim_; ++k)
      cellCoords_[n * dim_ + k] = static_cast<float>(coords_[order_[n] * dim_ + k]);  // exact: read as floats
}

int32_t geomSearchSpaceC::build(uint32_t begin, uint32_t end) {
  const int32_t cell = static_cast<int32_t>(cells_.size());
  cells_.push_back(cellS{begin, end});
  if (end - begin <= leafSize) return cell;
  // Split in the widest component, at its median.
  size_t split = 0;
  double widest = -1;
  for (size_t k = 0; k < dim_; ++k) {
    double low = 1, high = 0;
    for (uint32_t n = begin; n < end; ++n) {
      low = std::min(low, coords_[order_[n] * dim_ + k]);
      high = std::max(high, coords_[order_[n] * dim_ + k]);
    }
    if (high - low > widest) {
      widest = high - low;
      split = k;
    }
  }
  if (widest <= 0) return cell;  // every sample alike: one cell
  const uint32_t middle = begin + (end - begin) / 2;
  const auto at = [&](uint32_t n) { return coords_[order_[n] * dim_ + split]; };
  std::nth_element(
      order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
      [&](uint32_t a, uint32_t b) { return coords_[a * dim_ + split] < coords_[b * dim_ + split]; });
  double leftHigh = at(begin), rightLow = at(middle);
  for (uint32_t n = begin; n < middle; ++n) leftHigh = std::max(leftHigh, at(n));
  for (uint32_t n = middle; n < end; ++n) rightLow = std::min(rightLow, at(n));
  const int32_t left = build(begin, middle);
  const int32_t right = build(middle, end);
  cellS& c = cells_[static_cast<size_t>(cell)];
  c.left = left;
  c.right = right;
  c.split = static_cast<uint32_t>(split);
  c.leftHigh = leftHigh;
  c.rightLow = rightLow;
  return cell;
}

void geomSearchSpaceC::visit(int32_t cell, const double* query, double bound, double* offsets,
                             collectorC& collector) const {
  const cellS& c = cells_[static_cast<size_t>(cell)];
  if (c.left < 0) {
    for (uint32_t n = c.begin; n < c.end; ++n)
      collector.offer(order_[n], distanceOf(&cellCoords_[n * dim_], query, dim_));
    return;
  }
  // A half lies at least as far from the query in the split component as the whole cell.
  const double was = offsets[c.split];
  const double q = query[c.split];
  const double toLeft = std::max(was, q - c.leftHigh);
  const double toRight = std::max(was, c.rightLow - q);
  const bool leftFirst = toLeft <= toRight;
  const double scale = static_cast<double>(dim_);
  for (const bool left : {leftFirst, !leftFirst}) {
    const double offset = left ? toLeft : toRight;
    const double cellBound = bound - was + offset;
    if (cellBound > (collector.bound() + slack) * scale) continue;
    offsets[c.split] = offset;
    visit(left ? c.left : c.right, query, cellBound, offsets, collector);
    offsets[c.split] = was;
  }
}

std::vector<geomHitS> geomSearchSpaceC::search(const std::vector<double>& query, double worst, int cap,
                                               bool lines, bool linear) const {
  if (cap <= 0 || query.size() != dim_ || entries_.empty()) return {};
  collectorC collector(*this, worst, static_cast<size_t>(cap), lines);
  if (linear || cells_.empty()) {
    for (uint32_t n = 0; n < entries_.size(); ++n)
      collector.offer(n, distanceOf(&coords_[n * dim_], query.data(), dim_));
  } else {
    std::vector<double> offsets(dim_, 0.0);
    visit(0, query.data(), 0.0, offsets.data(), collector);
  }
  return collector.hits();
}
