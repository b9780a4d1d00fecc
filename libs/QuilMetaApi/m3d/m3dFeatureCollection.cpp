// The feature collections: list operations, the class-filtered resolve walk, and the index of a
// list's names and references.
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// The index of one list ----------------------------------------------------------------------------

// The string of an item's "NAME" element, read without creating it; "" when the item has no
// "NAME" or its content is no string (the answer a reading accessor gives).
std::string itemName(metaTreePtrT item) {
  std::string key;
  std::string name;
  for (metaTreePtrT child = metaops::firstChild(item); child; child = metaops::nextSibling(child)) {
    if (metaops::keyTextInto(child, key) && key == "NAME") {
      (void)metaops::stringTextInto(metaops::firstChild(child), name);
      return name;
    }
  }
  return name;
}

struct listIndexS {
  // Items read by lookups that scanned the list since its entry was made, and the list's length
  // then (-1 before the first lookup): the name index is built once the scans have read as many
  // items as the list holds.
  int64_t scanned = 0;
  int64_t length = -1;
  bool hasNames = false;
  // The first item of each name.
  std::unordered_map<std::string, metaTreePtrT> firstByName;
  bool hasReferences = false;
  // For each referenced name, the names of the referring items in list order, one entry per
  // reference.
  std::unordered_map<std::string, std::vector<std::string>> referrers;
};

std::unordered_map<std::string, metaTreePtrT> buildNames(metaTreePtrT list) {
  std::unordered_map<std::string, metaTreePtrT> names;
  for (metaTreePtrT item = metaops::firstChild(list); item; item = metaops::nextSibling(item)) {
    (void)names.try_emplace(itemName(item), item);
  }
  return names;
}

// Nothing when memory ran out for an item's references.
std::optional<std::unordered_map<std::string, std::vector<std::string>>> buildReferences(metaTreePtrT list) {
  std::unordered_map<std::string, std::vector<std::string>> referrers;
  m3dNameListT references;
  for (metaTreePtrT item = metaops::firstChild(list); item; item = metaops::nextSibling(item)) {
    references.removeAll();
    if (m3dFeatGenC(item, false).collectReferences(references) == 0) return std::nullopt;
    if (references.isEmpty()) continue;
    const std::string name = itemName(item);
    for (uint32_t k = 0; k < references.count(); ++k) referrers[metaops::utf8(references[k])].push_back(name);
  }
  return referrers;
}

// The indexes of the lists asked on this thread, valid while the store's change stamp and the
// feature registry (whose prototypes answer collectReferences) are the ones they were built
// under. Keeping node handles is sound for that long: a released node moves the stamp.
struct listIndexCacheS {
  static constexpr size_t kMaxLists = 64;
  bool stamped = false;
  int64_t stamp = 0;
  const metaObjClassRegistryC* registry = nullptr;
  std::unordered_map<metaTreePtrT, listIndexS> lists;
};

listIndexCacheS& indexCache() {
  thread_local listIndexCacheS cache;
  return cache;
}

bool readChangeStamp(int64_t& stamp) {
  IMetaTreeApi* api = metaops::api();
  return api && api->getChangeStamp(&stamp) == 0;
}

// The entry of list, after dropping every entry that is no longer true.
listIndexS& indexOf(metaTreePtrT list) {
  listIndexCacheS& cache = indexCache();
  int64_t now = 0;
  const bool stamped = readChangeStamp(now);
  if (!stamped || !cache.stamped || now != cache.stamp || cache.registry != metaRegistry3dFeatures ||
      cache.lists.size() >= listIndexCacheS::kMaxLists) {
    cache.lists.clear();
  }
  cache.stamped = stamped;
  cache.stamp = now;
  cache.registry = metaRegistry3dFeatures;
  return cache.lists[list];
}

// The name index of the list a resolveByClass walk is resolving on this thread. The resolves
// edit the list at every step, which drops the index above; this one lives through the walk:
// built once and told of every item the walk's resolves insert (insertFeature; read at the next
// lookup, so that a name given right after the insertion counts). Each answer is checked (an item
// released or renamed since leads to a scan for the name), and a name it does not know is
// scanned for, so the answers are those of a scan.
struct passIndexS {
  metaTreePtrT list = nullptr;
  std::unordered_map<std::string, metaTreePtrT> firstByName;
  std::vector<metaTreePtrT> inserted;
};

passIndexS*& activePass() {
  thread_local passIndexS* pass = nullptr;
  return pass;
}

