// The U3D metadata that the export to "U3DMETA" stores as its output: the path of the written
// file and the corners of the exported mesh assembly.
//
//   U3DMETA( FILENAME("<path>") U3DBOXMIN(x y z) U3DBOXMAX(x y z) )
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaView.h"

// The minimum corner, three doubles.
class mU3DBoxMinC : public metaViewT<mU3DBoxMinC, metaObjPoint3dC> {
 public:
  static constexpr const char* classKey = "U3DBOXMIN";
  using metaViewT::metaViewT;
};

// The maximum corner, three doubles.
class mU3DBoxMaxC : public metaViewT<mU3DBoxMaxC, metaObjPoint3dC> {
 public:
  static constexpr const char* classKey = "U3DBOXMAX";
  using metaViewT::metaViewT;
};

class mU3DMetaC : public metaViewT<mU3DMetaC, metaObjectC> {
 public:
  static constexpr const char* classKey = "U3DMETA";
  using metaViewT::metaViewT;

  // A view on a new parentless "U3DMETA" element, which it does not own.
  static mU3DMetaC create();
  // "FILENAME", created when missing, holds the text.
  void setFileName(const mzComStringC& path) const;
  // "U3DBOXMIN" and "U3DBOXMAX", created when missing; the views borrow.
  mU3DBoxMinC getBoxMin() const;
  mU3DBoxMaxC getBoxMax() const;
};
