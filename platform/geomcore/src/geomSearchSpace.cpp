#include "geomSearchSpace.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_set>

#include "geomcore/IndexTreeC.h"

namespace {

constexpr uint32_t leafSize = 8;
// A cell is skipped only when its bound exceeds the limit by more than rounding can explain.
constexpr double slack = 1e-9;

double distanceOf(const double* a, const double* b, size_t dim) {
  double sum = 0;
  for (size_t k = 0; k < dim; ++k) sum += std::fabs(a[k] - b[k]);
  return dim ? sum / static_cast<double>(dim) : 0.0;
}

struct keyS {
  double distance;
  uint32_t rank;
  bool operator<(const keyS& other) const {
    return distance < other.distance || (distance == other.distance && rank < other.rank);
  }
};

}  // namespace

// The best results so far: samples ranked by (distance, entry), or projects by (distance, rank)
// with each project's nearest sample.
class geomSearchSpaceC::collectorC {
 public:
  collectorC(const geomSearchSpaceC& space, double worst, size_t cap, bool lines)
      : space_(space), worst_(worst), limit_((100.0 - worst) / 100.0), cap_(cap), lines_(lines) {}

  // The distance beyond which nothing can be taken any more.
  double bound() const { return top_.size() == cap_ ? top_.rbegin()->distance : limit_; }

  void offer(uint32_t entry, double distance) {
    if (100.0 - 100.0 * distance < worst_) return;
    if (lines_) {
      place(keyS{distance, entry});
      return;
    }
    const uint32_t project = space_.entries_[entry].projectRank;
    const auto known = nearest_.find(project);
    if (known != nearest_.end()) {
      const keyS& was = known->second;
      if (!(keyS{distance, entry} < was)) return;
      if (distance < was.distance) {
        top_.erase(keyS{was.distance, project});
        top_.insert(keyS{distance, project});
      }
      known->second = keyS{distance, entry};
      return;
    }
    if (place(keyS{distance, project})) nearest_.emplace(project, keyS{distance, entry});
  }

  std::vector<geomHitS> hits() const {
    std::vector<geomHitS> found;
    for (const keyS& key : top_)
      found.push_back(lines_ ? geomHitS{key.rank, key.distance}
                             : geomHitS{nearest_.at(key.rank).rank, key.distance});
    return found;
  }

 private:
  // Keeps the key when it ranks among the cap best; the one it pushes out goes.
  bool place(const keyS& key) {
    if (cap_ == 0) return false;
    if (top_.size() == cap_) {
      if (!(key < *top_.rbegin())) return false;
      const auto last = std::prev(top_.end());
      if (!lines_) nearest_.erase(last->rank);
      top_.erase(last);
    }
    top_.insert(key);
    return true;
  }

  const geomSearchSpaceC& space_;
  double worst_, limit_;
  size_t cap_;
  bool lines_;
  std::set<keyS> top_;
  std::map<uint32_t, keyS> nearest_;  // project rank -> (distance, entry) of its nearest sample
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
  order_.resize(entries_.size());
  for (uint32_t n = 0; n < order_.size(); ++n) order_[n] = n;
  if (!entries_.empty() && dim_ > 0) build(0, static_cast<uint32_t>(entries_.size()));
}

int32_t geomSearchSpaceC::build(uint32_t begin, uint32_t end) {
  const int32_t cell = static_cast<int32_t>(cells_.size());
  cells_.push_back(cellS{begin, end});
  boxes_.resize(boxes_.size() + 2 * dim_);
  double* low = &boxes_[2 * static_cast<size_t>(cell) * dim_];
  double* high = low + dim_;
  for (size_t k = 0; k < dim_; ++k) {
    low[k] = 1.0;
    high[k] = 0.0;
  }
  for (uint32_t n = begin; n < end; ++n) {
    const double* point = &coords_[order_[n] * dim_];
    for (size_t k = 0; k < dim_; ++k) {
      low[k] = std::min(low[k], point[k]);
      high[k] = std::max(high[k], point[k]);
    }
  }
  if (end - begin <= leafSize) return cell;
  size_t split = 0;
  for (size_t k = 1; k < dim_; ++k)
    if (high[k] - low[k] > high[split] - low[split]) split = k;
  if (high[split] <= low[split]) return cell;  // every point alike: one cell
  const uint32_t middle = begin + (end - begin) / 2;
  std::nth_element(
      order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
      [&](uint32_t a, uint32_t b) { return coords_[a * dim_ + split] < coords_[b * dim_ + split]; });
  const int32_t left = build(begin, middle);
  const int32_t right = build(middle, end);
  cells_[static_cast<size_t>(cell)].left = left;
  cells_[static_cast<size_t>(cell)].right = right;
  return cell;
}

double geomSearchSpaceC::lowerBound(int32_t cell, const double* query) const {
  const double* low = &boxes_[2 * static_cast<size_t>(cell) * dim_];
  const double* high = low + dim_;
  double sum = 0;
  for (size_t k = 0; k < dim_; ++k) sum += std::max({0.0, low[k] - query[k], query[k] - high[k]});
  return sum / static_cast<double>(dim_);
}

void geomSearchSpaceC::visit(int32_t cell, const double* query, collectorC& collector) const {
  const cellS& c = cells_[static_cast<size_t>(cell)];
  if (c.left < 0) {
    for (uint32_t n = c.begin; n < c.end; ++n)
      collector.offer(order_[n], distanceOf(&coords_[order_[n] * dim_], query, dim_));
    return;
  }
  const double left = lowerBound(c.left, query);
  const double right = lowerBound(c.right, query);
  const int32_t first = left <= right ? c.left : c.right;
  const int32_t second = left <= right ? c.right : c.left;
  if (std::min(left, right) <= collector.bound() + slack) visit(first, query, collector);
  if (std::max(left, right) <= collector.bound() + slack) visit(second, query, collector);
}

std::vector<geomHitS> geomSearchSpaceC::search(const std::vector<double>& query, double worst, int cap,
                                               bool lines, bool linear) const {
  if (cap <= 0 || query.size() != dim_ || entries_.empty()) return {};
  collectorC collector(*this, worst, static_cast<size_t>(cap), lines);
  if (linear || cells_.empty()) {
    for (uint32_t n = 0; n < entries_.size(); ++n)
      collector.offer(n, distanceOf(&coords_[n * dim_], query.data(), dim_));
  } else if (lowerBound(0, query.data()) <= collector.bound() + slack) {
    visit(0, query.data(), collector);
  }
  return collector.hits();
}
