#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"

#include "QuilMetaApi/dlliface/dllifaceFields.h"
#include "QuilMetaApi/metaCustomHooks.h"
#include "QuilMetaApi/metaStoreOps.h"

mDllIfaceOptionsC mDllIfaceCustomDataC::getOptions() const {
  return mDllIfaceOptionsC(getSafeAttr(mDllIfaceOptionsC::getClassKey()), false);
}

mIniEntriesC mDllIfaceCustomDataC::getSectionEntries() const {
  return mIniEntriesC(getSafeAttr("ENTRIES"), false);
}

mzComStringC mDllIfaceFileNameC::getName(attrStateE& state) const {
  return dllfield::getString(*this, "NAME", state);
}

mzComStringC mDllIfaceExecuteIOC::getName(attrStateE& state) const {
  return dllfield::getString(*this, "NAME", state);
}
mzComStringC mDllIfaceExecuteIOC::getInName(attrStateE& state) const {
  return dllfield::getString(*this, "INNAME", state);
}
mzComStringC mDllIfaceExecuteIOC::getVersion(attrStateE& state) const {
  return dllfield::getString(*this, "VERSION", state);
}
mzComStringC mDllIfaceExecuteIOC::getOutputLocation(attrStateE& state) const {
  return dllfield::getString(*this, "OUTPUTLOCATION", state);
}
int32_t mDllIfaceExecuteIOC::getInMode(attrStateE& state) const {
  return dllfield::getInt(*this, "INMODE", state);
}

metaTreePtrT mDllIfaceExecuteIOC::getInputData() const { return metaops::firstChild(findAttr("INPUTDATA")); }

namespace {

// Whether node is the context or one of its ancestors: linking it under the context is refused
// by the store, so it must not be detached for that either.
bool holdsContext(metaTreePtrT node, metaTreePtrT context) {
  for (metaTreePtrT at = context; at; at = metaops::parentOf(at)) {
    if (at == node) return true;
  }
  return false;
}

}  // namespace

void mDllIfaceExecuteIOC::setOutputData(metaTreePtrT tree, int32_t copy) const {
  if (!isValidObj()) return;
  // The tree is one node with its subtree: its following siblings are neither copied nor taken.
  // It is copied or detached before the old outputs go, since it may lie inside one of them.
  metaTreePtrT content = nullptr;
  if (tree && copy) {
    content = metaCopyWithHooks(tree, 1);
  } else if (tree && !holdsContext(tree, getThis())) {
    content = metaops::unlink(tree);
  }
  (void)removeAttrsOfClass("OUTPUTDATA");
  metaTreePtrT output = addAttr("OUTPUTDATA");
  if (content && !metaops::appendChild(content, output) && copy) metaops::release(content);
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
