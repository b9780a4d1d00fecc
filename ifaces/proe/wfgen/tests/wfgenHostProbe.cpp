// A generator-style program for the tests: it runs the generator's host object, attaches to the
// engine as the generator's entry does (QuilCadCommInit with 1), looks for the host's service
// and the online add-in, and ends the communication layer. What it observes goes to the file
// OBSERVED, one line each.
//
//   wfgen_host_probe OBSERVED
#include <cstdio>
#include <string>

#include "QuilCadComm/QuilCadComm.h"
#include "QuilCore/loader/mzComEngine.h"
#include "proe/ProEWildfireGenerator.h"
#include "proe/wfgenHost.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wfgen_host_probe OBSERVED\n");
    return 2;
  }
  FILE* observed = std::fopen(argv[1], "w");
  if (!observed) return 2;
  const auto say = [&](const std::string& line) { std::fprintf(observed, "%s\n", line.c_str()); };
  wfgenHostC host;
  say(std::string("host ") + (host.start() ? "1" : "0"));
  say(std::string("init ") + (QuilCadComm::QuilCadCommInit(1) ? "1" : "0"));
  {
    mzComPtrC service;
    const bool found = mzComGetActiveObjectByName("iface.xchgservice", mzIDispatch::iid(), 2, service) == 0 &&
                       service.isValid();
    say(std::string("xchgservice ") + (found ? "1" : "0"));
    ProEWildfireGenerator generator;
    say("verify " + std::to_string(generator.VerifyOnlinePluginRunning()));
    say(std::string("kept ") + (generator.onlinePlugin().isValid() ? "1" : "0"));
  }
  (void)QuilCadComm::QuilCadCommTerm();
  say(std::string("journal ") + (host.finish() ? "1" : "0"));
  std::fclose(observed);
  return 0;
}
