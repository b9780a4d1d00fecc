/*
 * Answers positional, keyed and pattern look-ups over an element's children and appends the ones
 * that are missing. Look-ups by position or by name and the counts go through the view's child
 * cache, which extendTo checks against the container node, the query's key and the store's child
 * stamp before it trusts a handle. Searches for a given node, text or pattern walk the sibling
 * chain directly. A node made here stays detached until appendChild links it, and is released when
 * that fails.
 */
#include "QuilMetaApi/metaObjContainer.h"

#include "QuilMetaApi/metaNodeCompare.h"
#include "QuilMetaApi/metaStoreOps.h"

// ---- child cache

metaTreePtrT metaObjListContainerStoreC::extendTo(metaTreePtrT container, const std::string* key,
                                                  uint32_t position, uint32_t* walked) {
  IMetaTreeApi* api = metaops::api();
  int64_t stamp = 0;
  // Without a usable stamp the cache cannot be proved current, so it is dropped. The null node_
  // left behind is what count and collect test to answer 0.
  if (!container || !api || api->getChildStamp(container, &stamp) != 0) {
    handles_.removeAll();
    node_ = nullptr;
    return nullptr;
  }
  const bool keyed = key != nullptr;
  // The separate keyed flag keeps a query for all children apart from a keyed query with an empty
  // name, since both leave key_ empty.
  if (node_ != container || stamp != stamp_ || keyed != keyed_ || (keyed && *key != key_)) {
    handles_.removeAll();
    node_ = container;
    stamp_ = stamp;
    keyed_ = keyed;
    key_ = keyed ? *key : std::string();
  }
  if (position < handles_.count()) {
    // A loop over the positions reads the cache's pages one after another: the handles a page
    // ahead are fetched while this one is answered.
    if (position + kReadAhead < handles_.count()) __builtin_prefetch(&handles_[position + kReadAhead]);
    return handles_[position];
  }
  // The walk resumes behind the last cached handle. With handles 0 to 4 cached and position 6
  // asked, it starts at index 5 and takes two steps.
  metaTreePtrT candidate = handles_.isEmpty() ? metaops::firstChild(container)
                                              : metaops::nextSibling(handles_[handles_.count() - 1]);
  uint32_t at = handles_.count();
  // Once an add fails, no further one is tried: a handle added after a gap would sit at the wrong
  // index, and later calls answer by index.
  bool caching = true;
  while (candidate) {
    metaTreePtrT found = keyed ? metaops::chainByKey(candidate, key_) : candidate;
    if (!found) break;
    // Without memory for the cache the walk goes on uncached, so the answers stay right.
    caching = caching && handles_.add(found);
    // Compared with at, not with the cache's count, because the two part when caching stops. kAll
    // meets no real index, so the walk then runs to the end and at becomes the total.
    if (at == position) return found;
    ++at;
    candidate = metaops::nextSibling(found);
  }
  if (walked) *walked = at;
  return nullptr;
}

metaTreePtrT metaObjListContainerStoreC::itemAt(metaTreePtrT container, const std::string* key,
                                                uint32_t position) {
  // The first few positions are walked to directly: views are mostly made for one or two look-ups
  // near the front (a line's two points), where filling a cache costs more than the walk. A loop
  // over all positions still costs one step per position, the first few aside.
  if (position < kWalkedDirectly) {
    // This walk touches none of the cache's members, so it takes no lock. Position 2 passes over
    // two matches and returns the third.
    metaTreePtrT found = nullptr;
    for (metaTreePtrT candidate = metaops::firstChild(container);; candidate = metaops::nextSibling(found)) {
      found = key ? metaops::chainByKey(candidate, *key) : candidate;
      if (!found || position-- == 0) return found;
    }
  }
  mzCriticalSectionLockC guard(lock_);
  return extendTo(container, key, position);
}

