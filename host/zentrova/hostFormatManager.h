// "zkttools.geoformatmgr": the host's format manager, a class of the host's own in every run
// (unless a host script claims the class or names it ABSENT). Translator plug-ins register their
// plug-in object with it under their class name (mzITranslatorRegistry) when the engine starts
// and unregister it when it stops. Every object made from the class shares the host's one list of
// plug-ins. Each call is journaled in the engine's journal ("zkttools.geoformatmgr:
// registerPlugin NAME") and, while a host script runs, in the host's journal.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "hostComObject.h"
#include "hostVariant.h"
#include "quilcore/quilcoreEngineControl.h"
#include "translator/mzITranslatorRegistry.h"

class hostSimulationC;

inline constexpr const char* hostFormatManagerName = "zkttools.geoformatmgr";

// A registered plug-in: its class name and its object (one reference held).
struct hostPluginS {
  std::string className;
  mzComPtrT<mzIUnknown> object;
};

class hostFormatRegistryC {
 public:
  explicit hostFormatRegistryC(const quilcoreEngineControlS& control) : control_(control) {}

  // The plug-ins registered now, in the order they came.
  std::vector<hostPluginS> plugins() const;
  // A registered plug-in of that class name (with regard to case), or an empty entry.
  hostPluginS find(const std::string& className) const;
  // From now on calls are journaled in the simulation's journal too (null: no longer).
  void journalTo(hostSimulationC* simulation);
  // Lets go of every plug-in still registered (before their modules are unloaded).
  void clear();

  // The calls of the manager objects.
  unsigned add(mzIUnknown* plugin, const std::string& className, const std::string& name);
  unsigned remove(mzIUnknown* plugin);

  // Journals a call of the object's method: line in the engine's journal (after "object: "), the
  // call with its arguments in the simulation's journal while there is one.
  void journal(const char* object, const char* member, const hostVariantListC& arguments, unsigned status,
               const std::string& line);

 private:
  const quilcoreEngineControlS& control_;
  mutable std::mutex mutex_;
  std::vector<hostPluginS> plugins_;
  hostSimulationC* simulation_ = nullptr;
};

class hostFormatManagerC final : public hostUnknownC, public mzITranslatorRegistry {
 public:
  explicit hostFormatManagerC(hostFormatRegistryC& registry) : registry_(registry) {}

  // "mzITranslatorRegistry" besides "mzIUnknown".
  [[nodiscard]] unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override;
  unsigned addRef() override { return hostUnknownC::addRef(); }
  unsigned release() override { return hostUnknownC::release(); }

  // Keeps the plug-in under the class name; a second registration of one object replaces the
  // first. 1 for an empty plug-in.
  unsigned registerPlugin(mzComPtrC& plugin, mzComStringC& className, const char* name) override;
  // Lets the plug-in go; 1 when it is not registered.
  unsigned unregisterPlugin(mzComPtrC& plugin) override;

 private:
  hostFormatRegistryC& registry_;
};
