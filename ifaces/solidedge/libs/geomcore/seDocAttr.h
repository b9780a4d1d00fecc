// The document attribute block "DOCATTR": the catalog's identification of the neutral document a
// generated Solid Edge document was made from. Its text form is the document's custom property
// "TAVORINIDSTR", which ties the file to its catalog part.
//
// Children: "IDENT" (string, the neutral document's identification), "TOOLPART" (integer, 1 when
// the block holds a tool part) and "METATREE" (a neutral tree).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaView.h"

class seDocAttrC : public metaViewT<seDocAttrC, metaObjectC> {
 public:
  static constexpr const char* classKey = "DOCATTR";
  using metaViewT::metaViewT;
  seDocAttrC() = default;
  // Views node, or other's node, without owning it.
  explicit seDocAttrC(metaTreePtrT node) : metaViewT(node, false) {}
  explicit seDocAttrC(const metaObjectVirtualDataBaseC& other) : metaViewT(other.getThis(), false) {}

  // A new "DOCATTR" element in no tree, owned by the view.
  static seDocAttrC create();
  // Writes "IDENT" / "TOOLPART", creating the child when it is missing.
  void setIdent(const mzComStringC& ident) const;
  void setToolPart(int32_t value) const;
  // The node is a key node named "DOCATTR" (false without node).
  bool isDocAttr() const { return isValidClass(); }

  // The block a text describes, owning its tree: a text whose first tree is a "DOCATTR" gives
  // that block; any other tree is wrapped into a new block, which gets "TOOLPART" 1 when the
  // tree is a "METATREE"; an empty or unreadable text gives an empty block. Trees after the first
  // are dropped.
  static seDocAttrC fromText(const mzComStringC& text);
};