// Handles already cached are not walked again: with all five cached, extendTo starts at 5, finds
// no further sibling and reports 5.
int32_t metaObjListContainerStoreC::count(metaTreePtrT container, const std::string* key) {
  mzCriticalSectionLockC guard(lock_);
  uint32_t walked = 0;
  extendTo(container, key, kAll, &walked);
  return node_ ? static_cast<int32_t>(walked) : 0;
}

// The lock is held through the copy, so another thread using the same view cannot refill handles_
// for a different query halfway.
int32_t metaObjListContainerStoreC::collect(metaTreePtrT container, const std::string& key,
                                            metaNodeListT& list) {
  list.removeAll();
  mzCriticalSectionLockC guard(lock_);
  extendTo(container, &key, kAll);
  if (!node_) return 0;
  for (uint32_t k = 0; k < handles_.count(); ++k) {
    if (!list.add(handles_[k])) break;
  }
  return static_cast<int32_t>(list.count());
}

// ---- positional queries

namespace {

uint32_t positionOf(int32_t position) {
  return position < 0 ? metaObjListContainerStoreC::kAll : static_cast<uint32_t>(position);
}

}  // namespace

int32_t metaObjContainerBaseC::countItems() const { return cache_.count(getThis(), nullptr); }

// Negative positions must be turned away before the conversion, which maps them to kAll.
// getLastItemNode depends on this: without children it asks for -1 and gets null.
metaTreePtrT metaObjContainerBaseC::getItemNode(int32_t position) const {
  return position < 0 ? nullptr : cache_.itemAt(getThis(), nullptr, positionOf(position));
}

metaTreePtrT metaObjContainerBaseC::getItemNodeChecked(int32_t position, bool& found) const {
  metaTreePtrT node = getItemNode(position);
  found = node != nullptr;
  return node;
}

mzComStringC metaObjContainerBaseC::getKeyItem(int32_t position, bool& found) const {
  std::string text;
  found = metaops::keyTextInto(getItemNode(position), text);
  return found ? metaops::fromUtf8(text) : mzComStringC();
}

mzComStringC metaObjContainerBaseC::getStrItem(int32_t position, bool& found) const {
  std::string text;
  found = metaops::stringTextInto(getItemNode(position), text);
  return found ? metaops::fromUtf8(text) : mzComStringC();
}

// found tells whether a key node stands at the position. It is settled before the write, and the
// store's own result is not passed on.
void metaObjContainerBaseC::setKeyItem(int32_t position, const mzComStringC& text, bool& found) const {
  metaTreePtrT node = getItemNode(position);
  found = metaops::isKey(node);
  if (found) (void)metaops::api()->setKeyText(node, metaops::utf8(text));
}

void metaObjContainerBaseC::setStrItem(int32_t position, const mzComStringC& text, bool& found) const {
  metaTreePtrT node = getItemNode(position);
  found = metaops::isString(node);
  if (found) (void)metaops::api()->setStringText(node, metaops::utf8(text));
}

// Compares handles, not contents, so an equal-looking node elsewhere in the tree gives -1.
int32_t metaObjContainerBaseC::indexOfItem(metaTreePtrT node) const {
  if (!node) return -1;
  int32_t index = 0;
  for (metaTreePtrT child = metaops::firstChild(getThis()); child;
       child = metaops::nextSibling(child), ++index) {
    if (child == node) return index;
  }
  return -1;
}

// The index counts every child, strings or not: for a key element followed by strings "a" and "b",
// looking for "b" gives 2.
int32_t metaObjContainerBaseC::indexOfStrItem(const mzComStringC& text) const {
  const std::string wanted = metaops::utf8(text);
  std::string have;
  int32_t index = 0;
  for (metaTreePtrT child = metaops::firstChild(getThis()); child;
       child = metaops::nextSibling(child), ++index) {
    if (metaops::stringTextInto(child, have) && have == wanted) return index;
  }
  return -1;
}

// ---- keyed queries

