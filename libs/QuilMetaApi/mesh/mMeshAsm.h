// Mesh assemblies: the element "MESHASM" whose members "MESHMEM" each embed a whole mesh document
// (a part or again an assembly) with its placement matrix "MAT" and its explosion matrix "EXPMAT",
// and the operations that convert an assembly to another unit, move it and recompute its box.
//
// Member documents are reached as plain mMeshDocC views, so their changeUnitBase forwards to the
// prototype registered for their element name; nested assemblies re-point the one shared assembly
// prototype per level and restore it afterwards. One thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"

// The explosion matrix of a member; only a change of unit touches it (its translation).
class mMemberExplosionMatrixC : public metaViewT<mMemberExplosionMatrixC, metaObjMatrix4x4C> {
 public:
  static constexpr const char* classKey = "EXPMAT";
  using metaViewT::metaViewT;
};

// One member "MESHMEM": a placed mesh document.
class mMeshMemberC : public metaViewT<mMeshMemberC, mMesh3dBaseC> {
 public:
  static constexpr const char* classKey = "MESHMEM";
  using metaViewT::metaViewT;

  // "MAT" and "EXPMAT", created when missing.
  mObjMatrix4x4C getMatrixItem() const;
  mMemberExplosionMatrixC getExplosionMatrix() const;
  // "MAT": maps the member document's coordinates into the assembly's; the identity unless it
  // holds sixteen numbers (the element is added when missing).
  matrixC4x4<double> getMatrix() const;
  void setMatrix(const matrixC4x4<double>& matrix) const;

  // A "MESHASM" or a "MESHPART" child exists; nothing is added.
  bool hasAsm() const;
  bool hasPart() const;
  // The member's document as a plain mMeshDocC borrowing its node: the "MESHASM" child when there
  // is one, else the "MESHPART" child, else a view without node.
  mMeshDocC getDocument() const;
};

class mMeshMembersC
    : public metaViewT<mMeshMembersC, mMesh3dBaseC, metaObjKeyContainerTemplateC<mMeshMemberC>> {
 public:
  static constexpr const char* classKey = "MESHMEMS";
  using metaViewT::metaViewT;
};

class mMeshAsmC : public metaViewT<mMeshAsmC, mMeshDocC> {
 public:
  static constexpr const char* classKey = "MESHASM";
  using metaViewT::metaViewT;
  static mMeshAsmC* newObject() { return new mMeshAsmC(); }
  static int32_t getClassLevel() { return 4; }

  mMeshAsmPrefsC getAsmPrefs() const;
  mMeshMembersC getMembers() const;
  mMeshAsmDocAttrC getAsmAttr() const;

  // Converts every member document by its own unit (flag passed on) and, when the assembly's unit
  // changes, scales the translations of "MAT" and "EXPMAT" and the box and records unit. Nothing
  // for unit 0.
  void changeUnitBase(double unit, int32_t flag) const override;
  // Maps the box and sets each member's "MAT" to "its old matrix, then matrix"; the member
  // documents and explosion matrices stay as they are.
  void transf(const matrixC4x4<double>& matrix) const override;
  // "MESHSIZE" := the box of the eight corners of each member document's stored box mapped by
  // the member's "MAT". Members without document or whose box has neither corner are skipped and
  // nothing is added to any member document; with none left the box is (1e10, 1e10, 1e10) to
  // (-1e10, -1e10, -1e10).
  void calcMeshSize() const;
};
