// The handlers of a part's face and thread annotation sets and of its connection points, and the
// thread step of the body builders. The part builder hands each of them the part's build data; the
// reader passes a handler the first child of its node (null for an empty node).
#pragma once

#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dSketchAnalysis.h"
#include "proe/ProE3dBuilder.h"
#include "proe/tkThread.h"

class ProEPartDataC;

// The node a handler works on: the parent of the content the reader handed it; null for none.
metaTreePtrT handedNode(metaTreePtrT content);

// "ANNOTATIONSETFACE": per face annotation, in order, its "FACD" read as one classification
// instance (a text that does not read is an instance without name), the name compared in lower
// case. "sys_faceattributecolor": the face at the annotation's point gets the part's lighting
// options and the number properties "R", "G", "B" (0 when missing) as its colour; no face there,
// nothing. "sys_faceattributetext": a note with the text property "Text" on the face at the point.
// Any other name: nothing. No failure stops the handler.
class meta3dComSurfaceAnnotationC : public metaComC {
 public:
  meta3dComSurfaceAnnotationC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

// "ANNOTATIONSETTHREAD": per thread annotation, in order, the thread of the part's "ThreadUDFFile"
// placed on the part; a thread that was placed is registered as a built feature of its own (no
// neutral node). No failure stops the handler.
class meta3dComThreadAnnotationC : public metaComC {
 public:
  meta3dComThreadAnnotationC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

// "CONNECT": per "CONNPOINT", in order, a coordinate system at its "MAT" (the identity unless it
// holds 16 numbers), three datum planes on its axes and the axis where the first two meet, named
// after the point's "NAME" (made a valid model name of fewer than 26 characters) with "_csys",
// "_xpln", "_ypln", "_zpln", "_zaxs"; then one local group "Conn" of them in that order. Only
// features that were made are named and grouped; with none made there is no group. No failure
// stops the handler.
class meta3dComConnectionPointsC : public ProE3dBuilderC {
 public:
  meta3dComConnectionPointsC();
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

// The cosmetic threads of a body feature its builder has just made and registered: its own thread
// annotations placed one by one; then, when it has none or one of them was not placed, each thread
// its used sketch's cosmetic threads give (threadGeometryOf). A placed thread is a child of the
// feature's entry (then the temporary coordinate system and plane, when they were made) and an
// entry of its own. A feature without entry (no built feature of its NAME) gets its threads as
// entries of their own only, and the build message "createFeatureThreads: no built feature " and
// the name.
void createFeatureThreads(metaReaderC& reader, ProEGlobalDataC& globalData, ProEPartDataC& partData,
                          const m3dFeatGenC& feature);

// The thread record of a cosmetic thread: its placement's first row (along the axis) as the thread
// axis from start to end, its third row (towards the thread line) as the x axis, their product
// threadAxis × xAxis as the y axis, the placement's origin as the start point (each row with its
// fourth value); the length, the thread diameter, the diameter of the body line beside it as the
// feature diameter; then where the body line's overlap begins along the thread and how long it is.
threadGeometryS threadGeometryOf(const m3dSketchProfileS& profile);
