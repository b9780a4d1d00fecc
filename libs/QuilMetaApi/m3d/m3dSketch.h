// Sketches and their placement: the common sketch view m3dSketchBaseC, the sketch feature
// ("SKETCH", a sketch and a feature item at once), cosmetic sketches ("COSSKETCH") and their
// container ("COSDRAW"), and the placement on a face or plane ("SKETCHON").
//
// A sketch's "MAT" is its plane frame, stored like a plane's: rows 0 and 1 the in-plane axes, row
// 2 the normal, row 3 the origin; a shape point (u, v) lies at (u, v, 0, 1)·MAT in the part.
// Accessors find their element and create it, empty, when it is missing; the has... members
// create nothing.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dShape.h"
#include "QuilMetaApi/m3d/m3dSketchAnalysis.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class m3dCosmeticDrawsC;
class m3dSketchOnC;

// The geometric base is virtual, as for m3dFeatGenC (constructors written out as there), so that
// m3dSketchC is one m3dGeomOpBaseC.
class m3dSketchBaseC : public virtual m3dGeomOpBaseC {
 public:
  m3dSketchBaseC() = default;
  m3dSketchBaseC(metaTreePtrT node, bool owns) : m3dGeomOpBaseC(node, owns) { setNodeIfEmpty(node, owns); }
  m3dSketchBaseC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dGeomOpBaseC(other, ownership) {
    attachFrom(other, ownership);
  }

  // The 2D mirror in v, (u, v) to (u, -v), that keeps a shape in place when the frame's y axis is
  // negated.
  static matrixC3x3<double> mirrorV();

  // Slot 0: the origin times factor, then the centre line (when there is one) and the placement
  // scaled by factor. Answers 1.
  int32_t scale(double factor) const override;
  // Slot 1: the frame becomes MAT first, then matrix; when that mirrors the frame (negative
  // determinant of its axes) the y axis is negated and the centre line mirrored in v, so that it
  // keeps its place in the part. Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;

  // Whether transform(matrix) mirrors the frame: the frame, then matrix, has axes of negative
  // determinant.
  bool isMirroredBy(const matrixC4x4<double>& matrix) const;

  // "MAT", the plane frame; the identity unless it holds 16 numbers.
  mObjMatrix4x4C getPlaneMatrixObj() const { return getMatrixItem(); }
  matrixC4x4<double> getPlaneMatrix() const { return getMatrix(); }
  void setPlaneMatrix(const matrixC4x4<double>& matrix) const;
  // "SKETCHON", the placement.
  m3dSketchOnC getSketchOn() const;
  // The "LOOP" children: the sketch node viewed as a loop list.
  m3dLoopsC getLoops() const { return m3dLoopsC(getThis(), false); }
  int32_t getLoopCount() const { return getLoops().getLoopCount(); }
  m3dLoopC getLoop(int32_t index) const { return getLoops().getLoop(index); }
  // The one body of the sketch's feature list whose "USED" names this sketch (the feature view's
  // getReferencingBody); a view without node when none or several do.
  m3dFeatBodyC getUsingBody() const;
  // "CENTER", the axis a revolved feature turns about.
  bool hasCenter() const { return hasAttr(m3dCenterLineC::getClassKey()); }
  m3dCenterLineC getCenterLine() const;
  // "SKETCHSHAPECOL", the further shapes of a sketch feature.
  m3dSketchShapeCollectionC getSketchShapes() const;
  // "COSSHAPES", the shapes of a cosmetic sketch.
  bool hasCosShapes() const { return hasAttr(m3dCosShapesC::getClassKey()); }
  m3dCosShapesC getCosShapes() const;
  // "FPSKETCHROTCP", the centre of a circular pattern sketch.
  bool hasRotCenterPoint() const { return hasAttr(mzComStringC("FPSKETCHROTCP")); }
  // The container a cosmetic sketch stands in (its parent node).
  m3dCosmeticDrawsC getCosmeticDraws() const;

  // The 2D extent of the loops (the centre line and other shapes do not count): true and the
  // corners; false, the corners as they were, without a loop that has an extent.
  bool getBoundingBox(vectorC2d<double>& min, vectorC2d<double>& max) const;
  // The centre line's start and end: 1, or 0 with both as they were without a centre line. The 3D
  // form maps them into the part through MAT.
  int32_t getLineEndPoints(vectorC2d<double>& start, vectorC2d<double>& end) const;
  int32_t getLineEndPoints3d(vectorC3d<double>& start, vectorC3d<double>& end) const;
  // The 3D form under the name the CAD builders use.
  int32_t getLineEndPoints(vectorC3d<double>& start, vectorC3d<double>& end) const {
    return getLineEndPoints3d(start, end);
  }
  // True when the sketch has exactly one loop and that loop is one "CIRCLE", or two "ARC"s whose
  // centres agree within 1e-6 in each coordinate (the first arc's centre and radius then). centre
  // and radius are written, when given, only for true.
  bool isSingleCircle(vectorC2d<double>* centre, double* radius) const;
  // The shortest shape over the loops (the first of equal ones); m3dShapesC::kNoShape, shortest as
  // it was, when no shape is shorter.
  double getShortestShape(m3dShapeBaseC& shortest) const;
  // The installed analysis' loop simplification with length on every loop; the sum of its counts
  // (0 without an analysis).
  int32_t simplifyLoops(double length) const;