int32_t metaObjContainerBaseC::countItemsOfClass(const mzComStringC& name) const {
  const std::string key = metaops::utf8(name);
  return cache_.count(getThis(), &key);
}

metaTreePtrT metaObjContainerBaseC::getItemOfClass(const mzComStringC& name, int32_t n) const {
  if (n < 0) return nullptr;
  const std::string key = metaops::utf8(name);
  return cache_.itemAt(getThis(), &key, positionOf(n));
}

// Counting leaves the handles in the cache, so the look-up that follows need not walk a long list
// again. With no such child the index is -1 and the answer null.
metaTreePtrT metaObjContainerBaseC::getLastItemOfClass(const mzComStringC& name) const {
  return getItemOfClass(name, countItemsOfClass(name) - 1);
}

// Only children of that name advance the index: among A, B, A the last one is at 1.
int32_t metaObjContainerBaseC::indexOfItemOfClass(const mzComStringC& name, metaTreePtrT node) const {
  if (!node) return -1;
  metaNodeCompareKeyC isItem(name);
  int32_t index = 0;
  for (metaTreePtrT item = metaFindNode(metaops::firstChild(getThis()), isItem, 0); item;
       item = metaFindNode(metaops::nextSibling(item), isItem, 0), ++index) {
    if (item == node) return index;
  }
  return -1;
}

int32_t metaObjContainerBaseC::collectItemsOfClass(const mzComStringC& name, metaNodeListT& list) const {
  return cache_.collect(getThis(), metaops::utf8(name), list);
}

// Existing elements are kept, and nothing happens when there are already n or more. If making a
// node fails partway, the shorter chain made so far is still appended.
void metaObjContainerBaseC::ensureItemsOfClass(const mzComStringC& name, int32_t n) const {
  IMetaTreeApi* api = metaops::api();
  if (!getThis() || !api) return;
  const std::string key = metaops::utf8(name);
  // The missing ones are linked into one chain first and appended together.
  metaTreePtrT head = nullptr;
  metaTreePtrT last = nullptr;
  // With one element present and n = 3, the loop runs for have = 1 and 2 and makes two nodes.
  for (int32_t have = countItemsOfClass(name); have < n; ++have) {
    metaTreePtrT made = nullptr;
    if (api->newKeyNode(key, &made) != 0) break;
    // A node that could not be linked is not part of the chain, so it has to be released on its
    // own here.
    if (last && api->linkAfter(made, last) != 0) {
      metaops::release(made);
      break;
    }
    if (!head) head = made;
    last = made;
  }
  // The container takes the chain as a whole; if it refuses, no node has an owner yet and the
  // entire chain is released.
  if (head && !metaops::appendChild(head, getThis())) metaops::releaseChain(head);
}

metaTreePtrT metaObjContainerBaseC::getSafeItemOfClass(const mzComStringC& name, int32_t n) const {
  if (n < 0) return nullptr;
  // An item that exists is the answer without counting them all (the common case of readers).
  const std::string key = metaops::utf8(name);
  if (metaTreePtrT item = cache_.itemAt(getThis(), &key, positionOf(n))) return item;
  // n is an index, so n + 1 elements are needed: asking for item 2 of an empty container creates
  // three. The look-up is then repeated, and gives null if creation fell short.
  ensureItemsOfClass(name, n + 1);
  return cache_.itemAt(getThis(), &key, positionOf(n));
}

metaTreePtrT metaObjContainerBaseC::getSafeItemOfKey(const std::string& asciiName, int32_t n) const {
  if (n < 0) return nullptr;
  if (metaTreePtrT item = cache_.itemAt(getThis(), &asciiName, positionOf(n))) return item;
  return getSafeItemOfClass(mzComStringC(asciiName.c_str()), n);
}

