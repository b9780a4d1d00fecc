// Annotations of faces, edges, points and threads, their sets ("ANNOTATIONSET...") and the set
// container ("ANNOTATIONSETS"), and the thread specifications of thread annotations. A plain
// annotation or set view scales and transforms through the prototype of its element name.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"

// Any annotation.
class m3dAnnotationC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dAnnotationC() = default;
};

class m3dAnnotationFaceC : public m3dAnnotationC {
 public:
  using m3dAnnotationC::m3dAnnotationC;
  m3dAnnotationFaceC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONFACE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationEdgeC : public m3dAnnotationC {
 public:
  using m3dAnnotationC::m3dAnnotationC;
  m3dAnnotationEdgeC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONEDGE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationPointC : public m3dAnnotationC {
 public:
  using m3dAnnotationC::m3dAnnotationC;
  m3dAnnotationPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONPOINT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadC : public m3dAnnotationC {
 public:
  using m3dAnnotationC::m3dAnnotationC;
  m3dAnnotationThreadC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONTHREAD"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// Any annotation set: a list of annotations.
class m3dAnnotationSetC : public metaObjListObjectCommonBaseTemplateC<m3dAnnotationC>, public m3dGeomOpBaseC {
 public:
  m3dAnnotationSetC() = default;
  m3dAnnotationSetC(metaTreePtrT node, bool owns)
      : metaObjListObjectCommonBaseTemplateC<m3dAnnotationC>(node, owns), m3dGeomOpBaseC(node, owns) {}
  m3dAnnotationSetC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjListObjectCommonBaseTemplateC<m3dAnnotationC>(other, ownership),
        m3dGeomOpBaseC(other, ownership) {}
};

class m3dAnnotationSetFaceC : public m3dAnnotationSetC {
 public:
  using m3dAnnotationSetC::m3dAnnotationSetC;
  m3dAnnotationSetFaceC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONSETFACE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationSetEdgeC : public m3dAnnotationSetC {
 public:
  using m3dAnnotationSetC::m3dAnnotationSetC;
  m3dAnnotationSetEdgeC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONSETEDGE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationSetPointC : public m3dAnnotationSetC {
 public:
  using m3dAnnotationSetC::m3dAnnotationSetC;
  m3dAnnotationSetPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONSETPOINT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationSetThreadC : public m3dAnnotationSetC {
 public:
  using m3dAnnotationSetC::m3dAnnotationSetC;
  m3dAnnotationSetThreadC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONSETTHREAD"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationSetsC : public metaObjListObjectCommonBaseTemplateC<m3dAnnotationSetC>,
                           public m3dGeomOpBaseC {
 public:
  m3dAnnotationSetsC() = default;
  m3dAnnotationSetsC(metaTreePtrT node, bool owns)
      : metaObjListObjectCommonBaseTemplateC<m3dAnnotationSetC>(node, owns), m3dGeomOpBaseC(node, owns) {}
  m3dAnnotationSetsC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjListObjectCommonBaseTemplateC<m3dAnnotationSetC>(other, ownership),
        m3dGeomOpBaseC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONSETS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// Holds the thread specification of a thread annotation as its first child.
class m3dAnnotationThreadSpecificationContainerC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dAnnotationThreadSpecificationContainerC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONTHREADSPEC"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// Any thread specification.
class m3dAnnotationThreadSpecificationC : public m3dGeomOpBaseC {
 public:
  using m3dGeomOpBaseC::m3dGeomOpBaseC;
  m3dAnnotationThreadSpecificationC() = default;
};

class m3dAnnotationCylinderThreadSpecificationC : public m3dAnnotationThreadSpecificationC {
 public:
  using m3dAnnotationThreadSpecificationC::m3dAnnotationThreadSpecificationC;
  m3dAnnotationCylinderThreadSpecificationC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONCYLTHREADSPEC"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationConicThreadSpecificationC : public m3dAnnotationThreadSpecificationC {
 public:
  using m3dAnnotationThreadSpecificationC::m3dAnnotationThreadSpecificationC;
  m3dAnnotationConicThreadSpecificationC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTATIONCONTHREADSPEC"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadAxisDirectionC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadAxisDirectionC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTHAXISDIR"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadAxisStartPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadAxisStartPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTHAXISPNT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadDiameterStartPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadDiameterStartPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTHDIASTARTPNT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadDiameterEndPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadDiameterEndPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOTHDIAENDPNT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadFeatureDiameterStartPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadFeatureDiameterStartPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOFTDIASTARTPNT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dAnnotationThreadFeatureDiameterEndPointC : public metaObjPoint3dC {
 public:
  using metaObjPoint3dC::metaObjPoint3dC;
  m3dAnnotationThreadFeatureDiameterEndPointC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ANNOFTDIAENDPNT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
