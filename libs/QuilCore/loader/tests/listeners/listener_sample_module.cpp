// A plug-in module with four static listeners (priorities 0, 100, 100, -1000, in that order of
// construction). Each prints and records "init <priority>" or "done <priority>". It exports test
// hooks only (a real plug-in exports nothing): its list, as the engine is handed it at attach,
// the two module broadcasts, and the record.
#include <cstdio>
#include <string>

#include "QuilCore/loader/mzComServerState.h"

#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string& record() {
  static std::string text;
  return text;
}

class PrintingListener : public mzComServerStateEventC {
 public:
  explicit PrintingListener(int32_t priority) : mzComServerStateEventC(priority) { init(); }
  int serverInit() override { return note("init"); }
  int serverDone() override { return note("done"); }

 private:
  int note(const char* what) {
    const std::string line = std::string(what) + " " + std::to_string(priority()) + "\n";
    std::fputs(line.c_str(), stdout);
    record() += line;
    return 0;
  }
};

PrintingListener listenerAt0(0);
PrintingListener firstAt100(100);
PrintingListener secondAt100(100);
PrintingListener listenerAtMinus1000(-1000);

}  // namespace

SAMPLE_EXPORT mzComServerStateListS* sampleServerStateList() { return mzComModuleServerStateList(); }
SAMPLE_EXPORT void sampleServerInit() { mzComModuleServerInit(); }
SAMPLE_EXPORT void sampleServerDone() { mzComModuleServerDone(); }
SAMPLE_EXPORT const char* sampleRecord() { return record().c_str(); }
SAMPLE_EXPORT void sampleClearRecord() { record().clear(); }
