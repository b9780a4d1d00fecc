// "iface.configservice": the host's global options. "GetConfig" hands out a new configuration,
// which answers the options of the host script (OPTION elements) for the configuration name it
// was opened with.
#pragma once

#include <mutex>
#include <string>

#include "hostOwnObject.h"
#include "hostScript.h"

inline constexpr const char* hostConfigServiceName = "iface.configservice";
// The service's one method: GetConfig() → a new configuration (hostMakerServiceC).
inline constexpr hostShapeS hostConfigServiceMembers[] = {{"getconfig", hostMemberMethod, 0}};

// A configuration, journaled as "configuration": OpenWithConfigName(name) and Open() (the
// options without a configuration name) choose the options; GetGlobalOption(section, key) and
// GetGlobalOptionArray(section, key) answer the option's value as the script gives it (scalar or
// array), empty when there is none. Reading before an Open fails.
class hostConfigurationC final : public hostOwnObjectC {
 public:
  explicit hostConfigurationC(hostSimulationC& host);

 private:
  unsigned answer(const std::string& member, unsigned flags, const hostVariantListC& arguments,
                  hostVariantC& result, std::string& error) override;

  std::mutex mutex_;
  bool open_ = false;
  std::string config_;
};
