// The SolidWorks link's feature-tree reader: the extrusions, revolutions (added and cut) and
// hole-wizard holes of a SolidWorks part become "BASE" and "CUT" features of a neutral part, each
// with its own "SKETCH" on an absolute plane. Nothing is caught: a null feature, sketch or segment
// raises E_POINTER, a failed call its status, and the walk stops at the first error.
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "solidworks/swtools.h"

// The three name counters: planes "PlaneABS<n>", sketches "Sketch<n>", features "BASE<n>" and
// "CUT<n>" (one counter for both); each name takes the counter's value, which then goes up.
struct swFeatureNameCountersS {
  int32_t planes = 0;
  int32_t sketches = 0;
  int32_t features = 0;
};

// Walks the features from first through each one's next: "Extrusion" and "Boss" are read as added
// extrusions, "Cut" as a removed one, "Revolution" and "RevCut" as revolutions, "HoleWzd" as a
// hole; any other type is passed over. The counters start at 0.
void readFeatureTree(swcom::swPtrC<ISwFeature> first, const m3dPartC& part);

// The feature's profile sketch read into the part (readSketchIntoPart), then a "BASE" (added) or
// "CUT" with "NAME", "TYP" "EXTRUDE", "USED" the sketch and "PARAM": the depth its edges reach
// from the sketch plane (measureFeatureExtent; the depths of its definition are read, not used)
// and the mode, 2 both ways, else 1 for a reversed added extrusion and for a cut that is not
// reversed, else 0. The extrusion's sketch loses its centre line.
void readExtrusionFeature(ISwFeature* feature, bool added, swFeatureNameCountersS& counters,
                          const m3dPartC& part);
// As readExtrusionFeature with "TYP" "ROTATE" and "PARAM" the first angle in degrees: type 0
// with the mode of the profile's orientation flag (negated for a reversed revolution), type 1
// half the angle with mode 2, type 2 the whole angle with mode 2.
void readRevolutionFeature(ISwFeature* feature, bool added, swFeatureNameCountersS& counters,
                           const m3dPartC& part);
// The hole's section sketch (its first sub-feature, or the next when the first is no
// "ProfileFeature") read into the part, and a "CUT" of "TYP" "ROTATE" with the angle 360.
void readHoleWizardFeature(ISwFeature* feature, swFeatureNameCountersS& counters, const m3dPartC& part);

// Writes the sketch into the part: an absolute plane "PlaneABS<n>" with the sketch's frame (its
// transform from model space turned back), and a "SKETCH" "Sketch<n>" on it with the same frame,
// holding its segments one by one: a line as "LINE" (a construction line as the centre line
// "CENTER", the last one kept), an arc whose ends lie less than 1e-7 apart as "CIRCLE", any
// other arc as "ARC" through its start, its halfway point and its end (points 0, 1 and 2);
// construction arcs and other segments are passed over. After each circle or arc, orientation
// is set to whether its centre lies on the left of the centre line, when it lies more than 1e-8
// off it; it is 0 when none does. Answers 1.
int32_t readSketchIntoPart(ISwSketch* sketch, const m3dPartC& part, swFeatureNameCountersS& counters,
                           int32_t& orientation);

// The smallest and largest signed distance from the sketch plane (origin row 3, normal row 2 of
// plane) of the start, end and middle point of every edge of every face of the feature; both 0
// for a feature without faces.
void measureFeatureExtent(ISwFeature* feature, const matrixC4x4<double>& plane, double& minimum,
                          double& maximum);
