// Common base of the project shell views. A project shell document (CHECKINOUT with HEADER and
// DOCUMENT) describes one native CAD document for check-in and check-out; each class of this
// folder views one element of it and never caches values: every read goes to the tree.
//
// Typed getters read through getSafeAttr, so reading a missing element appends it empty; the
// state says whether a value of the asked kind was there. A view without node reads "" or 0 and
// writes nothing. Views given out by getters borrow their nodes.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaView.h"

// A view V on a new detached element named with V's class key, owning it when owns is set.
template <class V>
V pShellCreateView(bool owns) {
  const metaObjectC made = metaObjectVirtualDataBaseC::create(V::getClassKey(), false);
  return V(made.getThis(), owns);
}

// item's node attached (not copied) as the last child of container, item borrowing it from then
// on; a view without node when item holds no detached element named with V's class key (a node
// that hangs in a tree would be torn out of it, one of another kind would be no entry).
template <class V>
V pShellAttachLast(const metaObjectVirtualDataBaseC& container, V& item) {
  if (!container.isValidObj() || !item.isValidObj() || item.getParent() ||
      !item.isValidClass(V::getClassKey()))
    return V();
  (void)item.unlink(false);
  return V(container.appendAttr(item.getThis(), 0), false);
}

// container's content replaced by a copy of source's content; a source without node leaves it
// empty, the node itself leaves it as it is.
void pShellReplaceContent(const metaObjectVirtualDataBaseC& container,
                          const metaObjectVirtualDataBaseC& source);

class pShellBaseC : public metaViewT<pShellBaseC, metaObjectC> {
 public:
  using metaViewT::metaViewT;

  // The child element named with V's class key as a borrowing V view, appended empty when
  // missing.
  template <class V>
  V getChildView() const {
    return metaChildView<V>(*this);
  }

 protected:
  // A view V on a new detached element named with V's class key, owning it when owns is set.
  template <class V>
  static V createView(bool owns) {
    return pShellCreateView<V>(owns);
  }
  // The value of the child element of that name (created empty when missing).
  mzComStringC getStrAttr(const mzComStringC& name, attrStateE& state) const;
  double getDoubleAttr(const mzComStringC& name, attrStateE& state) const;
  int32_t getIntAttr(const mzComStringC& name, attrStateE& state) const;
  // Writes the value into the child element of that name, creating it when missing.
  void setStrAttr(const mzComStringC& name, const mzComStringC& value) const;
  void setDoubleAttr(const mzComStringC& name, double value) const;
  void setIntAttr(const mzComStringC& name, int32_t value) const;
};
