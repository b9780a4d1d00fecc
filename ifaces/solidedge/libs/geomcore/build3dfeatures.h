// Features of a part: the 3D handlers of "BASE" (material added) and "CUT" (material removed),
// each an extrusion or a revolution of the profiles its sketch's handlers built, with the binding
// of the feature's driving dimension to a part variable; and the threads of the part's thread
// annotations, put onto the feature just built where one of its faces carries the thread and one
// of its edges ends it. Their data is the part under construction (gen3dPartC).
#pragma once

#include <cstdint>
#include <utility>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seGen3dHandler.h"
#include "solidedge/seLink.h"
#include "win32/oleauto.h"

// The feature as a protrusion (the part's model made by the first one while the part has none),
// then the part's threads when it made a feature record. newModelPending is cleared afterwards.
class meta3dComFeatBaseC : public myMetaComC {
 public:
  meta3dComFeatBaseC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// The feature as a cutout (an extrusion while the part's model is still to be made: its first
// protrusion), then the part's threads when it made a feature record.
class meta3dComFeatCutC : public myMetaComC {
 public:
  meta3dComFeatCutC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

namespace selink {

// A traced operation of the feature handlers and builders at their own source place (the source
// name libs/geomcore/build3dfeatures and line): the signature in a trace scope, an exception
// passing through logged there and thrown on.
template <class Body>
decltype(auto) tracedFeatureStep(int32_t line, const char* signature, Body&& body) {
  static constexpr const char* source = "libs/geomcore/build3dfeatures";
  if (!mzLogIsTracing()) return std::forward<Body>(body)();
  try {
    const mzComTraceScopeC scope(source, line, signature);
    return std::forward<Body>(body)();
  } catch (...) {
    mzLogException(source, line);
    throw;
  }
}
// The feature node whose first child the reader hands to a feature handler.
metaTreePtrT featureNodeOf(metaTreePtrT content);
// The part record a feature handler is given as data; E_POINTER for none.
gen3dPartC& featurePartOf(void* data);

// The extrusion of the profiles of the feature's sketch (USED) by its first PARAM value, to one
// side, the other or both (the kind), with its draft: the part's first feature through the model
// collection while newModelPending is set, else a protrusion (isBaseFeature) or a cutout. A
// feature made gets a feature record; with makeAdjustable its driving dimension is bound to the
// part variable its part expression names. errorC "unknown sketch" when the sketch was not built
// (nothing made), "extruded protrusion failed" / "extruded cutout failed" for a status that is not
// sound (no record, no binding).
void buildExtrudeFeat(const m3dFeatExtrudeC& extFeat, gen3dPartC& actPart, int32_t isBaseFeature,
                      int32_t makeAdjustable);
// The same for a revolution about the sketch's axis by the first PARAM value in degrees; a cutout
// is always a cutout. errorC "unknown sketch", "revolved protrusion failed" or "revolved cutout
// failed".
void buildRotateFeat(const m3dFeatRotateC& rotFeat, gen3dPartC& actPart, int32_t isBaseFeature,
                     int32_t makeAdjustable);

// Binds the new feature's driving dimension (the first of dimensions whose type is 1) to the part
// variable named by the part expression that refers to valueNode, when that expression is exactly
// its one dependent variable; the variable is made with value when the document has none of that
// name, and then collected with the dimension's text for the adjustable part. Without part
// expressions, a reference or such an expression nothing is done (a part without PARTEXPR gains an
// empty PARTEXPR and PARTEXPRREFS).
void makeFeatureAdjustable(gen3dPartC& actPart, metaTreePtrT valueNode, SAFEARRAY* dimensions, double value);

// Tries every thread annotation of the part (the part's ANNOTATIONSETTHREAD, read without creating
// anything) on the part's last feature, in set order; feature is the neutral feature just built.
void createFeatureThreads(gen3dPartC& actPart, const m3dFeatGenC& feature);

// One thread on the last feature: hole data of type 37 filled from the thread, then a thread on
// the feature's face that holds the midpoint of the feature-diameter points and the edge through
// the end point (else the start point). 1 when a thread was made and its status is sound (it joins
// the record's extraFeatures); 0 when no face or edge fits or the status is not sound (the thread
// is deleted again). A last record without a feature makes nothing, not even hole data, and
// answers 0.
int32_t createThreadOnFeature(gen3dPartC& actPart, const m3dAnnotationThreadC& thread);

// The first face of the collection whose surface is a cylinder (-114972029), whose parameter range
// holds the point's parameters (bounds included) and whose point there lies within 1e-6 of point;
// empty when none does. A null collection raises E_POINTER.
dispPtrT findFaceAtPoint(IDispatch* faces, const vectorC3d<double>& point);
// The first edge of the collection whose curve is a circle (167551105), that answers exactly one
// parameter for the point and whose point there lies within 1e-6 of point; empty when none does.
dispPtrT findEdgeAtPoint(IDispatch* edges, const vectorC3d<double>& point);

}  // namespace selink
