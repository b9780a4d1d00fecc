// The tree store (QuilMetaApi.so, linked through $ORIGIN) as the fixture reader and the dump use it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "geomcore/FETriMesh.h"
#include "quilcore/PString.h"

// The store's interface; it lives as long as the library.
IMetaTreeApi& geomcoreTreeApi();

// The reason a fixture is refused; the readers throw it and nothing but they see it.
struct treeRefusalS {
  std::string message;
};

[[noreturn]] inline void refuse(const std::string& message) { throw treeRefusalS{message}; }

// The walks of a read tree that the fixture readers share; a refused walk is refused.
class treeWalkerC {
 public:
  explicit treeWalkerC(IMetaTreeApi& api) : api_(api) {}

 protected:
  // The nodes of a chain, from first to its end.
  std::vector<metaTreePtrT> chain(metaTreePtrT first);
  std::vector<metaTreePtrT> children(metaTreePtrT node);
  // The key text of a key node, "" for any other node.
  std::string keyOf(metaTreePtrT node);
  // The node as a message names it: its key, or its token.
  std::string describe(metaTreePtrT node);
  int32_t nodeClass(metaTreePtrT node);
  // The children of an element by their keys, each at most once, in the order of keys (null for
  // one not given); refused with "<where>: <child> <unknown>" for any other child and with
  // "<where>: <KEY> is given twice".
  std::vector<metaTreePtrT> keyedChildren(metaTreePtrT element, const std::vector<std::string_view>& keys,
                                          const std::string& where, const std::string& unknown);
  // The single text an element holds; refused with "<where>: <KEY> holds no single text".
  std::string text(metaTreePtrT element, const std::string& where);
  // The single integer from low to high an element holds; refused with "<where>: <KEY> holds no
  // single integer".
  int integer(metaTreePtrT element, const std::string& where, double low = -2147483648.0,
              double high = 2147483647.0);

  IMetaTreeApi& api_;
};

// Releases a top-level chain of the store (every node from first to the chain's end) when it
// goes, so that nothing of a tree stays on any way out.
class treeChainC {
 public:
  explicit treeChainC(metaTreePtrT first = nullptr) : first_(first) {}
  ~treeChainC();
  treeChainC(const treeChainC&) = delete;
  treeChainC& operator=(const treeChainC&) = delete;
  metaTreePtrT get() const { return first_; }

 private:
  metaTreePtrT first_;
};

// Appends nodes to an element of a tree that a treeChainC owns. A store that refuses leaves the
// dump short; it does not answer for nodes it made itself.
class treeWriterC {
 public:
  explicit treeWriterC(IMetaTreeApi& api) : api_(api) {}

  metaTreePtrT element(metaTreePtrT parent, std::string_view key) {
    metaTreePtrT node = nullptr;
    if (api_.createChild(parent, key, -1, &node) != 0) return nullptr;
    return node;
  }
  void number(metaTreePtrT parent, double value) { append(parent, api_.newDoubleNode(value, &scratch_)); }
  void integer(metaTreePtrT parent, int32_t value) { append(parent, api_.newIntNode(value, &scratch_)); }
  void text(metaTreePtrT parent, const PString& value) {
    text(parent, value.toQString().toUtf8().toStdString());
  }
  void text(metaTreePtrT parent, const std::string& value) {
    append(parent, api_.newStringNode(value, &scratch_));
  }
  void point(metaTreePtrT parent, std::string_view key, double x, double y, double z) {
    metaTreePtrT node = element(parent, key);
    number(node, x);
    number(node, y);
    number(node, z);
  }
  void vertices(metaTreePtrT parent, std::string_view key, FETriMeshVertexListC& list) {
    list.StartIteration();
    while (const FETriMeshVertexC* vertex = list.NextIteration())
      point(parent, key, vertex->GetX(), vertex->GetY(), vertex->GetZ());
  }

 private:
  void append(metaTreePtrT parent, unsigned status) {
    if (status != 0) return;
    if (api_.appendChild(scratch_, parent) != 0) (void)api_.releaseNode(scratch_);
    scratch_ = nullptr;
  }

  IMetaTreeApi& api_;
  metaTreePtrT scratch_ = nullptr;
};
