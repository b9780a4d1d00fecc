// The hooks through which the 3D sketch views reach the sketch analyses of the geometry layer:
// the evaluation of a sketch into the profiles the CAD builders draw, and the simplification of
// one loop. The geometry layer installs its implementation once while it starts; until then the
// views answer an empty profile list and a count of 0.
#pragma once

#include <cstdint>

#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/pageMem.h"

class m3dLoopC;
class m3dSketchBaseC;

// One profile of a sketch evaluation. For a cosmetic sketch it is one cosmetic thread: its
// placement (origin on the revolve axis at the thread's start, first and third axes along the
// thread and radial, the second their cross product), its length, the thread diameter, and the
// diameter of the profile line beside it with where along the thread that line begins and how
// far it runs (all 0 when there is none).
struct m3dSketchProfileS {
  matrixC4x4<double> placement = matrixC4x4<double>::identity();
  double length = 0;
  double threadDiameter = 0;
  double bodyDiameter = 0;
  double overlapStart = 0;
  double overlapLength = 0;
};

// Profiles handed to callers, who own the list.
using m3dSketchProfileListT = pageMemC<m3dSketchProfileS, 8>;

class m3dSketchAnalysisI {
 public:
  virtual ~m3dSketchAnalysisI() = default;
  // Appends the profiles of sketch (a "SKETCH" or a "COSSKETCH") to profiles; stops at the first
  // one memory does not hold.
  virtual void evaluateSketch(const m3dSketchBaseC& sketch, m3dSketchProfileListT& profiles) = 0;
  // Simplifies loop with the given length; answers the analysis' count.
  virtual int32_t simplifyLoop(const m3dLoopC& loop, double length) = 0;
};

// The installed analysis (not owned; it must outlive its use), or null. Set on the converting
// thread before the views use it; the previous one is answered.
m3dSketchAnalysisI* m3dSetSketchAnalysis(m3dSketchAnalysisI* analysis);
m3dSketchAnalysisI* m3dGetSketchAnalysis();
