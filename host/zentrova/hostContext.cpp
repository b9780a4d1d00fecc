/*
 * Stores variables by name and counts activations for one scripting context, with both kept under
 * one lock.
 */
#include "hostContext.h"

#include "hostSimulation.h"

namespace {

constexpr hostShapeS contextMembers[] = {{"addvariable", hostMemberMethod, 2},
                                         {"activate", hostMemberMethod, 0},
                                         {"deactivate", hostMemberMethod, 0}};

}  // namespace

hostContextC::hostContextC(hostSimulationC& host) : hostOwnObjectC(host, "context", contextMembers) {}

unsigned hostContextC::answer(const std::string& member, unsigned, const hostVariantListC& arguments,
                              hostVariantC& result, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (member == "addvariable") {
    variables_[arguments.at(0).toString().toStdString()] = arguments.at(1);
    return 0;
  }
  // Checked before the count changes, so it cannot fall below zero.
  if (member == "deactivate" && active_ == 0) {
    error = "Deactivate without activate";
    return hostOutOfOrder;
  }
  // Two activates and one deactivate answer 1, 2 and 1 in turn.
  active_ += member == "activate" ? 1 : -1;
  result = active_;
  return 0;
}
