// Classification classes: class definitions (RCCDEF) with typed property definitions, defaults
// and base classes, and class instances (RCCINS) with property values and instances of their
// base classes. All are views over neutral-model elements; every child is found or created by
// getSafeAttr, so reading a missing attribute adds an empty element. Names compare with regard to
// case unless an operation says otherwise.
//
// Definitions come from catalog files: a class may name itself as a base or as the class of a
// property, directly or through others. The operations that follow definitions by name keep the
// definitions on the way and stop with an error at a repeated one.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class mRCBaseC : public metaViewT<mRCBaseC, metaObjectC> {
 public:
  using metaViewT::metaViewT;
};

class mRCItemModifierC : public metaViewT<mRCItemModifierC, metaObjIntC, mRCBaseC> {
 public:
  static constexpr const char* classKey = "RCIM";
  using metaViewT::metaViewT;
};

// NAME of every property definition and value.
class mRCClassPropertyBaseC : public metaViewT<mRCClassPropertyBaseC, mRCBaseC> {
 public:
  using metaViewT::metaViewT;
  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
  void setName(const mzComStringC& name) const;
};

class mRCClassDefinitionPropertyC : public metaViewT<mRCClassDefinitionPropertyC, mRCClassPropertyBaseC> {
 public:
  using metaViewT::metaViewT;
};

class mRCClassDefinitionStringPropertyC
    : public metaViewT<mRCClassDefinitionStringPropertyC, mRCClassDefinitionPropertyC> {
 public:
  static constexpr const char* classKey = "RCDPS";
  using metaViewT::metaViewT;
  mzComStringC getDefValue(attrStateE& state = ATTRVALUEREF) const;
};

class mRCClassDefinitionDoublePropertyC
    : public metaViewT<mRCClassDefinitionDoublePropertyC, mRCClassDefinitionPropertyC> {
 public:
  static constexpr const char* classKey = "RCDPD";
  using metaViewT::metaViewT;
  double getDefValue(attrStateE& state = ATTRVALUEREF) const;
};

class mRCClassDefinitionClassPropertyC
    : public metaViewT<mRCClassDefinitionClassPropertyC, mRCClassDefinitionPropertyC> {
 public:
  static constexpr const char* classKey = "RCDPCLASS";
  using metaViewT::metaViewT;
  // CLNM: the class of the property's value.
  mzComStringC getClassName(attrStateE& state = ATTRVALUEREF) const;
};

// The property definitions of a list (RCDPL) or of an array's items (RCDPAP).
class mRCClassDefinitionArrayDataC
    : public metaViewT<mRCClassDefinitionArrayDataC,
                       metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>> {
 public:
  static constexpr const char* classKey = "RCDPAP";
  using metaViewT::metaViewT;
};

class mRCClassDefinitionPropertiesC
    : public metaViewT<mRCClassDefinitionPropertiesC,
                       metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>, mRCBaseC> {
 public:
  static constexpr const char* classKey = "RCDPL";
  using metaViewT::metaViewT;
};

