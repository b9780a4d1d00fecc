// Reference planes and sketches of a part: the 3D handlers of "PLANE" (the Solid Edge reference
// plane of a neutral plane, recorded in the part's plane store), "SKETCH" (the sketch's plane, then
// its profiles), "LOOP" and the element handlers "LINE", "CENTER", "ARC" and "CIRCLE", which draw
// into the part's current sketch. Their data is the part under construction (gen3dPartC).
#pragma once

#include "solidedge/seBuildData.h"
#include "solidedge/seGen3dHandler.h"

class meta3dComPlaneC : public myMetaComC {
 public:
  meta3dComPlaneC();
  // errorC "plane not found" for an offset plane whose parameters do not read or whose reference
  // plane was not built.
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

class meta3dComSketchC : public myMetaComC {
 public:
  meta3dComSketchC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// The loop and element handlers end with errorC "sketch element outside a sketch" when no sketch
// is being built.
class meta3dComLoopC : public myMetaComC {
 public:
  meta3dComLoopC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

class meta3dComLineC : public myMetaComC {
 public:
  meta3dComLineC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

class meta3dComCenterLineC : public myMetaComC {
 public:
  meta3dComCenterLineC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

class meta3dComArcC : public myMetaComC {
 public:
  meta3dComArcC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

class meta3dComCircleC : public myMetaComC {
 public:
  meta3dComCircleC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

namespace selink {

// The reference plane the sketch lies on: the named plane's record (plane points at it), or on a
// face: a plane through the model's planar face that holds the face point and faces along the
// direction, else a plane at the sketch's placement (plane null). errorC "plane not found" for a
// named plane that was not built.
void getSketchPlane(const m3dSketchC& sketch, gen3dPartC& actPart, dispPtrT& refPlanePtr,
                    sePlaneDataC*& plane);

// The first planar face of the model's body whose normal at the point's parameters lies along norm
// (dot product at least 0.999999), whose range holds the parameters (bounds included) and whose
// point there lies within 1e-6 of point; empty when none does.
dispPtrT findPlanarFace(IDispatch* model, const vectorC3d<double>& point, const vectorC3d<double>& norm);

}  // namespace selink
