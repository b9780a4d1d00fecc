/*
 * Matches names against the application object and its members, and carries out the actions behind
 * those members. The static functions only look up and compare names; the rest works on state
 * guarded by one mutex: the connection list, a count of ends due and an ended flag. A running loop
 * alternates between checking that state and processing events, so endLoop and end stop it by
 * changing the state under the lock, from another thread or from a call the loop itself runs. Once
 * end has run the flag stays set, so later connections are not kept.
 */
#include "hostApplication.h"

#include "hostCore.h"

namespace {

// The members the host gives the application: the loops take no arguments, the count is read.
const hostMemberS applicationMembers[] = {
    {"connectsignal", hostMemberMethod, 3, -1, {}},
    {"ServiceLoop", hostMemberMethod, 0, -1, {}},
    {"EventLoop", hostMemberMethod, 0, -1, {}},
    {"externalConnectionCount", hostMemberGet, 0, -1, {}},
};

}  // namespace

bool hostApplicationC::isApplication(const hostObjectS& object) {
  return hostLower(object.running) == hostLower(hostApplicationName) ||
         hostLower(object.className) == hostLower(hostApplicationName);
}

const hostMemberS* hostApplicationC::member(const std::string& name) {
  for (const hostMemberS& candidate : applicationMembers) {
    if (hostLower(candidate.name) == hostLower(name)) return &candidate;
  }
  return nullptr;
}

std::vector<std::string> hostApplicationC::otherNames(const std::string& running) {
  // The match is exact here, unlike in isApplication: "Zentrova.application" yields
  // "zkttools.application" and "zentrova.application", while the small-letter form yields nothing.
  if (running != hostApplicationName) return {};
  std::vector<std::string> names{hostApplicationAlias};
  if (hostLower(running) != running) names.push_back(hostLower(running));
  return names;
}

bool hostApplicationC::readsApplication(const hostObjectS& object, const std::string& member,
                                        unsigned flags) {
  return flags == hostMemberGet && hostLower(object.className) == hostComProxyClass &&
         hostLower(member) == hostLower(hostApplicationName);
}

bool hostApplicationC::isLoop(const std::string& name) {
  const std::string key = hostLower(name);
  return key == "serviceloop" || key == "eventloop";
}

void hostApplicationC::answer(const std::string& name, const hostVariantListC& arguments, bool scripted,
                              hostVariantC& result) {
  const std::string key = hostLower(name);
  if (key == "connectsignal") {
    hostConnectionS connection;
    connection.signal = arguments.at(0).toString().toStdString();
    connection.receiver = arguments.at(1).toDispatch();
    connection.method = arguments.at(2).toString().toStdString();
    if (connection.receiver) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!ended_) connections_.push_back(std::move(connection));
    }
    // True even when the receiver was null or the host had ended and nothing was kept.
    if (!scripted) result = hostVariantC(true);
  } else if (key == "externalconnectioncount") {
    if (!scripted) result = hostVariantC(int32_t{0});
  }
}

void hostApplicationC::runLoop() {
  for (;;) {
    {
      // The lock's scope closes before events are processed, since a call run there may need the
      // same mutex, for instance through endLoop.
      std::lock_guard<std::mutex> lock(mutex_);
      if (ended_) return;
      if (endsDue_ > 0) {
        // Ends are counted, so one requested before a loop starts makes the next loop return
        // without processing events.
        --endsDue_;
        return;
      }
    }
    // Without an engine there is nothing to wait for; the slice still bounds the wait.
    (void)hostProcessEvents(100);
  }
}

void hostApplicationC::endLoop() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++endsDue_;
}

std::vector<hostConnectionS> hostApplicationC::connections(const std::string& signal) const {
  std::vector<hostConnectionS> out;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const hostConnectionS& connection : connections_) {
    if (connection.signal == signal) out.push_back(connection);
  }
  return out;
}

void hostApplicationC::end() {
  std::vector<hostConnectionS> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    dropped.swap(connections_);
  }
  // Released outside the lock: a receiver's release may call back into the host.
}
