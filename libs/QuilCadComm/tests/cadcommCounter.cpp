// A program for the tests that counts in a persistent execution counter, as a batch host does
// after each job, with the simulated host in-process.
//
//   cadcomm_counter INSTALLATION SCRIPT FILE TIMES
#include <cstdio>
#include <cstdlib>

#include "QuilCadComm/cadConfig.h"
#include "zentrova/zentrovaHost.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: cadcomm_counter INSTALLATION SCRIPT FILE TIMES\n");
    return 2;
  }
  zentrovaHostC host;
  if (!host.start(argv[1]) || !host.startSimulation(argv[2])) return 2;
  {
    QuilCadComm::PersistentCounterC counter(mzComStringC(argv[3]), mzComStringC("Batchhost"),
                                            mzComStringC("RestartCounter"), 0);
    for (int k = std::atoi(argv[4]); k > 0; --k) counter.incrementExecutionCounter();
  }
  host.stop();
  host.unloadModules();
  return 0;
}
