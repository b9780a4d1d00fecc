// Sweeps: a profile swept along the section sketches its list names.
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

class m3dFeatSweepC : public metaViewT<m3dFeatSweepC, m3dFeatGenC> {
 public:
  static constexpr const char* classKey = "SWEEP";
  using metaViewT::metaViewT;

  // A sweep over n > 2 sections s0 … s(n-1) becomes n - 1 sweeps over (s0, s1), (s1, s2), …, in
  // this order in the list: this one keeps the first pair, the copies (every other element kept,
  // "NAME" included) follow it. False, nothing changed, for two sections or fewer and when memory
  // runs out before the first pair; when it runs out later, the split ends there.
  bool resolveSweep() const;
  // "SOLIDOP": 0 adds material (a protrusion), any other value removes it (a cutout); 0 and state
  // 0 when missing.
  int32_t getSolidOp(attrStateE& state = ATTRVALUEREF) const;
};

// The names of the sketches a sweep runs along.
class m3dFeatSweepSketchListC : public metaViewT<m3dFeatSweepSketchListC, metaObjListStrContainerC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "SWEEPSKLIST";
  using metaViewT::metaViewT;
};