  // 1 when the sketch has a centre line, line runs parallel or anti-parallel to it (1e-10) and
  // line's start lies within 1e-8 of the infinite centre line; else 0.
  int32_t isOnCenterLine(const mBaseLine2dC& line) const;
  // The "LINE"s of the loops, in loop and shape order, that lie on the centre line as
  // isOnCenterLine tells; the views borrow their nodes. Empty without a centre line and when
  // memory runs out.
  lineViewList getLinesOnCenterLine() const;
  // Every loop's shapes, then "SKETCHSHAPECOL" and the centre line when present, transformed by
  // matrix. Answers 1.
  int32_t transformItems2d(const matrixC3x3<double>& matrix) const;
  // Each end of every "LINE" of the loops that lies nearer than tolerance to the infinite centre
  // line moves onto it (its foot); both ends are written back. Nothing without a centre line.
  // Answers 1.
  int32_t snapToCenterLine(double tolerance) const;
  // The name the CAD builders use for snapToCenterLine.
  int32_t snapLinesToCenterLine(double tolerance) const { return snapToCenterLine(tolerance); }
  // m3dLoopC::mergeCollinearLines on every loop.
  void mergeCollinearLines() const;
  // In every loop of more than one shape, walked cyclically, a "LINE" that follows a "LINE" starts
  // where that one ends (its start is written only when the two differ).
  void joinLoopLines() const;
  // m3dLoopC::removeShortSegments on every loop; the sum of their answers.
  int32_t removeShortSegments(double tolerance) const;
  // The cosmetic threads of a cosmetic sketch named "<profile>_COSMETIC" against the "SKETCH"
  // named <profile> in the feature list of the part whose "COSDRAW" holds it
  // (evaluateThreadLines over the profile's loop lines and the "COSSHAPES" lines, the centre line
  // as axis). Empty without a part, centre line, "COSSHAPES", suffix or such a sketch, and when
  // memory runs out. The caller owns the list.
  m3dSketchProfileListT evaluateCosmeticSketch() const;
};

// Both parts view the same node. The feature part's scale and transform are the sketch's. Both
// parts override the operations of their shared geometric base, so the class writes out what
// metaViewT would give (a metaViewT of the two would have no unique final overrider).
class m3dSketchC : public m3dSketchBaseC, public m3dFeatGenC {
 public:
  static constexpr const char* classKey = "SKETCH";
  m3dSketchC() = default;
  m3dSketchC(metaTreePtrT node, bool owns) : m3dSketchBaseC(node, owns), m3dFeatGenC(node, owns) {}
  m3dSketchC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dSketchBaseC(other, ownership), m3dFeatGenC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC(classKey); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return metaIsElement(view.getThis(), classKey) ? 1 : 0;
  }
  using m3dFeatGenC::evaluateCosmeticSketch;
  using m3dFeatGenC::findPrototype;
  using m3dSketchBaseC::evaluateCosmeticSketch;

  // The sketch scale, then every loop's shapes (last loop first) and, when present,
  // "SKETCHSHAPECOL" scaled by factor. Answers 1.
  int32_t scale(double factor) const override;
  // The feature's transform (annotations), the sketch transform and the placement's; when the
  // frame was mirrored, every loop's shapes and "SKETCHSHAPECOL" (created when missing) mirrored in
  // v. Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
  // The placement's plane name, else its face's "NAME"; nothing without either (the placement is
  // not created). Answers 1, 0 when memory ran out.
  int32_t collectReferences(m3dNameListT& names) const override;

  bool hasSketchShapes() const { return hasAttr(m3dSketchShapeCollectionC::getClassKey()); }
};

// A cosmetic sketch: drawn, not built into a body.
class m3dCosSketchC : public metaViewT<m3dCosSketchC, m3dSketchBaseC> {
 public:
  static constexpr const char* classKey = "COSSKETCH";
  using metaViewT::metaViewT;

