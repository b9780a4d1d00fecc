// Helpers of the communication layer's tests: the simulated host's test helpers with this
// folder's test data.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/hostTestSupport.h"

inline std::string commDataPath(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/libs/QuilCadComm/tests/data/" + name;
}

// The journal the host wrote to path equals the expected file of this folder.
inline ::testing::AssertionResult commJournalFileIs(const std::string& path,
                                                    const std::string& expectedFile) {
  metaTreePtrT actual = nullptr;
  metaTreePtrT expected = nullptr;
  ::testing::AssertionResult result = ::testing::AssertionFailure() << "no journal " << path;
  if (store().readFile(path.c_str(), &actual) == 0 &&
      store().readFile(commDataPath(expectedFile).c_str(), &expected) == 0)
    result = sameTree(actual, expected);
  (void)store().releaseNode(actual);
  (void)store().releaseNode(expected);
  return result;
}

// A simulated host started with a script of this folder.
class commHostTest : public hostSimulationTest {
 protected:
  std::string scriptPath(const std::string& script) const override { return commDataPath(script); }
};
