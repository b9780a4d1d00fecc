// The build state of one Inventor part: the neutral part being built, the part document and its
// component definition, and the tables in which the item handlers record the work planes,
// sketches and features they make, so that later items find them by name or by geometry.
//
// The state owns its references and texts; they are released when it is destroyed at the end of
// the part build. Names are stored lower-cased and looked up without regard to case; the first
// entry of a name wins. Lengths are the build's (the driver rescales the neutral model to
// Inventor's centimetres before the build).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/pageMem.h"
#include "inventor/invcomtools.h"

// A work plane: named by the PLANE handler (fromGeometry 0) or one of the part's planes recorded
// from its geometry (fromGeometry 1, no name).
struct invWorkPlaneEntryS {
  mzComStringC name;
  invcomtools::dispPtrT plane;
  double normal[3] = {};
  double origin[3] = {};
  int32_t fromGeometry = 0;
};

struct invSketchEntryS {
  invcomtools::dispPtrT sketch;
  mzComStringC name;
};

// A base or cut feature and the thread features made for it.
struct invFeatureEntryS {
  invcomtools::dispPtrT feature;
  mzComStringC name;
  pageMemC<invcomtools::dispPtrT, 8> threadFeatures;
};

class invPartC : public m3dPartC {
 public:
  // The view of the PART node (not owned); empty tables, no document, no current sketch, a zero
  // sketch matrix.
  explicit invPartC(metaTreePtrT partNode);
  invPartC(const invPartC&) = delete;
  invPartC& operator=(const invPartC&) = delete;
  ~invPartC() override;

  // Records every work plane of the component definition with its origin and normal (x axis ×
  // y axis of its plane data, not normalised again), flag 1 and no name. E_POINTER without a
  // component definition.
  void collectWorkPlanes();
  // Appends a named work plane (flag 0); false when memory ran out.
  [[nodiscard]] bool addWorkPlane(const mzComStringC& name, IDispatch* plane);
  // Appends a sketch or feature entry with the name lower-cased; false when memory ran out.
  [[nodiscard]] bool addSketch(const mzComStringC& name, IDispatch* sketch);
  [[nodiscard]] bool addFeature(const mzComStringC& name, IDispatch* feature);

  // The first named plane (flag 0) of the name; empty when none is.
  invcomtools::dispPtrT findWorkPlaneByName(const mzComStringC& name) const;
  // The first plane recorded from geometry (flag 1) whose origin lies within 0.0001 of the
  // matrix's (elements 12 to 14) in every coordinate and whose normal n has |n · z| >= 0.9999
  // with the matrix's z axis (elements 8 to 10); empty when none does.
  invcomtools::dispPtrT findWorkPlaneByMatrix(const double matrix[16]) const;
  invcomtools::dispPtrT findSketchByName(const mzComStringC& name) const;
  // True and a copy of the first entry of the name, else false.
  bool findFeatureByName(const mzComStringC& name, invFeatureEntryS& entry) const;
  // Always empty: the state records no faces, and the sketch handler places its sketch otherwise.
  invcomtools::dispPtrT findPlanarFace(const double point[3], const double normal[3]) const;
  // The material of the name in the part document's materials (names compared lower-cased; "Mat
  // Found:" and the name logged), or a new one added with the name as given and density / 1000
  // ("mat not found add customer mat:" and the name logged). Failing calls raise _com_error.
  invcomtools::dispPtrT setMaterial(const mzComStringC& name, double density) const;

  pageMemC<invWorkPlaneEntryS, 8> workPlanes;
  pageMemC<invSketchEntryS, 8> sketches;
  pageMemC<invFeatureEntryS, 8> features;
  invcomtools::dispPtrT partDocument;
  invcomtools::dispPtrT componentDefinition;
  // The sketch the SKETCH handler made last, and its neutral matrix.
  invcomtools::dispPtrT currentSketch;
  double currentSketchMatrix[16] = {};
};
