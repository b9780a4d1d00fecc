// metaNameIndexC: the first entry of each name in an append-only list of named entries (the
// features a builder has made so far, looked up by the neutral feature's NAME), so that n lookups
// over n entries cost O(n) in all instead of the O(n^2) of a walk per lookup.
//
// It answers what a walk from entry 0 comparing names exactly (case-sensitive) would answer,
// provided entries are only appended and an entry's name does not change once a lookup has read
// it. Entries are read when a lookup first sees them. One thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "QuilCore/loader/mzComString.h"

class metaNameIndexC {
 public:
  // The position of the first of count entries whose name (nameAt(position)) is name, or -1.
  template <class NameAt>
  int64_t find(uint32_t count, const mzComStringC& name, NameAt&& nameAt) {
    // A shorter list than before means the list was started over.
    if (count < seen_) clear();
    for (; seen_ < count; ++seen_) (void)first_.try_emplace(nameAt(seen_).toUtf8(), seen_);
    const auto found = first_.find(name.toUtf8());
    return found == first_.end() ? int64_t{-1} : int64_t{found->second};
  }
  // Forgets every entry.
  void clear() {
    first_.clear();
    seen_ = 0;
  }

 private:
  std::unordered_map<std::string, uint32_t> first_;
  uint32_t seen_ = 0;
};
