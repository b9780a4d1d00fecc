// Helpers of the plug-in description tests: fixture files under data/dlliface.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "metaTestSupport.h"

// A whole fixture file (a chain of top-level trees), released with the object.
class dllifaceFileC {
 public:
  explicit dllifaceFileC(const std::string& file) {
    const std::string path = std::string(QUIL_SOURCE_DIR) + "/libs/QuilMetaApi/tests/data/dlliface/" + file;
    std::string message;
    if (store().readFile(path.c_str(), &root_) != 0) {
      (void)store().getReadError(&message);
      ADD_FAILURE() << path << ": " << message;
    }
  }
  ~dllifaceFileC() { metaops::releaseChain(root_); }
  dllifaceFileC(const dllifaceFileC&) = delete;
  dllifaceFileC& operator=(const dllifaceFileC&) = delete;

  metaTreePtrT root() const { return root_; }

 private:
  metaTreePtrT root_ = nullptr;
};

// The fixture format of metaFixtureC, read from data/dlliface.
inline std::string dllifaceCases(const std::string& file) { return "../data/dlliface/" + file; }

// Both chains (a node and its following siblings) are equal in the store's sense.
inline ::testing::AssertionResult sameChain(metaTreePtrT actual, metaTreePtrT expected) {
  int32_t equal = 0;
  if (store().compareTrees(actual, expected, 0, &equal) == 0 && equal) return ::testing::AssertionSuccess();
  std::string text;
  if (actual) (void)store().writeString(actual, &text, 0, 0);
  return ::testing::AssertionFailure() << text << " differs from the expected file";
}
