// Mesh part documents: the element "MESHPART" with its points, vertex normals, faces, threads,
// bounding box, preferences, colour and edge information, and the operations that keep such a
// document consistent under a change of unit or a 4x4 transformation.
//
// A plain mMeshDocC view hands changeUnitBase and transf to the prototype registered for its
// node's element name in the mesh class registry (metaRegistryMesh), so a member's document
// reached generically behaves as the part or assembly its node is. Forwarding re-points a shared
// prototype: one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaObjPointList.h"
#include "QuilMetaApi/metaView.h"

class mMeshPartThreadsC;
class mMeshSizeC;

// Common base of the mesh views.
class mMesh3dBaseC : public metaViewT<mMesh3dBaseC, metaObjectC> {
 public:
  using metaViewT::metaViewT;
  static int32_t getClassLevel() { return 2; }

  // The child "MESHPARTTHRS", created when missing.
  mMeshPartThreadsC getThreads() const;
  // Every thread of getThreads mapped by matrix.
  void transfThreads(const matrixC4x4<double>& matrix) const;

 protected:
  // The child named with View's class key (created when missing), as a borrowing View.
  template <class View>
  View childView() const {
    return View(getSafeAttr(View::getClassKey()), false);
  }
};

// A mesh part or assembly.
class mMeshDocC : public metaViewT<mMeshDocC, mMesh3dBaseC, mDocumentC> {
 public:
  using metaViewT::metaViewT;
  static int32_t getClassLevel() { return 3; }

  // Converts the document's coordinates to unit (a factor of the model unit); the flag is passed
  // on to member documents. Base form: forwarded to the registered prototype.
  virtual void changeUnitBase(double unit, int32_t flag) const;
  // Maps the document by matrix. Base form: forwarded to the registered prototype.
  virtual void transf(const matrixC4x4<double>& matrix) const;

  // The child "MESHSIZE", created when missing.
  mMeshSizeC getMeshSize() const;

  // The prototype registered under name in the mesh class registry, or null.
  static mMeshDocC* findPrototype(const mzComStringC& name);
};

// The attribute blocks of mesh documents: "MESHPARTATTR" of a part, "MESHASMATTR" of an assembly.
class mMeshDocAttrC : public metaViewT<mMeshDocAttrC, mDocumentAttrC> {
 public:
  using metaViewT::metaViewT;
};

class mMeshPartDocAttrC : public metaViewT<mMeshPartDocAttrC, mMeshDocAttrC> {
 public:
  static constexpr const char* classKey = "MESHPARTATTR";
  using metaViewT::metaViewT;
};

class mMeshAsmDocAttrC : public metaViewT<mMeshAsmDocAttrC, mMeshDocAttrC> {
 public:
  static constexpr const char* classKey = "MESHASMATTR";
  using metaViewT::metaViewT;
};

class mMeshPrefsC : public metaViewT<mMeshPrefsC, mMesh3dBaseC, mDocumentPrefsC> {
 public:
  using metaViewT::metaViewT;
};

class mMeshPartPrefsC : public metaViewT<mMeshPartPrefsC, mMeshPrefsC> {
 public:
  static constexpr const char* classKey = "MESHPARTPREFS";
  using metaViewT::metaViewT;
};

class mMeshSizeMinPkC : public metaViewT<mMeshSizeMinPkC, metaObjPoint3dC> {
 public:
  static constexpr const char* classKey = "MINPK";
  using metaViewT::metaViewT;
};

class mMeshSizeMaxPkC : public metaViewT<mMeshSizeMaxPkC, metaObjPoint3dC> {
 public:
  static constexpr const char* classKey = "MAXPK";
  using metaViewT::metaViewT;
};

// The bounding box "MESHSIZE" with the corners "MINPK" and "MAXPK".
class mMeshSizeC : public metaViewT<mMeshSizeC, mMesh3dBaseC> {
 public:
  static constexpr const char* classKey = "MESHSIZE";
  using metaViewT::metaViewT;

