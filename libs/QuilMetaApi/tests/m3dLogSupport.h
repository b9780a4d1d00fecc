// The message entries the 3D operations write while a test runs: the core stand-in's log service
// writes them to a file of the test, read back without their file and line.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "QuilCadSystem/coreLoader.h"
#include "quilcore/quilcoreLogControl.h"

class m3dMessageLogC {
 public:
  m3dMessageLogC() {
    void* slot = nullptr;
    if (getCoreProcAddress("quilcoreLogControl", &slot) && slot)
      log_ = reinterpret_cast<quilcoreLogControlF>(slot)();
    // A parameterised test's name holds "/", which names no file; the process id keeps apart test
    // programs that have a test of the same name and run at the same time.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    path_ = testing::TempDir() + "/m3d_" + name + "-" + std::to_string(getpid()) + ".log";
    std::remove(path_.c_str());
    if (log_) {
      log_->setOutputFile(path_.c_str());
      log_->setMessages(true);
    }
  }
  ~m3dMessageLogC() {
    if (log_) log_->reset();
    std::remove(path_.c_str());
  }
  m3dMessageLogC(const m3dMessageLogC&) = delete;
  m3dMessageLogC& operator=(const m3dMessageLogC&) = delete;

  bool ready() const { return log_ != nullptr; }
  // The texts of the message entries written from the source file named file (for example
  // "m3dDrilling.cpp"), in order.
  std::vector<std::string> messages(const std::string& file) const {
    std::vector<std::string> found;
    std::ifstream in(path_);
    const std::string kind = "[message] ";
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(kind, 0) != 0 || line.find(file + ":") == std::string::npos) continue;
      found.push_back(line.substr(line.find(": ") + 2));
    }
    return found;
  }

 private:
  const quilcoreLogControlS* log_ = nullptr;
  std::string path_;
};
