/*
 * Reads and writes classification classes kept as element trees, and builds class instances from
 * class definitions. To build one, createOn looks a definition up by name, fillOn writes its name,
 * values and base instances, and instantiateOn goes back to createOn for values that are classes
 * themselves. These three share one definitionPathC per outer call, which turns a definition that
 * leads back to itself into a failure instead of endless recursion. The searches on finished
 * instances take an instance's own values before those of its bases, and need no such path because
 * they descend a finite tree.
 */
#include "QuilMetaApi/mRCClass.h"

#include <vector>

#include "QuilMetaApi/metaStoreOps.h"

namespace {

// The element names, made once.
struct keysS {
  mzComStringC name{"NAME"};
  mzComStringC defValue{"DEFVALUE"};
  mzComStringC clnm{"CLNM"};
  mzComStringC type{"TYPE"};
  mzComStringC subType{"SUBTYPE"};
  mzComStringC value{"VALUE"};
};
// The local static is built on the first call, so the names are ready even when another static
// initializer is the first to ask for them.
const keysS& keys() {
  static const keysS k;
  return k;
}

// Reads or writes a typed child element.
template <class View>
auto readChild(const metaObjectVirtualDataBaseC& owner, const mzComStringC& name,
               metaObjectVirtualDataBaseC::attrStateE& state) {
  // getSafeAttr adds the child when it is missing, so even a const getter can change the tree. The
  // state tells the caller whether a value was really there.
  return View(owner.getSafeAttr(name), false).get(state);
}
template <class View, class Value>
void writeChild(const metaObjectVirtualDataBaseC& owner, const mzComStringC& name, const Value& value) {
  View(owner.getSafeAttr(name), false).set(value);
}

// The definitions being filled or searched on the way down; a definition met again is a cycle.
class definitionPathC {
 public:
  // False, pushing nothing, when definition is already on the way.
  bool enter(metaTreePtrT definition) {
    // Nodes are compared, not names. The path is only as long as the current nesting, so a linear
    // search is enough.
    for (metaTreePtrT on : path_) {
      if (on == definition) return false;
    }
    path_.push_back(definition);
    return true;
  }
  // Call it once for each enter that returned true, and not after one that returned false, which
  // pushed nothing. Leaving is what allows a shared base: with D based on B and C, and both based
  // on A, A is popped together with B's branch and can be entered again below C. Without it the
  // second visit would look like a cycle.
  void leave() { path_.pop_back(); }

