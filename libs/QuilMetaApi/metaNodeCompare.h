// Node comparison objects and the searches over sibling chains that take them. Key texts compare
// with regard to case. One thread at a time per comparison object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"

class metaNodeCompareInterfaceC {
 public:
  virtual ~metaNodeCompareInterfaceC() = default;
  // Whether the search takes this node.
  virtual bool compare(metaTreePtrT node) = 0;
};

// Accepts key nodes whose key text equals the key.
class metaNodeCompareKeyC : public metaNodeCompareInterfaceC {
 public:
  explicit metaNodeCompareKeyC(const mzComStringC& key);
  // The key given as UTF-8, the store's form.
  static metaNodeCompareKeyC fromStoreText(std::string_view key) { return metaNodeCompareKeyC(key, 0); }
  bool compare(metaTreePtrT node) override;

 private:
  metaNodeCompareKeyC(std::string_view key, int) : key_(key) {}

  // Kept in the store's form, so that a search converts no text per node.
  std::string key_;
  std::string scratch_;
};

// Accepts the occurrence of the key after `remaining` earlier ones (0-based): each key node with
// the key before it counts down. One object serves one search.
class metaNodeCompareKeyNrC : public metaNodeCompareInterfaceC {
 public:
  metaNodeCompareKeyNrC(const mzComStringC& key, int32_t remaining);
  bool compare(metaTreePtrT node) override;

 private:
  metaNodeCompareKeyC key_;
  int32_t remaining_;
};

// Walks start and its following siblings and answers the first node the comparison accepts, or
// null. With depth not 0 each node's children are searched right after the node, with depth - 1;
// a negative depth has no limit.
metaTreePtrT metaFindNode(metaTreePtrT start, metaNodeCompareInterfaceC& comparison, int32_t depth);
// The number of nodes the comparison accepts in the same walk.
int32_t metaCountNodes(metaTreePtrT start, metaNodeCompareInterfaceC& comparison, int32_t depth);
// metaFindNode with a metaNodeCompareKeyC.
metaTreePtrT metaFindNodeByKey(metaTreePtrT start, const mzComStringC& key, int32_t depth);
