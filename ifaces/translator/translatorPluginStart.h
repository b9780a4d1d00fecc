// The static start of a translator plug-in library, one line at namespace scope of the library:
//   const int pluginStarted = translatorPluginStart<PRaster2DPlugin>("PRaster2DPlugin", &ownCleanUp);
// At library load it builds the library's one registration object (Registration, by default
// PTranslatorPluginAutoRegister<T>, once: a guard flag), registers its destruction for the unload,
// obtains the engine once (which attaches the library; a running engine calls server init at
// once) and releases that reference; then it registers the unload handler that runs the library's
// cleanup callbacks (mzRunGlobalCleanupFor with an address inside the library) and, when given,
// the library's own clean-up hook (such as the image library's). Its result, always 0, is what the
// caller keeps library-wide. At unload the hooks run in this order: the own clean-up hook, the
// cleanup callbacks (their engine release stops the library's listeners), the registration
// object's destruction.
//
// Construct the library's other registration objects (mzComAutoResource, mzComAutoTranslator,
// proxy registrations) before this line, so that the engine's first broadcast finds them all.
#pragma once

#include <cstdlib>
#include <new>

#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCore/loader/mzComEngine.h"
#include "translator/PTranslatorPluginAutoRegister.h"

namespace translatorStart {

// The library's one registration object, built in place and destroyed at unload.
template <class Registration>
struct slotT {
  static inline bool built = false;
  static inline bool cleanupHandled = false;
  alignas(Registration) static inline unsigned char storage[sizeof(Registration)];

  static Registration& object() { return *std::launder(reinterpret_cast<Registration*>(storage)); }
  static void destroy() {
    if (!built) return;
    built = false;
    object().~Registration();
  }
  // Runs the cleanup callbacks that lie in this library: this function's own address is inside it.
  static void runCleanups() { mzRunGlobalCleanupFor(reinterpret_cast<const void*>(&runCleanups)); }
};

}  // namespace translatorStart

template <class T, class Registration = PTranslatorPluginAutoRegister<T>>
int translatorPluginStart(const char* className, void (*ownCleanUp)() = nullptr) {
  using slot = translatorStart::slotT<Registration>;
  if (!slot::built) {
    new (slot::storage) Registration(className);
    slot::built = true;
    (void)std::atexit(&slot::destroy);
    mzComPtrT<mzIComEngine> engine;
    (void)mzComGetEngine(engine);
  }
  // The second initialiser: registered after the destruction, so it runs before it.
  if (!slot::cleanupHandled) {
    slot::cleanupHandled = true;
    (void)std::atexit(&slot::runCleanups);
    if (ownCleanUp) (void)std::atexit(ownCleanUp);
  }
  return 0;
}