passIndexS* passOf(metaTreePtrT list) {
  passIndexS* pass = activePass();
  return pass && list && pass->list == list ? pass : nullptr;
}

// The first item of the name by a scan of the list.
metaTreePtrT scanForName(metaTreePtrT list, const std::string& name) {
  for (metaTreePtrT item = metaops::firstChild(list); item; item = metaops::nextSibling(item)) {
    if (itemName(item) == name) return item;
  }
  return nullptr;
}

// node is in the list and carries the name.
bool stillNamed(metaTreePtrT list, metaTreePtrT node, const std::string& name) {
  return metaops::parentOf(node) == list && itemName(node) == name;
}

// An item inserted into the list: the first of its name unless an item of that name stands
// before it.
void noteInserted(passIndexS& pass, metaTreePtrT node) {
  if (metaops::parentOf(node) != pass.list) return;
  const std::string name = itemName(node);
  const auto [found, added] = pass.firstByName.try_emplace(name, node);
  if (added || found->second == node) return;
  if (!stillNamed(pass.list, found->second, name)) {
    found->second = scanForName(pass.list, name);
    return;
  }
  // Both carry the name: node is the first when the other one follows it.
  for (metaTreePtrT later = metaops::nextSibling(node); later; later = metaops::nextSibling(later)) {
    if (later == found->second) {
      found->second = node;
      return;
    }
  }
}

metaTreePtrT findInPass(passIndexS& pass, const std::string& name) {
  for (metaTreePtrT node : pass.inserted) noteInserted(pass, node);
  pass.inserted.clear();
  const auto found = pass.firstByName.find(name);
  if (found != pass.firstByName.end() && stillNamed(pass.list, found->second, name)) return found->second;
  const metaTreePtrT first = scanForName(pass.list, name);
  if (first) {
    pass.firstByName[name] = first;
  } else if (found != pass.firstByName.end()) {
    pass.firstByName.erase(found);
  }
  return first;
}

metaTreePtrT findByName(metaTreePtrT list, const std::string& name) {
  if (passIndexS* pass = passOf(list)) return findInPass(*pass, name);
  listIndexS& entry = indexOf(list);
  if (!entry.hasNames && entry.length < 0) entry.length = metaops::countChain(metaops::firstChild(list));
  if (!entry.hasNames && entry.scanned < entry.length) {
    // After an edit the first lookups scan up to their match, so a few of them (a resolve finding
    // its base feature in a list it has just changed) cost their position instead of an index of
    // the whole list; a walk that asks once per item soon gets the index.
    for (metaTreePtrT item = metaops::firstChild(list); item; item = metaops::nextSibling(item)) {
      ++entry.scanned;
      if (itemName(item) == name) return item;
    }
    return nullptr;
  }
  if (!entry.hasNames) {
    // Reading names neither creates nor calls anything, so the entry stays where it is.
    entry.firstByName = buildNames(list);
    entry.hasNames = true;
  }
  const auto found = entry.firstByName.find(name);
  return found == entry.firstByName.end() ? nullptr : found->second;
}

// Null also when memory ran out; the references are then collected anew next time.
const std::vector<std::string>* findReferrers(metaTreePtrT list, const std::string& name) {
  listIndexS* entry = &indexOf(list);
  if (!entry->hasReferences) {
    // collectReferences runs the items' own code, which may create elements (a body's missing
    // "USED", read as "" before and after) or ask this index again: the entry is looked up anew
    // afterwards, emptied when the stamp moved, and takes the references.
    auto referrers = buildReferences(list);
    if (!referrers) return nullptr;
    entry = &indexOf(list);
    entry->referrers = std::move(*referrers);
    entry->hasReferences = true;
  }
  const auto found = entry->referrers.find(name);
  return found == entry->referrers.end() ? nullptr : &found->second;
}

}  // namespace

// Collections --------------------------------------------------------------------------------------

int32_t m3dFeatureBaseCollectionC::scale(double factor) const {
  scaleChildren(factor, mzComStringC());
  return 1;
}

int32_t m3dFeatureBaseCollectionC::transform(const matrixC4x4<double>& matrix) const {
  transformChildren(matrix, mzComStringC());
  return 1;
}

m3dFeatGenC m3dFeatureBaseCollectionC::getFeature(int32_t index) const {
  return m3dFeatGenC(getItemNode(index), false);
}

