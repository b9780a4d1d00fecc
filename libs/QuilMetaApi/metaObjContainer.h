// Container views over an element's children: list containers address the children by 0-based
// position, key containers the child elements of one name (the item key). Both answer through a
// child cache, so that a loop over positions 0, 1, 2, ... costs one step per position.
//
// Every operation answers null, 0, -1, false or an empty result when the view holds no node.
// Several threads may share one container view (the cache has its own lock); the tree itself is
// not locked, so it is still used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "QuilCadSystem/mzCriticalSection.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/pageMem.h"

// A list of node handles handed to callers, who own it.
using metaNodeListT = pageMemC<metaTreePtrT, 8>;

// The child cache of one container view: the handles of the container's children (all of them,
// or the child elements of one key) collected so far, valid while the container node, the kind
// of query and its key and the node's child stamp in the store are the ones it was collected
// for. A new or copied cache starts empty.
class metaObjListContainerStoreC {
 public:
  // Asks for all positions; counting uses it.
  static constexpr uint32_t kAll = UINT32_MAX;

  metaObjListContainerStoreC() = default;
  metaObjListContainerStoreC(const metaObjListContainerStoreC&) {}
  metaObjListContainerStoreC& operator=(const metaObjListContainerStoreC&) { return *this; }

  // The child at position (keyed: the position-th child element named key; key null: any
  // child), null past the end.
  metaTreePtrT itemAt(metaTreePtrT container, const std::string* key, uint32_t position);
  // The number of such children.
  int32_t count(metaTreePtrT container, const std::string* key);
  // Empties list (its pages stay) and puts the child elements named key into it, in order.
  int32_t collect(metaTreePtrT container, const std::string& key, metaNodeListT& list);

 private:
  // Under the lock: drops the cache unless it still holds what is asked, then extends it up to
  // position (as far as memory holds; the walk goes on beyond); answers the handle there or null,
  // and past the end puts the number of children of the query into walked.
  metaTreePtrT extendTo(metaTreePtrT container, const std::string* key, uint32_t position,
                        uint32_t* walked = nullptr);

  // Positions below this are answered by a walk from the first child, without the cache.
  static constexpr uint32_t kWalkedDirectly = 4;
  static constexpr uint32_t kCachePage = 32;
  static constexpr uint32_t kReadAhead = 2 * kCachePage;

  mzCriticalSectionC lock_;
  pageMemC<metaTreePtrT, kCachePage> handles_;
  metaTreePtrT node_ = nullptr;
  int64_t stamp_ = 0;
  bool keyed_ = false;
  std::string key_;
};

// The operations both container bases share, over the child cache.
class metaObjContainerBaseC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  metaObjContainerBaseC() = default;

  int32_t countItems() const;
  // The child at a position, at 0, at the end; null past the end.
  metaTreePtrT getItemNode(int32_t position) const;
  metaTreePtrT getFirstItemNode() const { return getItemNode(0); }
  metaTreePtrT getLastItemNode() const { return getItemNode(countItems() - 1); }
  metaTreePtrT getItemNodeChecked(int32_t position, bool& found) const;
  // The key or string text of the child at a position; "" and found false when there is no child
  // of that kind there.
  mzComStringC getKeyItem(int32_t position, bool& found) const;
  mzComStringC getStrItem(int32_t position, bool& found) const;
  // Sets the key or string text of that child; found as above.
  void setKeyItem(int32_t position, const mzComStringC& text, bool& found) const;
  void setStrItem(int32_t position, const mzComStringC& text, bool& found) const;
  // Position of node among all children, -1 when absent.
  int32_t indexOfItem(metaTreePtrT node) const;
  // First position whose string text equals text (with regard to case), -1 when none.
  int32_t indexOfStrItem(const mzComStringC& text) const;

  int32_t countItemsOfClass(const mzComStringC& name) const;
  // The n-th (0-based), first and last child element of that name, or null.
  metaTreePtrT getItemOfClass(const mzComStringC& name, int32_t n) const;
  metaTreePtrT getFirstItemOfClass(const mzComStringC& name) const { return getItemOfClass(name, 0); }
  metaTreePtrT getLastItemOfClass(const mzComStringC& name) const;
  // Position of node among the children of that name, -1 when absent.
  int32_t indexOfItemOfClass(const mzComStringC& name, metaTreePtrT node) const;
  // Empties list (its pages stay) and puts the child elements of that name into it, in order.
  int32_t collectItemsOfClass(const mzComStringC& name, metaNodeListT& list) const;
  // Appends elements of that name at the end until n of them exist.
  void ensureItemsOfClass(const mzComStringC& name, int32_t n) const;
  metaTreePtrT getSafeItemOfClass(const mzComStringC& name, int32_t n) const;
  // getSafeItemOfClass for a name of ASCII characters given as such: no text is made when the item
  // exists.
  metaTreePtrT getSafeItemOfKey(const std::string& asciiName, int32_t n) const;
  metaTreePtrT addItemOfClass(const mzComStringC& name) const { return addAttr(name); }
  // Appends a string node; appends string nodes until there are n children.
  metaTreePtrT addStrItem(const mzComStringC& text) const;
  void ensureStrItems(int32_t n, const mzComStringC& text) const;

  bool delItem(int32_t position) const { return delAttrAt(position); }
  bool delItemOfClass(const mzComStringC& name, int32_t n) const { return delAttrNr(n, name); }
  metaTreePtrT moveItem(int32_t from, int32_t to) const { return moveAttr(from, to); }
  metaTreePtrT insertItem(metaTreePtrT before, metaTreePtrT after, metaTreePtrT node,
                          int32_t copy = 0) const {
    return insertAttr(before, after, node, copy);
  }
  metaTreePtrT appendItem(metaTreePtrT node, int32_t copy = 0) const { return appendAttr(node, copy); }
  void clearItems() const { clearAttrs(); }

  // The first child matching the pattern's node (the store's matching), or null; all of them,
  // in order, into list (emptied first).
  metaTreePtrT findItemByPattern(const metaObjectVirtualDataBaseC& pattern) const;
  int32_t collectItemsByPattern(const metaObjectVirtualDataBaseC& pattern, metaNodeListT& list) const;

 private:
  mutable metaObjListContainerStoreC cache_;
};

