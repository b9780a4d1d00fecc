// What the CAD stand-ins' tests share: the installation's tree store, loaded once, and the
// comparison of a file a stand-in wrote with its expected file through that store.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <sstream>
#include <string>

#include "QuilMetaApi/IMetaTreeApi.h"

namespace cadtest {

inline IMetaTreeApi& installedStore() {
  static IMetaTreeApi* api = [] {
    void* library = dlopen((std::string(QUIL_INST_DIR) + "/bin/x86/64/QuilMetaApi.so").c_str(), RTLD_NOW);
    auto getter = library ? reinterpret_cast<getIMetaTreeApiFn*>(dlsym(library, "getIMetaTreeApi")) : nullptr;
    IMetaTreeApi* found = nullptr;
    if (getter) (void)getter(&found);
    return found;
  }();
  return *api;
}

// Whether file reads as the same tree as the expected file; else the message shows the file.
inline ::testing::AssertionResult sameTreeAsFile(const std::string& file, const std::string& expectedFile) {
  IMetaTreeApi& store = installedStore();
  metaTreePtrT actual = nullptr, expected = nullptr;
  if (store.readFile(file.c_str(), &actual) != 0)
    return ::testing::AssertionFailure() << "cannot read " << file;
  if (store.readFile(expectedFile.c_str(), &expected) != 0) {
    (void)store.releaseNode(actual);
    return ::testing::AssertionFailure() << "cannot read " << expectedFile;
  }
  int32_t equal = 0;
  const bool same = store.compareTrees(actual, expected, 0, &equal) == 0 && equal;
  (void)store.releaseNode(actual);
  (void)store.releaseNode(expected);
  if (same) return ::testing::AssertionSuccess();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return ::testing::AssertionFailure() << file << " differs from " << expectedFile << ":\n" << text.str();
}

}  // namespace cadtest
