// The host's application framework: the engine hands it out through getFramework. Its operations
// answer from the script's FRAMEWORK element and are journaled as calls of the object
// "framework"; shown texts also go to standard error.
#pragma once

#include "hostComObject.h"
#include "hostVariant.h"
#include "quilcore/mzIComAppFramework.h"

class hostSimulationC;

class hostFrameworkC final : public hostUnknownC, public mzIComAppFramework, public mzIComAppMessageIfaceExt {
 public:
  hostFrameworkC(hostSimulationC& host, size_t index) : host_(host), index_(index) {}

  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override { return hostUnknownC::addRef(); }
  unsigned release() override { return hostUnknownC::release(); }

  unsigned registerApplicationInfo(const mzComStringC& appName, const mzComStringC& versionText,
                                   const mzComStringC& prefix, const mzComStringC& group,
                                   const mzComStringC& appNameAgain) override;
  unsigned registerApplicationObject(mzIUnknown* object, uint32_t flags) override;
  unsigned reservedOperation5() override;
  unsigned reservedOperation6() override;
  unsigned getApplication(mzComPtrC& application) override;
  unsigned initApplication(uint32_t value) override;
  unsigned setParentWindow(uint32_t value1, uint32_t value2) override;

  unsigned showMessageBox(const mzComStringC& msg, int32_t buttons, int32_t& reply) override;
  unsigned showWindowMessage(const mzComStringC& msg) override;
  unsigned showException(mzIException* exception, const mzComStringC& text) override;

 private:
  // The operation's call through the script: its status, or the integer it answers as the
  // status (answer gets the answer).
  unsigned operation(const char* name, const hostVariantListC& arguments, hostVariantC* answer = nullptr);

  hostSimulationC& host_;
  size_t index_;
};
