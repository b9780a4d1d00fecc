// Helpers of the geometry library stand-in's tests: the tree store that reads the fixtures, the
// case files of fixture texts and the comparison of dumps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"

extern "C" getIMetaTreeApiFn getIMetaTreeApi;

inline IMetaTreeApi& treeApi() {
  static IMetaTreeApi* const api = [] {
    IMetaTreeApi* store = nullptr;
    return getIMetaTreeApi(&store) == 0 ? store : nullptr;
  }();
  return *api;
}

inline const std::string geomcoreFixtures = QUIL_SOURCE_DIR "/platform/geomcore/tests/fixtures/";
inline const std::string geomcoreSamples = QUIL_SOURCE_DIR "/samples/geomcore/";
inline const std::string catalogSamples = QUIL_SOURCE_DIR "/samples/catalog/";

// A case of a fixture file: its element, its name and its text.
struct caseS {
  metaTreePtrT node;
  std::string name;
  std::string text;
};

// The child of node with the key, null when it has none.
inline metaTreePtrT childNamed(metaTreePtrT node, const std::string& key) {
  metaTreePtrT child = nullptr;
  EXPECT_EQ(treeApi().getFirstChild(node, &child), 0u);
  for (; child; (void)treeApi().getNextSibling(child, &child)) {
    std::string text;
    if (treeApi().getKeyText(child, &text) == 0 && text == key) return child;
  }
  return nullptr;
}

inline std::string stringOf(metaTreePtrT node) {
  std::string text;
  EXPECT_EQ(treeApi().getStringText(node, &text), 0u);
  return text;
}

// The cases of a file; each TEXT holds the fixture's nodes, or one string that is its text.
class caseFileC {
 public:
  explicit caseFileC(const std::string& file) {
    if (treeApi().readFile((geomcoreFixtures + file).c_str(), &root_) != 0) {
      std::string message;
      (void)treeApi().getReadError(&message);
      ADD_FAILURE() << file << ": " << message;
    }
    for (metaTreePtrT node = root_; node; (void)treeApi().getNextSibling(node, &node)) {
      caseS c{node, "", ""};
      (void)treeApi().getKeyText(node, &c.name);
      metaTreePtrT content = nullptr;
      EXPECT_EQ(treeApi().getFirstChild(childNamed(node, "TEXT"), &content), 0u) << c.name;
      int32_t isString = 0;
      if (content && treeApi().isString(content, &isString) == 0 && isString) {
        c.text = stringOf(content);
      } else if (content) {
        EXPECT_EQ(treeApi().writeString(content, &c.text, 0, 0), 0u) << c.name;
      }
      cases_.push_back(c);
    }
  }
  ~caseFileC() {
    for (const caseS& c : cases_) (void)treeApi().releaseNode(c.node);
  }
  const std::vector<caseS>& cases() const { return cases_; }

 private:
  metaTreePtrT root_ = nullptr;
  std::vector<caseS> cases_;
};

// Whether a dump reads as the same tree as expected; the dump's text as the failure's message.
inline testing::AssertionResult dumpsAs(const std::string& dump, metaTreePtrT expected) {
  metaTreePtrT read = nullptr;
  if (treeApi().parseString(dump, &read) != 0)
    return testing::AssertionFailure() << "unreadable dump:\n" << dump;
  int32_t equal = 0;
  const unsigned status = treeApi().compareTrees(read, expected, 1, &equal);
  (void)treeApi().releaseNode(read);
  if (status != 0 || !equal) return testing::AssertionFailure() << "the dump differs:\n" << dump;
  return testing::AssertionSuccess();
}

// Whether a dump is the tree of an expected file and its canonical text (the file less comments).
inline void expectDumpOfFile(const std::string& dump, const std::string& expectedFile) {
  metaTreePtrT expected = nullptr;
  ASSERT_EQ(treeApi().readFile(expectedFile.c_str(), &expected), 0u) << expectedFile;
  EXPECT_TRUE(dumpsAs(dump, expected));
  std::string canonical;
  EXPECT_EQ(treeApi().writeString(expected, &canonical, 1, 1), 0u);
  EXPECT_EQ(dump, canonical);
  (void)treeApi().releaseNode(expected);
}
