// One run of the host: the engine of an installation tree, the host's services, the plug-in
// modules of the bin folder. Messages go to standard output, errors to standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComPtr.h"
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
  // The plug-in modules of the bin folder (file names, sorted): every ".so" that is not one of
  // the outside libraries (their names begin with "Quil").
  std::vector<std::string> pluginModules() const;
  // Loads each module; false when one is missing or fails to load (the others are loaded).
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

  std::string binFolder_;
  void* core_ = nullptr;
  const quilcoreEngineControlS* control_ = nullptr;
  mzComPtrT<mzIComEngine> engine_;
  std::vector<moduleS> modules_;
  std::vector<uint32_t> serviceCookies_;
};

// The installation tree the running program lies in (its bin folder's grandparent's parent), or
// empty when the program's own path cannot be read.
std::string hostOwnInstallation();