  mMeshSizeMinPkC getMinPkItem() const;
  mMeshSizeMaxPkC getMaxPkItem() const;
  // The corner; a missing one reads as the origin (and is added).
  vectorC3d<double> getMinPk() const;
  vectorC3d<double> getMaxPk() const;
  // The corner exists; nothing is added.
  bool hasMinPk() const;
  bool hasMaxPk() const;

  // The box that holds the eight mapped corners of this box; a box without either corner is left
  // as it is (a single missing corner reads as the origin).
  void transf(const matrixC4x4<double>& matrix) const;
  // Extends this box by the corners the other box has; an other box without corners adds
  // nothing, and the other box is never changed.
  void add(const mMeshSizeC& other) const;

  // Extends lo and hi, component by component, to hold the eight corners of the box spanned by a
  // and b mapped by matrix as points.
  static void extendByMappedBox(const vectorC3d<double>& a, const vectorC3d<double>& b,
                                const matrixC4x4<double>& matrix, vectorC3d<double>& lo,
                                vectorC3d<double>& hi);
};

// The points "MESH3DPKS" and the normals "MESH3DNORS": "POINT3D" children numbered from 0.
class mMeshPointListC : public metaViewT<mMeshPointListC, metaObjListPoint3dContainerC> {
 public:
  using metaViewT::metaViewT;

  // Appends "POINT3D" children until there are at least n.
  void ensurePoints(int32_t n) const;
  // Writes point into the n-th "POINT3D" child, when there is one.
  void setPoint(int32_t n, const vectorC3d<double>& point) const;
  // ensurePoints(2), then points 0 and 1.
  void setPointPair(const vectorC3d<double>& first, const vectorC3d<double>& second) const;
  void getPointPair(vectorC3d<double>& first, vectorC3d<double>& second) const;
  // The n-th point; past the end the origin.
  vectorC3d<double> pointAt(int32_t n) const;
};

class mMeshPartPointsC : public metaViewT<mMeshPartPointsC, mMeshPointListC> {
 public:
  static constexpr const char* classKey = "MESH3DPKS";
  using metaViewT::metaViewT;
};

class mMeshPartNormalsC : public metaViewT<mMeshPartNormalsC, mMeshPointListC> {
 public:
  static constexpr const char* classKey = "MESH3DNORS";
  using metaViewT::metaViewT;
};

// An integer list: the value nodes of the element, each read truncated toward zero.
class mMeshNumberListC : public metaViewT<mMeshNumberListC, metaObjListValContainerT<int32_t>> {
 public:
  using metaViewT::metaViewT;

  // The index-th value; 0 and state not found without an index-th value node.
  int32_t getItem(int32_t index, attrStateE& state) const;
};

class mMeshPointNumbersC : public metaViewT<mMeshPointNumbersC, mMeshNumberListC> {
 public:
  static constexpr const char* classKey = "MPKNRS";
  using metaViewT::metaViewT;
};

class mMeshNormalNumbersC : public metaViewT<mMeshNormalNumbersC, mMeshNumberListC> {
 public:
  static constexpr const char* classKey = "MNORNRS";
  using metaViewT::metaViewT;
};

class mMeshPatchesC;
class mMeshPartC;

// One face "MESHPATCH": its corner numbers and its normal numbers.
class mMeshPatchC : public metaViewT<mMeshPatchC, mMesh3dBaseC> {
 public:
  static constexpr const char* classKey = "MESHPATCH";
  using metaViewT::metaViewT;

  mMeshPointNumbersC getPointNumbers() const;
  mMeshNormalNumbersC getNormalNumbers() const;
  // The face list that holds this face (its parent element).
  mMeshPatchesC getPatches() const;

  // The unit normal of the first triangle, turned to the side of the reference normal (the first
  // normal number); (0, 0, 0) for a degenerate triangle.
  vectorC3d<double> getNormal() const;
  // The same over the given lists of the part, whose child caches serve all faces of a loop.
  vectorC3d<double> getNormal(const mMeshPartPointsC& points, const mMeshPartNormalsC& normals) const;
};

