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
    const metaObjectC made = metaObjectVirtualDataBaseC::create(V::getClassKey(), false);
    return V(made.getThis(), owns);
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
