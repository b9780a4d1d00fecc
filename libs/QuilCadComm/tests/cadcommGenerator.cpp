// A generator-style program for the tests: it runs the simulated host in-process, then starts the
// communication layer, binds a CAD application proxy ("testcad"), runs the host's service loop
// and ends the layer, as a generator does around its job. What it observes goes to standard
// the file OBSERVED, one line each (standard output is the host's); the host's journal to the
// file JOURNAL.
//
//   cadcomm_generator INSTALLATION SCRIPT JOURNAL OBSERVED [--no-proxy] [--extra-attach]
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "QuilCadComm/QuilCadComm.h"
#include "QuilCadComm/cadApplicationProxy.h"
#include "QuilCadComm/userMessages.h"
#include "QuilCore/loader/mzComEngine.h"
#include "testCadProxy.h"
#include "zentrova/zentrovaHost.h"

namespace {

const std::thread::id mainThread = std::this_thread::get_id();
FILE* observed = nullptr;

void say(const std::string& line) {
  std::fprintf(observed, "%s\n", line.c_str());
  std::fflush(observed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(
        stderr,
        "usage: cadcomm_generator INSTALLATION SCRIPT JOURNAL OBSERVED [--no-proxy] [--extra-attach]\n");
    return 2;
  }
  observed = std::fopen(argv[4], "w");
  if (!observed) return 2;
  bool withProxy = true;
  bool extraAttach = false;
  for (int k = 5; k < argc; ++k) {
    const std::string option = argv[k];
    withProxy = withProxy && option != "--no-proxy";
    extraAttach = extraAttach || option == "--extra-attach";
  }
  zentrovaHostC host;
  if (!host.start(argv[1]) || !host.startSimulation(argv[2])) return 2;
  bool ok = true;
  {
    // A name of an earlier registration, which a refused binding keeps.
    QuilCadComm::setApplicationName(mzComStringC("earlier"));
    say(std::string("init ") + (QuilCadComm::QuilCadCommInit(1) ? "1" : "0"));
    mzComPtrC proxy;
    // Tells each lifecycle call and the thread it runs on.
    const auto tell = [](const char* name) {
      say(std::string("lifecycle ") + name + (std::this_thread::get_id() == mainThread ? " main" : " other"));
    };
    if (withProxy)
      proxy = mzComPtrC(static_cast<proxyObjectC*>(new testCadProxyC(tell))->getControllingObject());
    const bool bound =
        QuilCadComm::bindToApplication(proxy, mzComStringC("testcad"), mzComStringC("1.0 Build 7"));
    say(std::string("bind ") + (bound ? "1" : "0"));
    say(std::string("bound ") + (QuilCadComm::isBound() ? "1" : "0"));
    say("name " + QuilCadComm::applicationName().toStdString());
    const mzIDispatchC& pointer = QuilCadComm::applicationPointer().get();
    say(std::string("pointer ") + (!pointer.isValid()                               ? "empty"
                                   : pointer.iface() == mzIDispatchC(proxy).iface() ? "proxy"
                                                                                    : "other"));
    say("serviceLoop " + std::to_string(QuilCadComm::serviceLoop()));
    int32_t connections = -1;
    const int32_t counted = QuilCadComm::getExternalConnectionCount(connections);
    say("externalConnectionCount " + std::to_string(counted) + " " + std::to_string(connections));
    if (extraAttach) (void)mzComInitialize(1);  // another attach of the process, which stays
    const bool last = QuilCadComm::QuilCadCommTerm();
    say(std::string("term ") + (last ? "1" : "0"));
    if (extraAttach) say(std::string("term ") + (QuilCadComm::QuilCadCommTerm() ? "1" : "0"));
  }
  ok = host.writeJournal(argv[3]) && ok;
  host.stop();
  host.unloadModules();
  ok = std::fclose(observed) == 0 && ok;
  return ok ? 0 : 1;
}
