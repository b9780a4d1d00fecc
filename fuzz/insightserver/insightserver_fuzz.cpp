// Any text as an Insight server file of the Solid Edge stand-in: reading it answers 0 or 1, never
// a crash; a server it reads writes to a file that reads and writes again to the same bytes.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cad/solidedge/seControl.h"
#include "win32/comutil.h"
#include "win32/objbase.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The run's own folder, removed at exit.
std::string folder() {
  struct madeS {
    std::string path;
    ~madeS() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const madeS made = [] {
    char pattern[] = "/tmp/quil-insightserver-fuzz-XXXXXX";
    check(mkdtemp(pattern) != nullptr);
    return madeS{pattern};
  }();
  return made.path;
}

// The control table of the installed module, with a running application made once.
const seControlS& control() {
  static const seControlS* held = [] {
    (void)setenv("TAVORIN", QUIL_INST_DIR, 0);
    check(SUCCEEDED(CoInitialize(nullptr)));
    void* module = dlopen(QUIL_INST_DIR "/cad/solidedge/solidedge.so", RTLD_NOW);
    check(module != nullptr);
    using getT = HRESULT(REFCLSID, REFIID, void**);
    auto* get = reinterpret_cast<getT*>(dlsym(module, "DllGetClassObject"));
    constexpr CLSID application{0x1A2B3C4D, 0x5E6F, 0x4071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
    IClassFactory* factory = nullptr;
    check(get && get(application, IID_IClassFactory, reinterpret_cast<void**>(&factory)) == S_OK);
    IDispatch* app = nullptr;
    check(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&app)) == S_OK);
    factory->Release();
    auto* table = reinterpret_cast<quilSolidEdgeControlF*>(dlsym(module, "quilSolidEdgeControl"));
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
