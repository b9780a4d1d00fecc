// A fixture for operations that change the Pro/TOOLKIT stand-in's session: a fresh session working
// in a folder of the test's own (the journal's root), the journal compared as a tree with an
// expected file of data/journal/, and the log with the folder written as "$ROOT/".
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "proeTestSupport.h"
#include "tkproeLogSupport.h"

namespace tkproetest {

inline const std::string testData = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/libs/toolkitlib/tests/data/";

class sessionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ =
        (std::filesystem::path(testing::TempDir()) / ("tkproe_" + name + "_" + std::to_string(::getpid())))
            .lexically_normal()
            .string() +
        "/";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    fresh();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // A new session working in the folder: journaled as ProDirectoryChange(".").
  void fresh() const {
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
  }

  // The journal so far equals data/journal/<name>.
  ::testing::AssertionResult journalIs(const std::string& name) const {
    const std::string written = root_ + "calls.journal";
    if (quilProeControl()->writeJournal(written.c_str()) != 0)
      return ::testing::AssertionFailure() << "the journal cannot be written";
    // Texts that hold the folder (not only paths, which the stand-in writes relative to it) are
    // compared with the folder written as "$ROOT/".
    {
      std::ifstream in(written);
      std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (size_t at = content.find(root_); at != std::string::npos; at = content.find(root_, at))
        content.replace(at, root_.size(), "$ROOT/");
      std::ofstream(written, std::ios::trunc) << content;
    }
    return proetest::sameTrees(written, testData + "journal/" + name);
  }

  // The log of work with places made stable and the folder written as "$ROOT/".
  template <class Work>
  std::string logText(Work&& work) const {
    std::vector<std::string> lines = normalised(logOf(true, std::forward<Work>(work)));
    for (std::string& line : lines)
      for (size_t at = line.find(root_); at != std::string::npos; at = line.find(root_, at))
        line.replace(at, root_.size(), "$ROOT/");
    return joined(lines);
  }
  std::string expected(const std::string& name) const { return joined(expectedLog(name)); }

  std::string root_;
};

}  // namespace tkproetest
