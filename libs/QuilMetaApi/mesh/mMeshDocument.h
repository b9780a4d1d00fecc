// The common base of the mesh views and the mesh documents: a part or an assembly ("MESHPART",
// "MESHASM") with its attribute and preference blocks.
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
    return metaChildView<View>(*this);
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

class mMeshAsmPrefsC : public metaViewT<mMeshAsmPrefsC, mMeshPrefsC> {
 public:
  static constexpr const char* classKey = "MESHASMPREFS";
  using metaViewT::metaViewT;
};
