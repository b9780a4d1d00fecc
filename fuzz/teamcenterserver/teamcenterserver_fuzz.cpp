// Any text as a Teamcenter server file of the Solid Edge stand-in: reading it answers 0 or 1,
// never a crash; a server it reads writes to a file that reads and writes again to the same bytes.
#include "seFuzzServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return sefuzz::serverRoundTrip(data, size, "teamcenterserver-fuzz", ".teamcenter",
                                 &seControlS::readTeamcenter, &seControlS::writeTeamcenter);
}
