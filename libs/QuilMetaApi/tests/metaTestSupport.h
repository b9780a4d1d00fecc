// Helpers of the neutral-model tests: the store from the installation tree (the test program runs
// with TAVORIN set), fixture files in the neutral-model text format, tree comparison.
//
// A fixture file is a chain of cases; a case is an element named after it whose children are
// further elements: IN (the tree a test starts from), OUT (the tree it must end with) and any
// other input a case needs (WITH, ...). Each of them holds one tree as its first child.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaTreeApi.h"

inline IMetaTreeApi& store() {
  IMetaTreeApi* api = getMetaTreeApi();
  if (!api) {
    ADD_FAILURE() << "no tree store: the test needs TAVORIN set to the installation tree";
    std::abort();
  }
  return *api;
}

// The canonical one-line text of a node alone, for messages.
inline std::string canon(metaTreePtrT node) {
  std::string out;
  if (node) (void)store().writeString(node, &out, 1, 0);
  return node ? out : "(null)";
}

inline std::string keyOf(metaTreePtrT node) {
  std::string out;
  (void)store().getKeyText(node, &out);
  return out;
}

// The first child element of the name; null when there is none.
inline metaTreePtrT childNamed(metaTreePtrT parent, const std::string& name) {
  for (metaTreePtrT child = metaops::firstChild(parent); child; child = metaops::nextSibling(child)) {
    if (keyOf(child) == name) return child;
  }
  return nullptr;
}

// The string texts of the children of an element, in order ("" for a child that holds none).
inline std::vector<std::string> textsOf(metaTreePtrT element) {
  std::vector<std::string> texts;
  for (metaTreePtrT value = metaops::firstChild(element); value; value = metaops::nextSibling(value)) {
    std::string text;
    (void)store().getStringText(value, &text);
    texts.push_back(text);
  }
  return texts;
}

// Both nodes with their subtrees are equal in the store's sense.
inline ::testing::AssertionResult sameTree(metaTreePtrT actual, metaTreePtrT expected) {
  int32_t equal = 0;
  if (store().compareTrees(actual, expected, 1, &equal) == 0 && equal) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << canon(actual) << " is not " << canon(expected);
}

// Walks node and reference together (children by position) and gives each double of node that
// lies within tolerance of the double at the same place in reference the reference's value.
inline void snapDoublesTo(metaTreePtrT node, metaTreePtrT reference, double tolerance) {
  constexpr int32_t kDoubleClass = 3;
  int32_t nodeClass = 0;
  int32_t referenceClass = 0;
  double a = 0;
  double b = 0;
  if (store().getNodeClass(node, &nodeClass) == 0 && store().getNodeClass(reference, &referenceClass) == 0 &&
      nodeClass == kDoubleClass && referenceClass == kDoubleClass && store().getNumber(node, &a) == 0 &&
      store().getNumber(reference, &b) == 0 && std::fabs(a - b) <= tolerance) {
    (void)store().setDouble(node, b);
  }
  metaTreePtrT child = metaops::firstChild(node);
  metaTreePtrT match = metaops::firstChild(reference);
  for (; child && match; child = metaops::nextSibling(child), match = metaops::nextSibling(match)) {
    snapDoublesTo(child, match, tolerance);
  }
}

// sameTree, with doubles equal within tolerance (for computed geometry such as rotations).
inline ::testing::AssertionResult sameTreeWithin(metaTreePtrT actual, metaTreePtrT expected,
                                                 double tolerance);

// A tree read from a neutral-model text, owned by the returned view.
inline metaObjectC parseTree(const std::string& source) {
  metaObjectC tree = metaObjectC::createFromString(mzComStringC(source.c_str()), true, 0);
  EXPECT_TRUE(tree.isValidObj()) << source;
  return tree;
}

// The first tree of a neutral-model file, owned by the returned view (its siblings released).
inline metaObjectC readTree(const std::filesystem::path& path) {
  metaTreePtrT root = nullptr;
  std::string message;
  if (store().readFile(path.c_str(), &root) != 0 || !root) {
    (void)store().getReadError(&message);
    ADD_FAILURE() << path << ": " << message;
    return metaObjectC();
  }
  metaops::releaseChain(metaops::nextSibling(root));
  return metaObjectC(root, true);
}

