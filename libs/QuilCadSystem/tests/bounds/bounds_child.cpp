// The child program of the runtime's boundary tests; it carries its own copy of the base library.
//   bounds_child resolve <module file> <text>   reads start.env climbing from the module file's
//                                               folder and prints the text resolved from every
//                                               source; exit 0
//   bounds_child load <installation folder>     takes the folder as TAVORIN and looks up an
//                                               export of the core library: prints "loaded" (exit
//                                               0) or "not loaded: <the loader's reason>" (exit 1)
#include <cstdio>
#include <cstring>
#include <string>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCadSystem/mzEnv.h"
#include "win32/libloader.h"

namespace {

std::wstring wideOf(const char* text) { return mzEnvRules::wideFromLocal(text); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "resolve") == 0) {
    mzEnvReloadStartEnvFrom(wideOf(argv[2]));
    const std::wstring resolved = mzEnvResolve(wideOf(argv[3]), mzEnvSourceAllBits);
    std::printf("%s\n", mzEnvRules::localFromWide(resolved).c_str());
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "load") == 0) {
    mzEnvSetExplicit(L"TAVORIN", wideOf(argv[2]));
    void* slot = nullptr;
    if (getCoreProcAddress("getLogService", &slot)) {
      std::printf("loaded\n");
      return 0;
    }
    std::printf("not loaded: %s\n", win32::libraryLoadStats().lastError.c_str());
    return 1;
  }
  std::fprintf(stderr, "usage: bounds_child resolve <module file> <text> | load <installation folder>\n");
  return 2;
}
