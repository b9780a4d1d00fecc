// The prepared similarity search of one index search and template (SEARCH.md): the samples of
// the searched projects in tree order, their vectors for the template, and a k-d tree over them
// whose cells a query visits only while a cell's nearest possible distance stays within the
// worst result and, once the cap is reached, within the farthest result kept.
#pragma once

#include <cstdint>
#include <vector>

#include "geomIndexData.h"

class IndexTreeC;

struct geomHitS {
  uint32_t entry;   // the sample found (for a project result, its nearest sample)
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
    uint32_t rank;
    bool operator<(const keyS& other) const {
      return distance < other.distance || (distance == other.distance && rank < other.rank);
    }
  };
  // A project's nearest sample in the current search; stale once the stamp has moved on.
  struct nearestS {
    uint32_t stamp = 0;
    bool kept = false;
    keyS key{0, 0};
  };
  // A cell: its samples (a leaf) or its two halves, split in one component: every sample of the
  // left half has at most leftHigh there, every one of the right half at least rightLow.
  struct cellS {
    uint32_t begin, end;  // in order_
    int32_t left = -1, right = -1;
    uint32_t split = 0;
    double leftHigh = 0, rightLow = 0;
  };
  class collectorC;

  int32_t build(uint32_t begin, uint32_t end);
  // bound: the sum of offsets, each component's distance from the query to the cell at least.
  void visit(int32_t cell, const double* query, double bound, double* offsets, collectorC& collector) const;

  size_t dim_;
  std::vector<entryS> entries_;
  std::vector<double> coords_;     // entry n's vector at n * dim_
  std::vector<uint32_t> order_;    // the entries as the cells hold them
  std::vector<float> cellCoords_;  // the vector of order_[n] at n * dim_
  std::vector<cellS> cells_;
  // The searches' scratch space: one search at a time (the search objects are used by one
  // thread).
  mutable std::vector<nearestS> nearest_;
  mutable uint32_t stamp_ = 0;
};
