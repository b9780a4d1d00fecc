// "iface.contextservice": the host's scripting contexts. Each "CreateContext" makes a new context,
// which keeps the variables added to it and counts its activations.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "hostOwnObject.h"

class hostContextServiceC final : public hostOwnObjectC {
 public:
  static constexpr const char* runningName = "iface.contextservice";

  explicit hostContextServiceC(hostSimulationC& host);

 private:
  // CreateContext() → a new context.
  unsigned answer(const std::string& member, unsigned flags, const mzComVariantArrayC& arguments,
                  mzComVariantC& result, std::string& error) override;
};

// A context, journaled as "context": AddVariable(name, value) keeps the value under the name
// (the last one added wins); activate() and Deactivate() answer the number of activations not yet
// ended (a Deactivate without an activation fails).
class hostContextC final : public hostOwnObjectC {
 public:
  explicit hostContextC(hostSimulationC& host);

 private:
  unsigned answer(const std::string& member, unsigned flags, const mzComVariantArrayC& arguments,
                  mzComVariantC& result, std::string& error) override;

  std::mutex mutex_;
  std::map<std::string, mzComVariantC> variables_;
  int32_t active_ = 0;
};
