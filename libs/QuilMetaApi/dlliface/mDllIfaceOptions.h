// Option page lists: "OPTIONS" of an output format (the plug-in's pages with their defaults) or of
// a conversion's custom data (the pages with the user's values), and its page list
// "TRANSFEROPTPAGES". A page is any child of the list; it is named by its "ID" (compared without
// regard to case, first match), whatever its element name: "OPTPAGE" when it was appended with
// the page key, its "ID" when it was copied in from another list.
//
// Lookups read every page's "ID" and append it empty when it is missing.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mBaseDll.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

class mDllIfaceOptionPageListBaseC
    : public metaViewT<mDllIfaceOptionPageListBaseC,
                       metaObjListObjectCommonBaseTemplateC<mDllIfaceOptionPageC>> {
 public:
  using metaViewT::metaViewT;

  // The first page with that "ID"; a view without node when none.
  mDllIfaceOptionPageC findPage(const mzComStringC& id) const;
  bool hasPage(const mzComStringC& id) const;
  // Removes the found page with its subtree; whether there was one.
  bool delPage(const mzComStringC& id) const;
  // The page with that "ID", or a new "OPTPAGE" with that "ID" and "DESC" at the end.
  mDllIfaceOptionPageC addPage(const mzComStringC& id, const mzComStringC& desc) const;

  // Appends a copy of page, named by its "ID", unless the list has a page with that "ID". False
  // for a page without node or without (or with an empty) "ID", and when the list has it.
  bool addPageIfMissing(const mDllIfaceOptionPageC& page) const;
  // addPageIfMissing for every page of other; false when other has no node.
  bool addPagesIfMissing(const mDllIfaceOptionPageListBaseC& other) const;
  // As addPageIfMissing, but a page the list has receives page's missing definitions.
  bool mergePage(const mDllIfaceOptionPageC& page) const;
  bool mergePages(const mDllIfaceOptionPageListBaseC& other) const;
  // page takes the values of the list's page with its "ID"; false when page has no node or
  // "ID", or the list has no such page.
  bool applyValuesTo(const mDllIfaceOptionPageC& page) const;
  bool applyValuesToAll(const mDllIfaceOptionPageListBaseC& other) const;
  // The list's page with page's "ID" takes page's values; false as for applyValuesTo.
  bool takeValuesFrom(const mDllIfaceOptionPageC& page) const;

 private:
  // A copy of page appended under its "ID" as element name.
  void appendCopy(const mDllIfaceOptionPageC& page, const mzComStringC& id) const;
  // The list's page matching page, for the value operations; null when there is none.
  metaTreePtrT matchOf(const mDllIfaceOptionPageC& page) const;
};

class mDllIfaceLocalOptionPagesC
    : public metaViewT<mDllIfaceLocalOptionPagesC, mDllIfaceOptionPageListBaseC> {
 public:
  static constexpr const char* classKey = "TRANSFEROPTPAGES";
  using metaViewT::metaViewT;
};

class mDllIfaceOptionsC : public metaViewT<mDllIfaceOptionsC, mBaseDllC> {
 public:
  static constexpr const char* classKey = "OPTIONS";
  using metaViewT::metaViewT;

  // "TRANSFEROPTPAGES", appended when missing; the view borrows.
  mDllIfaceLocalOptionPagesC getTransferOptions() const;
};
