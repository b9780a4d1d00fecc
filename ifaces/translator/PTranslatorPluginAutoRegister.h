// The static registration of a library's translator plug-in class T: one instance per plug-in
// library, a server-state listener of priority -1000, so it runs after the library's translations
// and proxy classes are known. Server init creates one T, keeps it as mzIUnknown and registers it
// under its class name with the host's format manager ("zkttools.geoformatmgr"); server done
// unregisters it and lets both go. Without a format manager the object is made but not
// registered. An exception from T's constructor passes out of serverInit to the engine.
//
// A library builds it through translatorPluginStart (translatorPluginStart.h), which also attaches
// the library to the engine.
#pragma once

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComServerState.h"
#include "QuilCore/loader/mzComString.h"
#include "translator/mzITranslatorRegistry.h"

// The engine class of the host's format manager.
inline constexpr const char* translatorRegistryClass = "zkttools.geoformatmgr";

template <class T>
class PTranslatorPluginAutoRegister : public mzComServerStateEventC {
 public:
  static constexpr int32_t listenerPriority = -1000;

  // name: the plug-in class name, a static text.
  explicit PTranslatorPluginAutoRegister(const char* name)
      : mzComServerStateEventC(listenerPriority), className(name) {
    init();
  }
  ~PTranslatorPluginAutoRegister() override {
    plugin.detach();
    registry.detach();
  }
  PTranslatorPluginAutoRegister(const PTranslatorPluginAutoRegister&) = delete;
  PTranslatorPluginAutoRegister& operator=(const PTranslatorPluginAutoRegister&) = delete;

  int serverInit() override {
    // T derives mzComBaseC, whose operator new is the core allocator's. held keeps the new object
    // (count 0) alive until plugin holds its only reference.
    const mzComPtrC held((new T)->getIUnknown());
    if (!held.isValid() || held->queryInterface(mzIUnknown::iid(), plugin) != 0) plugin.detach();
    mzComPtrC created;
    if (mzComCreateObject(translatorRegistryClass, mzITranslatorRegistry::iid(), created) != 0)
      created.detach();
    registry = mzComPtrT<mzITranslatorRegistry>(created);
    if (registry.isValid()) {
      mzComStringC name(className);
      (void)registry->registerPlugin(plugin, name, className);
    }
    return 0;
  }

  int serverDone() override {
    if (registry.isValid()) (void)registry->unregisterPlugin(plugin);
    // The object goes unless the host still holds it.
    plugin.detach();
    registry.detach();
    return 0;
  }

  // The plug-in object while it exists: empty before server init and after server done.
  mzComPtrC plugin;
  // The format manager's registry; empty when there is none.
  mzComPtrT<mzITranslatorRegistry> registry;
  const char* className;
};
