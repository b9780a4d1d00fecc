/*
 * Finds, adds, removes and merges the items, types and groups of one option page, and copies
 * option values between pages. The three lists share the templates findIn, addTo and addMissing,
 * so they follow the same rule for matching "ID". Queries over items walk the list through
 * forEachItem and gather their answers with collectFromItems. Merging adds what is absent and
 * leaves existing entries alone, whereas takeValues changes only values of items already present.
 * Lookups may append missing lists and fields, so even a const call can change the tree.
 */
#include "QuilMetaApi/dlliface/mDllIfaceOptionPage.h"

#include "QuilMetaApi/dlliface/dllifaceFields.h"

int32_t mDllIfaceOptionPageC::hasId() const { return hasAttr("ID") ? 1 : 0; }
mzComStringC mDllIfaceOptionPageC::getId(attrStateE& state) const {
  return dllfield::getString(*this, "ID", state);
}
void mDllIfaceOptionPageC::setId(const mzComStringC& id) const { dllfield::setString(*this, "ID", id); }
void mDllIfaceOptionPageC::setDesc(const mzComStringC& desc) const {
  dllfield::setString(*this, "DESC", desc);
}
void mDllIfaceOptionPageC::setPriority(int32_t priority) const {
  dllfield::setInt(*this, "PRIORITY", priority);
}

mDllIfaceOptItemListC mDllIfaceOptionPageC::getOptItems() const {
  return mDllIfaceOptItemListC(getSafeAttr(mDllIfaceOptItemListC::getClassKey()), false);
}
mDllIfaceOptTypeListC mDllIfaceOptionPageC::getOptTypes() const {
  return mDllIfaceOptTypeListC(getSafeAttr(mDllIfaceOptTypeListC::getClassKey()), false);
}
mDllIfaceOptGroupListC mDllIfaceOptionPageC::getOptGroups() const {
  return mDllIfaceOptGroupListC(getSafeAttr(mDllIfaceOptGroupListC::getClassKey()), false);
}

namespace {

// Lookup, add and delete by "ID" over one keyed list of a page; ids compare without case.
template <class ListT>
metaTreePtrT findIn(const ListT& list, const mzComStringC& id) {
  // The answer is the bare node, or null when nothing matches; callers wrap it in a borrowing
  // view, which then has no node in the null case.
  return dllfield::findById(
      list.countItems(), [&](int32_t k) { return list.getItem(k); }, id, mzComStringC::caseInsensitive);
}

template <class ListT>
auto addTo(const ListT& list, const mzComStringC& id) {
  using itemT = decltype(list.getItem(0));
  // A match is returned with its stored spelling: asking for "WIDTH" when "Width" exists gives
  // that item and leaves its "ID" as "Width".
  if (metaTreePtrT found = findIn(list, id)) return itemT(found, false);
  itemT made = list.addItem();
  made.setId(id);
  return made;
}

// For each item of from's list: when to's list has none with its "ID", a new item there with
// copies of its children.
template <class ListT>
void addMissing(const ListT& to, const ListT& from) {
  const int32_t n = from.countItems();
  for (int32_t k = 0; k < n; ++k) {
    auto item = from.getItem(k);
    // The search covers items appended in earlier steps too. If from holds "A" and then "a", and
    // to has neither, only "A" is copied.
    if (findIn(to, item.getId())) continue;
    // The copied children include "ID", so no separate setId is needed.
    to.addItem().replaceAttrs(item.getThis(), 1);
  }
}

// Calls take(item) for every item of the page in order.
template <class Take>
void forEachItem(const mDllIfaceOptionPageC& page, Take take) {
  const mDllIfaceOptItemListC items = page.getOptItems();
  const int32_t n = items.countItems();
  for (int32_t k = 0; k < n; ++k) take(items.getItem(k));
}

// The list that take fills from the items in order; empty when take answers false (memory ran
// out), which ends the walk.
template <class List, class Take>
List collectFromItems(const mDllIfaceOptionPageC& page, Take take) {
  List list;
  bool complete = true;
  // Once take has failed, the short circuit keeps it from being called again, although the
  // remaining items are still visited.
  forEachItem(page, [&](const mDllIfaceOptItemC& item) { complete = complete && take(list, item); });
  // A partly filled list is dropped, so an empty answer can mean either that nothing was collected
  // or that memory ran out.
  if (!complete) return {};
  return list;
}

// Appends name unless names holds it; false when memory ran out.
bool addDistinct(pageMemC<mzComStringC>& names, const mzComStringC& name) {
  for (uint32_t k = 0; k < names.count(); ++k) {
    if (names[k] == name) return true;
  }
  return names.add(name);
}

}  // namespace

