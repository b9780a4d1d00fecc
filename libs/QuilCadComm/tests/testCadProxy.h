// The CAD application proxy of the communication layer's tests and its generator-style program.
#pragma once

#include <cstdint>
#include <functional>

#include "QuilCadComm/cadApplicationProxy.h"

// The CAD side of the tests ("testcad", version "1.0"): counts the lifecycle calls it gets, hands
// each to the observer (if any), answers them as the base class does and tells when it is gone.
class testCadProxyC final : public QuilCadComm::cadApplicationProxyC {
 public:
  explicit testCadProxyC(std::function<void(const char*)> observer = {}, bool* gone = nullptr)
      : observer_(std::move(observer)), gone_(gone) {}
  ~testCadProxyC() override {
    if (gone_) *gone_ = true;
  }
  unsigned getCadName(mzComStringC& cadName) override {
    cadName = "testcad";
    return 0;
  }
  unsigned getCadVersion(mzComStringC& cadVersion) override {
    cadVersion = "1.0";
    return 0;
  }
  int32_t OnApplicationInitialized() override {
    seen("OnApplicationInitialized", application);
    return cadApplicationProxyC::OnApplicationInitialized();
  }
  int32_t OnGuiInitialized() override {
    seen("OnGuiInitialized", gui);
    return cadApplicationProxyC::OnGuiInitialized();
  }
  int32_t OnScriptingInitialized() override {
    seen("OnScriptingInitialized", scripting);
    return cadApplicationProxyC::OnScriptingInitialized();
  }
  int32_t OnCommandLineInitialized() override {
    seen("OnCommandLineInitialized", commandLine);
    return cadApplicationProxyC::OnCommandLineInitialized();
  }

  int32_t application = 0;
  int32_t gui = 0;
  int32_t scripting = 0;
  int32_t commandLine = 0;

 private:
  void seen(const char* name, int32_t& counter) {
    if (observer_) observer_(name);
    ++counter;
  }
  std::function<void(const char*)> observer_;
  bool* gone_;
};
