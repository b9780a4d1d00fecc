#include "geomSearchSpace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "geomcore/IndexTreeC.h"

namespace {

constexpr uint32_t leafSize = 32;
// A cell is skipped only when its bound exceeds the limit by more than rounding can explain.
constexpr double slack = 1e-9;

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
      : space_(space),
        nearest_(space.nearest_),
        heap_(space.heap_),
        worst_(worst),
        limit_((100.0 - worst) / 100.0),
        cap_(cap),
        lines_(lines) {
    heap_.clear();
    if (!lines_ && ++space_.stamp_ == 0) {  // a new stamp empties the table
      std::fill(nearest_.begin(), nearest_.end(), nearestS{});
      space_.stamp_ = 1;
    }
  }

  // The distance beyond which nothing can be taken any more.
  double bound() const { return bound_; }

  // entry: the sample in tree order (ties), at: its place in entry().
  void offer(uint32_t entry, uint32_t at, uint32_t project, double distance) {
    // Beyond the farthest kept result a sample neither enters nor improves a kept project.
    if (distance > bound_ || 100.0 - 100.0 * distance < worst_) return;
    if (lines_) {
      place(keyS{distance, entry, at});
      return;
    }
    nearestS& known = track(project);
    if (known.kept) {
      if (!(keyS{distance, entry, at} < known.key)) return;
      const bool nearer = distance < known.key.distance;
      known.key = keyS{distance, entry, at};
      if (nearer) push(keyS{distance, project});
      settle();
      return;
    }
    // Kept before it is placed, so that its key counts as valid there.
    known.kept = true;
    known.key = keyS{distance, entry, at};
    if (!place(keyS{distance, project})) known.kept = false;
  }

  // The kept results in order; the heap is used up.
  std::vector<geomHitS> hits() {
    heap_.erase(std::remove_if(heap_.begin(), heap_.end(), [&](const keyS& key) { return !valid(key); }),
                heap_.end());
    std::sort(heap_.begin(), heap_.end());
    std::vector<geomHitS> found;
    found.reserve(heap_.size());
    for (const keyS& key : heap_)
      found.push_back(geomHitS{lines_ ? key.at : find(key.rank)->key.at, key.distance});
    return found;
  }

