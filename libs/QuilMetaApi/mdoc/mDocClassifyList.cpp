/*
 * Looks up classes and their variables in a document's classification tree. A search goes from the
 * system by name to its classes by id, then to a variable by one of its child elements and on to
 * its value. The results are views on the nodes, and a failed search gives a view without node,
 * which callers test with isValidObj. Most accessors go through getSafeAttr, which creates what is
 * missing, so a plain read can extend the tree.
 */
#include "QuilMetaApi/mdoc/mDocClassifyList.h"

#include "QuilMetaApi/metaStoreOps.h"

namespace {

mzComStringC strAttr(const metaObjectC& view, const char* name,
                     metaObjectVirtualDataBaseC::attrStateE& state) {
  return metaObjStrC(view.getSafeAttr(mzComStringC(name)), false).get(state);
}

}  // namespace

mzComStringC mDocClassifyVarInfoC::getVarId(attrStateE& state) const {
  return strAttr(*this, "VARID", state);
}
mzComStringC mDocClassifyVarInfoC::getVarName(attrStateE& state) const {
  return strAttr(*this, "VARNAME", state);
}
mzComStringC mDocClassifyVarInfoC::getValue(attrStateE& state) const {
  return strAttr(*this, "VALUE", state);
}

// ---- classes

bool mDocClassifyIdInfoC::isOfClass(const mzComStringC& classId) const {
  if (!isValidObj()) return false;
  // The parent list is consulted only if the class's own id differs, so a direct match does not
  // create a missing list. A class with id "B" and parent list "A" is of class "A" as well as "B".
  return getClassId(ATTRVALUEREF) == classId || getParentList().indexOfStrItem(classId) != -1;
}

mDocClassifyIdInfoParentListC mDocClassifyIdInfoC::getParentList() const {
  return mDocClassifyIdInfoParentListC(getSafeAttr(mDocClassifyIdInfoParentListC::getClassKey()), false);
}

mDocClassifyVarListC mDocClassifyIdInfoC::getClassVarList() const {
  return mDocClassifyVarListC(getSafeAttr(mDocClassifyVarListC::getClassKey()), false);
}

mDocClassifyVarInfoC mDocClassifyIdInfoC::getVarByName(const mzComStringC& name) const {
  // Unlike getVarValueByAttr, this wraps the found node without checking its class.
  return mDocClassifyVarInfoC(getClassVarList().findByItemAttr(mDocClassifyVarInfoC::keyVarName(), name),
                              false);
}

mzComStringC mDocClassifyIdInfoC::getVarValue(const mzComStringC& name,
                                              const mzComStringC& defaultValue) const {
  return getVarValueByAttr(mDocClassifyVarInfoC::keyVarName(), name, defaultValue);
}

mzComStringC mDocClassifyIdInfoC::getVarValueById(const mzComStringC& varId,
                                                  const mzComStringC& defaultValue) const {
  return getVarValueByAttr(mDocClassifyVarInfoC::keyVarId(), varId, defaultValue);
}

mzComStringC mDocClassifyIdInfoC::getVarValueByAttr(const mzComStringC& attributeKey,
                                                    const mzComStringC& attributeValue,
                                                    const mzComStringC& defaultValue) const {
  const mDocClassifyVarInfoC var =
      metaDynCast<mDocClassifyVarInfoC>(getClassVarList().findByItemAttr(attributeKey, attributeValue));
  // The default covers only a variable that was not found; an existing one answers its stored
  // value, whatever that is.
  return var.isValidObj() ? var.getValue() : defaultValue;
}

// ---- classification systems

mzComStringC mDocClassifyInfoC::getName(attrStateE& state) const { return strAttr(*this, "NAME", state); }

mDocClassifyIdListC mDocClassifyInfoC::getClassIdList() const {
  return mDocClassifyIdListC(getSafeAttr(mDocClassifyIdListC::getClassKey()), false);
}

mDocClassifyIdInfoListT mDocClassifyInfoC::getClassesByClassId(const mzComStringC& classId) const {
  mDocClassifyIdInfoListT classes;
  const mDocClassifyIdListC list = getClassIdList();
  for (int32_t i = 0; i < list.countItems(); ++i) {
    const mDocClassifyIdInfoC item = list.getItem(i);
    // The add runs only for a matching class. If it fails the search ends, and the caller gets the
    // matches collected so far with no sign that more exist.
    if (item.isOfClass(classId) && !classes.add(item)) break;
  }
  return classes;
}

mDocClassifyIdInfoC mDocClassifyInfoC::getClassByClassId(const mzComStringC& classId, int32_t index) const {
  // Each call searches the whole list again, so a loop over all matches is cheaper on one result
  // of getClassesByClassId. With two matches, index 0 and 1 are valid and 2 gives a view without
  // node.
  const mDocClassifyIdInfoListT classes = getClassesByClassId(classId);
  if (index < 0 || static_cast<uint32_t>(index) >= classes.count()) return mDocClassifyIdInfoC();
  return classes[static_cast<uint32_t>(index)];
}

mDocClassifyIdInfoC mDocClassifyInfoC::findClassByVar(const mzComStringC& classId,
                                                      const mzComStringC& attributeKey,
                                                      const mzComStringC& attributeValue,
                                                      const mzComStringC& expected) const {
  const mDocClassifyIdInfoListT classes = getClassesByClassId(classId);
  for (uint32_t i = 0; i < classes.count(); ++i) {
    // A class lacking the variable is not skipped: the default text passed here is compared with
    // expected in its place.
    if (classes[i].getVarValueByAttr(attributeKey, attributeValue, mzComStringC()) == expected)
      return classes[i];
  }
  return mDocClassifyIdInfoC();
}

mDocClassifyInfoC mDocClassifyListC::getClassificationByName(const mzComStringC& name) const {
  for (int32_t i = 0; i < countItems(); ++i) {
    const mDocClassifyInfoC item = getItem(i);
    if (item.getName() == name) return item;
  }
  return mDocClassifyInfoC();
}

mDocClassifyIdInfoC mDocClassifyListC::getExactPhysicalProperties() const {
  const mDocClassifyInfoC entry = getClassificationByName(mzComStringC("zkt"));
  if (!entry.isValidObj()) return mDocClassifyIdInfoC();
  // findAttr, unlike getSafeAttr, adds nothing, so asking for these properties does not create the
  // element in a document that has none.
  const metaTreePtrT stored = entry.findAttr(mzComStringC("ZKTPHYPROP"));
  // The cast checks the first child only; a null or differently named node becomes a view without
  // node, and later children are not tried.
  return metaDynCast<mDocClassifyIdInfoC>(stored ? metaops::firstChild(stored) : nullptr);
}
