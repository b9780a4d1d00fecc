// A translator plug-in library started by translatorPluginStart, with an own clean-up hook and a
// cleanup callback; it writes each step of its start and unload into the engine's journal.
#include <string>

#include "../testPlugin.h"
#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCore/loader/tests/engine_modules/engineNote.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translator/translatorPluginStart.h"
#include "translator/translatorQuery.h"

namespace {

void note(const char* text) { engineNote((std::string("startprobe: ") + text).c_str()); }

using probePluginC = testPluginT<false>;

class probeRegistrationC final : public PTranslatorPluginAutoRegister<probePluginC> {
 public:
  explicit probeRegistrationC(const char* name) : PTranslatorPluginAutoRegister(name) {
    note("registration object made");
  }
  ~probeRegistrationC() override {
    note(plugin.isValid() ? "registration object goes holding the plug-in" : "registration object goes");
  }
};

bool cleanupCallback() {
  note("cleanup callback");
  return true;
}

void ownCleanUp() { note("own clean-up"); }

const bool callbackRegistered = [] {
  mzRegisterGlobalCleanup(&cleanupCallback, 10);
  return true;
}();

}  // namespace

extern const int startprobeStarted;
const int startprobeStarted =
    translatorPluginStart<probePluginC, probeRegistrationC>("probePluginC", &ownCleanUp);
