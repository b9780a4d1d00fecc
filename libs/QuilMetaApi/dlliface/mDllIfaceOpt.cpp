/*
 * Gives typed access to the parts of an option page by reading and writing named child elements of
 * a metadata node through the dllfield helpers. The classes add no data members, so a value
 * written through one view is seen by other views of the same node. Questions about the type go
 * through peekString, which leaves the tree unchanged, while the plain getters may append the
 * field they read. Dependency records are searched first and appended only when the search finds
 * none.
 */
#include "QuilMetaApi/dlliface/mDllIfaceOpt.h"

#include <string>

#include "QuilMetaApi/dlliface/dllifaceFields.h"

// ---- items and types

mzComStringC mDllIfaceOptBaseC::getId(attrStateE& state) const {
  return dllfield::getString(*this, "ID", state);
}
void mDllIfaceOptBaseC::setId(const mzComStringC& id) const { dllfield::setString(*this, "ID", id); }
void mDllIfaceOptBaseC::setDesc(const mzComStringC& desc) const { dllfield::setString(*this, "DESC", desc); }
mzComStringC mDllIfaceOptBaseC::getTyp(attrStateE& state) const {
  return dllfield::getString(*this, "TYP", state);
}
void mDllIfaceOptBaseC::setTyp(const mzComStringC& typ) const { dllfield::setString(*this, "TYP", typ); }
bool mDllIfaceOptBaseC::hasTyp() const { return hasAttr("TYP"); }

namespace {

constexpr const char* kTypeNames[] = {"int",  "str",  "dbl",      "intsel", "strsel",
                                      "file", "bool", "compound", "dir"};
// Each name here must also stand in kTypeNames, because isTextOption asks an item for isTextType
// only after hasKnownType has answered true.
constexpr const char* kTextTypeNames[] = {"str", "strsel", "file", "dir"};

// N is deduced from the table passed in, so a table can grow without a change here. The comparison
// is exact: "Str" and "" match nothing.
template <size_t N>
bool isOneOf(const mzComStringC& typ, const char* const (&names)[N]) {
  const std::string text = typ.toStdString();
  for (const char* name : names) {
    if (text == name) return true;
  }
  return false;
}

}  // namespace

bool mDllIfaceOptBaseC::isKnownTypeName(const mzComStringC& typ) { return isOneOf(typ, kTypeNames); }

bool mDllIfaceOptBaseC::hasKnownType() const {
  mzComStringC typ;
  return dllfield::peekString(*this, "TYP", typ) && isOneOf(typ, kTypeNames);
}

bool mDllIfaceOptBaseC::isTextType() const {
  mzComStringC typ;
  return dllfield::peekString(*this, "TYP", typ) && isOneOf(typ, kTextTypeNames);
}

metaObjListContainerC mDllIfaceOptBaseC::getChoices() const {
  return metaObjListContainerC(getSafeAttr("OPTCHOICES"), false);
}

mzComStringC mDllIfaceOptItemC::getGroup(attrStateE& state) const {
  return dllfield::getString(*this, "GROUP", state);
}
void mDllIfaceOptItemC::setGroup(const mzComStringC& group) const {
  dllfield::setString(*this, "GROUP", group);
}
bool mDllIfaceOptItemC::hasValue() const { return hasAttr("VAL"); }
double mDllIfaceOptItemC::getValue(attrStateE& state) const {
  return dllfield::getDouble(*this, "VAL", state);
}
void mDllIfaceOptItemC::setValue(double value) const { dllfield::setDouble(*this, "VAL", value); }
// takeValues replaces the children of this element as a whole, so it can carry over a string as
// well as a number despite the numeric view type.
metaObjDoubleC mDllIfaceOptItemC::getValueElement() const {
  return metaObjDoubleC(getSafeAttr("VAL"), false);
}
mzComStringC mDllIfaceOptItemC::getTextValue(attrStateE& state) const {
  return dllfield::getString(*this, "VAL", state);
}
void mDllIfaceOptItemC::setTextValue(const mzComStringC& text) const {
  dllfield::setString(*this, "VAL", text);
}
void mDllIfaceOptItemC::setFnrq(double value) const { dllfield::setDouble(*this, "FNRQ", value); }

mDllIfaceOptDepInfoListC mDllIfaceOptItemC::getDepInfos() const {
  return mDllIfaceOptDepInfoListC(getSafeAttr(mDllIfaceOptDepInfoListC::getClassKey()), false);
}

// ---- groups and dependency records

mzComStringC mDllIfaceOptGroupC::getId(attrStateE& state) const {
  return dllfield::getString(*this, "ID", state);
}
void mDllIfaceOptGroupC::setId(const mzComStringC& id) const { dllfield::setString(*this, "ID", id); }

mzComStringC mDllIfaceOptDepInfoC::getId(attrStateE& state) const {
  return dllfield::getString(*this, "ID", state);
}
void mDllIfaceOptDepInfoC::setId(const mzComStringC& id) const { dllfield::setString(*this, "ID", id); }
// "ID" is one of the replaced children, so the record answers to other's identifier afterwards.
void mDllIfaceOptDepInfoC::assignFrom(const mDllIfaceOptDepInfoC& other) const {
  replaceAttrs(other.getThis(), 1);
}

mDllIfaceOptDepInfoC mDllIfaceOptDepInfoListC::findDep(const mzComStringC& id) const {
  // Only getItem's signature needs this flag; whether a record matched is told by the node of the
  // returned view.
  bool found = false;
  return mDllIfaceOptDepInfoC(
      dllfield::findById(
          countItems(), [&](int32_t k) { return getItem(k, found); }, id, mzComStringC::caseSensitive),
      false);
}

bool mDllIfaceOptDepInfoListC::hasDep(const mzComStringC& id) const { return findDep(id).isValidObj(); }

mDllIfaceOptDepInfoC mDllIfaceOptDepInfoListC::addDep(const mzComStringC& id) const {
  mDllIfaceOptDepInfoC dep = findDep(id);
  // Covers two cases: an existing record is returned untouched, and a list without node yields a
  // view without node. After addDep("A"), a second addDep("A") appends nothing, but addDep("a")
  // appends another record.
  if (dep.isValidObj() || !isValidObj()) return dep;
  dep = addItem(mDllIfaceOptDepInfoC::getClassKey());
  dep.setId(id);
  return dep;
}
