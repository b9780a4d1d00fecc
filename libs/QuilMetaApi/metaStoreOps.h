// Thin forms of the tree store's operations for the model layer: each answers its result, or
// null, 0, false or an empty text when the store is missing or refuses the call. Texts cross the
// store as UTF-8, which is the string client's third form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/metaTreeApi.h"

namespace metaops {

inline IMetaTreeApi* api() { return getMetaTreeApi(); }

// One navigation step of the store from node; null where there is none.
using metaStepOpT = unsigned (IMetaTreeApi::*)(metaTreePtrT, metaTreePtrT*);
inline metaTreePtrT step(metaTreePtrT node, metaStepOpT op) {
  IMetaTreeApi* a = api();
  metaTreePtrT out = nullptr;
  if (a && node) (void)(a->*op)(node, &out);
  return out;
}

inline metaTreePtrT firstChild(metaTreePtrT node) { return step(node, &IMetaTreeApi::getFirstChild); }
inline metaTreePtrT nextSibling(metaTreePtrT node) { return step(node, &IMetaTreeApi::getNextSibling); }
inline metaTreePtrT prevSibling(metaTreePtrT node) { return step(node, &IMetaTreeApi::getPrevSibling); }
inline metaTreePtrT parentOf(metaTreePtrT node) { return step(node, &IMetaTreeApi::getParent); }
inline metaTreePtrT rootOf(metaTreePtrT node) { return step(node, &IMetaTreeApi::getRoot); }
inline metaTreePtrT firstSibling(metaTreePtrT node) { return step(node, &IMetaTreeApi::getFirstSibling); }
inline metaTreePtrT lastSibling(metaTreePtrT node) { return step(node, &IMetaTreeApi::getLastSibling); }
// Detaches the node alone; answers it.
inline metaTreePtrT unlink(metaTreePtrT node) { return step(node, &IMetaTreeApi::unlinkNode); }

// Node at a 0-based position of the chain from first; null past the end or for negative ones.
inline metaTreePtrT chainAt(metaTreePtrT first, int32_t position) {
  IMetaTreeApi* a = api();
  metaTreePtrT out = nullptr;
  if (a && first && position >= 0) (void)a->childAt(first, position, &out);
  return out;
}

inline bool isKey(metaTreePtrT node) {
  IMetaTreeApi* a = api();
  int32_t yes = 0;
  return a && node && a->isKey(node, &yes) == 0 && yes;
}
inline bool isString(metaTreePtrT node) {
  IMetaTreeApi* a = api();
  int32_t yes = 0;
  return a && node && a->isString(node, &yes) == 0 && yes;
}

// The key text into out (emptied first); false when node is no key node.
inline bool keyTextInto(metaTreePtrT node, std::string& out) {
  IMetaTreeApi* a = api();
  out.clear();
  return a && node && a->getKeyText(node, &out) == 0;
}
inline bool stringTextInto(metaTreePtrT node, std::string& out) {
  IMetaTreeApi* a = api();
  out.clear();
  return a && node && a->getStringText(node, &out) == 0;
}

// The first node of the chain from start (start included) that is a key node with the key text
// key, null when there is none: the search by element name, without a comparison object.
inline metaTreePtrT chainByKey(metaTreePtrT start, std::string_view key) {
  IMetaTreeApi* a = api();
  if (!a) return nullptr;
  std::string text;
  for (metaTreePtrT node = start; node; (void)a->getNextSibling(node, &node)) {
    if (a->getKeyText(node, &text) == 0 && text == key) return node;
  }
  return nullptr;
}

inline int32_t countChain(metaTreePtrT first) {
  IMetaTreeApi* a = api();
  int32_t n = 0;
  if (a && first) (void)a->countChain(first, &n);
  return n;
}

inline void release(metaTreePtrT node) {
  IMetaTreeApi* a = api();
  if (a && node) (void)a->releaseNode(node);
}

// Releases node and its following siblings.
inline void releaseChain(metaTreePtrT node) {
  while (node) {
    metaTreePtrT next = nextSibling(node);
    release(node);
    node = next;
  }
}

inline bool appendChild(metaTreePtrT child, metaTreePtrT parent) {
  IMetaTreeApi* a = api();
  return a && child && parent && a->appendChild(child, parent) == 0;
}

inline metaTreePtrT newElement(std::string_view name) {
  IMetaTreeApi* a = api();
  metaTreePtrT out = nullptr;
  if (a) (void)a->newElementNode(name, &out);
  return out;
}

// The store's form of a string client text, and back.
inline std::string utf8(const mzComStringC& text) { return text.toThirdForm(); }
inline mzComStringC fromUtf8(std::string_view text) {
  return mzComStringC::fromThirdForm(text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace metaops
