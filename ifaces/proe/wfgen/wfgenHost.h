// The host services of a generator run. A generator program's engine has no host of its own, yet
// the generator calls the host's services ("iface.xchgservice", "iface.metaoptionservice") and its
// global options. So, before the program attaches to the engine, this object runs the simulated
// catalog host in the program's process on the installation tree ($TAVORIN, which the host sets
// for every program it starts, else the program's own tree) with the host script that the setting
// QUIL_HOST_SCRIPT names; after the program has ended the communication layer it writes the
// host's journal to the file QUIL_HOST_JOURNAL names. Without QUIL_HOST_SCRIPT no host starts, and
// the program runs as without a catalog. A program that the host starts inherits both settings.
#pragma once

#include <memory>
#include <string>

class zentrovaHostC;

class wfgenHostC {
 public:
  wfgenHostC();
  ~wfgenHostC();
  wfgenHostC(const wfgenHostC&) = delete;
  wfgenHostC& operator=(const wfgenHostC&) = delete;

  // Starts the host when QUIL_HOST_SCRIPT is set; false when it is not set or the host or its
  // script does not start (named on standard error).
  bool start();
  // Writes the journal to QUIL_HOST_JOURNAL when the host runs and the setting is given; false
  // when it cannot be written (named on standard error).
  bool finish();
  bool running() const { return running_; }

 private:
  std::unique_ptr<zentrovaHostC> host_;
  bool running_ = false;
};