m3dFeatGenC m3dFeatureBaseCollectionC::findChild(const mzComStringC& key) const {
  return m3dFeatGenC(findAttr(key), false);
}

m3dFeatGenC m3dFeatureBaseCollectionC::findFeatureByName(const mzComStringC& name) const {
  if (!isValidObj()) return m3dFeatGenC();
  return m3dFeatGenC(findByName(getThis(), metaops::utf8(name)), false);
}

m3dFeatGenC m3dFeatureBaseCollectionC::insertFeature(metaTreePtrT node, metaTreePtrT before,
                                                     metaTreePtrT after) const {
  const metaTreePtrT inserted = insertAttr(before, after, node, 0);
  if (passIndexS* pass = passOf(getThis()); pass && inserted) pass->inserted.push_back(inserted);
  return m3dFeatGenC(inserted, false);
}

m3dFeatGenC m3dFeatureBaseCollectionC::appendItem(const mzComStringC& key) const {
  return m3dFeatGenC(addAttr(key), false);
}

m3dPartC m3dFeatureBaseCollectionC::getParentPart() const { return m3dPartC(getParent(), false); }

int32_t m3dFeatureBaseCollectionC::resolveByClass(int32_t mode, const m3dNameListT& classKeys) const {
  const auto listed = [&](const mzComStringC& key) {
    for (uint32_t k = 0; k < classKeys.count(); ++k) {
      if (classKeys[k] == key) return true;
    }
    return false;
  };
  const metaTreePtrT list = getThis();
  if (!list) return 1;
  // One walk by node from the last item, the lookups by name of its resolves answered by an
  // index of the list that follows the walk's edits.
  passIndexS pass{list, buildNames(list), {}};
  passIndexS* const outer = activePass();
  activePass() = &pass;
  struct restoreS {
    passIndexS* outer;
    ~restoreS() { activePass() = outer; }
  } restore{outer};
  metaTreePtrT item = metaops::lastSibling(metaops::firstChild(list));
  while (item) {
    const m3dFeatGenC feature(item, false);
    const bool inList = listed(feature.getNodeClassKey());
    const bool selected = (mode == 0 && inList) || (mode == 1 && !inList);
    if (!selected) {
      item = metaops::prevSibling(item);
      continue;
    }
    const metaTreePtrT next = metaops::nextSibling(item);
    if (feature.resolve() == 0) return 0;
    // The walk goes on behind what now stands between the item's neighbours, so inserted items
    // and a replacement are met; an item still in its place is passed (else it would be met
    // again at once, and again without end).
    const metaTreePtrT behind = next && metaops::parentOf(next) == list
                                    ? metaops::prevSibling(next)
                                    : metaops::lastSibling(metaops::firstChild(list));
    item = behind == item ? metaops::prevSibling(item) : behind;
  }
  return 1;
}

m3dNameListT m3dFeatureBaseCollectionC::findReferencingNames(const mzComStringC& name) const {
  m3dNameListT names;
  if (!isValidObj()) return names;
  const std::vector<std::string>* referrers = findReferrers(getThis(), metaops::utf8(name));
  if (!referrers) return names;
  for (const std::string& referrer : *referrers) {
    if (!names.add(metaops::fromUtf8(referrer))) return {};
  }
  return names;
}

double m3dPartItemsC::getShortestSketchShape(m3dShapeBaseC& shortest) const {
  if (countItems() == 0) return 0;
  double minimum = m3dShapesC::kNoShape;
  const mzComStringC sketchKey = m3dSketchC::getClassKey();
  for (int32_t k = 0; k < countItemsOfClass(sketchKey); ++k) {
    m3dShapeBaseC candidate;
    const double length = m3dSketchC(getItemOfClass(sketchKey, k), false).getShortestShape(candidate);
    if (length < minimum) {
      minimum = length;
      shortest = candidate;
    }
  }
  return minimum;
}

int32_t m3dPartItemsC::simplifySketchLoops(double length) const {
  int32_t count = 0;
  const mzComStringC sketchKey = m3dSketchC::getClassKey();
  for (int32_t k = 0; k < countItemsOfClass(sketchKey); ++k) {
    count += m3dSketchC(getItemOfClass(sketchKey, k), false).simplifyLoops(length);
  }
  return count;
}

m3dPartItemsC m3dPartItemsC::createDetached() {
  return m3dPartItemsC(metaObjectC::create(getClassKey(), false).getThis(), true);
}