// Items are the children in order.
class metaObjListContainerC : public metaObjContainerBaseC {
 public:
  using metaObjContainerBaseC::metaObjContainerBaseC;
  metaObjListContainerC() = default;

  // The name other callers use for getItemNode.
  metaTreePtrT getItemNodeAt(int32_t position) const { return getItemNode(position); }
  // The name other callers use for countItems.
  int32_t countItemsAlt() const { return countItems(); }
};

// Items are the child elements of one name.
class metaObjKeyContainerC : public metaObjContainerBaseC {
 public:
  using metaObjContainerBaseC::metaObjContainerBaseC;
  metaObjKeyContainerC() = default;
};

class metaObjListObjectContainerC : public metaObjListContainerC {
 public:
  using metaObjListContainerC::metaObjListContainerC;
  metaObjListObjectContainerC() = default;
};

// Items are string nodes.
class metaObjListStrContainerC : public metaObjListContainerC {
 public:
  using metaObjListContainerC::metaObjListContainerC;
  metaObjListStrContainerC() = default;

  // The string text of every child, in order (other children give empty texts); empty when memory
  // runs out, so that a caller never takes a part of the list for all of it.
  pageMemC<mzComStringC, 8> getItems() const;
  // All children released, then one string node per string, in order.
  void setItems(const pageMemC<mzComStringC, 8>& strings) const;
};

// New detached value nodes, owned by the caller; null without a store.
metaTreePtrT metaNewStringNode(const mzComStringC& text);
metaTreePtrT metaNewIntNode(int32_t value);
metaTreePtrT metaNewDoubleNode(double value);
// A key node (a name token) of that text.
metaTreePtrT metaNewKeyNode(const mzComStringC& text);

// The child elements named with T's class key, as borrowing T views.
template <class T>
class metaObjKeyContainerTemplateC : public metaObjKeyContainerC {
 public:
  using metaObjKeyContainerC::metaObjKeyContainerC;
  metaObjKeyContainerTemplateC() = default;

  int32_t countItems() const { return countItemsOfClass(T::getClassKey()); }
  // A T view without node past the end.
  T getItem(int32_t n) const { return T(getItemOfClass(T::getClassKey(), n), false); }
  T getLastItem() const { return T(getLastItemOfClass(T::getClassKey()), false); }
  T addItem() const { return T(addAttr(T::getClassKey()), false); }
  // The first item whose child element `attribute` holds the string value, or null.
  metaTreePtrT findByItemAttr(const mzComStringC& attribute, const mzComStringC& value) const {
    metaObjectC pattern = create(T::getClassKey(), true);
    metaObjectC held(pattern.addAttr(attribute), false);
    (void)held.appendAttr(metaNewStringNode(value));
    return findItemByPattern(pattern);
  }
};

// Every child, viewed as T.
template <class T>
class metaObjListObjectCommonBaseTemplateC : public metaObjListObjectContainerC {
 public:
  using metaObjListObjectContainerC::metaObjListObjectContainerC;
  metaObjListObjectCommonBaseTemplateC() = default;

  T getItem(int32_t n, bool& found) const { return T(getItemNodeChecked(n, found), false); }
  T addItem(const mzComStringC& name) const { return T(addAttr(name), false); }
};

// One entry of a dictionary: a "PAIR" element holding one element of K's class key and one of V's.
template <class K, class V>
class metaObjDictPairTemplateC : public metaObjectC {
 public:
  using metaObjectC::metaObjectC;
  metaObjDictPairTemplateC() = default;

  static mzComStringC getClassKey() { return mzComStringC("PAIR"); }
  // The key and the value element, each created when missing.
  K getKey() const { return K(getSafeAttr(K::getClassKey()), false); }
  V getValue() const { return V(getSafeAttr(V::getClassKey()), false); }
};

template <class K, class V>
class metaObjDictTemplateC : public metaObjKeyContainerTemplateC<metaObjDictPairTemplateC<K, V>> {
 public:
  using metaObjKeyContainerTemplateC<metaObjDictPairTemplateC<K, V>>::metaObjKeyContainerTemplateC;
  metaObjDictTemplateC() = default;
};
