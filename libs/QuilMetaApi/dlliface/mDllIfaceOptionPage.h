// One option page ("OPTPAGE", or a page copied into a page list under its "ID"): "ID", "DESC",
// "PRIORITY" and the lists "OPTITEMS", "OPTTYPES", "OPTGROUPS" (mDllIfaceOpt.h).
//
// Items, types and groups are found by "ID" without regard to case, first match in document
// order; "TYP" texts and the group names of the item queries compare with regard to case. Every
// lookup appends missing lists and "ID" fields empty. Views answered borrow nodes of the page,
// except mergedWith's, which owns its copy.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/dlliface/mDllIfaceOpt.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

class mDllIfaceOptionPageC : public metaViewT<mDllIfaceOptionPageC, metaObjectC> {
 public:
  static constexpr const char* classKey = "OPTPAGE";
  using metaViewT::metaViewT;

  // Presence of "ID" (1 or 0); appends nothing.
  int32_t hasId() const;
  mzComStringC getId(attrStateE& state = ATTRVALUEREF) const;
  void setId(const mzComStringC& id) const;
  void setDesc(const mzComStringC& desc) const;
  void setPriority(int32_t priority) const;

  mDllIfaceOptItemListC getOptItems() const;
  mDllIfaceOptTypeListC getOptTypes() const;
  mDllIfaceOptGroupListC getOptGroups() const;

  // get*: a view without node when none matches. add*: the match, or a new element with that
  // "ID" at the end of the list. del*: removes the first match with its subtree.
  mDllIfaceOptItemC getOption(const mzComStringC& name) const;
  mDllIfaceOptItemC addOption(const mzComStringC& name) const;
  bool delOption(const mzComStringC& name) const;
  bool hasOption(const mzComStringC& name) const;
  // The page's default of an option, as option page classes make it: addOption, its description,
  // its "TYP", an empty group, then the value set on the item found by name.
  void addDefaultOption(const mzComStringC& name, const mzComStringC& desc, const mzComStringC& typ,
                        double value) const;
  mDllIfaceOptTypeC getType(const mzComStringC& name) const;
  mDllIfaceOptTypeC addType(const mzComStringC& name) const;
  bool delType(const mzComStringC& name) const;
  bool hasType(const mzComStringC& name) const;
  mDllIfaceOptGroupC getGroup(const mzComStringC& name) const;
  mDllIfaceOptGroupC addGroup(const mzComStringC& name) const;
  bool delGroup(const mzComStringC& name) const;
  bool hasGroup(const mzComStringC& name) const;

  // Over the items in order: their distinct "GROUP" texts; their distinct "ID" texts; the "ID"
  // of every item of a group (repeats kept); the items of a group. Empty when memory runs out.
  pageMemC<mzComStringC> getGroupNames() const;
  pageMemC<mzComStringC> getOptionNames() const;
  pageMemC<mzComStringC> getOptionNamesOfGroup(const mzComStringC& group) const;
  pageMemC<mDllIfaceOptItemC> getOptionsOfGroup(const mzComStringC& group) const;
  // Whether the item's value is text: its own "TYP", or the "TYP" of the page type it names.
  // False when there is no such item.
  bool isTextOption(const mzComStringC& name) const;

  // Appends copies of the groups, types and items of other that this page lacks (by "ID");
  // what both have stays as it is here, values included.
  void addMissingDefinitions(const mDllIfaceOptionPageC& other) const;
  // Every item of other that has a "VAL" and an item here of the same "ID" and exactly the same
  // "TYP" gives this item a copy of its value.
  void takeValues(const mDllIfaceOptionPageC& other) const;
  // A detached copy of this page, owned by the answer, with the missing definitions of other
  // added; this page does not change.
  mDllIfaceOptionPageC mergedWith(const mDllIfaceOptionPageC& other) const;
  // All children replaced by copies of other's children.
  void assignFrom(const mDllIfaceOptionPageC& other) const;
};
