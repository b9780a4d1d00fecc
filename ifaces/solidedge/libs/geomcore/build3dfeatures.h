// Features of a part: the threads of the part's thread annotations, put onto the feature just
// built where one of its faces carries the thread and one of its edges ends it.
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "geomcore/seBuildData.h"
#include "geomcore/secomtools.h"

namespace secomtools {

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

}  // namespace secomtools
