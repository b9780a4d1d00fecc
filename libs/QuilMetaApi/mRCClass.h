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
#include "QuilMetaApi/pageMem.h"

class mRCBaseC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  mRCBaseC() = default;
};

// A view that is both Other and an mRCBaseC, over one node.
template <class Other>
class mRCWithBaseT : public Other, public mRCBaseC {
 public:
  mRCWithBaseT() = default;
  mRCWithBaseT(metaTreePtrT node, bool owns)
      : metaObjectVirtualDataBaseC(node, owns), Other(node, owns), mRCBaseC(node, owns) {}
  mRCWithBaseT(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : metaObjectVirtualDataBaseC(other, ownership), Other(other, ownership), mRCBaseC(other, ownership) {}
};

class mRCItemModifierC : public mRCWithBaseT<metaObjIntC> {
 public:
  using mRCWithBaseT::mRCWithBaseT;
  mRCItemModifierC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCIM"); }
};

// NAME of every property definition and value.
class mRCClassPropertyBaseC : public mRCBaseC {
 public:
  using mRCBaseC::mRCBaseC;
  mRCClassPropertyBaseC() = default;
  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
  void setName(const mzComStringC& name) const;
};

class mRCClassDefinitionPropertyC : public mRCClassPropertyBaseC {
 public:
  using mRCClassPropertyBaseC::mRCClassPropertyBaseC;
  mRCClassDefinitionPropertyC() = default;
};

class mRCClassDefinitionStringPropertyC : public mRCClassDefinitionPropertyC {
 public:
  using mRCClassDefinitionPropertyC::mRCClassDefinitionPropertyC;
  mRCClassDefinitionStringPropertyC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCDPS"); }
  static bool isValidClass(metaTreePtrT node);
  mzComStringC getDefValue(attrStateE& state = ATTRVALUEREF) const;
};

class mRCClassDefinitionDoublePropertyC : public mRCClassDefinitionPropertyC {
 public:
  using mRCClassDefinitionPropertyC::mRCClassDefinitionPropertyC;
  mRCClassDefinitionDoublePropertyC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCDPD"); }
  static bool isValidClass(metaTreePtrT node);
  double getDefValue(attrStateE& state = ATTRVALUEREF) const;
};

class mRCClassDefinitionClassPropertyC : public mRCClassDefinitionPropertyC {
 public:
  using mRCClassDefinitionPropertyC::mRCClassDefinitionPropertyC;
  mRCClassDefinitionClassPropertyC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCDPCLASS"); }
  static bool isValidClass(metaTreePtrT node);
  // CLNM: the class of the property's value.
  mzComStringC getClassName(attrStateE& state = ATTRVALUEREF) const;
};

// The property definitions of a list (RCDPL) or of an array's items (RCDPAP).
class mRCClassDefinitionArrayDataC
    : public metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC> {
 public:
  using metaObjListObjectCommonBaseTemplateC::metaObjListObjectCommonBaseTemplateC;
  mRCClassDefinitionArrayDataC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCDPAP"); }
};

class mRCClassDefinitionPropertiesC
    : public mRCWithBaseT<metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>> {
 public:
  using mRCWithBaseT::mRCWithBaseT;
  mRCClassDefinitionPropertiesC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCDPL"); }
};

class mRCClassDefinitionArrayPropertyC : public mRCClassDefinitionPropertyC {
 public:
  using mRCClassDefinitionPropertyC::mRCClassDefinitionPropertyC;
  mRCClassDefinitionArrayPropertyC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCDPA"); }
  static bool isValidClass(metaTreePtrT node);
  // TYPE: the element name of the item kind (RCDPD, RCDPS, RCDPCLASS, RCDPA).
  mzComStringC getType(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getSubType(attrStateE& state = ATTRVALUEREF) const;
  mRCClassDefinitionArrayDataC getArrayData() const;
};

class mRCBaseClassDefinitionEntryC : public mRCBaseC {
 public:
  using mRCBaseC::mRCBaseC;
  mRCBaseClassDefinitionEntryC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCBE"); }
  mzComStringC getName(attrStateE& state = ATTRVALUEREF) const;
  // RCIM: 0 or missing, the base class is instantiated.
  mRCItemModifierC getItemModifier() const;
};

class mRCBaseClassDefinitionEntriesC
    : public mRCWithBaseT<metaObjKeyContainerTemplateC<mRCBaseClassDefinitionEntryC>> {
 public:
  using mRCWithBaseT::mRCWithBaseT;
  mRCBaseClassDefinitionEntriesC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCBL"); }
};

class mRCClassDefinitionC : public mRCBaseC {
 public:
  using mRCBaseC::mRCBaseC;
  mRCClassDefinitionC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCCDEF"); }
  static bool isValidClass(metaTreePtrT node);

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

class mRCClassInstancePropertyC : public mRCClassPropertyBaseC {
 public:
  using mRCClassPropertyBaseC::mRCClassPropertyBaseC;
  mRCClassInstancePropertyC() = default;
};

class mRCClassInstanceStringPropertyC : public mRCClassInstancePropertyC {
 public:
  using mRCClassInstancePropertyC::mRCClassInstancePropertyC;
  mRCClassInstanceStringPropertyC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCIPS"); }
  mzComStringC getValue(attrStateE& state = ATTRVALUEREF) const;
  void setValue(const mzComStringC& value) const;
};

class mRCClassInstanceDoublePropertyC : public mRCClassInstancePropertyC {
 public:
  using mRCClassInstancePropertyC::mRCClassInstancePropertyC;
  mRCClassInstanceDoublePropertyC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCIPD"); }
  void setValue(double value) const;
};

class mRCClassInstanceC;

class mRCClassInstanceClassPropertyC : public mRCClassInstancePropertyC {
 public:
  using mRCClassInstancePropertyC::mRCClassInstancePropertyC;
  mRCClassInstanceClassPropertyC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCIPCLASS"); }
  // The nested RCCINS.
  mRCClassInstanceC getClassInstance() const;
  // The nested RCCINS's children are released and instance's children moved in.
  void setClassInstance(const mRCClassInstanceC& instance) const;
};

class mRCClassInstancePropertyListBaseC
    : public mRCWithBaseT<metaObjListObjectCommonBaseTemplateC<mRCClassInstancePropertyC>> {
 public:
  using mRCWithBaseT::mRCWithBaseT;
  mRCClassInstancePropertyListBaseC() = default;
};

class mRCClassInstancePropertiesC : public mRCClassInstancePropertyListBaseC {
 public:
  using mRCClassInstancePropertyListBaseC::mRCClassInstancePropertyListBaseC;
  mRCClassInstancePropertiesC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCIPL"); }
};

class mRCClassInstanceArrayDataC : public mRCClassInstancePropertyListBaseC {
 public:
  using mRCClassInstancePropertyListBaseC::mRCClassInstancePropertyListBaseC;
  mRCClassInstanceArrayDataC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCIPAP"); }
};

class mRCClassInstanceArrayPropertyC : public mRCClassInstancePropertyC {
 public:
  using mRCClassInstancePropertyC::mRCClassInstancePropertyC;
  mRCClassInstanceArrayPropertyC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCIPA"); }
  void setType(const mzComStringC& type) const;
  void setSubType(const mzComStringC& subType) const;
  mRCClassInstanceArrayDataC getArrayData() const;
};

class mRCClassInstanceBaseClassesC : public mRCWithBaseT<metaObjKeyContainerTemplateC<mRCClassInstanceC>> {
 public:
  using mRCWithBaseT::mRCWithBaseT;
  mRCClassInstanceBaseClassesC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCCIBC"); }
};

// Collected property values: views sharing the nodes of the instance tree.
using mRCClassInstancePropertyListT = pageMemC<mRCClassInstancePropertyC, 8>;

class mRCClassInstanceC : public mRCBaseC {
 public:
  using mRCBaseC::mRCBaseC;
  mRCClassInstanceC() = default;
  static mzComStringC getClassKey() { return mzComStringC("RCCINS"); }
  static bool isValidClass(metaTreePtrT node);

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
