/*
 * Keeps one process-wide analysis pointer in an atomic, so swapping and reading it need no lock.
 */
#include "QuilMetaApi/m3d/m3dSketchAnalysis.h"

#include <atomic>

namespace {

std::atomic<m3dSketchAnalysisI*> installedAnalysis{nullptr};

}  // namespace

m3dSketchAnalysisI* m3dSetSketchAnalysis(m3dSketchAnalysisI* analysis) {
  return installedAnalysis.exchange(analysis);
}

m3dSketchAnalysisI* m3dGetSketchAnalysis() { return installedAnalysis.load(); }
