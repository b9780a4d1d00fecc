// One part a report page ticked for a request for prices, as the page names it.
#pragma once

#include <cstdint>

#include "quilcore/PString.h"

struct SelectedPartKey {
  PString classification;
  PString classId;
  int32_t lineId = 0;
  int32_t lineSubId = 0;

  // All four fields equal, the texts compared exactly.
  friend bool operator==(const SelectedPartKey& a, const SelectedPartKey& b) {
    return a.classification == b.classification && a.classId == b.classId && a.lineId == b.lineId &&
           a.lineSubId == b.lineSubId;
  }
  friend bool operator!=(const SelectedPartKey& a, const SelectedPartKey& b) { return !(a == b); }
};
