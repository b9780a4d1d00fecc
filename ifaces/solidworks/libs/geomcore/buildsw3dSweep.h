// The sweep command of the SolidWorks 3D build (a row of the driver's table): the remembered
// sketches of a neutral "SWEEP" selected as profiles, a 3D polyline through their start points as
// the path, and a swept boss or cut from that selection.
#pragma once

#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

// "SWEEP": logs "Create sweep: " and the name; the remembered planes processed; for each listed
// sketch the part remembers, its SolidWorks name a profile and the first point of its first loop's
// first line or arc, in model coordinates, a path point; with a path point, a 3D sketch of lines
// through them inside the build settings guard; the selection cleared; the profiles selected with
// mark 1, the path with mark 2; a swept boss for "SOLIDOP" 0, else a swept cut. The new feature is
// neither named nor remembered, a missing one not reported. Failed SolidWorks calls leave the
// command as COM errors (the guard restores its settings first).
class swMeta3dSweepC : public metaComC {
 public:
  swMeta3dSweepC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};
