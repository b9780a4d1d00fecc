// One run of the host: the engine of an installation tree, the host's services, the plug-in
// modules of the bin folder. Messages go to standard output, errors to standard error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostPtr.h"
#include "hostSimulation.h"
#include "quilcore/mzIComEngine.h"
#include "quilcore/quilcoreEngineControl.h"

class zentrovaHostC {
 public:
  ~zentrovaHostC();

  // Loads the core library of the tree and starts its engine. False with a message when the
  // tree has no core library or the engine does not start.
  bool start(const std::string& installation);
  // Registers the host's services as running objects.
  bool registerServices();
  // Reads the host script and registers its objects and classes with the running engine; its
  // rules that fire at start are due from now on. False with a message when the script is not
  // valid or the tree store is missing.
  bool startSimulation(const std::string& scriptPath);
  // The simulated host, or null before startSimulation.
  hostSimulationC* simulation() const { return simulation_.get(); }
  // Waits for the due call-backs and writes the journal; false with a message when it cannot.
  bool writeJournal(const std::string& path);
  const quilcoreEngineControlS* control() const { return control_; }
  // The plug-in modules of the bin folder (file names, sorted): every ".so" that is not one of
  // the outside libraries (their names begin with "Quil") or the Windows stand-in's quilwin32sys.so.
  std::vector<std::string> pluginModules() const;
  // Loads each module; false when one is missing, fails to load or does not attach to the
  // engine while it loads (the others are loaded). A module that does not attach is named with
  // the reason on standard error and stays loaded until unloadModules.
  bool loadModules(const std::vector<std::string>& names);
  // Creates an object of the class through the engine; false when the engine cannot.
  bool createObject(const std::string& className);
  // Stops the engine (server done of every module).
  void stop();
  // Unloads the modules in the reverse load order, then revokes the services.
  void unloadModules();

  const std::string& binFolder() const { return binFolder_; }

 private:
  struct moduleS {
    std::string name;
    void* handle;
  };

  // Whether the journal from line journalFrom on shows the module asking for the engine.
  bool askedForEngine(size_t journalFrom, const std::string& name) const;
  // Why a loaded module of the bin folder did not attach: no engine (its core library is missing,
  // cannot be loaded, or is not the host's) or no module list (it is no plug-in module).
  std::string attachFailure(bool askedEngine) const;
  // The core library a module of the bin folder loads, as its base library resolves it.
  std::string coreLibraryOfModule() const;
  // The tree store of the bin folder, loaded on first use; null when it cannot be had.
  IMetaTreeApi* treeStore();

  std::string binFolder_;
  std::string corePath_;
  void* core_ = nullptr;
  IMetaTreeApi* store_ = nullptr;
  const quilcoreEngineControlS* control_ = nullptr;
  hostPtrT<mzIComEngine> engine_;
  std::vector<moduleS> modules_;
  std::vector<uint32_t> serviceCookies_;
  std::unique_ptr<hostSimulationC> simulation_;
};

// The installation tree the running program lies in (its bin folder's grandparent's parent), or
// empty when the program's own path cannot be read.
std::string hostOwnInstallation();
