/*
 * Builds the output side of an io pair. The public add functions differ in the mode number they
 * pass to addOutput, which appends one record, fills it and returns a view on it. The caller can
 * use that view to add options and versions to the new record.
 */
#include "QuilMetaApi/dlliface/mIoPair.h"

mInFormatItemC mIoPairC::getInParam() const {
  return mInFormatItemC(getSafeAttr(mInFormatItemC::getClassKey()), false);
}

mOutFormatItemsC mIoPairC::getOutParams() const {
  return mOutFormatItemsC(getSafeAttr(mOutFormatItemsC::getClassKey()), 0);
}

mOutFormatItemC mIoPairC::addOutput(int32_t mode, const mzComStringC& name, const mzComStringC& group,
                                    const mzComStringC& fileExtension, const mzComStringC& toolbarBmp,
                                    const mzComStringC& desc) const {
  // getOutParams adds "OUTFMTS" when it is missing, so the first output needs no preparation by
  // the caller.
  mOutFormatItemC output = getOutParams().addItem();
  // The name goes first and the mode last because each setter appends its missing element; moving
  // a call changes the field order of the record.
  output.setName(name);
  dllSetFormatFields(output, group, fileExtension, toolbarBmp, desc);
  output.setOutputMode(mode);
  return output;
}

mOutFormatItemC mIoPairC::addFileOutput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                                        mzComStringC toolbarBmp, mzComStringC desc) const {
  return addOutput(0, name, group, fileExtension, toolbarBmp, desc);
}

mOutFormatItemC mIoPairC::addCadOutput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                                       mzComStringC toolbarBmp, mzComStringC desc) const {
  return addOutput(1, name, group, fileExtension, toolbarBmp, desc);
}

mOutFormatItemC mIoPairC::addMetaOutput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                                        mzComStringC toolbarBmp, mzComStringC desc) const {
  return addOutput(2, name, group, fileExtension, toolbarBmp, desc);
}

mOutFormatItemC mIoPairC::addNativeOutput(mzComStringC name, mzComStringC group, mzComStringC fileExtension,
                                          mzComStringC toolbarBmp, mzComStringC desc) const {
  return addOutput(3, name, group, fileExtension, toolbarBmp, desc);
}
