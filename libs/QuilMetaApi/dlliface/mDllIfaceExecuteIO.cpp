#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"

#include "QuilMetaApi/dlliface/dllifaceFields.h"
#include "QuilMetaApi/metaCustomHooks.h"
#include "QuilMetaApi/metaStoreOps.h"

mDllIfaceOptionsC mDllIfaceCustomDataC::getOptions() const {
  return mDllIfaceOptionsC(getSafeAttr(mDllIfaceOptionsC::getClassKey()), false);
}

mIniEntriesC mDllIfaceCustomDataC::getSectionEntries() const { return mIniEntriesC(getSafeAttr("ENTRIES"), false); }

mzComStringC mDllIfaceFileNameC::getName(attrStateE& state) const { return dllfield::getString(*this, "NAME", state); }

mzComStringC mDllIfaceExecuteIOC::getName(attrStateE& state) const { return dllfield::getString(*this, "NAME", state); }
mzComStringC mDllIfaceExecuteIOC::getInName(attrStateE& state) const {
  return dllfield::getString(*this, "INNAME", state);
}
mzComStringC mDllIfaceExecuteIOC::getVersion(attrStateE& state) const {
  return dllfield::getString(*this, "VERSION", state);
}
mzComStringC mDllIfaceExecuteIOC::getOutputLocation(attrStateE& state) const {
  return dllfield::getString(*this, "OUTPUTLOCATION", state);
}
int32_t mDllIfaceExecuteIOC::getInMode(attrStateE& state) const { return dllfield::getInt(*this, "INMODE", state); }

metaTreePtrT mDllIfaceExecuteIOC::getInputData() const { return metaops::firstChild(findAttr("INPUTDATA")); }

void mDllIfaceExecuteIOC::setOutputData(metaTreePtrT tree, int32_t copy) const {
  if (!isValidObj()) return;
  (void)removeAttrsOfClass("OUTPUTDATA");
  metaTreePtrT output = addAttr("OUTPUTDATA");
  if (!output || !tree) return;
  // The tree is one node with its subtree: its following siblings are neither copied nor taken.
  metaTreePtrT content = copy ? metaCopyWithHooks(tree, 1) : metaops::unlink(tree);
  if (!metaops::appendChild(content, output) && copy) metaops::release(content);
}

mDllIfaceCustomDataC mDllIfaceExecuteIOC::getCustomData() const {
  return mDllIfaceCustomDataC(getSafeAttr(mDllIfaceCustomDataC::getClassKey()), false);
}

void mDllIfaceExecuteIOC::setResponseText(const mzComStringC& text) const {
  dllfield::setString(*this, "RESTEXT", text);
}
mzComStringC mDllIfaceExecuteIOC::getResponseText(attrStateE& state) const {
  return dllfield::getString(*this, "RESTEXT", state);
}
