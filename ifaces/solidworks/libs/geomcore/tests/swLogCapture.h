// The core stand-in's log written into a file of the test's own while a capture lives, and the
// lines written so far.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "QuilCadSystem/coreLoader.h"
#include "quilcore/quilcoreLogControl.h"

namespace swlinktest {

class logCaptureC {
 public:
  // Traces and messages as asked, into a file named by the test and the process.
  logCaptureC(const std::string& name, bool tracing, bool messages)
      : path_(testing::TempDir() + "/" + name + "-" + std::to_string(getpid()) + ".log") {
    void* slot = nullptr;
    EXPECT_TRUE(getCoreProcAddress("quilcoreLogControl", &slot) && slot) << "the core stand-in's log control";
    if (!slot) return;
    log_ = reinterpret_cast<quilcoreLogControlF>(slot)();
    std::remove(path_.c_str());
    EXPECT_TRUE(log_->setOutputFile(path_.c_str()));
    if (tracing) log_->setTracing(true);
    if (messages) log_->setMessages(true);
  }
  ~logCaptureC() {
    if (log_) log_->reset();
    std::remove(path_.c_str());
  }
  logCaptureC(const logCaptureC&) = delete;
  logCaptureC& operator=(const logCaptureC&) = delete;

  // The lines that hold every one of the texts.
  size_t linesWith(const std::vector<std::string>& texts) const {
    std::ifstream in(path_);
    size_t found = 0;
    for (std::string line; std::getline(in, line);) {
      bool all = true;
      for (const std::string& text : texts) all = all && line.find(text) != std::string::npos;
      found += all;
    }
    return found;
  }

 private:
  std::string path_;
  const quilcoreLogControlS* log_ = nullptr;
};

}  // namespace swlinktest