 private:
  size_t bucketOf(uint32_t project) const {
    const uint32_t spread = project * 0x9E3779B1u;
    return (spread ^ (spread >> 16)) & (nearest_.size() - 1);
  }
  // The project's entry of the table, or null when the search has not placed it.
  nearestS* find(uint32_t project) {
    if (nearest_.empty()) return nullptr;
    for (size_t n = bucketOf(project);; n = (n + 1) & (nearest_.size() - 1)) {
      nearestS& at = nearest_[n];
      if (at.stamp != space_.stamp_) return nullptr;
      if (at.rank == project) return &at;
    }
  }
  // The project's entry, made (not kept) when it has none; the table grows to stay at most half full.
  nearestS& track(uint32_t project) {
    if (nearestS* known = find(project)) return *known;
    if (2 * (tracked_ + 1) > nearest_.size()) grow();
    ++tracked_;
    for (size_t n = bucketOf(project);; n = (n + 1) & (nearest_.size() - 1))
      if (nearest_[n].stamp != space_.stamp_)
        return nearest_[n] = nearestS{space_.stamp_, project, false, {0, 0}};
  }
  void grow() {
    std::vector<nearestS> was;
    was.swap(nearest_);
    nearest_.assign(std::max<size_t>(64, 2 * was.size()), nearestS{});
    for (const nearestS& known : was)
      if (known.stamp == space_.stamp_)
        for (size_t n = bucketOf(known.rank);; n = (n + 1) & (nearest_.size() - 1))
          if (nearest_[n].stamp != space_.stamp_) {
            nearest_[n] = known;
            break;
          }
  }
  bool valid(const keyS& key) {
    if (lines_) return true;
    const nearestS* known = find(key.rank);
    return known && known->kept && known->key.distance == key.distance;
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
      if (!lines_) find(heap_.front().rank)->kept = false;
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
  std::vector<nearestS>& nearest_;
  std::vector<keyS>& heap_;
  double worst_, limit_;
  double bound_ = limit_ + slack;  // the exact test of the similarity decides at the limit
  size_t cap_;
  bool lines_;
  size_t count_ = 0;    // kept results
  size_t tracked_ = 0;  // projects in the table
};

geomSearchSpaceC::geomSearchSpaceC(const IndexTreeC& tree, const geomIndexDataC& data,
                                   const std::vector<int>& algos,
                                   const std::vector<const IndexTreeNodeC*>& roots, bool restricted)
    : dim_(0) {
  for (const int algo : algos) dim_ += static_cast<size_t>(data.algos[static_cast<size_t>(algo)]->getSize());
  const std::unordered_set<const IndexTreeNodeC*> rootSet(roots.begin(), roots.end());
  // A folder's projects follow each other in tree order: their parent's answer is kept.
  const IndexTreeNodeC* lastParent = nullptr;
  bool lastParentBelow = false;
  const auto below = [&](const IndexTreeNodeC* node) {
    if (!restricted || rootSet.count(node)) return true;
    const IndexTreeNodeC* parent = node->getParent();
    if (parent != lastParent || !parent) {
      lastParent = parent;
      lastParentBelow = false;
      for (const IndexTreeNodeC* up = parent; up && !lastParentBelow; up = up->getParent())
        lastParentBelow = rootSet.count(up) != 0;
    }
    return lastParentBelow;
  };
  std::vector<double> coords;  // entry n's vector at n * dim_
  uint32_t rank = 0;
  for (IndexTreeNodeC* node : tree.getAllNodes()) {
    if (!node->isPrj() || !node->isVisible() || !below(node)) continue;
    const geomProjectS* project = data.project(node);
    if (!project) continue;
    bool any = false;
    const auto add = [&](const geomSampleT& sample, int lineId, int lineSubId) {
      const size_t was = coords.size();
      if (!geomTemplateAppend(sample, algos, coords)) return;
      if (coords.size() == was) return;  // a template without algorithms: an empty vector
      entries_.push_back(entryS{node, lineId, lineSubId, rank});
      any = true;
    };
    add(project->own, -1, 0);
    for (const geomSampleLineS& line : project->lines) add(line.sample, line.lineId, line.lineSubId);
    if (any) ++rank;
  }
  std::vector<uint32_t> order(entries_.size());
  for (uint32_t n = 0; n < order.size(); ++n) order[n] = n;
  std::vector<cellS> cells;
  if (!entries_.empty() && dim_ > 0) build(coords, order, 0, static_cast<uint32_t>(entries_.size()), cells);
  // The samples in the order the cells hold them; a leaf's vectors component by component (the
  // first component of each of its samples, then the second, ...), and every cell's record.
  samples_.resize(entries_.size());
  leafCoords_.resize(coords.size());
  constexpr size_t line = 64 / sizeof(uint32_t);
  stride_ = 4 + 2 * dim_;
  if (stride_ <= line) stride_ = stride_ <= line / 2 ? line / 2 : line;
  cellCount_ = static_cast<uint32_t>(cells.size());
  records_.assign(stride_ * cells.size() + line, 0);
  recordsBase_ = (line - reinterpret_cast<uintptr_t>(records_.data()) / sizeof(uint32_t) % line) % line;
  // A leaf's box from its samples, then (children following their parent) every other cell's
  // from its halves'.
  std::vector<float> box(2 * dim_);
  float* high = box.data() + dim_;
  for (size_t cell = cells.size(); cell-- > 0;) {
    const cellS& c = cells[cell];
    uint32_t* at = records_.data() + recordsBase_ + cell * stride_;
    at[0] = c.begin;
    at[1] = c.end;
    at[2] = c.right;
    if (c.right != 0) {
      const uint32_t* left = record(static_cast<uint32_t>(cell) + 1) + 4;
      const uint32_t* right = record(c.right) + 4;
      for (size_t k = 0; k < dim_; ++k) {
        at[4 + k] =
            std::bit_cast<uint32_t>(std::min(std::bit_cast<float>(left[k]), std::bit_cast<float>(right[k])));
        at[4 + dim_ + k] = std::bit_cast<uint32_t>(
            std::max(std::bit_cast<float>(left[dim_ + k]), std::bit_cast<float>(right[dim_ + k])));
      }
      continue;
    }
    std::fill_n(box.data(), dim_, std::numeric_limits<float>::max());
    std::fill_n(high, dim_, std::numeric_limits<float>::lowest());
    for (uint32_t n = c.begin; n < c.end; ++n) {
      const uint32_t entry = order[n];
      for (size_t k = 0; k < dim_; ++k) {
        const float value = static_cast<float>(coords[entry * dim_ + k]);  // exact: read as floats
        box[k] = std::min(box[k], value);
        high[k] = std::max(high[k], value);
        leafCoords_[c.begin * dim_ + k * (c.end - c.begin) + (n - c.begin)] = value;
      }
      samples_[n] = sampleS{entry, entries_[entry].projectRank};
    }
    for (size_t k = 0; k < 2 * dim_; ++k) at[4 + k] = std::bit_cast<uint32_t>(box[k]);
  }
  // The entries as the leaves hold them, so that a query's results, near each other, lie near
  // each other there too.
  std::vector<entryS> byLeaf(order.size());
  for (size_t n = 0; n < order.size(); ++n) byLeaf[n] = entries_[order[n]];
  entries_.swap(byLeaf);
  // The common vector sizes unrolled.
  static constexpr runT runs[] = {
      &geomSearchSpaceC::run<0>, &geomSearchSpaceC::run<1>, &geomSearchSpaceC::run<2>,
      &geomSearchSpaceC::run<3>, &geomSearchSpaceC::run<4>, &geomSearchSpaceC::run<5>,
      &geomSearchSpaceC::run<6>, &geomSearchSpaceC::run<7>, &geomSearchSpaceC::run<8>};
  run_ = runs[dim_ < std::size(runs) ? dim_ : 0];
}

uint32_t geomSearchSpaceC::build(const std::vector<double>& coords, std::vector<uint32_t>& order,
                                 uint32_t begin, uint32_t end, std::vector<cellS>& cells) const {
  const uint32_t cell = static_cast<uint32_t>(cells.size());
  cells.push_back(cellS{begin, end, 0});
  if (end - begin <= leafSize) return cell;
  // Split in the widest component, at its median; every component's extent in one pass over
  // the samples.
  std::vector<double> low(dim_, 1.0), high(dim_, 0.0);
  for (uint32_t n = begin; n < end; ++n) {
    const double* values = &coords[order[n] * dim_];
    for (size_t k = 0; k < dim_; ++k) {
      low[k] = std::min(low[k], values[k]);
      high[k] = std::max(high[k], values[k]);
    }
  }
  size_t split = 0;
  double widest = -1;
  for (size_t k = 0; k < dim_; ++k)
    if (high[k] - low[k] > widest) {
      widest = high[k] - low[k];
      split = k;
    }
  if (widest <= 0) return cell;  // every sample alike: one cell
  const uint32_t middle = begin + (end - begin) / 2;
  std::nth_element(
      order.begin() + begin, order.begin() + middle, order.begin() + end,
      [&](uint32_t a, uint32_t b) { return coords[a * dim_ + split] < coords[b * dim_ + split]; });
  build(coords, order, begin, middle, cells);
  const uint32_t right = build(coords, order, middle, end, cells);
  cells[cell].right = right;
  return cell;
}

template <size_t Dim>
void geomSearchSpaceC::run(const double* query, bool linear, collectorC& collector) const {
  if (linear)
    offerEverySample<Dim>(query, collector);
  else if (boxDistance<Dim>(0, query) <= (collector.bound() + slack) * static_cast<double>(Dim ? Dim : dim_))
    visit<Dim>(0, query, collector);
}

template <size_t Dim>
double geomSearchSpaceC::boxDistance(uint32_t cell, const double* query) const {
  const size_t dim = Dim ? Dim : dim_;
  const uint32_t* low = record(cell) + 4;
  const uint32_t* high = low + dim;
  // Summed in the order of a sample's distance, each term at most the sample's, so the sum is
  // at most the sample's (rounding keeps the order).
  double sum = 0;
  for (size_t k = 0; k < dim; ++k)
    sum += std::max({0.0, static_cast<double>(std::bit_cast<float>(low[k])) - query[k],
                     query[k] - static_cast<double>(std::bit_cast<float>(high[k]))});
  return sum;
}

template <size_t Dim>
void geomSearchSpaceC::visit(uint32_t cell, const double* query, collectorC& collector) const {
  const uint32_t* c = record(cell);
  const uint32_t right = c[2];
  if (right == 0) {
    offerSamples<Dim>(c[0], c[1], query, collector);
    return;
  }
  const double scale = static_cast<double>(Dim ? Dim : dim_);
  const double toLeft = boxDistance<Dim>(cell + 1, query), toRight = boxDistance<Dim>(right, query);
  const bool leftFirst = toLeft <= toRight;
  // The farther half only when it is still within the bound after the nearer.
  const auto enter = [&](bool left) {
    if ((left ? toLeft : toRight) > (collector.bound() + slack) * scale) return;
    visit<Dim>(left ? cell + 1 : right, query, collector);
  };
  enter(leftFirst);
  enter(!leftFirst);
}

template <size_t Dim>
void geomSearchSpaceC::offerSamples(uint32_t begin, uint32_t end, const double* query,
                                    collectorC& collector) const {
  const size_t dim = Dim ? Dim : dim_;
  const double scale = static_cast<double>(dim);
  const uint32_t count = end - begin;
  const float* values = &leafCoords_[begin * dim];
  // The sums of a run of samples, component by component (so the compiler can take several
  // samples in one instruction); a sum beyond the bound is a distance the collector refuses.
  constexpr uint32_t run = 32;
  double sums[run];
  for (uint32_t first = 0; first < count; first += run) {
    const uint32_t size = std::min(run, count - first);
    std::fill_n(sums, size, 0.0);
    for (size_t k = 0; k < dim; ++k) {
      const float* column = values + k * count + first;
      const double q = query[k];
      for (uint32_t n = 0; n < size; ++n) sums[n] += std::fabs(static_cast<double>(column[n]) - q);
    }
    double within = (collector.bound() + slack) * scale;
    for (uint32_t n = 0; n < size; ++n) {
      if (sums[n] > within) continue;
      const sampleS& sample = samples_[begin + first + n];
      collector.offer(sample.entry, begin + first + n, sample.projectRank, sums[n] / scale);
      within = (collector.bound() + slack) * scale;
    }
  }
}

template <size_t Dim>
void geomSearchSpaceC::offerEverySample(const double* query, collectorC& collector) const {
  const size_t dim = Dim ? Dim : dim_;
  const double scale = static_cast<double>(dim);
  for (uint32_t cell = 0; cell < cellCount_; ++cell) {
    const uint32_t* leaf = record(cell);
    if (leaf[2] != 0) continue;
    const uint32_t begin = leaf[0], count = leaf[1] - leaf[0];
    const float* values = &leafCoords_[begin * dim];
    for (uint32_t n = 0; n < count; ++n) {
      double sum = 0;
      for (size_t k = 0; k < dim; ++k)
        sum += std::fabs(static_cast<double>(values[k * count + n]) - query[k]);
      const sampleS& sample = samples_[begin + n];
      collector.offer(sample.entry, begin + n, sample.projectRank, sum / scale);
    }
  }
}

std::vector<geomHitS> geomSearchSpaceC::search(const std::vector<double>& query, double worst, int cap,
                                               bool lines, bool linear) const {
  if (cap <= 0 || query.size() != dim_ || cellCount_ == 0) return {};
  collectorC collector(*this, worst, static_cast<size_t>(cap), lines);
  (this->*run_)(query.data(), linear, collector);
  return collector.hits();
}
