// The host's placement assistant "iface.assistant.placeManager" and the placements and
// parameters it makes. The menu call-back service starts the assistant: "CallbackStartAssistant"
// with the assistant's name hands the running assistant to the CAD side's placement manager (the
// running object "cadPlacementManagerC") through its script method "SetHandle". The assistant
// keeps the strategies, the placements, the server and the auto-repeat flag it is given, and its
// member "DialogSession" plays the user's session of the dialog: every strategy is asked for its
// texts and flags and whether it supports each placement, the first strategy that supports a
// placement executes it, and the manager hears "OnDialogClosed". HOSTSCRIPT.md describes it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "hostScript.h"
#include "hostVariant.h"

class hostSimulationC;

inline constexpr const char* hostPlacementAssistantName = "iface.assistant.placeManager";
inline constexpr const char* hostMenuCallbackName = "iface.menuservice.callback";
// The running object under which the host finds the CAD side's placement manager.
inline constexpr const char* hostPlacementManagerName = "cadPlacementManagerC";

class hostPlacementC {
 public:
  // Whether the script object is the assistant (registered as its running object).
  static bool isAssistant(const hostObjectS& object);
  // The member the host gives the assistant under that name (any letter case), or null.
  static const hostMemberS* member(const std::string& name);
  // Whether the call is the menu call-back service's "CallbackStartAssistant".
  static bool startsAssistant(const hostObjectS& object, const std::string& member);

  // "CallbackStartAssistant"(name): for the assistant's name, the manager's "SetHandle" with the
  // running assistant, journaled as a call-back; any other name starts nothing.
  void startAssistant(hostSimulationC& host, const hostVariantListC& arguments);
  // The action of a successful call of an assistant member; without a scripted answer result gets
  // the host's own.
  void answer(hostSimulationC& host, const std::string& name, const hostVariantListC& arguments,
              bool scripted, hostVariantC& result);
  // Drops every object the assistant holds.
  void end();

 private:
  // The user's session of the dialog (on the calling thread; the calls are journaled).
  void dialogSession(hostSimulationC& host);

  std::mutex mutex_;
  mzComPtrT<mzIDispatch> manager_;
  std::vector<hostVariantC> strategies_;
  std::vector<hostVariantC> placements_;
  hostVariantC server_;
  int32_t autoRepeat_ = 0;
};
