// Mates of an assembly ("MATES"): each ties two members together at a connection point of each.
// A plain mate view scales and transforms through the prototype of its element name.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/metaObjContainer.h"

// Any mate.
class m3dMateC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dMateC() = default;
};

class m3dMateTransZC : public m3dMateC {
 public:
  using m3dMateC::m3dMateC;
  m3dMateTransZC() = default;
  static mzComStringC getClassKey() { return mzComStringC("TRANSZ"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dMateRotateZC : public m3dMateC {
 public:
  using m3dMateC::m3dMateC;
  m3dMateRotateZC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ROTATEZ"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dMatesC : public metaObjListObjectCommonBaseTemplateC<m3dMateC>, public m3dGeomOpBaseC {
 public:
  m3dMatesC() = default;
  m3dMatesC(metaTreePtrT node, bool owns)
      : metaObjListObjectCommonBaseTemplateC<m3dMateC>(node, owns), m3dGeomOpBaseC(node, owns) {}
  m3dMatesC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjListObjectCommonBaseTemplateC<m3dMateC>(other, ownership), m3dGeomOpBaseC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("MATES"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// The member paths of a mate; the same element name as an assembly member, told apart by its place.
class m3dMateMembersC : public m3dBaseObjC, public metaObjListStrContainerC {
 public:
  m3dMateMembersC() = default;
  m3dMateMembersC(metaTreePtrT node, bool owns)
      : m3dBaseObjC(node, owns), metaObjListStrContainerC(node, owns) {}
  m3dMateMembersC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dBaseObjC(other, ownership), metaObjListStrContainerC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("MEMBER"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
