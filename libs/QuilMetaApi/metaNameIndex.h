// metaNameIndexC: the first entry of each name in an append-only list of named entries (the
// features a builder has made so far, looked up by the neutral feature's NAME), so that n lookups
// over n entries cost O(n) in all instead of the O(n^2) of a walk per lookup.
//
// It answers what a walk from entry 0 comparing names exactly (case-sensitive) would answer,
// provided entries are only appended and an entry's name does not change once it is settled. An
// entry is read when a lookup first sees it settled; an entry that is not settled yet (a record
// whose node is set later) is compared afresh at every lookup until it is. One thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "QuilCore/loader/mzComString.h"

class metaNameIndexC {
 public:
  // The position of the first of count entries whose name (nameAt(position)) is name, or -1;
  // every entry is settled.
  template <class NameAt>
  int64_t find(uint32_t count, const mzComStringC& name, NameAt&& nameAt) {
    return find(count, name, nameAt, [](uint32_t) { return true; });
  }
  // As find, where settled(position) tells whether the entry's name is final.
  template <class NameAt, class Settled>
  int64_t find(uint32_t count, const mzComStringC& name, NameAt&& nameAt, Settled&& settled) {
    // A shorter list than before means the list was started over.
    if (count < seen_) clear();
    for (size_t k = 0; k < waiting_.size();) {
      if (settled(waiting_[k])) {
        note(nameAt(waiting_[k]).toUtf8(), waiting_[k]);
        waiting_[k] = waiting_.back();
        waiting_.pop_back();
      } else {
        ++k;
      }
    }
    for (; seen_ < count; ++seen_) {
      if (settled(seen_))
        note(nameAt(seen_).toUtf8(), seen_);
      else
        waiting_.push_back(seen_);
    }
    const std::string key = name.toUtf8();
    const auto found = first_.find(key);
    int64_t first = found == first_.end() ? int64_t{-1} : int64_t{found->second};
    // An entry that is not settled yet answers with the name it has now.
    for (const uint32_t k : waiting_)
      if ((first < 0 || k < first) && nameAt(k).toUtf8() == key) first = k;
    return first;
  }
  // Forgets every entry.
  void clear() {
    first_.clear();
    waiting_.clear();
    seen_ = 0;
  }

 private:
  // Entries can settle out of order: the lowest position of a name stays.
  void note(std::string name, uint32_t position) {
    auto [at, made] = first_.try_emplace(std::move(name), position);
    if (!made && position < at->second) at->second = position;
  }

  std::unordered_map<std::string, uint32_t> first_;
  std::vector<uint32_t> waiting_;
  uint32_t seen_ = 0;
};
