// Sweeps of a part: the 3D handler of "SWEEP", a swept protrusion or cutout made once from the
// profiles the sketch handlers built for the sketches its SWEEPSKLIST names. Its data is the part
// under construction (gen3dPartC).
#pragma once

#include "solidedge/seGen3dHandler.h"

// Every profile of every listed sketch, sketch by sketch, each of curve type 48, with one start
// point for each sketch (the start of the first shape of its first loop, placed by the sketch's
// plane matrix, in the coordinates of the sketch's first profile). SOLIDOP 0 makes a protrusion
// (while newModelPending is set the part's model, through the model collection, without a feature
// record) and clears newModelPending; another value a cutout of the part's model. A protrusion of
// an existing model and a cutout get a feature record. No status check, no threads. errorC
// "unknown sketch", with nothing called, for an empty list and for a name without a sketch record.
class meta3dComFeatSweepC : public myMetaComC {
 public:
  meta3dComFeatSweepC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};
