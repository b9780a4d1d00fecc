// The sketch builder and the sweep builder of the generator's 3D table. Sketches are built on
// demand: a feature builder asks CreateSketchFeature for the sketch feature it stands on, which
// places the sketch on a coordinate system and three datum planes (matched in the model or made
// for it), fills and solves it (FillSketch) and registers it with the part data under the
// sketch's name. The "SKETCH" node itself builds nothing.
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dSketch.h"
#include "proe/ProE3dBuilder.h"
#include "proe/ProEPartData.h"

// "SKETCH".
class ProE3dSketchBuilderC : public ProE3dBuilderC {
 public:
  ProE3dSketchBuilderC();
  // Returns at once: a sketch is built when a feature needs it.
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;

  // The sketch feature of the sketch on a coordinate system and three datum planes of the part
  // (matched with "ForceCompressedTree" 1 for a sketch whose feature is not patterned, else
  // made), filled and solved, registered with its four datums as reference features and each
  // datum as an entry of its own: 0, else -1 after a message of the build (LogError). A first
  // pass on matched datums that does not solve is undone (the sketch and the datums it made
  // deleted) and built again on new datums.
  static int32_t CreateSketchFeature(metaReaderC& reader, const m3dSketchBaseC& sketch, ProEPartDataC& data);
  // The axis through the sketch's centre line, matched or made through a datum point feature
  // (tempGeo) in the sketch's coordinate system: 0 with axisGeo, else -1 after a message. The
  // sketch must have been built by CreateSketchFeature.
  static int32_t CreateExternalCenterAxis(metaReaderC& reader, const m3dSketchBaseC& sketch,
                                          ProEPartDataC& data, ProFeature* tempGeo, ProFeature* axisGeo);
  // Suppresses the sketch feature and deletes it when every feature of toCheck still regenerates:
  // 0 deleted, -1 (the sketch left suppressed) when a status cannot be read or a feature failed.
  static int32_t TryDeleteSketch(ProMdl model, const ProFeature& sketch,
                                 const blockListT<ProFeature>& toCheck);
  // The sketch's loops as entities of the sketch feature's section, dimensioned against the two
  // planes, the sketch origin at (refOffset, dirOffset); solved between the accuracies and
  // written back into the feature: 0, else -1. The sketch keeps its lines snapped to its centre
  // line and its collinear lines merged.
  static int32_t FillSketch(const m3dSketchBaseC& sketch, const ProFeature* sketchFeature, ProCsys refCsys,
                            ProSurface dirPlane, ProSurface refPlane, double dirOffset, double refOffset,
                            double defaultAccuracy, double minAccuracy, double maxAccuracy);
};

// "SWEEP": the two sketches its list names, each turned to face the sweep's direction, built as
// sketch features and joined by the sweep UDF of the part's creation options ("SweepAddUdfFile"
// for SOLIDOP 0, else "SweepSubUdfFile"). Failures end the build with "SweepBuilder: " messages.
class ProE3dSweepBuilderC : public ProE3dBuilderC {
 public:
  ProE3dSweepBuilderC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};
