// Variants of a project shell document: VARIANT elements, each a pair of VARNAME and VARVALUE
// with the member's previews (PREVIEW, its BITMAPS list, PREVIEW3D), listed under VARIANTS.
#pragma once

#include <cstdint>

#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pshell/pShellBase.h"
#include "QuilMetaApi/pshell/pShellDocFiles.h"

class pShellVariantC : public metaViewT<pShellVariantC, pShellBaseC> {
 public:
  static constexpr const char* classKey = "VARIANT";
  using metaViewT::metaViewT;

  // A view on a new detached VARIANT element; with owns the view releases it, without it the
  // caller must link the node into a tree.
  static pShellVariantC create(bool owns);
  // The node is a key node named VARIANT (false for no node or a node that is no key node).

  mzComStringC getVarName(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getVarValue(attrStateE& state = ATTRVALUEREF) const;
  void setVarName(const mzComStringC& name) const;
  void setVarValue(const mzComStringC& value) const;
  // The member's preview bitmap, its list of preview files and its STL copy.
  mzComStringC getPreview(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getPreview3d(attrStateE& state = ATTRVALUEREF) const;
  void setPreview(const mzComStringC& path) const;
  void setPreview3d(const mzComStringC& path) const;
  pShellStringListT getBitmapFiles() const { return getChildView<pShellDocBitmapsFilesC>().getItems(); }
  void setBitmapFiles(const pShellStringListT& files) const {
    getChildView<pShellDocBitmapsFilesC>().setItems(files);
  }
};

class pShellVariantsC : public metaViewT<pShellVariantsC, metaObjKeyContainerTemplateC<pShellVariantC>> {
 public:
  static constexpr const char* classKey = "VARIANTS";
  using metaViewT::metaViewT;

  // A view on a new detached VARIANTS element, owning it when owns is set.
  static pShellVariantsC create(bool owns);
  // variant's node attached (not copied) as the last entry; variant borrows it afterwards. A
  // view without node, and the list unchanged, when variant holds no detached VARIANT element.
  pShellVariantC insertItem(pShellVariantC& variant) const;

  // The entry that holds the pair afterwards. An entry with that name and value is kept where it
  // is when replace is 0, and moved to the end of the list otherwise; a new pair is appended.
  pShellVariantC addVariant(const mzComStringC& name, const mzComStringC& value, int32_t replace) const;
  // The entry of the pair where it is, else a new one appended (addVariant with replace 0).
  pShellVariantC findOrAddVariant(const mzComStringC& name, const mzComStringC& value) const {
    return addVariant(name, value, 0);
  }
};
