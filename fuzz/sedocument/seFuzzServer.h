// Shared by the fuzz targets of the Solid Edge stand-in's document-management server files: any
// text as such a file, read through the installed module's control table, answers 0 or 1 and never
// crashes; a server it reads writes to a file that reads and writes again to the same bytes.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "cad/solidedge/seControl.h"
#include "seFuzzStandin.h"

namespace sefuzz {

// The control table of the installed module, with a running application made once.
inline const seControlS& serverControl() {
  static const seControlS* held = [] {
    (void)newApplication();
    auto* table = reinterpret_cast<quilSolidEdgeControlF*>(dlsym(standinModule(), "quilSolidEdgeControl"));
    check(table != nullptr);
    // The journal is not needed: the runs only read and write servers.
    table()->setJournalOn(0);
    return table();
  }();
  return *held;
}

inline std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One run on the input: folder the run's folder name, extension the files' (".insight").
inline int serverRoundTrip(const uint8_t* data, size_t size, const char* folderName, const char* extension,
                           int32_t (*const seControlS::*read)(const char*),
                           int32_t (*const seControlS::*write)(const char*)) {
  const std::string folder = runFolder(folderName);
  const std::string input = folder + "/input" + extension, first = folder + "/first" + extension,
                    second = folder + "/second" + extension;
  std::ofstream(input, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const seControlS& control = serverControl();
  const int32_t status = (control.*read)(input.c_str());
  check(status == 0 || status == 1);
  if (status != 0) return 0;
  check((control.*write)(first.c_str()) == 0);
  check((control.*read)(first.c_str()) == 0);
  check((control.*write)(second.c_str()) == 0);
  check(contentsOf(first) == contentsOf(second));
  return 0;
}

}  // namespace sefuzz
