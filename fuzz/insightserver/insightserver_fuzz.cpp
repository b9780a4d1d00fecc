// Any text as an Insight server file of the Solid Edge stand-in: reading it answers 0 or 1, never
// a crash; a server it reads writes to a file that reads and writes again to the same bytes.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "cad/solidedge/seControl.h"
#include "seFuzzStandin.h"

namespace {

using sefuzz::check;

std::string folder() { return sefuzz::runFolder("insightserver-fuzz"); }

// The control table of the installed module, with a running application made once.
const seControlS& control() {
  static const seControlS* held = [] {
    (void)sefuzz::newApplication();
    auto* table =
        reinterpret_cast<quilSolidEdgeControlF*>(dlsym(sefuzz::standinModule(), "quilSolidEdgeControl"));
    check(table != nullptr);
    // The journal is not needed: the runs only read and write servers.
    table()->setJournalOn(0);
    return table();
  }();
  return *held;
}

std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = folder() + "/input.insight", first = folder() + "/first.insight",
                    second = folder() + "/second.insight";
  std::ofstream(input, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const int32_t read = control().readInsight(input.c_str());
  check(read == 0 || read == 1);
  if (read != 0) return 0;
  check(control().writeInsight(first.c_str()) == 0);
  check(control().readInsight(first.c_str()) == 0);
  check(control().writeInsight(second.c_str()) == 0);
  check(contentsOf(first) == contentsOf(second));
  return 0;
}
