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
#include "QuilMetaApi/pageMem.h"

class m3dShapesC;

// A generic view of any shape element.
class m3dShapeBaseC : public m3dBaseObjC {
 public:
  using m3dBaseObjC::m3dBaseObjC;
  m3dShapeBaseC() = default;

  // The list the shape stands in (its parent node).
  m3dShapesC getParentShapes() const;
};

class m3dLineC : public m3dShapeBaseC, public mBaseLine2dC {
 public:
  m3dLineC() = default;
  m3dLineC(metaTreePtrT node, bool owns) : m3dShapeBaseC(node, owns), mBaseLine2dC(node, owns) {}
  m3dLineC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dShapeBaseC(other, ownership), mBaseLine2dC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("LINE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }

  // A new "LINE" node from start to end, linked into no tree; the view owns it when owns is set.
  static m3dLineC create(const vectorC2d<double>& start, const vectorC2d<double>& end, bool owns);
};

// Line views handed to callers, who own the list; the views borrow their nodes.
using lineViewList = pageMemC<m3dLineC, 8>;

// The centre line of a sketch, the axis of a revolution.
class m3dCenterLineC : public m3dLineC {
 public:
  using m3dLineC::m3dLineC;
  m3dCenterLineC() = default;
  static mzComStringC getClassKey() { return mzComStringC("CENTER"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dArcC : public m3dShapeBaseC, public mBaseArc2dC {
 public:
  m3dArcC() = default;
  m3dArcC(metaTreePtrT node, bool owns) : m3dShapeBaseC(node, owns), mBaseArc2dC(node, owns) {}
  m3dArcC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dShapeBaseC(other, ownership), mBaseArc2dC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("ARC"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dCircleC : public m3dShapeBaseC, public mBaseCircle2dC {
 public:
  m3dCircleC() = default;
  m3dCircleC(metaTreePtrT node, bool owns) : m3dShapeBaseC(node, owns), mBaseCircle2dC(node, owns) {}
  m3dCircleC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dShapeBaseC(other, ownership), mBaseCircle2dC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("CIRCLE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// A list whose children are shapes, in document order.
class m3dShapesC : public mBaseShapes2dC, public m3dBaseObjC {
 public:
  m3dShapesC() = default;
  m3dShapesC(metaTreePtrT node, bool owns) : mBaseShapes2dC(node, owns), m3dBaseObjC(node, owns) {}
  m3dShapesC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : mBaseShapes2dC(other, ownership), m3dBaseObjC(other, ownership) {}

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
class m3dLoopC : public m3dShapesC {
 public:
  using m3dShapesC::m3dShapesC;
  m3dLoopC() = default;
  static mzComStringC getClassKey() { return mzComStringC("LOOP"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }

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

class m3dSketchShapeCollectionC : public m3dShapesC {
 public:
  using m3dShapesC::m3dShapesC;
  m3dSketchShapeCollectionC() = default;
  static mzComStringC getClassKey() { return mzComStringC("SKETCHSHAPECOL"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dCosShapesC : public m3dShapesC {
 public:
  using m3dShapesC::m3dShapesC;
  m3dCosShapesC() = default;
  static mzComStringC getClassKey() { return mzComStringC("COSSHAPES"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// The "LOOP" children of a sketch; the view is on the sketch node itself.
class m3dLoopsC : public metaObjKeyContainerTemplateC<m3dLoopC>, public m3dBaseObjC {
 public:
  m3dLoopsC() = default;
  m3dLoopsC(metaTreePtrT node, bool owns)
      : metaObjKeyContainerTemplateC<m3dLoopC>(node, owns), m3dBaseObjC(node, owns) {}
  m3dLoopsC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjKeyContainerTemplateC<m3dLoopC>(other, ownership), m3dBaseObjC(other, ownership) {}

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
