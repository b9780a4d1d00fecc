// The host side of "Zentrova.application": its signal connections, its service and event loops
// and the count of external connections. An object of the script registered under that running
// name or class gets these members from the host unless the script gives them itself; a member
// the script gives answers with the script's answers, and its action (keeping a connection,
// running the loop) takes place unless the script answers with a failure.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "hostScript.h"
#include "hostVariant.h"

inline constexpr const char* hostApplicationName = "Zentrova.application";
// The second running name of the same application object.
inline constexpr const char* hostApplicationAlias = "zkttools.application";
// The class of the host's automation proxy, whose read "zentrova.application" answers the running
// application object.
inline constexpr const char* hostComProxyClass = "quilcomproxy.quilcomproxy";

// One "connectsignal"(signal, receiver, method) kept: the signal calls the receiver's method.
struct hostConnectionS {
  std::string signal;
  mzComPtrT<mzIDispatch> receiver;
  std::string method;
};

class hostApplicationC {
 public:
  // Whether the script object is the application (registered as its running object or class).
  static bool isApplication(const hostObjectS& object);
  // The member the host gives the application under that name (any letter case), or null.
  static const hostMemberS* member(const std::string& name);
  // The other running names of an object running under the name: for the application its alias
  // and its name in small letters (where that differs), none for another name.
  static std::vector<std::string> otherNames(const std::string& running);
  // Whether the call is the proxy's read of the running application (any letter case).
  static bool readsApplication(const hostObjectS& object, const std::string& member, unsigned flags);
  // Whether the member (any letter case) is one of the two loops.
  static bool isLoop(const std::string& name);

  // The action of a successful call of a member other than the loops: "connectsignal" keeps the
  // connection (a receiver that is no object is not kept). Without a scripted answer, result gets
  // the host's own: true for "connectsignal", 0 for "externalConnectionCount".
  void answer(const std::string& name, const hostVariantListC& arguments, bool scripted,
              hostVariantC& result);
  // A loop on the calling thread: lets the engine run the calls posted to this thread (in slices
  // of 100 ms) until an end is due (endLoop) or the host ends. Each end lets one loop return.
  void runLoop();
  void endLoop();
  // The connections of the signal, in the order they were made.
  std::vector<hostConnectionS> connections(const std::string& signal) const;
  // Drops every connection (their receivers are released) and lets running loops return; later
  // loops return at once.
  void end();

 private:
  mutable std::mutex mutex_;
  std::vector<hostConnectionS> connections_;
  int32_t endsDue_ = 0;
  bool ended_ = false;
};
