// Reading the host's own neutral-model files (the host script, the answers of a report run)
// through the tree store: an element's children, its single string or integer, the first
// error with the element it names, and a top-level chain read and released whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"

class hostTreeReaderC {
 public:
  explicit hostTreeReaderC(IMetaTreeApi& store) : store_(store) {}

  // The first error: "<where>: <what>".
  std::string error;

  // Keeps the first error; false.
  bool fail(const std::string& where, const std::string& what);
  // The key text of a key node, "" for any other node.
  std::string keyOf(metaTreePtrT node) const;
  std::vector<metaTreePtrT> children(metaTreePtrT node) const;
  int32_t nodeClass(metaTreePtrT node) const;
  // The single child of an element, which must be a string.
  bool text(metaTreePtrT element, const std::string& where, std::string& out);
  // The single child of an element, which must be an integer within [low, high].
  bool integer(metaTreePtrT element, const std::string& where, int64_t low, int64_t high, int64_t& out);
  // A child of element that must be an integer within [low, high].
  bool integerItem(metaTreePtrT element, metaTreePtrT item, const std::string& where, int64_t low,
                   int64_t high, int64_t& out);

 protected:
  IMetaTreeApi& store_;
};

// The chain of a text, or of a file (its errors start with the path), handed to read (the
// reader keeps copies of what it needs), then released whole; a text or file the store cannot
// read gives its read error (with its line and column) without calling read.
bool hostParseChain(IMetaTreeApi& store, std::string_view text, std::string& error,
                    const std::function<bool(metaTreePtrT first, std::string& error)>& read);
bool hostLoadChain(IMetaTreeApi& store, const std::string& path, std::string& error,
                   const std::function<bool(metaTreePtrT first, std::string& error)>& read);
