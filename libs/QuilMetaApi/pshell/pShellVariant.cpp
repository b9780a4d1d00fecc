/*
 * Holds the attribute accessors of a single VARIANT and the list operations of VARIANTS.
 * insertItem hands a caller's node to the list, while addVariant builds its own pattern from name
 * and value, searches the list with it and appends a copy when no match is kept.
 */
#include "QuilMetaApi/pshell/pShellVariant.h"

pShellVariantC pShellVariantC::create(bool owns) { return createView<pShellVariantC>(owns); }

mzComStringC pShellVariantC::getVarName(attrStateE& state) const { return getStrAttr("VARNAME", state); }
mzComStringC pShellVariantC::getVarValue(attrStateE& state) const { return getStrAttr("VARVALUE", state); }
void pShellVariantC::setVarName(const mzComStringC& name) const { setStrAttr("VARNAME", name); }
void pShellVariantC::setVarValue(const mzComStringC& value) const { setStrAttr("VARVALUE", value); }
mzComStringC pShellVariantC::getPreview(attrStateE& state) const { return getStrAttr("PREVIEW", state); }
mzComStringC pShellVariantC::getPreview3d(attrStateE& state) const { return getStrAttr("PREVIEW3D", state); }
void pShellVariantC::setPreview(const mzComStringC& path) const { setStrAttr("PREVIEW", path); }
void pShellVariantC::setPreview3d(const mzComStringC& path) const { setStrAttr("PREVIEW3D", path); }

pShellVariantsC pShellVariantsC::create(bool owns) { return pShellCreateView<pShellVariantsC>(owns); }
pShellVariantC pShellVariantsC::insertItem(pShellVariantC& variant) const {
  return pShellAttachLast(*this, variant);
}

pShellVariantC pShellVariantsC::addVariant(const mzComStringC& name, const mzComStringC& value,
                                           int32_t replace) const {
  // A list view without node has nothing to append to, so the answer is a view without node as
  // well.
  if (!isValidObj()) return pShellVariantC();
  const pShellVariantC pattern = pShellVariantC::create(true);
  pattern.setVarName(name);
  pattern.setVarValue(value);
  // With replace set, the new entry is made from the pattern, which was given name and value
  // alone. The old entry's previews and bitmap list are released with its node, so a view still
  // held on that node must not be used afterwards.
  if (metaTreePtrT existing = findItemByPattern(pattern)) {
    if (replace == 0) return pShellVariantC(existing, false);
    pShellVariantC(existing, false).unlink(true);  // released with the temporary view
  }
  // A copy goes into the list: the pattern's view owns its node and releases it on return.
  return pShellVariantC(appendAttr(pattern.getThis(), 1), false);
}
