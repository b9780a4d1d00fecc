/*
 * Writes the fields of format records into the metadata tree. The setters pass a field name and a
 * value to the dllfield helpers, and dllSetFormatFields bundles four of them for the io pair
 * functions. The getters of an output format open its option and version children.
 */
#include "QuilMetaApi/dlliface/mFormatItem.h"

#include "QuilMetaApi/dlliface/dllifaceFields.h"

void mFormatItemC::setName(const mzComStringC& name) const { dllfield::setString(*this, "NAME", name); }
void mFormatItemC::setDesc(const mzComStringC& desc) const { dllfield::setString(*this, "DESC", desc); }
void mFormatItemC::setGroup(const mzComStringC& group) const { dllfield::setString(*this, "GROUP", group); }
void mFormatItemC::setFileExtension(const mzComStringC& extension) const {
  dllfield::setString(*this, "FILEEXT", extension);
}
void mFormatItemC::setToolbarBmp(const mzComStringC& bitmap) const {
  dllfield::setString(*this, "TOOLBARBMP", bitmap);
}
void mFormatItemC::setInputMode(int32_t mode) const { dllfield::setInt(*this, "INMODE", mode); }
void mFormatItemC::setHideInGui(int32_t hide) const { dllfield::setInt(*this, "HIDEINGUI", hide); }

void dllSetFormatFields(const mFormatItemC& format, const mzComStringC& group,
                        const mzComStringC& fileExtension, const mzComStringC& toolbarBmp,
                        const mzComStringC& desc) {
  // A missing element is appended, so the call order fixes the element order of a new record. On a
  // record that already has these fields the values change and the order stays.
  format.setGroup(group);
  format.setFileExtension(fileExtension);
  format.setToolbarBmp(toolbarBmp);
  format.setDesc(desc);
}

void mOutFormatItemC::setOutputMode(int32_t mode) const { dllfield::setInt(*this, "OUTMODE", mode); }

mDllIfaceOptionsC mOutFormatItemC::getOptions() const {
  // The false makes the view borrow: the node belongs to the tree, which has to outlive the view.
  return mDllIfaceOptionsC(getSafeAttr(mDllIfaceOptionsC::getClassKey()), false);
}

mOutFormatItemVersionsListC mOutFormatItemC::getVersions() const {
  return mOutFormatItemVersionsListC(getSafeAttr(mOutFormatItemVersionsListC::getClassKey()), false);
}

mOutFormatVersionsDescListC mOutFormatItemC::getVersionsDesc() const {
  return mOutFormatVersionsDescListC(getSafeAttr(mOutFormatVersionsDescListC::getClassKey()), false);
}
