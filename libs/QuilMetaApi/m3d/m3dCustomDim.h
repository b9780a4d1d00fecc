// Custom dimensions between connection points of a part. renameConnectionPoint of a plain
// dimension view hands the call to the prototype registered for its element name in the custom
// dimension registry (metaRegistry3dCustomDims) and does nothing without one.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"

class m3dCustomDimBaseC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  m3dCustomDimBaseC() = default;

  // Slot 0: replaces the point reference oldRef by newRef.
  virtual void renameConnectionPoint(const mzComStringC& oldRef, const mzComStringC& newRef) const;

  // The prototype registered under name in the custom dimension registry, or null.
  static m3dCustomDimBaseC* findPrototype(const mzComStringC& name);
};

// A dimension between two points.
class m3dCustomDimP2PC : public m3dCustomDimBaseC {
 public:
  using m3dCustomDimBaseC::m3dCustomDimBaseC;
  m3dCustomDimP2PC() = default;
};

class m3dCustomDimHorizontalC : public m3dCustomDimP2PC {
 public:
  using m3dCustomDimP2PC::m3dCustomDimP2PC;
  m3dCustomDimHorizontalC() = default;
  static mzComStringC getClassKey() { return mzComStringC("HORIZONTAL"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dCustomDimVerticalC : public m3dCustomDimP2PC {
 public:
  using m3dCustomDimP2PC::m3dCustomDimP2PC;
  m3dCustomDimVerticalC() = default;
  static mzComStringC getClassKey() { return mzComStringC("VERTICAL"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dCustomDimParallelC : public m3dCustomDimP2PC {
 public:
  using m3dCustomDimP2PC::m3dCustomDimP2PC;
  m3dCustomDimParallelC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARALLEL"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// A point reference of a dimension.
class m3dCustomDimPointRefC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  m3dCustomDimPointRefC() = default;
};

class m3dCustomDimPntRef1C : public m3dCustomDimPointRefC {
 public:
  using m3dCustomDimPointRefC::m3dCustomDimPointRefC;
  m3dCustomDimPntRef1C() = default;
  static mzComStringC getClassKey() { return mzComStringC("PNT1"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dCustomDimPntRef2C : public m3dCustomDimPointRefC {
 public:
  using m3dCustomDimPointRefC::m3dCustomDimPointRefC;
  m3dCustomDimPntRef2C() = default;
  static mzComStringC getClassKey() { return mzComStringC("PNT2"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
