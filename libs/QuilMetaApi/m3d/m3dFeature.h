// The feature items of a part's feature list ("ITEMS"): the generic feature view m3dFeatGenC,
// the body features (extrusions and revolutions, added "BASE" or removed "CUT"), sweeps, foreign
// features and the feature collections.
//
// The four feature operations of m3dFeatGenC (collectDrillings, getBooleanType, resolve,
// collectReferences) hand the call to the prototype registered for the node's element name in
// the feature registry (metaRegistry3dFeatures) and answer their default without one (0, 2, 1,
// 1). Dispatch re-points a shared prototype: one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/metaObjBinData.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/pageMem.h"

class drillingRecordList;

// Names collected from features (references to other items); the list belongs to the caller.
using m3dNameListT = pageMemC<mzComStringC, 8>;

// The geometric base is virtual: a view that is a feature and a sketch at once (m3dSketchC) is
// one m3dGeomOpBaseC, so the geometric registry can hand it out as one.
class m3dFeatGenC : public virtual m3dGeomOpBaseC {
 public:
  m3dFeatGenC() = default;
  m3dFeatGenC(metaTreePtrT node, bool owns) : m3dGeomOpBaseC(node, owns) { setNodeIfEmpty(node, owns); }
  m3dFeatGenC(const metaObjectVirtualDataBaseC& other, int32_t ownership) : m3dGeomOpBaseC(other, ownership) {
    attachFrom(other, ownership);
  }

  // Slots 2 to 5, in this order. Appends the drilling records of the feature; answers 0 by default.
  virtual int32_t collectDrillings(drillingRecordList& records) const;
  // 0 an added body, 1 a removed one, 2 neither (the default).
  virtual int32_t getBooleanType() const;
  // Rewrites the feature into items the CAD builders build; 0 stops the caller's walk, default 1.
  virtual int32_t resolve() const;
  // Appends the names of the items this feature refers to; default 1.
  virtual int32_t collectReferences(m3dNameListT& names) const;

  // The prototype registered under name in the feature registry, or null.
  static m3dFeatGenC* findPrototype(const mzComStringC& name);
};

// A body feature: a "BASE" or "CUT" item.
class m3dFeatBodyC : public m3dFeatGenC {
 public:
  using m3dFeatGenC::m3dFeatGenC;
  m3dFeatBodyC() = default;
};

// A body whose "TYP" is "EXTRUDE".
class m3dFeatExtrudeC : public m3dFeatBodyC {
 public:
  using m3dFeatBodyC::m3dFeatBodyC;
  m3dFeatExtrudeC() = default;
};

// A body whose "TYP" is "ROTATE".
class m3dFeatRotateC : public m3dFeatBodyC {
 public:
  using m3dFeatBodyC::m3dFeatBodyC;
  m3dFeatRotateC() = default;
};

