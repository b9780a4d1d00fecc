// Helpers of the store tests: the store, text in and out, chain release.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "metaTreeStore.h"

inline IMetaTreeApi& store() { return metastore::metaTreeStore(); }

inline uint64_t liveNodes() { return metastore::metaTreeStoreStats().liveNodes; }

inline void releaseChain(metaTreePtrT node) {
  while (node) {
    metaTreePtrT next = nullptr;
    EXPECT_EQ(store().getNextSibling(node, &next), 0u);
    EXPECT_EQ(store().releaseNode(node), 0u);
    node = next;
  }
}

inline metaTreePtrT parse(std::string_view text) {
  metaTreePtrT root = nullptr;
  EXPECT_EQ(store().parseString(text, &root), 0u) << text;
  return root;
}

inline std::string readError() {
  std::string message;
  EXPECT_EQ(store().getReadError(&message), 0u);
  return message;
}

inline std::string text(metaTreePtrT node, int32_t single = 0, int32_t option = 0) {
  std::string out;
  EXPECT_EQ(store().writeString(node, &out, single, option), 0u);
  return out;
}

inline std::string keyOf(metaTreePtrT node) {
  std::string out;
  (void)store().getKeyText(node, &out);
  return out;
}

// The node class and the number of a number node ({-1, 0} when the store answers nothing).
struct classAndNumberS {
  int32_t cls = -1;
  double value = 0;
};
inline classAndNumberS classAndNumber(metaTreePtrT node) {
  classAndNumberS out;
  EXPECT_EQ(store().getNodeClass(node, &out.cls), 0u);
  EXPECT_EQ(store().getNumber(node, &out.value), 0u);
  return out;
}

// Children of the node as one compact text, "" without children.
inline std::string childrenText(metaTreePtrT node) {
  metaTreePtrT first = nullptr;
  EXPECT_EQ(store().getFirstChild(node, &first), 0u);
  return first ? text(first) : std::string();
}
