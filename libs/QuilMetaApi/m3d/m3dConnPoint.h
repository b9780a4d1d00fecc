// Connection points of a part ("CONNECT" of "CONNPOINT"): named placements that mates refer to.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/metaObjContainer.h"

class m3dConnPointC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dConnPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("CONNPOINT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dConnectionsC : public metaObjKeyContainerTemplateC<m3dConnPointC>, public m3dGeomOpBaseC {
 public:
  m3dConnectionsC() = default;
  m3dConnectionsC(metaTreePtrT node, bool owns)
      : metaObjKeyContainerTemplateC<m3dConnPointC>(node, owns), m3dGeomOpBaseC(node, owns) {}
  m3dConnectionsC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjKeyContainerTemplateC<m3dConnPointC>(other, ownership), m3dGeomOpBaseC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("CONNECT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
