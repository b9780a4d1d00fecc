/*
 * Builds the description of a plug-in interface: a root node with an information element and a
 * list of input/output pairs. A caller makes the root with create, fills the information through
 * setInfo and registers inputs with the add functions. Those share addInput and differ only in the
 * mode number they pass. Apart from create, whose caller chooses ownership, the views made here
 * borrow nodes of the root's tree.
 */
#include "QuilMetaApi/dlliface/mDllInterface.h"

#include "QuilMetaApi/dlliface/dllifaceFields.h"

void mDllIfaceInfoC::setName(const mzComStringC& name) const { dllfield::setString(*this, "NAME", name); }
void mDllIfaceInfoC::setVersion(const mzComStringC& version) const {
  dllfield::setString(*this, "VERSION", version);
}
void mDllIfaceInfoC::setDesc(const mzComStringC& desc) const { dllfield::setString(*this, "DESC", desc); }
void mDllIfaceInfoC::setDate(const mzComStringC& date) const { dllfield::setString(*this, "DATE", date); }

mDllInterfaceC mDllInterfaceC::create(int32_t owns) {
  metaObjectC root = metaObjectVirtualDataBaseC::create(getClassKey(), false);
  // Any non-zero owns makes the returned view own the new root. With 0 it only borrows, and the
  // caller must see to the tree's lifetime.
  return mDllInterfaceC(root.getThis(), owns != 0);
}

mDllIfaceInfoC mDllInterfaceC::getInfo() const {
  return mDllIfaceInfoC(getSafeAttr(mDllIfaceInfoC::getClassKey()), false);
}

mIoPairsC mDllInterfaceC::getIoPairs() const { return mIoPairsC(getSafeAttr(mIoPairsC::getClassKey()), 0); }

// getInfo appends the element only when it is missing, so a second call writes to the same one
// instead of adding another.
mDllIfaceInfoC mDllInterfaceC::setInfo(mzComStringC name, mzComStringC version, mzComStringC desc,
                                       mzComStringC date) const {
  mDllIfaceInfoC info = getInfo();
  info.setName(name);
  info.setVersion(version);
  info.setDesc(desc);
  info.setDate(date);
  return info;
}

mIoPairC mDllInterfaceC::addInput(int32_t mode, const mzComStringC& name, const mzComStringC& group,
                                  const mzComStringC& fileExtension, const mzComStringC& toolbarBmp,
                                  const mzComStringC& desc) const {
  // A new pair is appended on each call without looking for an equal name, so registering the same
  // input twice gives two pairs.
  mIoPairC pair = getIoPairs().addItem();
  // This view writes into the pair's own input element, so the returned pair already carries the
  // fields.
  mInFormatItemC input = pair.getInParam();
  input.setName(name);
  input.setInputMode(mode);
  dllSetFormatFields(input, group, fileExtension, toolbarBmp, desc);
  return pair;
}

mIoPairC mDllInterfaceC::addMetaInput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                                      mzComStringC toolbarBmp, mzComStringC desc) const {
  // The mode is 2 here, 0 in addFileInput and 3 in addNativeInput.
  return addInput(2, name, group, fileExtension, toolbarBmp, desc);
}

mIoPairC mDllInterfaceC::addFileInput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                                      mzComStringC toolbarBmp, mzComStringC desc) const {
  return addInput(0, name, group, fileExtension, toolbarBmp, desc);
}

mIoPairC mDllInterfaceC::addNativeInput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                                        mzComStringC toolbarBmp, mzComStringC desc) const {
  return addInput(3, name, group, fileExtension, toolbarBmp, desc);
}