namespace {

// The node the store's operation makes of the value; null without a store or when it refuses.
template <class Value>
metaTreePtrT newValueNode(unsigned (IMetaTreeApi::*make)(Value, metaTreePtrT*), Value value) {
  IMetaTreeApi* api = metaops::api();
  metaTreePtrT node = nullptr;
  // Resets whatever a refusing operation may have left in node, so callers need only test for
  // null.
  if (api && (api->*make)(value, &node) != 0) node = nullptr;
  return node;
}

}  // namespace

metaTreePtrT metaNewStringNode(const mzComStringC& text) {
  // The value type is spelled out because the operation takes a string_view while the argument is
  // the converted text, and deduction from both would conflict. The text lives until the call has
  // returned.
  return newValueNode<std::string_view>(&IMetaTreeApi::newStringNode, metaops::utf8(text));
}
metaTreePtrT metaNewIntNode(int32_t value) { return newValueNode(&IMetaTreeApi::newIntNode, value); }
metaTreePtrT metaNewDoubleNode(double value) { return newValueNode(&IMetaTreeApi::newDoubleNode, value); }
metaTreePtrT metaNewKeyNode(const mzComStringC& text) {
  return newValueNode<std::string_view>(&IMetaTreeApi::newKeyNode, metaops::utf8(text));
}

metaTreePtrT metaObjContainerBaseC::addStrItem(const mzComStringC& text) const {
  // Checked before the node is made, so none is created that has nowhere to go.
  if (!getThis()) return nullptr;
  metaTreePtrT node = metaNewStringNode(text);
  if (node && !metaops::appendChild(node, getThis())) {
    metaops::release(node);
    return nullptr;
  }
  return node;
}

void metaObjContainerBaseC::ensureStrItems(int32_t n, const mzComStringC& text) const {
  // All children count towards n, whatever their kind: two elements and n = 3 give one new string.
  // The count is taken once, and the first failed append ends the loop.
  for (int32_t have = countItems(); getThis() && have < n; ++have) {
    if (!addStrItem(text)) return;
  }
}

// ---- pattern searches

namespace {

metaTreePtrT matchFrom(metaTreePtrT pattern, metaTreePtrT start) {
  IMetaTreeApi* api = metaops::api();
  metaTreePtrT match = nullptr;
  // The result code is dropped because match starts as null, which callers read as no match.
  if (api && pattern && start) (void)api->findMatch(pattern, start, 1, &match);
  return match;
}

}  // namespace

metaTreePtrT metaObjContainerBaseC::findItemByPattern(const metaObjectVirtualDataBaseC& pattern) const {
  return matchFrom(pattern.getThis(), metaops::firstChild(getThis()));
}

int32_t metaObjContainerBaseC::collectItemsByPattern(const metaObjectVirtualDataBaseC& pattern,
                                                     metaNodeListT& list) const {
  list.removeAll();
  // Each search starts at the sibling after the previous match, so matches come in child order and
  // none is listed twice.
  for (metaTreePtrT match = matchFrom(pattern.getThis(), metaops::firstChild(getThis())); match;
       match = matchFrom(pattern.getThis(), metaops::nextSibling(match))) {
    if (!list.add(match)) break;
  }
  return static_cast<int32_t>(list.count());
}

// ---- string lists

pageMemC<mzComStringC, 8> metaObjListStrContainerC::getItems() const {
  pageMemC<mzComStringC, 8> items;
  std::string text;
  for (metaTreePtrT child = metaops::firstChild(getThis()); child; child = metaops::nextSibling(child)) {
    // The result is not tested: a child that is no string still takes its place, so positions in
    // the list equal child positions.
    metaops::stringTextInto(child, text);
    if (!items.add(metaops::fromUtf8(text))) return {};
  }
  return items;
}

void metaObjListStrContainerC::setItems(const pageMemC<mzComStringC, 8>& strings) const {
  if (!getThis()) return;
  clearAttrs();
  for (uint32_t k = 0; k < strings.count(); ++k) {
    // Stopping at the first failure leaves a leading part of the strings in order, without gaps.
    if (!addStrItem(strings[k])) return;
  }
}
