// Shared by the fuzz targets that read their input as neutral-model text with the tree store of
// the installation tree (TAVORIN names it).
#pragma once

#include <cstdint>
#include <cstdlib>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace fuzztree {

inline void check(bool ok) {
  if (!ok) std::abort();
}

// The input read as neutral-model text into a tree of its own; a view without node when it does
// not read.
inline metaObjectC treeOf(const uint8_t* data, size_t size) {
  check(metaops::api() != nullptr);
  return metaObjectC::createFromString(
      mzComStringC::fromThirdForm(reinterpret_cast<const char*>(data), static_cast<int32_t>(size)), true, 1);
}

// The tree writes to text that reads back and writes the same text again.
inline void checkRoundTrip(const metaObjectC& tree) {
  mzComStringC text;
  check(tree.saveToString(text, 1, 1) == 1);
  const metaObjectC back = metaObjectC::createFromString(text, true, 1);
  check(back.isValidObj());
  mzComStringC again;
  check(back.saveToString(again, 1, 1) == 1 && again.toUtf8() == text.toUtf8());
}

}  // namespace fuzztree
