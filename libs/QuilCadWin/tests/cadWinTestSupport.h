// Helpers of the QuilCadWin tests: the message entries of the core library stand-in's log, read
// back from a file of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QuilCore/loader/tests/coreTestSupport.h"
#include "quilcore/quilcoreLogControl.h"

// While it lives, message entries go to a file of its own; messages() reads their texts back.
class logCaptureC {
 public:
  // tracing: trace entries are written as well.
  explicit logCaptureC(bool tracing = false) {
    auto control = coreExport<quilcoreLogControlF>("quilcoreLogControl");
    if (!control) {
      ADD_FAILURE() << "the core library stand-in is not loaded (TAVORIN names the installation tree)";
      return;
    }
    char pattern[] = "/tmp/quil-cadwin-log-XXXXXX";
    const int file = mkstemp(pattern);
    if (file < 0) {
      ADD_FAILURE() << "no log file";
      return;
    }
    close(file);
    path_ = pattern;
    control_ = control();
    control_->setMessages(true);
    control_->setTracing(tracing);
    if (!control_->setOutputFile(path_.c_str())) ADD_FAILURE() << "cannot log to " << path_;
  }
  ~logCaptureC() {
    if (control_) control_->reset();
    if (!path_.empty()) std::remove(path_.c_str());
  }
  logCaptureC(const logCaptureC&) = delete;
  logCaptureC& operator=(const logCaptureC&) = delete;

  // The whole log so far, every kind of entry.
  std::string text() const {
    std::ifstream in(path_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The log service's control while the capture lives (null when the core is not loaded).
  const quilcoreLogControlS* control() const { return control_; }
  // The texts of the message entries so far ("[message] file:line: text").
  std::vector<std::string> messages() const { return logMessageTexts(path_); }
  // The trace entries so far as "level text" ("[trace] level file:line: text").
  std::vector<std::string> traces() const {
    std::vector<std::string> out;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("[trace] ", 0) != 0) continue;
      const size_t level = line.find(' ', 8);
      const size_t text = line.find(": ", level);
      if (level == std::string::npos || text == std::string::npos) continue;
      out.push_back(line.substr(8, level - 8) + " " + line.substr(text + 2));
    }
    return out;
  }

 private:
  const quilcoreLogControlS* control_ = nullptr;
  std::string path_;
};