class mMeshPatchesC
    : public metaViewT<mMeshPatchesC, mMesh3dBaseC, metaObjKeyContainerTemplateC<mMeshPatchC>> {
 public:
  static constexpr const char* classKey = "MESHPATCHES";
  using metaViewT::metaViewT;

  // The part that holds this face list (its parent element).
  mMeshPartC getPart() const;
};

class mMeshPartThreadStartPointC : public metaViewT<mMeshPartThreadStartPointC, metaObjPoint3dC> {
 public:
  static constexpr const char* classKey = "MPTS";
  using metaViewT::metaViewT;
};

class mMeshPartThreadEndPointC : public metaViewT<mMeshPartThreadEndPointC, metaObjPoint3dC> {
 public:
  static constexpr const char* classKey = "MPTE";
  using metaViewT::metaViewT;
};

// One thread "MESHPARTTHR": the axis from "MPTS" to "MPTE" and the diameter "MPTD".
class mMeshPartThreadC : public metaViewT<mMeshPartThreadC, mMesh3dBaseC> {
 public:
  static constexpr const char* classKey = "MESHPARTTHR";
  using metaViewT::metaViewT;

  mMeshPartThreadStartPointC getStartPoint() const;
  mMeshPartThreadEndPointC getEndPoint() const;
  double getDiameter(attrStateE& state) const;
  void setDiameter(double diameter) const;

  // Both axis points mapped as points, the diameter scaled by the length of the x axis's image.
  void transf(const matrixC4x4<double>& matrix) const;
};

class mMeshPartThreadsC
    : public metaViewT<mMeshPartThreadsC, metaObjKeyContainerTemplateC<mMeshPartThreadC>> {
 public:
  static constexpr const char* classKey = "MESHPARTTHRS";
  using metaViewT::metaViewT;

  void transf(const matrixC4x4<double>& matrix) const;
};

// The edge information lists; carried unchanged, their meaning is the readers' affair.
class mMeshPartEdgePointIndexFixedC : public metaViewT<mMeshPartEdgePointIndexFixedC, mMeshNumberListC> {
 public:
  static constexpr const char* classKey = "MEPIF";
  using metaViewT::metaViewT;
};

class mMeshPartEdgePointIndexRoundC : public metaViewT<mMeshPartEdgePointIndexRoundC, mMeshNumberListC> {
 public:
  static constexpr const char* classKey = "MEPIR";
  using metaViewT::metaViewT;
};

class mMeshPartEdgeInfoC : public metaViewT<mMeshPartEdgeInfoC, mMesh3dBaseC> {
 public:
  static constexpr const char* classKey = "MESHPARTEI";
  using metaViewT::metaViewT;

  mMeshPartEdgePointIndexFixedC getEdgePointIndexFixed() const;
  mMeshPartEdgePointIndexRoundC getEdgePointIndexRound() const;
};

class mMeshPartC : public metaViewT<mMeshPartC, mMeshDocC> {
 public:
  static constexpr const char* classKey = "MESHPART";
  using metaViewT::metaViewT;
  static mMeshPartC* newObject() { return new mMeshPartC(); }
  static int32_t getClassLevel() { return 4; }

  mMeshPartPrefsC getPartPrefs() const;
  mMeshPartPointsC getPoints() const;
  mMeshPartNormalsC getNormals() const;
  mMeshPatchesC getMeshPatches() const;
  mMeshPartDocAttrC getPartAttr() const;
  mMeshPartEdgeInfoC getEdgeInfo() const;
  // "COLOR", 0xAARRGGBB.
  int32_t getColor(attrStateE& state) const;

  // Scales points, box and threads by old unit / unit and records unit; nothing for unit 0 or
  // the unit the part already has.
  void changeUnitBase(double unit, int32_t flag) const override;
  // Maps every point child, turns every normal child (renormalised; (0, 0, 0) when its image has
  // length 0) and maps the box; threads are left to transfThreads.
  void transf(const matrixC4x4<double>& matrix) const override;
};
