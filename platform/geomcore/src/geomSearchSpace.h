// The prepared similarity search of one index search and template (SEARCH.md): the samples of
// the searched projects (ranked in tree order), their vectors for the template, and a k-d tree over them
// whose cells a query visits only while a cell's nearest possible distance stays within the
// worst result and, once the cap is reached, within the farthest result kept. The tree is flat
// arrays: the cells in depth-first order with their boxes, the samples' vectors side by side in
// the order the leaves hold them, so a query reads memory in runs and no object per sample.
#pragma once

#include <cstdint>
#include <vector>

#include "geomIndexData.h"

class IndexTreeC;

struct geomHitS {
  uint32_t entry;   // the sample found (for a project result, its nearest sample), in entry()
  double distance;  // in [0, 1]
};

class geomSearchSpaceC {
 public:
  struct entryS {
    IndexTreeNodeC* project;
    int lineId;  // -1: the project's own sample
    int lineSubId;
    uint32_t projectRank;  // the project's position among the searched projects, in tree order
  };

  // The visible projects below the roots (none given: every one), each with its own sample and
  // its sample lines that have a vector of every algorithm (positions in data.algos).
  geomSearchSpaceC(const IndexTreeC& tree, const geomIndexDataC& data, const std::vector<int>& algos,
                   const std::vector<const IndexTreeNodeC*>& roots, bool restricted);

  size_t size() const { return entries_.size(); }
  const entryS& entry(uint32_t n) const { return entries_[n]; }

  // The results of a query vector, nearest first, ties in tree order, at most cap, each with a
  // similarity of at least worst: every sample its own result (lines), else every project one,
  // at its nearest sample. linear: by walking every sample instead of the tree.
  std::vector<geomHitS> search(const std::vector<double>& query, double worst, int cap, bool lines,
                               bool linear) const;

 private:
  struct keyS {
    double distance;
    uint32_t rank;    // a sample's position in tree order (lines) or a project's rank
    uint32_t at = 0;  // a sample's place in entries_ (not compared)
    bool operator<(const keyS& other) const {
      return distance < other.distance || (distance == other.distance && rank < other.rank);
    }
  };
  // A project's nearest sample in the current search, found by the project's rank in a small
  // open-addressed table that holds only the projects a search has placed (stale once the stamp
  // has moved on), so that a search touches no memory per project of the index.
  struct nearestS {
    uint32_t stamp = 0;
    uint32_t rank = 0;  // the project's
    bool kept = false;
    keyS key{0, 0};  // its nearest sample
  };
  // A cell, the tree's cells in depth-first order so that a cell's left half follows it: its
  // samples [begin, end) in leaf order and its right half (0: a leaf). Its box, the lowest and
  // then the highest value of its samples per component, follows it in its record (records_).
  struct cellS {
    uint32_t begin, end;
    uint32_t right;
  };
  // A sample as the cells hold it.
  struct sampleS {
    uint32_t entry;  // its position in tree order
    uint32_t projectRank;
  };
  class collectorC;

  // Splits the samples [begin, end) of order (entries, their vectors in coords) into cells.
  uint32_t build(const std::vector<double>& coords, std::vector<uint32_t>& order, uint32_t begin,
                 uint32_t end, std::vector<cellS>& cells) const;
  // A cell's record: begin, end and right half, a free slot, then its box, the floats' bits.
  const uint32_t* record(uint32_t cell) const { return records_.data() + recordsBase_ + cell * stride_; }
  // Dim: the vector size when it is known when compiling (0: dim_).
  // Offers the samples of the cells near enough (linear: every sample).
  template <size_t Dim>
  void run(const double* query, bool linear, collectorC& collector) const;
  // Visits a cell whose box is near enough, its nearer half first.
  template <size_t Dim>
  void visit(uint32_t cell, const double* query, collectorC& collector) const;
  // The sum over the components of the query's distance from the cell's box, at most that of
  // any of its samples.
  template <size_t Dim>
  double boxDistance(uint32_t cell, const double* query) const;
  // Offers a leaf's samples, those beyond the collector's bound skipped.
  template <size_t Dim>
  void offerSamples(uint32_t begin, uint32_t end, const double* query, collectorC& collector) const;
  // The baseline of the index: every sample's distance computed and offered.
  template <size_t Dim>
  void offerEverySample(const double* query, collectorC& collector) const;
  using runT = void (geomSearchSpaceC::*)(const double*, bool, collectorC&) const;

  size_t dim_;
  std::vector<entryS> entries_;    // in leaf order
  std::vector<sampleS> samples_;   // in leaf order
  std::vector<float> leafCoords_;  // a leaf's vectors at begin * dim_, component by component
  // The cells' records in depth-first order, each record on cache lines of its own when it fits
  // one (a visit reads a cell and its box at once): from recordsBase_ on, stride_ slots apart.
  std::vector<uint32_t> records_;
  size_t recordsBase_ = 0, stride_ = 0;
  uint32_t cellCount_ = 0;
  runT run_ = nullptr;
  // The searches' scratch space: one search at a time (the search objects are used by one
  // thread).
  mutable std::vector<nearestS> nearest_;  // a power of two in size
  mutable std::vector<keyS> heap_;
  mutable uint32_t stamp_ = 0;
};
