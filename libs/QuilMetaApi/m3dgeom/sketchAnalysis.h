// The sketch analysis the 3D sketch views reach through their hooks: the evaluation of a
// cosmetic sketch into its thread records and the removal of short segments from a loop. One
// instance is installed while the library starts.
#pragma once

#include "QuilMetaApi/m3d/m3dSketchAnalysis.h"

class m3dGeomSketchAnalysisC : public m3dSketchAnalysisI {
 public:
  // Appends m3dSketchBaseC::evaluateCosmeticSketch of sketch (nothing for a sketch that is no
  // cosmetic thread sketch).
  void evaluateSketch(const m3dSketchBaseC& sketch, m3dSketchProfileListT& profiles) override;
  // m3dLoopC::removeShortSegments with length as the tolerance: the number removed, or -1 for a
  // loop that was restored.
  int32_t simplifyLoop(const m3dLoopC& loop, double length) override;

  // The installed instance.
  static m3dGeomSketchAnalysisC& instance();
};
