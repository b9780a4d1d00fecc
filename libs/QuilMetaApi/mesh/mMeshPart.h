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

class mMeshPartThreadsC;
class mMeshSizeC;

// Common base of the mesh views.
class mMesh3dBaseC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  mMesh3dBaseC() = default;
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
class mMeshDocC : public mMesh3dBaseC, public mDocumentC {
 public:
  mMeshDocC() = default;
  mMeshDocC(metaTreePtrT node, bool owns) : mMesh3dBaseC(node, owns), mDocumentC(node, owns) {}
  mMeshDocC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : mMesh3dBaseC(other, ownership), mDocumentC(other, ownership) {}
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
class mMeshDocAttrC : public mDocumentAttrC {
 public:
  using mDocumentAttrC::mDocumentAttrC;
  mMeshDocAttrC() = default;
};

class mMeshPartDocAttrC : public mMeshDocAttrC {
 public:
  using mMeshDocAttrC::mMeshDocAttrC;
  mMeshPartDocAttrC() = default;
  static mzComStringC getClassKey() { return mzComStringC("MESHPARTATTR"); }
};

class mMeshAsmDocAttrC : public mMeshDocAttrC {
 public:
  using mMeshDocAttrC::mMeshDocAttrC;
  mMeshAsmDocAttrC() = default;
  static mzComStringC getClassKey() { return mzComStringC("MESHASMATTR"); }
};

class mMeshPrefsC : public mMesh3dBaseC, public mDocumentPrefsC {
 public:
  mMeshPrefsC(metaTreePtrT node, bool owns) : mMesh3dBaseC(node, owns), mDocumentPrefsC(node, owns) {}
};

class mMeshPartPrefsC : public mMeshPrefsC {
 public:
  using mMeshPrefsC::mMeshPrefsC;
  static mzComStringC getClassKey() { return mzComStringC("MESHPARTPREFS"); }
};

class mMeshSizeMinPkC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  static mzComStringC getClassKey() { return mzComStringC("MINPK"); }
};

class mMeshSizeMaxPkC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  static mzComStringC getClassKey() { return mzComStringC("MAXPK"); }
};

// The bounding box "MESHSIZE" with the corners "MINPK" and "MAXPK".
class mMeshSizeC : public mMesh3dBaseC {
 public:
  using mMesh3dBaseC::mMesh3dBaseC;
  static mzComStringC getClassKey() { return mzComStringC("MESHSIZE"); }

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
class mMeshPointListC : public metaObjListPoint3dContainerC {
 public:
  using metaObjListPoint3dContainerC::metaObjListPoint3dContainerC;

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

class mMeshPartPointsC : public mMeshPointListC {
 public:
  using mMeshPointListC::mMeshPointListC;
  static mzComStringC getClassKey() { return mzComStringC("MESH3DPKS"); }
};

class mMeshPartNormalsC : public mMeshPointListC {
 public:
  using mMeshPointListC::mMeshPointListC;
  static mzComStringC getClassKey() { return mzComStringC("MESH3DNORS"); }
};

// An integer list: the value nodes of the element, each read truncated toward zero.
class mMeshNumberListC : public metaObjListValContainerT<int32_t> {
 public:
  using metaObjListValContainerT::metaObjListValContainerT;

  // The index-th value; 0 and state not found without an index-th value node.
  int32_t getItem(int32_t index, attrStateE& state) const;
};

class mMeshPointNumbersC : public mMeshNumberListC {
 public:
  using mMeshNumberListC::mMeshNumberListC;
  static mzComStringC getClassKey() { return mzComStringC("MPKNRS"); }
};

class mMeshNormalNumbersC : public mMeshNumberListC {
 public:
  using mMeshNumberListC::mMeshNumberListC;
  static mzComStringC getClassKey() { return mzComStringC("MNORNRS"); }
};

class mMeshPatchesC;
class mMeshPartC;

// One face "MESHPATCH": its corner numbers and its normal numbers.
class mMeshPatchC : public mMesh3dBaseC {
 public:
  using mMesh3dBaseC::mMesh3dBaseC;
  static mzComStringC getClassKey() { return mzComStringC("MESHPATCH"); }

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

class mMeshPatchesC : public mMesh3dBaseC, public metaObjKeyContainerTemplateC<mMeshPatchC> {
 public:
  mMeshPatchesC() = default;
  mMeshPatchesC(metaTreePtrT node, bool owns)
      : mMesh3dBaseC(node, owns), metaObjKeyContainerTemplateC<mMeshPatchC>(node, owns) {}
  static mzComStringC getClassKey() { return mzComStringC("MESHPATCHES"); }

  // The part that holds this face list (its parent element).
  mMeshPartC getPart() const;
};

class mMeshPartThreadStartPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  static mzComStringC getClassKey() { return mzComStringC("MPTS"); }
};

class mMeshPartThreadEndPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  static mzComStringC getClassKey() { return mzComStringC("MPTE"); }
};

// One thread "MESHPARTTHR": the axis from "MPTS" to "MPTE" and the diameter "MPTD".
class mMeshPartThreadC : public mMesh3dBaseC {
 public:
  using mMesh3dBaseC::mMesh3dBaseC;
  static mzComStringC getClassKey() { return mzComStringC("MESHPARTTHR"); }

  mMeshPartThreadStartPointC getStartPoint() const;
  mMeshPartThreadEndPointC getEndPoint() const;
  double getDiameter(attrStateE& state) const;
  void setDiameter(double diameter) const;

  // Both axis points mapped as points, the diameter scaled by the length of the x axis's image.
  void transf(const matrixC4x4<double>& matrix) const;
};

class mMeshPartThreadsC : public metaObjKeyContainerTemplateC<mMeshPartThreadC> {
 public:
  using metaObjKeyContainerTemplateC::metaObjKeyContainerTemplateC;
  static mzComStringC getClassKey() { return mzComStringC("MESHPARTTHRS"); }

  void transf(const matrixC4x4<double>& matrix) const;
};

// The edge information lists; carried unchanged, their meaning is the readers' affair.
class mMeshPartEdgePointIndexFixedC : public mMeshNumberListC {
 public:
  using mMeshNumberListC::mMeshNumberListC;
  static mzComStringC getClassKey() { return mzComStringC("MEPIF"); }
};

class mMeshPartEdgePointIndexRoundC : public mMeshNumberListC {
 public:
  using mMeshNumberListC::mMeshNumberListC;
  static mzComStringC getClassKey() { return mzComStringC("MEPIR"); }
};

class mMeshPartEdgeInfoC : public mMesh3dBaseC {
 public:
  using mMesh3dBaseC::mMesh3dBaseC;
  static mzComStringC getClassKey() { return mzComStringC("MESHPARTEI"); }

  mMeshPartEdgePointIndexFixedC getEdgePointIndexFixed() const;
  mMeshPartEdgePointIndexRoundC getEdgePointIndexRound() const;
};

class mMeshPartC : public mMeshDocC {
 public:
  using mMeshDocC::mMeshDocC;
  mMeshPartC() = default;
  static mMeshPartC* newObject() { return new mMeshPartC(); }
  static int32_t getClassLevel() { return 4; }
  static mzComStringC getClassKey() { return mzComStringC("MESHPART"); }
  static bool isValidClass(const metaObjectVirtualDataBaseC& view) {
    return view.isValidClass(getClassKey());
  }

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
