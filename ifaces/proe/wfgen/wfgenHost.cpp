// The simulated catalog host of a generator run (wfgenHost.h).
#include "wfgenHost.h"

#include <cstdlib>

#include "zentrova/zentrovaHost.h"

namespace {

std::string setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

wfgenHostC::wfgenHostC() = default;
wfgenHostC::~wfgenHostC() = default;

bool wfgenHostC::start() {
  const std::string script = setting("QUIL_HOST_SCRIPT");
  if (script.empty() || running_) return running_;
  std::string installation = setting("TAVORIN");
  if (installation.empty()) installation = hostOwnInstallation();
  host_ = std::make_unique<zentrovaHostC>();
  // The host's services and its format manager's class, as the host program registers them before
  // its script (the generator's translator plug-in registers with that format manager).
  running_ = host_->start(installation) && host_->registerServices() && host_->startSimulation(script);
  return running_;
}

bool wfgenHostC::finish() {
  const std::string journal = setting("QUIL_HOST_JOURNAL");
  if (!running_ || journal.empty()) return true;
  return host_->writeJournal(journal);
}
