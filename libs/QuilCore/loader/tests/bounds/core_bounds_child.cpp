// The child program of the boundary tests of the core library's services; it carries its own copy
// of the base library and finds the core through TAVORIN.
//   core_bounds_child log <text>...             one failure entry per text on a channel of the
//                                               core's log service; exit 0
//   core_bounds_child resolve <module file> <text>
//                                               has the core read start.env climbing from the
//                                               module file's folder and prints the text resolved
//                                               by the core from every source; exit 0 (1 without
//                                               the core)
#include <cstdio>
#include <cstring>
#include <string>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCadSystem/mzEnv.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzResolveText.h"
#include "quilcore/quilcoreResolverControl.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "log") == 0) {
    static StaticLogger channel("tavorin.tests.bounds");
    for (int i = 2; i < argc; ++i) {
      channel.entry(mzLogLevelFailure, __PRETTY_FUNCTION__, [&] { return mzComStringC(argv[i], -1); });
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "resolve") == 0) {
    void* control = nullptr;
    if (!getCoreProcAddress("quilcoreResolverControl", &control)) return 1;
    reinterpret_cast<quilcoreResolverControlF>(control)()->reloadStartEnvFrom(
        mzEnvRules::wideFromLocal(argv[2]).c_str());
    const mzComStringC resolved = mzResolveText(mzComStringC(argv[3], -1), mzEnvSourceAllBits);
    std::printf("%s\n", mzEnvRules::localFromWide(resolved.toStdWString()).c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: core_bounds_child log <text>... | resolve <module file> <text>\n");
  return 2;
}