// A plain copy of the node and its subtree, owned by the returned view.
inline metaObjectC copyTree(metaTreePtrT node) {
  return metaObjectC(metaObjectC(node, false).dup(1, 0), true);
}

inline ::testing::AssertionResult sameTreeWithin(metaTreePtrT actual, metaTreePtrT expected,
                                                 double tolerance) {
  const metaObjectC snapped = copyTree(actual);
  snapDoublesTo(snapped.getThis(), expected, tolerance);
  if (sameTree(snapped.getThis(), expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << canon(actual) << " is not within " << tolerance << " of " << canon(expected);
}

inline bool isLive(metaTreePtrT node) {
  int32_t cls = 0;
  return store().getNodeClass(node, &cls) == 0;
}

class metaFixtureC {
 public:
  explicit metaFixtureC(const std::string& file) : metaFixtureC("libs/QuilMetaApi/tests/fixtures", file) {}
  // A fixture file in folder, relative to the source tree (for example "samples/m3d").
  metaFixtureC(const std::string& folder, const std::string& file) {
    const std::string path = std::string(QUIL_SOURCE_DIR) + "/" + folder + "/" + file;
    std::string message;
    if (store().readFile(path.c_str(), &root_) != 0) {
      (void)store().getReadError(&message);
      ADD_FAILURE() << path << ": " << message;
    }
  }
  ~metaFixtureC() { metaops::releaseChain(root_); }
  metaFixtureC(const metaFixtureC&) = delete;
  metaFixtureC& operator=(const metaFixtureC&) = delete;

  // The case element of that name.
  metaTreePtrT caseNode(const std::string& name) const {
    for (metaTreePtrT c = root_; c; (void)store().getNextSibling(c, &c)) {
      if (keyOf(c) == name) return c;
    }
    ADD_FAILURE() << "no case " << name;
    return nullptr;
  }
  // The tree that the part (IN, OUT, WITH, ...) of a case holds, in the fixture itself.
  metaTreePtrT part(const std::string& name, const std::string& partName) const {
    for (metaTreePtrT p = first(caseNode(name)); p; (void)store().getNextSibling(p, &p)) {
      if (keyOf(p) == partName) return first(p);
    }
    ADD_FAILURE() << "case " << name << " has no " << partName;
    return nullptr;
  }
  // A copy of the case's IN tree, owned by the returned view.
  metaObjectC input(const std::string& name) const {
    metaTreePtrT copy = nullptr;
    EXPECT_EQ(store().copyNode(part(name, "IN"), &copy), 0u) << name;
    return metaObjectC(copy, true);
  }
  metaTreePtrT expected(const std::string& name) const { return part(name, "OUT"); }

 private:
  static metaTreePtrT first(metaTreePtrT node) {
    metaTreePtrT child = nullptr;
    if (node) (void)store().getFirstChild(node, &child);
    return child;
  }

  metaTreePtrT root_ = nullptr;
};

// For the lifetime of the overlay, registry points at a copy of the registry it pointed at, so a
// test can register its own prototypes (at any level) without touching the library's entries;
// the library's registry is put back afterwards.
class registryOverlayC {
 public:
  explicit registryOverlayC(metaObjClassRegistryC*& registry) : registry_(registry), saved_(registry) {
    auto* copy = new metaObjClassRegistryC();
    for (uint32_t i = 0; saved_ && i < saved_->count(); ++i) {
      copy->add(saved_->at(i).name, saved_->at(i).prototype, saved_->at(i).level);
    }
    registry_ = copy;
  }
  ~registryOverlayC() {
    destroyRegistry(registry_);
    registry_ = saved_;
  }
  registryOverlayC(const registryOverlayC&) = delete;
  registryOverlayC& operator=(const registryOverlayC&) = delete;

 private:
  metaObjClassRegistryC*& registry_;
  metaObjClassRegistryC* saved_;
};