 private:
  std::vector<metaTreePtrT> path_;
};

// Searches the base entries depth first and stops at the first match. Only names of entries are
// compared with baseName, so a class does not count as derived from itself unless one of its bases
// leads back to it. A repeated definition yields 0 for that branch alone, and the remaining
// entries are still tried.
int32_t isDerivedFromOn(const metaObjListContainerC& definitions, const mzComStringC& baseName,
                        const mRCClassDefinitionC& definition, definitionPathC& path) {
  if (!path.enter(definition.getThis())) return 0;
  int32_t derived = 0;
  const mRCBaseClassDefinitionEntriesC entries = definition.getBaseClassList();
  for (int32_t k = 0; k < entries.countItems() && !derived; ++k) {
    const mzComStringC name = entries.getItem(k).getName();
    const mRCClassDefinitionC base = mRCClassDefinitionC::findDefinition(definitions, name);
    // This test comes before the name comparison, so an entry that carries the wanted name but has
    // no definition is passed over.
    if (!base.isValidObj()) continue;
    derived = (name == baseName || isDerivedFromOn(definitions, baseName, base, path)) ? 1 : 0;
  }
  path.leave();
  return derived;
}

// Declared ahead because createOn calls fillOn, which calls instantiateOn, which calls createOn
// again for class properties.
int32_t fillOn(const mRCClassInstanceC& instance, const mRCClassDefinitionC& definition,
               const metaObjListContainerC& definitions, definitionPathC& path);

// 1 made, 0 no definition of that name, -1 a cycle.
int32_t createOn(const metaObjListContainerC& definitions, const mzComStringC& className,
                 mRCClassInstanceC& out, definitionPathC& path) {
  const mRCClassDefinitionC definition = mRCClassDefinitionC::findDefinition(definitions, className);
  if (!definition.isValidObj()) return 0;
  const mRCClassInstanceC made = mRCClassInstanceC::create(true);
  if (!fillOn(made, definition, definitions, path)) return -1;
  // The caller's view is assigned only after the whole fill has succeeded, so a cycle somewhere
  // below leaves out as it was.
  out = made;
  return 1;
}

// The item kind of an array's values for the kind of its definitions.
mzComStringC instanceItemType(const mzComStringC& definitionType) {
  struct pairS {
    const char* definition;
    const char* instance;
  };
  // Pairs each definition element with its value element: an array whose TYPE is RCDPS, for
  // example, gets values of TYPE RCIPS. A new property kind needs a row here and a branch in
  // instantiateOn.
  static constexpr pairS kinds[] = {
      {"RCDPD", "RCIPD"}, {"RCDPS", "RCIPS"}, {"RCDPCLASS", "RCIPCLASS"}, {"RCDPA", "RCIPA"}};
  for (const pairS& p : kinds) {
    if (definitionType == mzComStringC(p.definition)) return mzComStringC(p.instance);
  }
  // An unlisted kind gives an empty name, which the caller then writes as the TYPE of the array
  // value.
  return mzComStringC();
}

// Appends one value per definition, in the order of the definitions, and picks the value's element
// by the class of the definition node. A definition of none of the four kinds adds nothing and is
// no error. The result is 0 only for a cycle, and values appended before it stay in the list.
int32_t instantiateOn(const mRCClassInstancePropertyListBaseC& values,
                      const metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>& defs,
                      const metaObjListContainerC& definitions, definitionPathC& path) {
  const int32_t count = defs.countItems();
  for (int32_t k = 0; k < count; ++k) {
    bool found = false;
    const mRCClassDefinitionPropertyC def = defs.getItem(k, found);
    const metaTreePtrT node = def.getThis();
    if (const auto number = metaDynCast<mRCClassDefinitionDoublePropertyC>(node); number.isValidObj()) {
      const mRCClassInstanceDoublePropertyC value(
          values.addItem(mRCClassInstanceDoublePropertyC::getClassKey()).getThis(), false);
      value.setName(def.getName());
      value.setValue(number.getDefValue());
    } else if (const auto text = metaDynCast<mRCClassDefinitionStringPropertyC>(node); text.isValidObj()) {
      const mRCClassInstanceStringPropertyC value(
          values.addItem(mRCClassInstanceStringPropertyC::getClassKey()).getThis(), false);
      value.setName(def.getName());
      value.setValue(text.getDefValue());
    } else if (const auto nestedClass = metaDynCast<mRCClassDefinitionClassPropertyC>(node);
               nestedClass.isValidObj()) {
      const mRCClassInstanceClassPropertyC value(
          values.addItem(mRCClassInstanceClassPropertyC::getClassKey()).getThis(), false);
      value.setName(def.getName());
      // A missing definition leaves the value with its NAME only; a cycle ends the whole fill.
      mRCClassInstanceC nested;
      const int32_t made = createOn(definitions, nestedClass.getClassName(), nested, path);
      if (made < 0) return 0;
      // The nested instance was built standalone, so its children are moved into the RCCINS
      // element of this value.
      if (made > 0) value.setClassInstance(nested);
    } else if (const auto array = metaDynCast<mRCClassDefinitionArrayPropertyC>(node); array.isValidObj()) {
      const mRCClassInstanceArrayPropertyC value(
          values.addItem(mRCClassInstanceArrayPropertyC::getClassKey()).getThis(), false);
      value.setName(def.getName());
      const mzComStringC type = array.getType();
      value.setType(instanceItemType(type));
      // SUBTYPE is copied for arrays of classes only; arrays of numbers, strings or arrays are
      // left without one.
      if (type == mRCClassDefinitionClassPropertyC::getClassKey()) value.setSubType(array.getSubType());
      // An array's item definitions are handled like a property list, so arrays inside arrays work
      // by the same recursion. The path is passed on unchanged because an array is no class
      // definition; a cycle can close only through a class met inside it.
      if (!instantiateOn(value.getArrayData(), array.getArrayData(), definitions, path)) return 0;
    }
  }
  return 1;
}

// Writes the name first, then the definition's own values, then one nested instance for each base.
// Inherited values are not copied into the derived instance: they stay in the base instances,
// where findProperty and collectProperties look for them. It returns 0 only when a definition
// repeats on the way.
int32_t fillOn(const mRCClassInstanceC& instance, const mRCClassDefinitionC& definition,
               const metaObjListContainerC& definitions, definitionPathC& path) {
  if (!path.enter(definition.getThis())) return 0;
  instance.setName(definition.getName());
  int32_t ok = instantiateOn(instance.getProperties(), definition.getProperties(), definitions, path);
  const mRCBaseClassDefinitionEntriesC entries = definition.getBaseClassList();
  for (int32_t k = 0; ok && k < entries.countItems(); ++k) {
    const mRCBaseClassDefinitionEntryC entry = entries.getItem(k);
    // A nonzero modifier leaves the base without an instance, while a missing one reads as 0 and
    // the base is built. isDerivedFrom does not look at the modifier, so a class can count as
    // derived from a base that its instances do not contain.
    if (entry.getItemModifier().getOrZero() != 0) continue;
    const mRCClassDefinitionC base = mRCClassDefinitionC::findDefinition(definitions, entry.getName());
    // A base name without a definition is skipped and does not make the fill fail.
    if (!mRCClassDefinitionC::isValidClass(base.getThis())) continue;
    // The item is added before it is filled, so a base that turns out to be a cycle leaves an
    // empty instance behind in the list.
    ok = fillOn(instance.getBaseClasses().addItem(), base, definitions, path);
  }
  // Reached after a failed fill as well, so each successful enter is matched by one leave.
  path.leave();
  return ok;
}

}  // namespace

