// A test whose log entries of the core library stand-in go to a file of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "QuilCore/loader/tests/coreTestSupport.h"
#include "quilcore/quilcoreLogControl.h"

class noiLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto control = coreExport<quilcoreLogControlF>("quilcoreLogControl");
    ASSERT_NE(control, nullptr);
    log_ = control();
    path_ = testing::TempDir() + "/allplan_tests.log";
    std::remove(path_.c_str());
    ASSERT_TRUE(log_->setOutputFile(path_.c_str()));
  }
  void TearDown() override {
    if (log_) log_->reset();
    std::remove(path_.c_str());
  }
  std::string entries() const {
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // How often the text stands in the entries.
  int occurrences(const std::string& text) const {
    const std::string log = entries();
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  const quilcoreLogControlS* log_ = nullptr;
  std::string path_;
};
