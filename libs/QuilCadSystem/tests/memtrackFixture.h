// A tracker of its own for each test of the memory tracker, writing its reports to a file of
// the test, and small text helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "QuilCadSystem/dynobjmgr.h"

inline namespace memtrackfixture {

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A block made by a routine of its own, which its allocation stack names (the stack texts leave
// out the frames of files named like the tracker's, as this test's are).
__attribute__((noinline)) inline void* allocatedOnThread(mzMemTrackC& tracker, size_t size) {
  void* block = tracker.allocate(size);
  __asm__ volatile("" ::: "memory");
  return block;
}

// A tracker of its own for each test, writing its reports to a file of the test.
class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reportFile_ = std::string(QUIL_TEST_BIN_DIR) + "/memtrack_report_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    std::remove(reportFile_.c_str());
    setenv("MZMEMTRACK_OUTPUT", reportFile_.c_str(), 1);
    tracker_ = std::make_unique<mzMemTrackC>();
  }
  void TearDown() override {
    unsetenv("MZMEMTRACK_OUTPUT");
    EXPECT_EQ(tracker_->liveCount(), 0u) << "a test left blocks behind";
    tracker_->shutdown();
    EXPECT_EQ(tracker_->pageCount(), 0u);
  }
  mzMemTrackPageC* pageOf(void* block) {
    return reinterpret_cast<mzMemTrackPageC*>(mzMemTrackBlockHeaderC::of(block)->owner);
  }
  size_t pagesInList(size_t list) {
    size_t count = 0;
    for (mzMemTrackPageC* page = tracker_->listHead(list); page; page = page->next) ++count;
    return count;
  }

  std::string reportFile_;
  std::unique_ptr<mzMemTrackC> tracker_;
};

}  // namespace memtrackfixture