mzComStringC mRCClassPropertyBaseC::getName(attrStateE& state) const {
  return readChild<metaObjStrC>(*this, keys().name, state);
}
void mRCClassPropertyBaseC::setName(const mzComStringC& name) const {
  writeChild<metaObjStrC>(*this, keys().name, name);
}

mzComStringC mRCClassDefinitionStringPropertyC::getDefValue(attrStateE& state) const {
  return readChild<metaObjStrC>(*this, keys().defValue, state);
}
double mRCClassDefinitionDoublePropertyC::getDefValue(attrStateE& state) const {
  return readChild<metaObjDoubleC>(*this, keys().defValue, state);
}
mzComStringC mRCClassDefinitionClassPropertyC::getClassName(attrStateE& state) const {
  return readChild<metaObjStrC>(*this, keys().clnm, state);
}
mzComStringC mRCClassDefinitionArrayPropertyC::getType(attrStateE& state) const {
  return readChild<metaObjStrC>(*this, keys().type, state);
}
mzComStringC mRCClassDefinitionArrayPropertyC::getSubType(attrStateE& state) const {
  return readChild<metaObjStrC>(*this, keys().subType, state);
}
mRCClassDefinitionArrayDataC mRCClassDefinitionArrayPropertyC::getArrayData() const {
  return mRCClassDefinitionArrayDataC(getSafeAttr(mRCClassDefinitionArrayDataC::getClassKey()), false);
}

mzComStringC mRCBaseClassDefinitionEntryC::getName(attrStateE& state) const {
  return readChild<metaObjStrC>(*this, keys().name, state);
}
mRCItemModifierC mRCBaseClassDefinitionEntryC::getItemModifier() const {
  return mRCItemModifierC(getSafeAttr(mRCItemModifierC::getClassKey()), false);
}

mzComStringC mRCClassDefinitionC::getName(attrStateE& state) const {
  return readChild<metaObjStrC>(*this, keys().name, state);
}
mRCClassDefinitionPropertiesC mRCClassDefinitionC::getProperties() const {
  return mRCClassDefinitionPropertiesC(getSafeAttr(mRCClassDefinitionPropertiesC::getClassKey()), false);
}
mRCBaseClassDefinitionEntriesC mRCClassDefinitionC::getBaseClassList() const {
  return mRCBaseClassDefinitionEntriesC(getSafeAttr(mRCBaseClassDefinitionEntriesC::getClassKey()), false);
}

// Scans the definitions from the start on every call, and the first match wins. With two
// definitions of the same name, the later one is never returned.
mRCClassDefinitionC mRCClassDefinitionC::findDefinition(const metaObjListContainerC& definitions,
                                                        const mzComStringC& name) {
  const mzComStringC& element = getClassKey();
  const int32_t count = definitions.countItemsOfClass(element);
  for (int32_t k = 0; k < count; ++k) {
    const mRCClassDefinitionC definition(definitions.getItemOfClass(element, k), false);
    if (definition.getName() == name) return definition;
  }
  return mRCClassDefinitionC();
}

int32_t mRCClassDefinitionC::isDerivedFrom(const metaObjListContainerC& definitions,
                                           const mzComStringC& baseName,
                                           const mRCClassDefinitionC& definition) {
  // Every outer call starts with an empty path; nothing is remembered between calls.
  definitionPathC path;
  return isDerivedFromOn(definitions, baseName, definition, path);
}

