// Helpers of the exchange layer's tests: the simulated host with this folder's scripts, the part
// fixture and the expected journals, several of which one file holds as CASE( NAME("n") JOURNAL )
// elements.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "QuilCore/loader/mzComLastError.h"
#include "tests/hostTestSupport.h"

inline std::string xchgDataPath(const std::string& name) {
  return std::string(QUIL_SOURCE_DIR) + "/libs/QuilCadXchg/tests/data/" + name;
}

// The host's journal equals the JOURNAL of the case of that name in the file of this folder.
inline ::testing::AssertionResult journalIsCase(hostSimulationC& host, const std::string& file,
                                                const std::string& name) {
  metaTreePtrT cases = nullptr;
  if (store().readFile(xchgDataPath(file).c_str(), &cases) != 0)
    return ::testing::AssertionFailure() << "cannot read " << file;
  metaTreePtrT actual = host.journalTree();
  ::testing::AssertionResult result = ::testing::AssertionFailure()
                                      << "no case " << name << " in " << file << " for " << canon(actual);
  for (metaTreePtrT entry = cases; entry;) {
    metaTreePtrT nameElement = nullptr;
    metaTreePtrT nameText = nullptr;
    std::string text;
    if (store().getFirstChild(entry, &nameElement) == 0 && nameElement &&
        store().getFirstChild(nameElement, &nameText) == 0 && store().getStringText(nameText, &text) == 0 &&
        text == name) {
      metaTreePtrT expected = nullptr;
      (void)store().getNextSibling(nameElement, &expected);  // the JOURNAL after the NAME
      result = sameTree(actual, expected);
      break;
    }
    metaTreePtrT next = nullptr;
    if (store().getNextSibling(entry, &next) != 0) next = nullptr;
    entry = next;
  }
  (void)store().releaseNode(actual);
  while (cases) {
    metaTreePtrT next = nullptr;
    if (store().getNextSibling(cases, &next) != 0) next = nullptr;
    (void)store().releaseNode(cases);
    cases = next;
  }
  return result;
}

// A simulated host started with a script of this folder; the calling thread's last error is
// emptied at the end (the host's errors must not outlive it).
class xchgHostTest : public hostSimulationTest {
 protected:
  std::string scriptPath(const std::string& script) const override { return xchgDataPath(script); }
  void TearDown() override {
    hostSimulationTest::TearDown();
    mzComGetLastErrorSlot()->detach();
  }
};

// The part fixture of this folder (the caller releases it).
inline metaTreePtrT readPart() {
  metaTreePtrT part = nullptr;
  if (store().readFile(xchgDataPath("part.psx").c_str(), &part) != 0) ADD_FAILURE() << "no part fixture";
  return part;
}