  // The sketch scale, then "COSSHAPES" (created when missing). Answers 1.
  int32_t scale(double factor) const override;
  // The sketch transform; when the frame was mirrored, "COSSHAPES" (created when missing)
  // mirrored in v. The placement stays. Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

// A cosmetic sketch handed out by the collectors.
class m3dCosSketchRetC : public metaViewT<m3dCosSketchRetC, m3dCosSketchC> {
 public:
  using metaViewT::metaViewT;

  // "COSSKETCHOWNERPARTNR": the document number of the part that owns the cosmetic sketch.
  void setOwnerPartNr(int32_t number) const;
};

// The face a sketch lies on.
class m3dSketchOnFaceParamC : public metaViewT<m3dSketchOnFaceParamC, m3dBaseObjC> {
 public:
  static constexpr const char* classKey = "FACE";
  using metaViewT::metaViewT;

  // "POINT3D", a point on the face in part coordinates, and "VEC3D", the face's normal; (0, 0, 0)
  // unless they hold three numbers.
  mObjPoint3dC getPointObj() const;
  vectorC3d<double> getPoint() const;
  mObjVec3dC getDirectionObj() const;
  vectorC3d<double> getDirection() const;
  // "NAME" of the feature that owns the face.
  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
};

// The name of the plane a sketch lies on.
class m3dSketchOnPlaneParamC : public metaViewT<m3dSketchOnPlaneParamC, metaObjStrC> {
 public:
  using classTestT = int32_t;
  static constexpr const char* classKey = "PLANE";
  using metaViewT::metaViewT;
};

// Where a sketch lies: on a plane item ("PLANE", its name) or on a face ("FACE").
class m3dSketchOnC : public metaViewT<m3dSketchOnC, m3dGeomOpBaseC> {
 public:
  static constexpr const char* classKey = "SKETCHON";
  using metaViewT::metaViewT;

  bool isOnPlane() const { return hasAttr(m3dSketchOnPlaneParamC::getClassKey()); }
  bool isOnFace() const { return hasAttr(m3dSketchOnFaceParamC::getClassKey()); }
  // The plane's name; "" without "PLANE" (nothing is created).
  mzComStringC getPlaneName() const;
  // Removes "FACE", then writes "PLANE"; nothing without node.
  void setPlaneName(const mzComStringC& name) const;
  m3dSketchOnPlaneParamC getPlaneParam() const;
  m3dSketchOnFaceParamC getFaceParam() const;
  // The face's point and direction; (0, 0, 0) without "FACE" (nothing is created).
  vectorC3d<double> getFacePoint() const;
  vectorC3d<double> getFaceDirection() const;
  // The names the CAD builders use for isOnPlane, getPlaneName, getFacePoint and getFaceDirection.
  bool hasPlane() const { return isOnPlane(); }
  void getSketchOnPlaneName(mzComStringC& name) const { name = getPlaneName(); }
  void getSketchFacePoint(vectorC3d<double>& point) const { point = getFacePoint(); }
  void getSketchFaceNormal(vectorC3d<double>& normal) const { normal = getFaceDirection(); }

  // With "FACE": the face point times factor. Answers 1.
  int32_t scale(double factor) const override;
  // With "FACE": the point mapped by matrix as a point, the direction as a direction (the
  // translation left out, not normalised). Answers 1.
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

// Cosmetic sketch views handed to callers, who own the list.
using m3dCosSketchListT = pageMemC<m3dCosSketchC, 8>;

// The cosmetic sketches of a part. The cosmetic sketch of a sketch feature is named after it:
// the sketch's "NAME" followed by "_COSMETIC".
class m3dCosmeticDrawsC
    : public metaViewT<m3dCosmeticDrawsC, metaObjKeyContainerTemplateC<m3dCosSketchC>, m3dGeomOpBaseC> {
 public:
  static constexpr const char* classKey = "COSDRAW";
  using metaViewT::metaViewT;

  int32_t getCosSketchCount() const { return countItems(); }
  m3dCosSketchC getCosSketch(int32_t index) const { return getItem(index); }
  // The first cosmetic sketch whose "NAME" equals name exactly; a view without node when none.
  m3dCosSketchC findCosSketch(const mzComStringC& name) const;
  // Appends, in order, every cosmetic sketch whose "NAME" begins with prefix followed by "_";
  // stops at the first one memory does not hold.
  void collectCosSketchesByPrefix(const mzComStringC& prefix, m3dCosSketchListT& sketches) const;
  // The indexes of all cosmetic sketches into indexes (emptied first); answers their number (0,
  // indexes empty, when memory runs out).
  int32_t collectCosSketches(pageMemC<int32_t, 8>& indexes) const;
  m3dPartC getParentPart() const;

  // Every "COSSKETCH" child through its registered class. Answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};
