// The feature commands of the SolidWorks 3D build (rows of the driver's table): reference planes,
// sketches, added and removed bodies, drillings and foreign features of a part. Each is handed the
// part wrapper (swPartC) as its data; failed SolidWorks calls leave them as COM errors, which the
// driver's guarded block turns into the build's error text.
#pragma once

#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"

// "PLANE": a base plane ("XY", "ZX", "YZ") is only looked up among the remembered planes by its
// placement; an offset plane ("OFF_TO_PLANE") is made from its reference plane (by name, else by
// the reference's placement) at the distance, a negative distance made positive with the flip
// inverted, and remembered under its name; any other kind is a fixed plane at its placement.
class swMeta3dPlaneC : public metaComC {
 public:
  swMeta3dPlaneC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// "SKETCH": an open sketch is closed first; the sketch goes on its plane (by name, else by its
// placement), else on the planar face at its point and normal, else on a reference plane at its
// own placement; its loops are drawn, the sketch is remembered under its "NAME", post-treated by
// the creation option "SketchMode" (any error there is swallowed) and closed. A switch status
// that is no failure but not S_OK is logged and the build goes on.
class swMeta3dSketchC : public metaComC {
 public:
  swMeta3dSketchC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// "BASE" and "CUT": the remembered sketch of "USED" selected, an extrusion ("EXTRUDE") or a
// revolution ("ROTATE") made with the part's first-feature flag and the creation option
// "Multibodysolid", named after the feature (a cut of a drilling's history after the drilling),
// cosmetic threads added from its thread annotations, and the first-feature flag cleared. Any
// other "TYP" makes nothing, as success. A base SolidWorks does not make raises swlink::errorC
// "Error while creating base feature " + name; a cut SolidWorks does not make is logged and the
// build goes on.
class swMeta3dBaseC : public metaComC {
 public:
  swMeta3dBaseC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};
class swMeta3dCutC : public metaComC {
 public:
  swMeta3dCutC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// "DRILLING": a native hole on the planar face the ray from the start point along the direction
// selects, when the face holds the start point (within 1e-8 per coordinate) and the direction is
// not its normal (dot product below 0.9999); named after the drilling, with its cosmetic
// threads. Otherwise the drilling's "HISTORY" goes to the reader with the same data.
class sw3dFeatDrillingC : public metaComC {
 public:
  sw3dFeatDrillingC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// "FOEFEAT": the feature's data written into a private folder of this call under the resolved
// "%temp%" (under the last component of its "FILENAME" only; a name that has none is left out
// with a log line) and handed to SolidWorks through the build context's application; the folder
// goes on every road. Data that cannot be written is left out, without a SolidWorks call. An
// import SolidWorks refuses logs "Error: loading foreign feature failed" and raises
// swlink::errorC "loading foreign feature failed".
class sw3dFeatForeignC : public metaComC {
 public:
  sw3dFeatForeignC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};
