// Detail levels of a part ("PARTLOD": entries that leave features out) and part expressions
// ("PARTEXPR").
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/metaObjContainer.h"

class m3dPartDetailLevelC : public m3dBaseObjC {
 public:
  using m3dBaseObjC::m3dBaseObjC;
  m3dPartDetailLevelC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARTLOD"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dPartDetailLevelEntryC : public m3dBaseObjC {
 public:
  using m3dBaseObjC::m3dBaseObjC;
  m3dPartDetailLevelEntryC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARTLODENT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dPartDetailLevelEntriesC : public metaObjKeyContainerTemplateC<m3dPartDetailLevelEntryC> {
 public:
  using metaObjKeyContainerTemplateC<m3dPartDetailLevelEntryC>::metaObjKeyContainerTemplateC;
  m3dPartDetailLevelEntriesC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARTLODENTS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// The names of the features a detail level leaves out.
class m3dPartDetailLevelExcludeFeatureListC : public metaObjListStrContainerC {
 public:
  using metaObjListStrContainerC::metaObjListStrContainerC;
  m3dPartDetailLevelExcludeFeatureListC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARTLODEXCFEATLST"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dPartExprC : public m3dBaseObjC {
 public:
  using m3dBaseObjC::m3dBaseObjC;
  m3dPartExprC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARTEXPR"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dPartExprRefC : public m3dBaseObjC {
 public:
  using m3dBaseObjC::m3dBaseObjC;
  m3dPartExprRefC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARTEXPRREF"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dPartExprRefsC : public metaObjKeyContainerTemplateC<m3dPartExprRefC>, public m3dBaseObjC {
 public:
  m3dPartExprRefsC() = default;
  m3dPartExprRefsC(metaTreePtrT node, bool owns)
      : metaObjKeyContainerTemplateC<m3dPartExprRefC>(node, owns), m3dBaseObjC(node, owns) {}
  m3dPartExprRefsC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjKeyContainerTemplateC<m3dPartExprRefC>(other, ownership), m3dBaseObjC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("PARTEXPRREFS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dPartEpxrRefDependVarsC : public metaObjListStrContainerC {
 public:
  using metaObjListStrContainerC::metaObjListStrContainerC;
  m3dPartEpxrRefDependVarsC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARTEXPRREFDEP"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