mDllIfaceOptItemC mDllIfaceOptionPageC::getOption(const mzComStringC& name) const {
  return mDllIfaceOptItemC(findIn(getOptItems(), name), false);
}
mDllIfaceOptItemC mDllIfaceOptionPageC::addOption(const mzComStringC& name) const {
  // The check comes first because addTo needs a list to append to, and a page without node has
  // none.
  return isValidObj() ? addTo(getOptItems(), name) : mDllIfaceOptItemC();
}
bool mDllIfaceOptionPageC::delOption(const mzComStringC& name) const {
  // Only the first match goes. If a later item has the same "ID", it becomes the one getOption
  // finds.
  return dllfield::detachAndRelease(findIn(getOptItems(), name));
}
bool mDllIfaceOptionPageC::hasOption(const mzComStringC& name) const { return getOption(name).isValidObj(); }
// An option that already exists is reused, and its description, type and group are set again. A
// text already in its "VAL" stays, since setValue does not replace text.
void mDllIfaceOptionPageC::addDefaultOption(const mzComStringC& name, const mzComStringC& desc,
                                            const mzComStringC& typ, double value) const {
  const mDllIfaceOptItemC item = addOption(name);
  item.setDesc(desc);
  item.setTyp(typ);
  // A group view without node answers an empty identifier, which puts the item in the empty group.
  item.setGroup(mDllIfaceOptGroupC().getId());
  getOption(name).setValue(value);
}

mDllIfaceOptTypeC mDllIfaceOptionPageC::getType(const mzComStringC& name) const {
  return mDllIfaceOptTypeC(findIn(getOptTypes(), name), false);
}
mDllIfaceOptTypeC mDllIfaceOptionPageC::addType(const mzComStringC& name) const {
  return isValidObj() ? addTo(getOptTypes(), name) : mDllIfaceOptTypeC();
}
bool mDllIfaceOptionPageC::delType(const mzComStringC& name) const {
  return dllfield::detachAndRelease(findIn(getOptTypes(), name));
}
bool mDllIfaceOptionPageC::hasType(const mzComStringC& name) const { return getType(name).isValidObj(); }

mDllIfaceOptGroupC mDllIfaceOptionPageC::getGroup(const mzComStringC& name) const {
  return mDllIfaceOptGroupC(findIn(getOptGroups(), name), false);
}
mDllIfaceOptGroupC mDllIfaceOptionPageC::addGroup(const mzComStringC& name) const {
  return isValidObj() ? addTo(getOptGroups(), name) : mDllIfaceOptGroupC();
}
// Only the group's own element is removed. Items keep their "GROUP" text, so getGroupNames can
// still list the name.
bool mDllIfaceOptionPageC::delGroup(const mzComStringC& name) const {
  return dllfield::detachAndRelease(findIn(getOptGroups(), name));
}
bool mDllIfaceOptionPageC::hasGroup(const mzComStringC& name) const { return getGroup(name).isValidObj(); }

// Names come from the items, not from "OPTGROUPS": a defined group that no item uses is absent.
// Items in groups "A", "B", "A" give "A", "B", and an item without a group contributes an empty
// name.
pageMemC<mzComStringC> mDllIfaceOptionPageC::getGroupNames() const {
  return collectFromItems<pageMemC<mzComStringC>>(
      *this, [](pageMemC<mzComStringC>& names, const mDllIfaceOptItemC& item) {
        return addDistinct(names, item.getGroup());
      });
}

