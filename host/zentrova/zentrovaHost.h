// One run of the host: the engine of an installation tree, the host's services, the plug-in
// modules of the bin folder. Messages go to standard output, errors to standard error.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hostFormatManager.h"
#include "hostPtr.h"
#include "hostSimulation.h"
#include "quilcore/mzIComEngine.h"
#include "quilcore/quilcoreEngineControl.h"
#include "quilcore/quilcoreLogControl.h"

// A module fails, besides when it does not load or attach, when it logs a fault: an exception
// that its code stopped where it would have left the module (an exception entry made inside a
// handler, quilcoreLogControl.h). The host names each fault of a module with what the host was
// doing ("zentrova: m.so failed while loading: text") and goes on with the other modules.
class zentrovaHostC {
 public:
  ~zentrovaHostC();

  // Loads the core library of the tree and starts its engine; follows the modules' faults from
  // here on. False with a message when the tree has no core library or the engine does not start.
  bool start(const std::string& installation);
  // Registers the host's services as running objects and its format manager's class.
  bool registerServices();
  // Reads the host script and registers its objects and classes with the running engine; its
  // rules that fire at start are due from now on. False with a message when the script cannot be
  // read or is not valid, or the engine refuses it (*exitStatus 1), or the tree store is missing
  // (2).
  bool startSimulation(const std::string& scriptPath, int* exitStatus = nullptr);
  // Waits until the host script's call-backs due so far have been made; when that takes longer
  // than the wait limit (hostWaitLimitSeconds) it says which one is pending and ends the program
  // with status 1. Nothing to wait for without a simulation.
  void waitForCallbacks();
  // The simulated host, or null before startSimulation.
  hostSimulationC* simulation() const { return simulation_.get(); }
  // Waits for the due call-backs and writes the journal; false with a message when it cannot.
  bool writeJournal(const std::string& path);
  const quilcoreEngineControlS* control() const { return control_; }
  // The plug-in modules of the bin folder (file names, sorted): every ".so" that is not one of
  // the outside libraries (their names begin with "Quil") or the Windows stand-in's quilwin32sys.so.
  std::vector<std::string> pluginModules() const;
  // Loads each module; false when one is missing, fails to load, does not attach to the engine
  // or logs a fault while it loads (the others are loaded). A module that does not attach is
  // named with the reason on standard error; every loaded module stays until unloadModules.
  bool loadModules(const std::vector<std::string>& names);
  // Creates an object of the class through the engine; false when the engine cannot.
  bool createObject(const std::string& className);
  // Names the faults the modules logged since the last report as failures while doing the given
  // thing ("running"); false when there were any.
  bool reportFaults(const char* doing);
  // Stops the engine (server done of every module); false when a module logs a fault meanwhile.
  bool stop();
  // Unloads the modules in the reverse load order, then revokes the services; false when a
  // module logs a fault while it is unloaded.
  bool unloadModules();

  const std::string& binFolder() const { return binFolder_; }
  // The translator plug-ins registered with the format manager; null before start.
  hostFormatRegistryC* formats() const { return formats_.get(); }
  // The tree store of the bin folder, loaded on first use; null when it cannot be had.
  IMetaTreeApi* store() { return treeStore(); }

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
  // The log service's fault observer.
  static void noteFault(void* context, const char* module, const char* description);

  std::string binFolder_;
  std::string corePath_;
  void* core_ = nullptr;
  IMetaTreeApi* store_ = nullptr;
  const quilcoreEngineControlS* control_ = nullptr;
  const quilcoreLogControlS* logControl_ = nullptr;
  mzComPtrT<mzIComEngine> engine_;
  std::vector<moduleS> modules_;
  std::vector<uint32_t> serviceCookies_;
  std::unique_ptr<hostFormatRegistryC> formats_;
  uint32_t formatClassCookie_ = 0;
  std::unique_ptr<hostSimulationC> simulation_;
  // Faults not yet reported, in the order they came, with the module's file name.
  std::mutex faultsMutex_;
  std::vector<std::pair<std::string, std::string>> faults_;
};

// Once the program has started (before a module is loaded): a fatal signal (a crash, an abort)
// writes one line to standard error naming what the host was doing ("zentrova: m.so crashed while
// loading (signal SIGSEGV)"), after the crash handlers of the loaded modules, and the process
// still ends by the signal.
void hostReportCrashes();

// The installation tree the running program lies in (its bin folder's grandparent's parent), or
// empty when the program's own path cannot be read.
std::string hostOwnInstallation();
