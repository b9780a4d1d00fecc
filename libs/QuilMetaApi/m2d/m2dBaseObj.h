// m2dBaseObjC: the common root of the 2D views (drawings, figures, shapes, hatches, dimensions).
// Like every view it is a handle on one node and never a copy: a view returned by a getter
// borrows its node. Getters of child elements find the child or append it, empty, so reading a
// document can add elements; typed getters report through an attrStateE whether a value of their
// kind was read.
//
// m2dViewT combines m2dBaseObjC with further view bases over the same node (the node handle and
// the ownership flag live once, in the shared virtual base).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"

class m2dBaseObjC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  m2dBaseObjC() = default;
  ~m2dBaseObjC() override = default;

  static int32_t getClassLevel() { return 2; }
};

// A view deriving from every one of Bases, each constructed on the same node.
template <class... Bases>
class m2dViewT : public Bases... {
 public:
  m2dViewT() = default;
  m2dViewT(metaTreePtrT node, bool owns) : Bases(node, owns)... {}
  m2dViewT(const metaObjectVirtualDataBaseC& other, int32_t ownership) : Bases(other, ownership)... {}
};

// The node is a key node whose name is key (case-sensitive); false for null.
bool m2dIsClass(metaTreePtrT node, const mzComStringC& key);
