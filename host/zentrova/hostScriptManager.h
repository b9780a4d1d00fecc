// "zkttools.scriptmanager": the host's script manager. Its property "Modules" is the module
// collection of the host (one for every manager): "Load"(first, name) answers what the host
// script's MODULE element of that name gives (0 without one), and a module whose answer is not
// the integer 0 counts as loaded; "Item"(name) answers a loaded module (one object per name), an
// empty value for any other name.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "hostOwnObject.h"

class hostScriptManagerC final : public hostOwnObjectC {
 public:
  static constexpr const char* className = "zkttools.scriptmanager";

  explicit hostScriptManagerC(hostSimulationC& host);

 private:
  unsigned answer(const std::string& member, unsigned flags, const hostVariantListC& arguments,
                  hostVariantC& result, std::string& error) override;
};

class hostModulesC final : public hostOwnObjectC {
 public:
  explicit hostModulesC(hostSimulationC& host);

 private:
  unsigned answer(const std::string& member, unsigned flags, const hostVariantListC& arguments,
                  hostVariantC& result, std::string& error) override;

  std::mutex mutex_;
  std::map<std::string, mzComPtrT<mzIUnknown>> loaded_;
};