mzComStringC mRCClassInstanceStringPropertyC::getValue(attrStateE& state) const {
  return readChild<metaObjStrC>(*this, keys().value, state);
}
void mRCClassInstanceStringPropertyC::setValue(const mzComStringC& value) const {
  writeChild<metaObjStrC>(*this, keys().value, value);
}
void mRCClassInstanceDoublePropertyC::setValue(double value) const {
  writeChild<metaObjDoubleC>(*this, keys().value, value);
}
double mRCClassInstanceDoublePropertyC::getValue(double defaultValue) const {
  attrStateE state = attrNotFound;
  const double value = readChild<metaObjDoubleC>(*this, keys().value, state);
  // The state separates a stored 0 from a missing number: the first returns 0, the second
  // defaultValue.
  return state == attrFound ? value : defaultValue;
}

mRCClassInstanceC mRCClassInstanceClassPropertyC::getClassInstance() const {
  return mRCClassInstanceC(getSafeAttr(mRCClassInstanceC::getClassKey()), false);
}
void mRCClassInstanceClassPropertyC::setClassInstance(const mRCClassInstanceC& instance) const {
  // getClassInstance creates the nested RCCINS when there is none yet, so the moved children have
  // an element to go into.
  getClassInstance().replaceAttrs(instance.getThis(), 0);
}

void mRCClassInstanceArrayPropertyC::setType(const mzComStringC& type) const {
  writeChild<metaObjStrC>(*this, keys().type, type);
}
void mRCClassInstanceArrayPropertyC::setSubType(const mzComStringC& subType) const {
  writeChild<metaObjStrC>(*this, keys().subType, subType);
}
mRCClassInstanceArrayDataC mRCClassInstanceArrayPropertyC::getArrayData() const {
  return mRCClassInstanceArrayDataC(getSafeAttr(mRCClassInstanceArrayDataC::getClassKey()), false);
}

mzComStringC mRCClassInstanceC::getName(attrStateE& state) const {
  return readChild<metaObjStrC>(*this, keys().name, state);
}
void mRCClassInstanceC::setName(const mzComStringC& name) const {
  writeChild<metaObjStrC>(*this, keys().name, name);
}
mRCClassInstancePropertiesC mRCClassInstanceC::getProperties() const {
  return mRCClassInstancePropertiesC(getSafeAttr(mRCClassInstancePropertiesC::getClassKey()), false);
}
mRCClassInstanceBaseClassesC mRCClassInstanceC::getBaseClasses() const {
  return mRCClassInstanceBaseClassesC(getSafeAttr(mRCClassInstanceBaseClassesC::getClassKey()), false);
}
bool mRCClassInstanceC::hasBaseClasses() const {
  // Ask this before getBaseClasses when the tree must stay unchanged, since getBaseClasses would
  // add the missing element.
  return hasAttr(mRCClassInstanceBaseClassesC::getClassKey());
}
void mRCClassInstanceC::setBaseClasses(const metaObjectVirtualDataBaseC& element) const {
  getBaseClasses().replaceAttrs(element.getThis(), 0);
}

mRCClassInstanceC mRCClassInstanceC::findClassInstance(const mzComStringC& className) const {
  if (!isValidObj()) return mRCClassInstanceC();
  if (getName() == className) return mRCClassInstanceC(getThis(), false);
  const mRCClassInstanceBaseClassesC bases = getBaseClasses();
  for (int32_t k = 0; k < bases.countItems(); ++k) {
    const mRCClassInstanceC found = bases.getItem(k).findClassInstance(className);
    // An empty result from one base only means that its branch has no match, so the next base is
    // tried.
    if (isValidClass(found.getThis())) return found;
  }
  return mRCClassInstanceC();
}

namespace {

// collectProperties; false when memory ran out, which ends the whole walk.
bool collectPropertiesInto(const mRCClassInstanceC& instance, mRCClassInstancePropertyListT& list,
                           const mzComStringC& stopClass, bool include) {
  if (!instance.isValidObj()) return true;
  const mzComStringC name = instance.getName();
  // The stop class is tested twice. Here, without include, it ends the branch before its values
  // are taken; the later test, with include, ends it after them. Either way only this branch ends:
  // with D based on B and C and the stop class B excluded, the list gets the values of D and C.
  if (name == stopClass && !include) return true;
  const mRCClassInstancePropertiesC values = instance.getProperties();
  const int32_t count = values.countItems();
  for (int32_t k = 0; k < count; ++k) {
    bool found = false;
    const mRCClassInstancePropertyC value = values.getItem(k, found);
    const mzComStringC valueName = value.getName();
    bool listed = false;
    // The search covers the whole list, including entries the caller put in beforehand, so a name
    // already there hides every later value of that name.
    for (uint32_t j = 0; j < list.count() && !listed; ++j) listed = list[j].getName() == valueName;
    if (!listed && !list.add(value)) return false;
  }
  if (name == stopClass) return true;
  const mRCClassInstanceBaseClassesC bases = instance.getBaseClasses();
  for (int32_t k = 0; k < bases.countItems(); ++k) {
    // false is handed up through all levels, so no later base adds values after one that was lost.
    if (!collectPropertiesInto(bases.getItem(k), list, stopClass, include)) return false;
  }
  return true;
}

}  // namespace

