// The document attribute block.
#include "seDocAttr.h"

#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaStoreOps.h"

// Creates the document attribute block, writes its children and rebuilds it from text. fromText
// parses a tree and drops its siblings. It then either takes the tree as the block or hangs it
// under a new one.
seDocAttrC seDocAttrC::create() {
  return seDocAttrC(metaObjectC::create(getClassKey(), false).getThis(), true);
}

void seDocAttrC::setIdent(const mzComStringC& ident) const {
  metaObjStrC(getSafeAttr(mzComStringC("IDENT")), false).set(ident);
}

void seDocAttrC::setToolPart(int32_t value) const {
  metaObjIntC(getSafeAttr(mzComStringC("TOOLPART")), false).set(value);
}

seDocAttrC seDocAttrC::fromText(const mzComStringC& text) {
  const metaTreePtrT root = metaObjectC::createFromString(text, false, 0).getThis();
  metaops::releaseChain(metaops::nextSibling(root));
  if (metaIsElement(root, classKey)) return seDocAttrC(root, true);
  seDocAttrC block = create();
  if (!root) return block;
  // After a failed append the tree is still loose, so it is released here and the block returned
  // without it.
  if (!block.appendAttr(root, 0)) {
    metaops::release(root);
    return block;
  }
  if (block.hasAttr(mzComStringC("METATREE"))) block.setToolPart(1);
  return block;
}
