// "iface.contextservice": the host's scripting contexts. Each "CreateContext" makes a new context,
// which keeps the variables added to it and counts its activations.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "hostOwnObject.h"
#include "hostScript.h"

inline constexpr const char* hostContextServiceName = "iface.contextservice";
// The service's one method: CreateContext() → a new context (hostMakerServiceC).
inline constexpr hostShapeS hostContextServiceMembers[] = {{"createcontext", hostMemberMethod, 0}};

// A context, journaled as "context": AddVariable(name, value) keeps the value under the name
// (the last one added wins); activate() and Deactivate() answer the number of activations not yet
// ended (a Deactivate without an activation fails).
class hostContextC final : public hostOwnObjectC {
 public:
  explicit hostContextC(hostSimulationC& host);

 private:
  unsigned answer(const std::string& member, unsigned flags, const hostVariantListC& arguments,
                  hostVariantC& result, std::string& error) override;

  std::mutex mutex_;
  std::map<std::string, hostVariantC> variables_;
  int32_t active_ = 0;
};