// An added body.
class m3dFeatBaseC : public m3dFeatBodyC {
 public:
  using m3dFeatBodyC::m3dFeatBodyC;
  m3dFeatBaseC() = default;
  static mzComStringC getClassKey() { return mzComStringC("BASE"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  int32_t getBooleanType() const override { return 0; }
};

// A removed body.
class m3dFeatCutC : public m3dFeatBodyC {
 public:
  using m3dFeatBodyC::m3dFeatBodyC;
  m3dFeatCutC() = default;
  static mzComStringC getClassKey() { return mzComStringC("CUT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
  int32_t getBooleanType() const override { return 1; }
};

// A "BASE" item with "TYP" "EXTRUDE". Each branch keeps its own feature operations, so callers
// name the branch: as m3dFeatExtrudeC the body operations (getBooleanType dispatched through
// the feature registry), as m3dFeatBaseC those of an added body. The one geometric base
// answers through the first branch.
class m3dFeatBaseExtrudeC : public m3dFeatExtrudeC, public m3dFeatBaseC {
 public:
  m3dFeatBaseExtrudeC() = default;
  m3dFeatBaseExtrudeC(metaTreePtrT node, bool owns)
      : m3dFeatExtrudeC(node, owns), m3dFeatBaseC(node, false) {}
  m3dFeatBaseExtrudeC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dFeatExtrudeC(other, ownership), m3dFeatBaseC(other, ownership) {}

  int32_t scale(double factor) const override { return m3dFeatExtrudeC::scale(factor); }
  int32_t transform(const matrixC4x4<double>& matrix) const override {
    return m3dFeatExtrudeC::transform(matrix);
  }
};

// A "BASE" item with "TYP" "ROTATE". Each branch keeps its own feature operations, so callers
// name the branch: as m3dFeatRotateC the body operations (getBooleanType dispatched through
// the feature registry), as m3dFeatBaseC those of an added body. The one geometric base
// answers through the first branch.
class m3dFeatBaseRotateC : public m3dFeatRotateC, public m3dFeatBaseC {
 public:
  m3dFeatBaseRotateC() = default;
  m3dFeatBaseRotateC(metaTreePtrT node, bool owns) : m3dFeatRotateC(node, owns), m3dFeatBaseC(node, false) {}
  m3dFeatBaseRotateC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dFeatRotateC(other, ownership), m3dFeatBaseC(other, ownership) {}

  int32_t scale(double factor) const override { return m3dFeatRotateC::scale(factor); }
  int32_t transform(const matrixC4x4<double>& matrix) const override {
    return m3dFeatRotateC::transform(matrix);
  }
};

class m3dFeatSweepC : public m3dFeatGenC {
 public:
  using m3dFeatGenC::m3dFeatGenC;
  m3dFeatSweepC() = default;
  static mzComStringC getClassKey() { return mzComStringC("SWEEP"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// A feature the CAD system wrote in its own form, kept as data.
class m3dFeatForeignC : public m3dFeatGenC {
 public:
  using m3dFeatGenC::m3dFeatGenC;
  m3dFeatForeignC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FOEFEAT"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// The names of the sketches a sweep runs along.
class m3dFeatSweepSketchListC : public metaObjListStrContainerC {
 public:
  using metaObjListStrContainerC::metaObjListStrContainerC;
  m3dFeatSweepSketchListC() = default;
  static mzComStringC getClassKey() { return mzComStringC("SWEEPSKLIST"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dFeatForeignInfoC : public m3dBaseObjC {
 public:
  using m3dBaseObjC::m3dBaseObjC;
  m3dFeatForeignInfoC() = default;
  static mzComStringC getClassKey() { return mzComStringC("FEATINFO"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dFeatForeignDataC : public metaObjBinDataC, public m3dBaseObjC {
 public:
  m3dFeatForeignDataC() = default;
  m3dFeatForeignDataC(metaTreePtrT node, bool owns) : metaObjBinDataC(node, owns), m3dBaseObjC(node, owns) {}
  m3dFeatForeignDataC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjBinDataC(other, ownership), m3dBaseObjC(other, ownership) {}
  static mzComStringC getClassKey() { return mzComStringC("FEATDATA"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// "PARAM", the numbers of a feature (the extent of a body).
class m3dFeatParamFieldC : public metaObjListValContainerT<double> {
 public:
  using metaObjListValContainerT<double>::metaObjListValContainerT;
  m3dFeatParamFieldC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARAM"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

// A list whose children are feature items.
class m3dFeatureBaseCollectionC : public metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>,
                                  public m3dGeomOpBaseC {
 public:
  m3dFeatureBaseCollectionC() = default;
  m3dFeatureBaseCollectionC(metaTreePtrT node, bool owns)
      : metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>(node, owns), m3dGeomOpBaseC(node, owns) {}
  m3dFeatureBaseCollectionC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>(other, ownership),
        m3dGeomOpBaseC(other, ownership) {}
};

// The feature list of a part.
class m3dPartItemsC : public m3dFeatureBaseCollectionC {
 public:
  using m3dFeatureBaseCollectionC::m3dFeatureBaseCollectionC;
  m3dPartItemsC() = default;
  static mzComStringC getClassKey() { return mzComStringC("ITEMS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};

class m3dPartConstructionItemsC : public m3dFeatureBaseCollectionC {
 public:
  using m3dFeatureBaseCollectionC::m3dFeatureBaseCollectionC;
  m3dPartConstructionItemsC() = default;
  static mzComStringC getClassKey() { return mzComStringC("PARTCONSTITEMS"); }
  static int32_t isValidClass(const metaObjectVirtualDataBaseC& view) {
    return m3dIsClass(view, getClassKey());
  }
};
