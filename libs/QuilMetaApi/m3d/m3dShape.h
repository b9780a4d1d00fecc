// The shapes and loops of a sketch, in the coordinates of the sketch plane: a line, the centre
// line of a revolution ("CENTER"), arcs and circles over their 2D bases, shape lists, loops and
// the loop list of a sketch.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/mbase/mBaseArc2d.h"
#include "QuilMetaApi/mbase/mBaseCircle2d.h"
#include "QuilMetaApi/mbase/mBaseLine2d.h"
#include "QuilMetaApi/mbase/mBaseShapes2d.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class m3dShapesC;

// A generic view of any shape element.
class m3dShapeBaseC : public metaViewT<m3dShapeBaseC, m3dBaseObjC> {
 public:
  using metaViewT::metaViewT;

  // The list the shape stands in (its parent node).
  m3dShapesC getParentShapes() const;
};

class m3dLineC : public metaViewT<m3dLineC, m3dShapeBaseC, mBaseLine2dC> {
 public:
  static constexpr const char* classKey = "LINE";
  using metaViewT::metaViewT;

  // A new "LINE" node from start to end, linked into no tree; the view owns it when owns is set.
  static m3dLineC create(const vectorC2d<double>& start, const vectorC2d<double>& end, bool owns);
};

// Line views handed to callers, who own the list; the views borrow their nodes.
using lineViewList = pageMemC<m3dLineC, 8>;

// The centre line of a sketch, the axis of a revolution.
class m3dCenterLineC : public metaViewT<m3dCenterLineC, m3dLineC> {
 public:
  static constexpr const char* classKey = "CENTER";
  using metaViewT::metaViewT;
};

class m3dArcC : public metaViewT<m3dArcC, m3dShapeBaseC, mBaseArc2dC> {
 public:
  static constexpr const char* classKey = "ARC";
  using metaViewT::metaViewT;
};

class m3dCircleC : public metaViewT<m3dCircleC, m3dShapeBaseC, mBaseCircle2dC> {
 public:
  static constexpr const char* classKey = "CIRCLE";
  using metaViewT::metaViewT;
};

// A list whose children are shapes, in document order.
class m3dShapesC : public metaViewT<m3dShapesC, mBaseShapes2dC, m3dBaseObjC> {
 public:
  using metaViewT::metaViewT;

  // The length every shortest-shape search starts from and answers when nothing is shorter.
  static constexpr double kNoShape = 1e8;

  // The shape after shape, the first after the last; the shape before it, the last before the
  // first. A shape not in the list counts as standing before the first (next: the first,
  // previous: the last). Views without node for an empty list.
  m3dShapeBaseC getNextShape(const metaObjectVirtualDataBaseC& shape) const;
  m3dShapeBaseC getPreviousShape(const metaObjectVirtualDataBaseC& shape) const;
  // The length of the shortest shape, the first of equal ones, with shortest pointed at it;
  // kNoShape, and shortest as it was, when no shape is shorter than that.
  double getShortestShape(m3dShapeBaseC& shortest) const;
};

// A closed run of shapes.
class m3dLoopC : public metaViewT<m3dLoopC, m3dShapesC> {
 public:
  static constexpr const char* classKey = "LOOP";
  using metaViewT::metaViewT;

  // Walks the shapes once round and one step past the end (so the last meets the first again):
  // a "LINE" parallel or anti-parallel (1e-10) to the "LINE" before it takes that line's start
  // and the line before is deleted; any other shape breaks the run. Nothing for fewer than two
  // shapes, and the last line left is never merged with itself.
  void mergeCollinearLines() const;
  // While the shortest shape is at most tolerance long it is deleted and its neighbours joined:
  // two lines meet at their intersection when that is nearer to the first's end than the gap
  // (else the first's end moves to the second's start), a line and an arc, or two arcs, share the
  // point of the one before. Answers the number deleted; 0 for fewer than three shapes. A loop
  // that would keep two shapes or fewer is restored as it was and -1 answered.
  int32_t removeShortSegments(double tolerance) const;
};

class m3dSketchShapeCollectionC : public metaViewT<m3dSketchShapeCollectionC, m3dShapesC> {
 public:
  static constexpr const char* classKey = "SKETCHSHAPECOL";
  using metaViewT::metaViewT;
};

class m3dCosShapesC : public metaViewT<m3dCosShapesC, m3dShapesC> {
 public:
  static constexpr const char* classKey = "COSSHAPES";
  using metaViewT::metaViewT;
};

// The "LOOP" children of a sketch; the view is on the sketch node itself.
class m3dLoopsC : public metaViewT<m3dLoopsC, metaObjKeyContainerTemplateC<m3dLoopC>, m3dBaseObjC> {
 public:
  using metaViewT::metaViewT;

  int32_t getLoopCount() const { return countItems(); }
  // The index-th loop; a view without node past the end.
  m3dLoopC getLoop(int32_t index) const { return getItem(index); }
  // Every shape of every loop scaled by factor, from the last loop to the first; nothing for a
  // factor of 0.
  void scale(double factor) const;
  void scaleItems(double factor) const { scale(factor); }
  // The number of shapes over all loops; 0 without loops.
  int32_t getItemCount() const;
};

// A new "ARC" node from start through middle to end, linked into no tree; the view owns it when
// owns is not 0.
m3dArcC createArc3Points(const vectorC2d<double>& start, const vectorC2d<double>& middle,
                         const vectorC2d<double>& end, int32_t owns);
