/*
 * Looks up global options in the host script under a configuration name chosen beforehand. Either
 * open call stores the name and marks the object open; each later read passes that name, the
 * section and the key to the host. Opening again just switches the name.
 */
#include "hostConfiguration.h"

#include "hostSimulation.h"

namespace {

constexpr hostShapeS configurationMembers[] = {{"openwithconfigname", hostMemberMethod, 1},
                                               {"open", hostMemberMethod, 0},
                                               {"getglobaloption", hostMemberMethod, 2},
                                               {"getglobaloptionarray", hostMemberMethod, 2}};

}  // namespace

hostConfigurationC::hostConfigurationC(hostSimulationC& host)
    : hostOwnObjectC(host, "configuration", configurationMembers) {}

unsigned hostConfigurationC::answer(const std::string& member, unsigned, const hostVariantListC& arguments,
                                    hostVariantC& result, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (member == "openwithconfigname" || member == "open") {
    config_ = member == "open" ? std::string() : arguments.at(0).toString().toStdString();
    open_ = true;
    return 0;
  }
  if (!open_) {
    error = "the configuration is not open";
    return hostOutOfOrder;
  }
  // Both read members share this path: whether a scalar or an array comes back depends on the
  // option's value, not on the member called.
  const hostOptionS* option = host_.findOption(config_, arguments.at(0).toString().toStdString(),
                                               arguments.at(1).toString().toStdString());
  // An unknown option leaves the result as the caller passed it and still counts as success.
  if (option) result = host_.toVariant(option->value);
  return 0;
}