pageMemC<mzComStringC> mDllIfaceOptionPageC::getOptionNames() const {
  return collectFromItems<pageMemC<mzComStringC>>(
      *this, [](pageMemC<mzComStringC>& names, const mDllIfaceOptItemC& item) {
        return addDistinct(names, item.getId());
      });
}

pageMemC<mzComStringC> mDllIfaceOptionPageC::getOptionNamesOfGroup(const mzComStringC& group) const {
  return collectFromItems<pageMemC<mzComStringC>>(
      *this, [&](pageMemC<mzComStringC>& names, const mDllIfaceOptItemC& item) {
        // An item of another group answers true without being added, which means carry on; false
        // can come only from a failed add.
        return item.getGroup() != group || names.add(item.getId());
      });
}

// The collected views refer to the page's own nodes, so a value set through one changes the page.
pageMemC<mDllIfaceOptItemC> mDllIfaceOptionPageC::getOptionsOfGroup(const mzComStringC& group) const {
  return collectFromItems<pageMemC<mDllIfaceOptItemC>>(
      *this, [&](pageMemC<mDllIfaceOptItemC>& items, const mDllIfaceOptItemC& item) {
        return item.getGroup() != group || items.add(item);
      });
}

bool mDllIfaceOptionPageC::isTextOption(const mzComStringC& name) const {
  const mDllIfaceOptItemC item = getOption(name);
  // A missing item would read an empty "TYP" and could meet a type without "ID".
  if (!item.isValidObj()) return false;
  // A built-in name decides at once, even if the page also defines a type with that "ID".
  if (item.hasKnownType()) return item.isTextType();
  // Only one step is followed. An item of type "Path" is text when page type "Path" has "TYP"
  // "file", but not when that type names another page type.
  return getType(item.getTyp()).isTextType();
}

void mDllIfaceOptionPageC::addMissingDefinitions(const mDllIfaceOptionPageC& other) const {
  if (!isValidObj() || !other.isValidObj()) return;
  // Each list is matched separately, so an item and a type may share an "ID". An item already here
  // keeps its own "TYP" even if other's item of that name has a different one.
  addMissing(getOptGroups(), other.getOptGroups());
  addMissing(getOptTypes(), other.getOptTypes());
  addMissing(getOptItems(), other.getOptItems());
}

void mDllIfaceOptionPageC::takeValues(const mDllIfaceOptionPageC& other) const {
  if (!isValidObj()) return;
  const mDllIfaceOptItemListC mine = getOptItems();
  forEachItem(other, [&](const mDllIfaceOptItemC& source) {
    const mDllIfaceOptItemC target(findIn(mine, source.getId()), false);
    // Equal types keep a string from landing in a numeric option and the reverse. Testing hasValue
    // before the copy also means that a source without "VAL" does not cause one to be appended to
    // the target.
    if (!target.isValidObj() || target.getTyp() != source.getTyp() || !source.hasValue()) return;
    // Copying the element's children replaces the old value whatever its kind. With "TYP" "int" on
    // both sides, 300 in other's "DPI" replaces 72 in "dpi" here; if this item were "dbl", 72
    // would stay.
    target.getValueElement().replaceAttrs(source.findAttr("VAL"), 1);
  });
}

mDllIfaceOptionPageC mDllIfaceOptionPageC::mergedWith(const mDllIfaceOptionPageC& other) const {
  metaTreePtrT copy = dup(1, 0);
  // The temporary view only borrows the copy, so its end does not release it. Ownership begins
  // with the returned view.
  mDllIfaceOptionPageC(copy, false).addMissingDefinitions(other);
  return mDllIfaceOptionPageC(copy, true);
}

// This covers "ID", "DESC" and "PRIORITY" as well as the lists, so a page list finds this page
// under other's "ID" afterwards.
void mDllIfaceOptionPageC::assignFrom(const mDllIfaceOptionPageC& other) const {
  replaceAttrs(other.getThis(), 1);
}
