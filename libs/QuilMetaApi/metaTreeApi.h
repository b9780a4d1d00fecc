// Access to the tree store of the outside library QuilMetaApi.
#pragma once

#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/IMetaTreeApi.h"

// The store, or null while QuilMetaApi or its export getIMetaTreeApi cannot be had: then every
// call tries again and shows the start-up error "Error Load Service:getIMetaTreeApi". The pointer
// is module-wide, kept once set and never released while the library is loaded; the module-wide
// cleanup empties it (with the export's address) just before the core loader frees the library,
// so a call after that loads the library again. Any thread; no lock.
IMetaTreeApi* getMetaTreeApi();

// Operations on one node handle of the store.
class metaTreeApiC {
 public:
  explicit metaTreeApiC(metaTreePtrT node) noexcept : node_(node) {}

  // A copy of the variant the node holds; an empty variant when it holds none.
  mzComVariantC getVariant() const;
  // The same for a node given by the caller, the form the export plug-ins call.
  static mzComVariantC getVariant(metaTreePtrT node) { return metaTreeApiC(node).getVariant(); }
  // A new parentless variant node holding a copy of value, owned by the caller; null when the
  // store cannot make one.
  static metaTreePtrT createVariant(const mzComVariantC& value);

  // The key text (element name) of a node; empty for a node that is no key node, and for none.
  // Callers of the model layer know it as metaTreePtrT::getClassKeyOfNode.
  static mzComStringC getClassKeyOfNode(metaTreePtrT node);
  // The node that holds the node; null at the top of a tree and for none.
  static metaTreePtrT seek_par(metaTreePtrT node);

 private:
  metaTreePtrT node_;
};
