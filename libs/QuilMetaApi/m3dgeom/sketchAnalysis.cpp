/*
 * Passes both hooks on to the sketch and loop objects and keeps no state of its own, so one shared
 * instance serves every caller.
 */
#include "QuilMetaApi/m3dgeom/sketchAnalysis.h"

#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/m3d/m3dSketch.h"

void m3dGeomSketchAnalysisC::evaluateSketch(const m3dSketchBaseC& sketch, m3dSketchProfileListT& profiles) {
  const m3dSketchProfileListT records = sketch.evaluateCosmeticSketch();
  for (uint32_t k = 0; k < records.count(); ++k) {
    // A failed add ends the copy: records appended so far stay in profiles, and the caller gets no
    // report.
    if (!profiles.add(records[k])) return;
  }
}

int32_t m3dGeomSketchAnalysisC::simplifyLoop(const m3dLoopC& loop, double length) {
  return loop.removeShortSegments(length);
}

m3dGeomSketchAnalysisC& m3dGeomSketchAnalysisC::instance() {
  static m3dGeomSketchAnalysisC analysis;
  return analysis;
}

namespace {

// Installs the analysis while the library starts, before any view asks for it.
[[maybe_unused]] const bool installed = (m3dSetSketchAnalysis(&m3dGeomSketchAnalysisC::instance()), true);

}  // namespace
