// Documents of a project shell: DOCUMENT elements describing one CAD document each (system,
// identifier, default number, previews, file lists, variables, value sets, variants), with member
// documents under MEMBERS nested to any depth. Check-in writers build them through these views;
// check-in and check-out code look members up by CAD identifier.
#pragma once

#include <cstdint>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pshell/pShellBase.h"
#include "QuilMetaApi/pshell/pShellDocFiles.h"
#include "QuilMetaApi/pshell/pShellVarSets.h"
#include "QuilMetaApi/pshell/pShellVariant.h"

class pShellMemberSetC;

// Common base of documents.
class pShellDocBaseRootC : public metaViewT<pShellDocBaseRootC, pShellBaseC> {
 public:
  using metaViewT::metaViewT;
};

class pShellDocBaseC : public metaViewT<pShellDocBaseC, pShellDocBaseRootC> {
 public:
  static constexpr const char* classKey = "DOCUMENT";
  using metaViewT::metaViewT;

  // resolveDefaultNb stops after this many replacements, or once the text is longer than
  // kMaxDefaultNbLength characters, and answers the text as it stands then: a value that holds
  // its own reference would otherwise never end, and one that holds two would double the text.
  static constexpr int32_t kMaxDefaultNbReplacements = 1000;
  static constexpr int32_t kMaxDefaultNbLength = 65536;

  // A new detached DOCUMENT element; the view does not own it, the tree it is attached to does.
  static pShellDocBaseC createNode();

  // The scalar elements; getters answer "" or 0 when missing. UNITBASE is the length unit's
  // factor to millimetres, SHOW3D the 3D display flag.
  mzComStringC getCadSystem(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getCadIdent(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getDefaultNb(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getNormIdent(attrStateE& state = ATTRVALUEREF) const;
  // NORMIDENT, or defaultValue when it holds no text.
  mzComStringC getNormIdent(const mzComStringC& defaultValue) const;
  mzComStringC getExtension(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getPreview(attrStateE& state = ATTRVALUEREF) const;
  mzComStringC getPreview3d(attrStateE& state = ATTRVALUEREF) const;
  int32_t getShow3d(attrStateE& state = ATTRVALUEREF) const;
  double getUnitBase(attrStateE& state = ATTRVALUEREF) const;
  void setCadSystem(const mzComStringC& text) const;
  void setCadIdent(const mzComStringC& text) const;
  void setDefaultNb(const mzComStringC& text) const;
  // DEFAULTNN, the document's default name.
  void setDefaultNn(const mzComStringC& text) const { setStrAttr("DEFAULTNN", text); }
  void setNormIdent(const mzComStringC& text) const;
  void setExtension(const mzComStringC& text) const;
  void setPreview(const mzComStringC& text) const;
  void setPreview3d(const mzComStringC& text) const;
  void setShow3d(int32_t show) const;
  void setUnitBase(double factor) const;

  // The strings of a file list; a set replaces the whole list. The list views themselves
  // (pShellDocUsedFilesC, pShellDocWantFilesC, pShellDocBitmapsFilesC, pShellDocViewNamesC) come
  // from getChildView.
  pShellStringListT getUsedFiles() const { return getChildView<pShellDocUsedFilesC>().getItems(); }
  pShellStringListT getWantFiles() const { return getChildView<pShellDocWantFilesC>().getItems(); }
  pShellStringListT getBitmapFiles() const { return getChildView<pShellDocBitmapsFilesC>().getItems(); }
  pShellStringListT getViewNames() const { return getChildView<pShellDocViewNamesC>().getItems(); }
  void setUsedFiles(const pShellStringListT& files) const {
    getChildView<pShellDocUsedFilesC>().setItems(files);
  }
  void setWantFiles(const pShellStringListT& files) const {
    getChildView<pShellDocWantFilesC>().setItems(files);
  }
  void setBitmapFiles(const pShellStringListT& files) const {
    getChildView<pShellDocBitmapsFilesC>().setItems(files);
  }
  void setViewNames(const pShellStringListT& names) const {
    getChildView<pShellDocViewNamesC>().setItems(names);
  }

  // The element name of the check-in description that holds a document (pShellHeaderC).
  static mzComStringC keyCheckInOut();
  // CREAOPTS, the document's creation options, created when missing; the view borrows.
  mDocumentCreationOptionsC getCreationOptions() const;

  // The child sets, each created empty when missing.
  pShellVariableSetC getVariables() const;
  pShellVariableSetC getVariableSet() const { return getVariables(); }
  pShellVarTableC getVarSetTable() const;
  pShellVarTableC getVarTable() const { return getVarSetTable(); }
  pShellVariantsC getVariants() const;
  pShellCurVarSetC getCurVarSet() const;
  pShellMemberSetC getMembers() const;
  // VARSETTABLE and VARIANTS (created when missing) with their content replaced by a copy of the
  // other one's content; a view without node empties them.
  void setVarTable(const pShellVarTableC& table) const;
  void setVariants(const pShellVariantsC& variants) const;

  // This document, or else the first member in document order, depth first (a member's own
  // members before the next member), whose CADIDENT equals ident (with regard to case); a view
  // without node when none does. MEMBERS elements are not created by the search.
  pShellDocBaseC findMemberByCadIdent(const mzComStringC& ident) const;
  // DEFAULTNB with every reference "$name." replaced by the current value of the variable (""
  // for a variable without a value), scanning again from the start after each replacement. A
  // "$" without a "." after it ends the work; so do the bounds above.
  mzComStringC resolveDefaultNb() const;
};

// The documents of check-in and check-out.
class pShellDocCheckinC : public metaViewT<pShellDocCheckinC, pShellDocBaseC> {
 public:
  using metaViewT::metaViewT;
};

class pShellDocCheckoutC : public metaViewT<pShellDocCheckoutC, pShellDocBaseC> {
 public:
  using metaViewT::metaViewT;
};

// The member documents of a document.
class pShellMemberSetC : public metaViewT<pShellMemberSetC, metaObjKeyContainerTemplateC<pShellDocBaseC>> {
 public:
  static constexpr const char* classKey = "MEMBERS";
  using metaViewT::metaViewT;
};
