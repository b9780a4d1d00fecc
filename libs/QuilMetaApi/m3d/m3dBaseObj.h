// The two roots of the 3D view classes. A 3D view holds nothing but the node handle and the
// ownership flag of its virtual base; everything it knows lies in the tree under its node, so views
// are created, copied and dropped freely and passed by value.
//
// Accessors find the child element of their key and create it, empty, when it is missing
// (getSafeAttr): reading an absent element adds it to the tree. Getters report through an
// attrStateE out parameter (pass ATTRVALUEREF to ignore it): 1 when a value of the right kind was
// read, else 0 and the kind's default. On a view without node nothing is created or changed.
//
// scale and transform of m3dGeomOpBaseC dispatch by the node's element name through the
// geometric registry (metaRegistry3dObjects): the prototype registered for that name is pointed
// at this view's node for the one call and back at its previous node afterwards, also when the
// call throws. Dispatch re-points one shared prototype per name, so dispatched calls run on one
// thread at a time (the converting thread of a CAD link or generator); nested calls on that
// thread are sound.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaView.h"

class m3dPartC;
class m3dAsmC;
class m3dDocumentC;

// frame becomes frame first, then matrix; when the result mirrors (negative determinant of its
// axes) its y axis is negated, so that the frame stays right-handed. Answers whether it mirrored.
bool m3dTransformFrame(matrixC4x4<double>& frame, const matrixC4x4<double>& matrix);

class m3dBaseObjC : public metaViewT<m3dBaseObjC, metaObjectC> {
 public:
  // The class tests of the 3D views answer 1 or 0.
  using classTestT = int32_t;
  using metaViewT::metaViewT;
  ~m3dBaseObjC() override = default;
};

class m3dGeomOpBaseC : public metaViewT<m3dGeomOpBaseC, m3dBaseObjC> {
 public:
  using metaViewT::metaViewT;

  // Slot 0. The base version hands the call to the prototype registered for the node's element
  // name; 0 (not handled, nothing changed) when there is none or this view is that prototype.
  virtual int32_t scale(double factor) const;
  // Slot 1. Dispatched the same way as scale.
  virtual int32_t transform(const matrixC4x4<double>& matrix) const;

  // The dispatched scale / transform of every child element named classKey (of every child for an
  // empty classKey), first to last; results are ignored.
  void scaleChildren(double factor, const mzComStringC& classKey) const;
  void transformChildren(const matrixC4x4<double>& matrix, const mzComStringC& classKey) const;

  // "NAME" as a string.
  mzComStringC getName(attrStateE& state) const;
  void setName(const mzComStringC& name) const;

  // Whether the node holds a "PART" / "ASSEMBLY" child; creates nothing.
  int32_t isInPart() const;
  int32_t isInAssembly() const;
  // The names the CAD builders use for them.
  bool hasPart() const { return isInPart() != 0; }
  bool hasAssembly() const { return isInAssembly() != 0; }
  // The child "PART" / "ASSEMBLY", created when missing.
  m3dPartC getPart() const;
  m3dAsmC getAssembly() const;
  // The held document: the "PART" child, else the "ASSEMBLY" child, else an empty view; creates
  // nothing.
  m3dDocumentC getDocument() const;
  // Releases the held document (getDocument), then appends node (copy 0) or a deep copy of it.
  // A node that lies inside the released document (or is it) is copied before the release when
  // copy is set; with copy 0 the tree is left as it is.
  void setDocument(metaTreePtrT node, int32_t copy) const;
  // "NAME" of the held document; empty when there is none.
  mzComStringC getDocumentName() const;

  // The child "MAT", created when missing.
  mObjMatrix4x4C getMatrixItem() const;
  // The 16 numbers of "MAT"; the identity when it does not hold exactly 16 ("MAT" is created).
  matrixC4x4<double> getMatrix() const;
  // The name the CAD builders use for getMatrix.
  matrixC4x4<double> getMatrix2() const { return getMatrix(); }
  // getMatrix with the translation times factor, written back as 16 numbers.
  void scaleMatrix(double factor) const;
  // getMatrix applied first, then matrix, written back as 16 numbers.
  void transformMatrix(const matrixC4x4<double>& matrix) const;

  // The prototype registered under name in the geometric registry, or null.
  static m3dGeomOpBaseC* findPrototype(const mzComStringC& name);
};
