// The common base of the plug-in description and execution-context views. A plug-in describes
// its conversions in a tree whose root is "DLLIFACE" (mDllInterface.h); each view borrows or owns
// one node of that tree and keeps no state of its own.
//
// Constructors of every view of this family: (node, owns) with owns not 0 = the view releases the
// node with its subtree when it dies; (other view, ownership) with -1 = as the other view, 0
// borrow, 1 own; copy (as with -1); without node. None of them creates or looks up elements.
#pragma once

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaView.h"

class mBaseDllC : public metaViewT<mBaseDllC, metaObjectC> {
 public:
  using metaViewT::metaViewT;

  // The "OPTIONS" child (custom data of a description object), appended when missing; the view
  // borrows.
  metaObjectC getOptionsChild() const { return metaObjectC(getSafeAttr(mzComStringC("OPTIONS")), false); }
};