void mRCClassInstanceC::collectProperties(mRCClassInstancePropertyListT& list, const mzComStringC& stopClass,
                                          bool include) const {
  (void)collectPropertiesInto(*this, list, stopClass, include);
}

mRCClassInstancePropertyC mRCClassInstanceC::findProperty(const mzComStringC& name,
                                                          const mzComStringC& stopClass, bool include,
                                                          bool caseSensitive) const {
  if (!isValidObj()) return mRCClassInstancePropertyC();
  // Works on copies because toUpper changes a string in place, and the recursion below passes on
  // the caller's original names.
  mzComStringC own = getName();
  mzComStringC wanted = name;
  mzComStringC stop = stopClass;
  if (!caseSensitive) {
    own.toUpper();
    wanted.toUpper();
    stop.toUpper();
  }
  if (!include && own == stop) return mRCClassInstancePropertyC();
  const mRCClassInstancePropertiesC values = getProperties();
  const int32_t count = values.countItems();
  for (int32_t k = 0; k < count; ++k) {
    bool found = false;
    const mRCClassInstancePropertyC value = values.getItem(k, found);
    mzComStringC valueName = value.getName();
    if (!caseSensitive) valueName.toUpper();
    if (valueName == wanted) return value;
  }
  // Reached only when the instance's own values held no match: the stop class may be searched
  // itself, but its bases are not.
  if (own == stop) return mRCClassInstancePropertyC();
  const mRCClassInstanceBaseClassesC bases = getBaseClasses();
  for (int32_t k = 0; k < bases.countItems(); ++k) {
    const mRCClassInstancePropertyC found =
        bases.getItem(k).findProperty(name, stopClass, include, caseSensitive);
    if (metaops::isKey(found.getThis())) return found;
  }
  return mRCClassInstancePropertyC();
}

mRCClassInstanceC mRCClassInstanceC::create(bool owns) {
  const metaObjectC made = metaObjectC::create(getClassKey(), owns);
  return mRCClassInstanceC(made, -1);
}

int32_t mRCClassInstanceC::createFromDefinition(const metaObjListContainerC& definitions,
                                                const mzComStringC& className, mRCClassInstanceC& out) {
  definitionPathC path;
  // Both an unknown class name and a cycle come out as 0 here, so the caller cannot tell them
  // apart.
  return createOn(definitions, className, out, path) > 0 ? 1 : 0;
}

int32_t mRCClassInstanceC::fillFromDefinition(const mRCClassInstanceC& instance,
                                              const mRCClassDefinitionC& definition,
                                              const metaObjListContainerC& definitions) {
  // The instance is not emptied first, so filling the same one again appends a second set of
  // values.
  definitionPathC path;
  return fillOn(instance, definition, definitions, path);
}

int32_t mRCClassInstanceC::instantiateProperties(
    const mRCClassInstancePropertyListBaseC& values,
    const metaObjListObjectCommonBaseTemplateC<mRCClassDefinitionPropertyC>& defs,
    const metaObjListContainerC& definitions) {
  // The path starts empty because only a property list is given, not the class it belongs to. If
  // that list belongs to class A and has a property of class A, A is entered once and the fill
  // stops when it is met the second time.
  definitionPathC path;
  return instantiateOn(values, defs, definitions, path);
}

mRCClassInstancePropertyC mRCClassInstancePropertiesC::getProperty(const mzComStringC& name,
                                                                   const mzComStringC& kind) const {
  for (int32_t k = 0; k < countItems(); ++k) {
    bool found = false;
    const mRCClassInstancePropertyC property = getItem(k, found);
    // kind is not compared, so an existing property is returned even when it is of another kind
    // than the one asked for.
    if (found && property.getName() == name) return property;
  }
  if (kind.isEmpty()) return mRCClassInstancePropertyC();
  const mRCClassInstancePropertyC made = addItem(kind);
  made.setName(name);
  return made;
}