class mRCClassDefinitionArrayPropertyC
    : public metaViewT<mRCClassDefinitionArrayPropertyC, mRCClassDefinitionPropertyC> {
 public:
  static constexpr const char* classKey = "RCDPA";
  using metaViewT::metaViewT;
  // TYPE: the element name of the item kind (RCDPD, RCDPS, RCDPCLASS, RCDPA).
  mzComStringC getType(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getSubType(attrStateE& state = ATTRVALUEREF) const;
  mRCClassDefinitionArrayDataC getArrayData() const;
};

class mRCBaseClassDefinitionEntryC : public metaViewT<mRCBaseClassDefinitionEntryC, mRCBaseC> {
 public:
  static constexpr const char* classKey = "RCBE";
  using metaViewT::metaViewT;
  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
  // RCIM: 0 or missing, the base class is instantiated.
  mRCItemModifierC getItemModifier() const;
};

class mRCBaseClassDefinitionEntriesC
    : public metaViewT<mRCBaseClassDefinitionEntriesC,
                       metaObjKeyContainerTemplateC<mRCBaseClassDefinitionEntryC>, mRCBaseC> {
 public:
  static constexpr const char* classKey = "RCBL";
  using metaViewT::metaViewT;
};

class mRCClassDefinitionC : public metaViewT<mRCClassDefinitionC, mRCBaseC> {
 public:
  static constexpr const char* classKey = "RCCDEF";
  using metaViewT::metaViewT;

  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
  mRCClassDefinitionPropertiesC getProperties() const;
  mRCBaseClassDefinitionEntriesC getBaseClassList() const;

  // The first RCCDEF of the definitions container whose NAME is name; empty when none.
  static mRCClassDefinitionC findDefinition(const metaObjListContainerC& definitions,
                                            const mzComStringC& name);
  // 1 when definition has a base named baseName, directly or through its bases; entries without a
  // definition count as no base. A definition met again on the way ends that way with 0.
  static int32_t isDerivedFrom(const metaObjListContainerC& definitions, const mzComStringC& baseName,
                               const mRCClassDefinitionC& definition);
};

class mRCClassInstancePropertyC : public metaViewT<mRCClassInstancePropertyC, mRCClassPropertyBaseC> {
 public:
  using metaViewT::metaViewT;
};

class mRCClassInstanceStringPropertyC
    : public metaViewT<mRCClassInstanceStringPropertyC, mRCClassInstancePropertyC> {
 public:
  static constexpr const char* classKey = "RCIPS";
  using metaViewT::metaViewT;
  mzComStringC getValue(attrStateE& state = ATTRVALUEREF) const;
  void setValue(const mzComStringC& value) const;
};

class mRCClassInstanceDoublePropertyC
    : public metaViewT<mRCClassInstanceDoublePropertyC, mRCClassInstancePropertyC> {
 public:
  static constexpr const char* classKey = "RCIPD";
  using metaViewT::metaViewT;
  void setValue(double value) const;
  // The number of "VALUE" (created when missing); defaultValue when it holds none.
  double getValue(double defaultValue) const;
};

class mRCClassInstanceC;

class mRCClassInstanceClassPropertyC
    : public metaViewT<mRCClassInstanceClassPropertyC, mRCClassInstancePropertyC> {
 public:
  static constexpr const char* classKey = "RCIPCLASS";
  using metaViewT::metaViewT;
  // The nested RCCINS.
  mRCClassInstanceC getClassInstance() const;
  // The nested RCCINS's children are released and instance's children moved in.
  void setClassInstance(const mRCClassInstanceC& instance) const;
};

class mRCClassInstancePropertyListBaseC
    : public metaViewT<mRCClassInstancePropertyListBaseC,
                       metaObjListObjectCommonBaseTemplateC<mRCClassInstancePropertyC>, mRCBaseC> {
 public:
  using metaViewT::metaViewT;
};

class mRCClassInstancePropertiesC
    : public metaViewT<mRCClassInstancePropertiesC, mRCClassInstancePropertyListBaseC> {
 public:
  static constexpr const char* classKey = "RCIPL";
  using metaViewT::metaViewT;
  // The first property whose NAME is name (with regard to case); when there is none, a view
  // without node for an empty kind, else a new property of that kind (its element name, "RCIPD"
  // or "RCIPS") named name, appended.
  mRCClassInstancePropertyC getProperty(const mzComStringC& name, const mzComStringC& kind) const;
};

class mRCClassInstanceArrayDataC
    : public metaViewT<mRCClassInstanceArrayDataC, mRCClassInstancePropertyListBaseC> {
 public:
  static constexpr const char* classKey = "RCIPAP";
  using metaViewT::metaViewT;
};

class mRCClassInstanceArrayPropertyC
    : public metaViewT<mRCClassInstanceArrayPropertyC, mRCClassInstancePropertyC> {
 public:
  static constexpr const char* classKey = "RCIPA";
  using metaViewT::metaViewT;
  void setType(const mzComStringC& type) const;
  void setSubType(const mzComStringC& subType) const;
  mRCClassInstanceArrayDataC getArrayData() const;
};

class mRCClassInstanceBaseClassesC
    : public metaViewT<mRCClassInstanceBaseClassesC, metaObjKeyContainerTemplateC<mRCClassInstanceC>,
                       mRCBaseC> {
 public:
  static constexpr const char* classKey = "RCCIBC";
  using metaViewT::metaViewT;
};

// Collected property values: views sharing the nodes of the instance tree.
using mRCClassInstancePropertyListT = pageMemC<mRCClassInstancePropertyC, 8>;

class mRCClassInstanceC : public metaViewT<mRCClassInstanceC, mRCBaseC> {
 public:
  static constexpr const char* classKey = "RCCINS";
  using metaViewT::metaViewT;

  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
  void setName(const mzComStringC& name) const;
  mRCClassInstancePropertiesC getProperties() const;
  mRCClassInstanceBaseClassesC getBaseClasses() const;
  // An RCCIBC child exists; nothing is created.
  bool hasBaseClasses() const;
  // RCCIBC's children are released and element's children moved in (element is left empty).
  void setBaseClasses(const metaObjectVirtualDataBaseC& element) const;

  // This instance when its NAME is className, else the first match among the base instances,
  // depth first; empty when none.
  mRCClassInstanceC findClassInstance(const mzComStringC& className) const;
  // Appends the property values of this instance, then of its base instances depth first, each
  // name once (the first wins, so a derived value hides its bases'). The stop class's own values
  // are taken when include is true, its bases' never. When memory runs out the walk stops there:
  // the list keeps the values appended before.
  void collectProperties(mRCClassInstancePropertyListT& list, const mzComStringC& stopClass,
                         bool include) const;
  void collectProperties(mRCClassInstancePropertyListT& list) const {
    collectProperties(list, mzComStringC(), true);
  }
  // The first property value named name in the same order; without caseSensitive names and class
  // names compare in upper case.
  mRCClassInstancePropertyC findProperty(const mzComStringC& name, const mzComStringC& stopClass,
                                         bool include, bool caseSensitive) const;
  mRCClassInstancePropertyC findProperty(const mzComStringC& name, bool caseSensitive) const {
    return findProperty(name, mzComStringC(), true, caseSensitive);
  }

  // A view on a new standalone RCCINS.
  static mRCClassInstanceC create(bool owns);
  // out owns a new instance of className with every property at its default and an instance of
  // each base class; 1, or 0 with out unchanged when there is no such definition or a definition
  // repeats on the way (a cycle).
  static int32_t createFromDefinition(const metaObjListContainerC& definitions, const mzComStringC& className,
                                      mRCClassInstanceC& out);
  // Fills instance from definition; 1, or 0 when a definition repeats on the way (what was
  // filled up to there stays).
  static int32_t fillFromDefinition(const mRCClassInstanceC& instance, const mRCClassDefinitionC& definition,
                                    const metaObjListContainerC& definitions);
  // Appends a value for each property definition, at its default; 1, or 0 as fillFromDefinition.
  static int32_t instantiateProperties(
      const mRCClassInstancePropertyListBaseC& values,
      const metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>& defs,
      const metaObjListContainerC& definitions);
};
