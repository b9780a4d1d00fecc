// What the Pro/TOOLKIT stand-in's tests share: the fixtures' folder, the installation's tree
// store, files compared as trees, and wide texts.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "cad/proe/proetoolkit.h"
// Included by path, so test programs of other folders that share this header need no extra
// include directory for the stand-ins' common test store.
#include "../../automation/tests/processEnd.h"
#include "../../automation/tests/standinTestStore.h"

namespace proetest {

inline const std::string data = std::string(QUIL_SOURCE_DIR) + "/platform/cad/proe/tests/data/";

inline IMetaTreeApi& store() { return cadtest::installedStore(); }

inline void releaseChain(metaTreePtrT node) {
  while (node) {
    metaTreePtrT next = nullptr;
    (void)store().getNextSibling(node, &next);
    (void)store().releaseNode(node);
    node = next;
  }
}

// Both files read, and equal as trees.
inline ::testing::AssertionResult sameTrees(const std::string& actual, const std::string& expected) {
  metaTreePtrT a = nullptr, b = nullptr;
  if (store().readFile(actual.c_str(), &a) != 0 || !a)
    return ::testing::AssertionFailure() << "cannot read " << actual;
  if (store().readFile(expected.c_str(), &b) != 0 || !b) {
    releaseChain(a);
    return ::testing::AssertionFailure() << "cannot read " << expected;
  }
  int32_t equal = 0;
  const unsigned status = store().compareTrees(a, b, 0, &equal);
  std::string text;
  (void)store().writeString(a, &text, 0, 0);
  releaseChain(a);
  releaseChain(b);
  if (status == 0 && equal) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " differs from " << expected << ":\n" << text;
}

// Rows of element tables for ProUtilElemtreeCreate: no value, an integer, a number, a selection.
inline ProUtilElemtreeRow row(int level, int id) { return {level, id, {PRO_VALUE_UNUSED, {}}}; }
inline ProUtilElemtreeRow integerRow(int level, int id, int value) {
  ProUtilElemtreeRow made = row(level, id);
  made.data.type = PRO_VALUE_TYPE_INT;
  made.data.v.i = value;
  return made;
}
inline ProUtilElemtreeRow numberRow(int level, int id, double value) {
  ProUtilElemtreeRow made = row(level, id);
  made.data.type = PRO_VALUE_TYPE_DOUBLE;
  made.data.v.d = value;
  return made;
}
inline ProUtilElemtreeRow selectionRow(int level, int id, ProSelection selection) {
  ProUtilElemtreeRow made = row(level, id);
  made.data.type = PRO_VALUE_TYPE_SELECTION;
  made.data.v.r = selection;
  return made;
}

using cadtest::goneWithin;

inline std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
inline std::string narrow(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);
  return out;
}

}  // namespace proetest
