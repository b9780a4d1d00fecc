#include "zentrovaHost.h"

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QuilCore/loader/mzIIDS.h"
#include "hostCore.h"
#include "hostOptions.h"
#include "hostServices.h"
#include "hostString.h"
#include "quilcore/mzIComEngineFactory.h"
#include "quilcore/mzIResolverService.h"

namespace {

constexpr const char* binSubfolder = "/bin/x86/64";
constexpr const char* coreLibrary = "QuilCore.so";
constexpr const char* treeStoreLibrary = "QuilMetaApi.so";
// Where a module's base library looks for the core library, and the sources it asks (all).
constexpr const char* moduleBinFolder = "$TAVORIN/bin/$OSNAME/$OSSIZE";
constexpr uint32_t everySource = 127;

bool isFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void printJournalLine(void*, const char* line) {
  std::printf("  engine: %s\n", line);
  std::fflush(stdout);
}

// What the host is doing, for the line of a crash: "zentrova: m.so crashed while loading".
char crashLine[512] = "zentrova: crashed";

void noteActivity(const std::string& what) {
  std::snprintf(crashLine, sizeof crashLine, "zentrova: %s", what.c_str());
}

void clearActivity() { noteActivity("crashed"); }

constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Only calls that are safe in a signal handler.
void onCrash(int signal, siginfo_t* info, void*) {
  const char* name = sigabbrev_np(signal);
  char line[600];
  size_t length = 0;
  auto put = [&](const char* text) {
    for (; *text && length < sizeof line - 1; ++text) line[length++] = *text;
  };
  put(crashLine);
  put(" (signal SIG");
  put(name ? name : "?");
  put(")\n");
  (void)!write(STDERR_FILENO, line, length);
  // The default disposition ends the process: a fault repeats when the interrupted instruction
  // runs again, a sent signal is raised again and arrives once this handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  if (info->si_code <= 0) raise(signal);
}

}  // namespace

void hostReportCrashes() {
  // Installed before any module: the crash handlers the modules install hand the signal on to
  // the disposition they found, this one, once they have logged it.
  struct sigaction action {};
  action.sa_sigaction = &onCrash;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (const int signal : crashSignals) sigaction(signal, &action, nullptr);
}

std::string hostOwnInstallation() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string exe(path, static_cast<size_t>(n));
  // <tree>/bin/x86/64/zentrova
  for (int up = 0; up < 4; ++up) {
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    exe.erase(slash);
  }
  return exe.empty() ? "/" : exe;
}

zentrovaHostC::~zentrovaHostC() {
  if (logControl_) logControl_->setFaultObserver(nullptr, nullptr);
  engine_.detach();
  // The core library stays loaded, and the journal followed, until the process ends: a module
  // that cannot be unloaded at once runs its unload cleanup at the end of the process.
}

bool zentrovaHostC::start(const std::string& installation) {
  binFolder_ = installation + binSubfolder;
  corePath_ = binFolder_ + "/" + coreLibrary;
  const std::string& corePath = corePath_;
  if (!isFile(corePath)) {
    std::fprintf(stderr, "zentrova: no installation tree at %s: %s is missing\n", installation.c_str(),
                 corePath.c_str());
    return false;
  }
  // The modules find the installation through this variable (unless the tree's start.env says
  // otherwise).
  setenv("TAVORIN", installation.c_str(), 1);
  core_ = dlopen(corePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!core_) {
    std::fprintf(stderr, "zentrova: cannot load %s: %s\n", corePath.c_str(), dlerror());
    return false;
  }
  const auto controlExport = reinterpret_cast<quilcoreEngineControlF>(dlsym(core_, "quilcoreEngineControl"));
  const auto engineExport = reinterpret_cast<mzComGetEngineRemoteF>(dlsym(core_, "mzComGetEngineRemote"));
  if (!controlExport || !engineExport) {
    std::fprintf(stderr, "zentrova: %s lacks the engine exports\n", corePath.c_str());
    return false;
  }
  control_ = controlExport();
  formats_ = std::make_unique<hostFormatRegistryC>(*control_);
  if (const auto logExport = reinterpret_cast<quilcoreLogControlF>(dlsym(core_, "quilcoreLogControl"))) {
    logControl_ = logExport();
    logControl_->setFaultObserver(&noteFault, this);
  }
  if (engineExport(&engine_) != 0 || !engine_) {
    std::fprintf(stderr, "zentrova: the engine of %s is not available\n", corePath.c_str());
    return false;
  }
  hostBindCore(core_, engine_.iface());
  std::printf("zentrova: installation %s\n", installation.c_str());
  control_->setJournalObserver(&printJournalLine, nullptr);
  if (control_->start() != 0) {
    std::fprintf(stderr, "zentrova: the engine does not start\n");
    return false;
  }
  return true;
}

bool zentrovaHostC::registerServices() {
  // The engine keeps its own reference; this one lets go at the end of the call.
  const mzComPtrT<mzIUnknown> service((new xchgServiceC)->getIUnknown());
  uint32_t cookie = 0;
  if (control_->registerRunningObject(xchgServiceC::runningName, service.iface(), &cookie) != 0) {
    std::fprintf(stderr, "zentrova: cannot register %s\n", xchgServiceC::runningName);
    return false;
  }
  serviceCookies_.push_back(cookie);
  const auto makeManager = [](void* registry, mzComPtrC& out) -> unsigned {
    out.attach((new hostFormatManagerC(*static_cast<hostFormatRegistryC*>(registry)))->getIUnknown());
    return 0;
  };
  if (control_->registerClass(hostFormatManagerName, makeManager, formats_.get(), &formatClassCookie_) != 0) {
    std::fprintf(stderr, "zentrova: cannot register %s\n", hostFormatManagerName);
    return false;
  }
  return true;
}

bool zentrovaHostC::startSimulation(const std::string& scriptPath, int* exitStatus) {
  int ignored = 0;
  int& status = exitStatus ? *exitStatus : ignored;
  IMetaTreeApi* store = treeStore();
  if (!store) {
    // The installation lacks it.
    status = 2;
    std::fprintf(stderr, "zentrova: no tree store to read the host script with\n");
    return false;
  }
  // A file that fails.
  status = 1;
  hostScriptS script;
  std::string error;
  if (!loadHostScript(*store, scriptPath, script, error)) {
    std::fprintf(stderr, "zentrova: host script %s\n", error.c_str());
    return false;
  }
  // The script's objects and the host's defaults take the place of the plain services.
  for (uint32_t cookie : serviceCookies_)
    (void)control_->revokeRunningObject(cookie);  // ours, still registered
  serviceCookies_.clear();
  // The script may claim the format manager's class, or name it ABSENT.
  if (formatClassCookie_ != 0 && hostClaimed(script, "", hostFormatManagerName)) {
    (void)control_->revokeClass(formatClassCookie_);  // ours, still registered
    formatClassCookie_ = 0;
  }
  simulation_ = std::make_unique<hostSimulationC>(*store, *control_, std::move(script));
  if (!simulation_->start(error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return false;
  }
  formats_->journalTo(simulation_.get());
  status = 0;
  return true;
}

void zentrovaHostC::waitForCallbacks() {
  if (!simulation_) return;
  const uint32_t limit = hostWaitLimitSeconds();
  std::string step;
  if (simulation_->waitForCallbacks(std::chrono::seconds(limit), step)) return;
  std::fprintf(stderr, "zentrova: timed out after %u s (--wait-limit): %s\n", limit, step.c_str());
  // The host thread may be in a call that never returns: the engine cannot be stopped nor the
  // modules unloaded under it, so the run ends here.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}

bool zentrovaHostC::writeJournal(const std::string& path) {
  if (!simulation_) return false;
  waitForCallbacks();
  std::string error;
  if (!simulation_->writeJournal(path, error)) {
    std::fprintf(stderr, "zentrova: %s\n", error.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> zentrovaHostC::pluginModules() const {
  std::vector<std::string> names;
  DIR* dir = opendir(binFolder_.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".so") != 0) continue;
    // The outside libraries (the U3D SDK's core library among them), and the Windows stand-in's
    // process-wide library, which stands for system libraries that on Windows do not lie in the
    // bin folder; and the report library, which the host links and which never attaches.
    if (name.rfind("Quil", 0) == 0 || name == "IFXCore.so" || name == "quilwin32sys.so" ||
        name == "reportkit.so")
      continue;
    if (isFile(binFolder_ + "/" + name)) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool zentrovaHostC::loadModules(const std::vector<std::string>& names) {
  bool ok = true;
  for (const std::string& name : names) {
    const std::string path = binFolder_ + "/" + name;
    if (!isFile(path)) {
      std::fprintf(stderr, "zentrova: no plug-in module %s in %s\n", name.c_str(), binFolder_.c_str());
      ok = false;
      continue;
    }
    std::printf("zentrova: loading %s\n", name.c_str());
    std::fflush(stdout);
    const int32_t attachedBefore = control_->attachedModules();
    const size_t journalBefore = control_->journalSize();
    noteActivity(name + " crashed while loading");
    // Each module keeps its own copy of the base library: local binding, as the catalog loads them.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    clearActivity();
    const bool clean = reportFaults("loading");
    if (!handle) {
      std::fprintf(stderr, "zentrova: cannot load %s: %s\n", name.c_str(), dlerror());
      ok = false;
      continue;
    }
    modules_.push_back({name, handle});
    if (control_->attachedModules() == attachedBefore) {
      // Loaded, but the engine never got its listener list: nothing of it will run.
      std::fprintf(stderr, "zentrova: %s did not attach to the engine: %s\n", name.c_str(),
                   attachFailure(askedForEngine(journalBefore, name)).c_str());
      ok = false;
      continue;
    }
    if (!clean) {
      ok = false;
      continue;
    }
    std::printf("zentrova: loaded %s\n", name.c_str());
  }
  return ok;
}

bool zentrovaHostC::askedForEngine(size_t journalFrom, const std::string& name) const {
  const std::string line = "mzComGetEngineRemote " + name;
  char buffer[512];
  for (size_t k = journalFrom; k < control_->journalSize(); ++k) {
    if (control_->journalLine(k, buffer, sizeof buffer) && line == buffer) return true;
  }
  return false;
}

std::string zentrovaHostC::attachFailure(bool askedEngine) const {
  if (askedEngine) return "it got the engine but handed it no module list";
  const std::string core = coreLibraryOfModule();
  struct stat theirs;
  struct stat mine;
  if (stat(core.c_str(), &theirs) != 0 || !S_ISREG(theirs.st_mode)) {
    return "no engine (the core library it loads, " + core + ", is missing)";
  }
  if (stat(corePath_.c_str(), &mine) == 0 && mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino) {
    return "no module list (it never asked the engine to attach one: it is not a plug-in module)";
  }
  // Another core library: loaded now if the module took its engine, else it failed to load.
  void* other = dlopen(core.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (other) {
    dlclose(other);
    return "no engine of this host (it attached to the engine of " + core + ")";
  }
  return "no engine (the core library it loads, " + core + ", cannot be loaded)";
}

std::string zentrovaHostC::coreLibraryOfModule() const {
  // A module resolves its bin folder by the rules of the installation variables, climbing for a
  // start.env from its own file. The core's resolver service has the same rules and climbs from
  // the core library's file, which lies in the same bin folder.
  const auto getter = reinterpret_cast<mzGetResolverServiceF>(dlsym(core_, "getResolverService"));
  mzIResolverService* resolver = nullptr;
  hostStringC folder;
  if (!getter || getter(&resolver) != 0 || !resolver ||
      resolver->resolve(hostStringC::fromLocal8Bit(moduleBinFolder).record(), folder.record(), everySource) !=
          0)
    return binFolder_ + "/" + coreLibrary;
  std::string path = folder.toLocal8Bit() + "/" + coreLibrary;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

IMetaTreeApi* zentrovaHostC::treeStore() {
  if (!store_) {
    // Kept loaded, as the core library is.
    void* library = dlopen((binFolder_ + "/" + treeStoreLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto getter =
        library ? reinterpret_cast<getIMetaTreeApiFn*>(dlsym(library, "getIMetaTreeApi")) : nullptr;
    if (!getter || getter(&store_) != 0) store_ = nullptr;
  }
  return store_;
}

bool zentrovaHostC::createObject(const std::string& className) {
  const mzComPtrT<mzIComEngineFactory> factory = hostQuery<mzIComEngineFactory>(engine_.iface());
  if (!factory) {
    std::fprintf(stderr, "zentrova: the engine has no class registry\n");
    return false;
  }
  mzComPtrT<mzIUnknown> object;
  const unsigned status = factory->createObject(0, mzIIDS{className.c_str()}, object);
  if (status != 0 || !object) {
    std::fprintf(stderr, "zentrova: cannot create %s (status %u)\n", className.c_str(), status);
    return false;
  }
  std::printf("zentrova: created %s\n", className.c_str());
  return true;
}

void zentrovaHostC::noteFault(void* context, const char* module, const char* description) {
  auto* host = static_cast<zentrovaHostC*>(context);
  std::lock_guard<std::mutex> lock(host->faultsMutex_);
  host->faults_.emplace_back(module, description);
}

bool zentrovaHostC::reportFaults(const char* doing) {
  std::vector<std::pair<std::string, std::string>> faults;
  {
    std::lock_guard<std::mutex> lock(faultsMutex_);
    faults.swap(faults_);
  }
  for (const auto& [module, description] : faults)
    std::fprintf(stderr, "zentrova: %s failed while %s: %s\n", module.c_str(), doing, description.c_str());
  return faults.empty();
}

bool zentrovaHostC::stop() {
  // The receivers of the application's signals belong to modules that go next.
  if (simulation_) simulation_->endApplication();
  if (!control_ || !control_->isRunning()) return true;
  const bool clean = reportFaults("running");
  noteActivity("crashed while the engine stopped");
  control_->stop();
  clearActivity();
  return reportFaults("the engine stopped") && clean;
}

bool zentrovaHostC::unloadModules() {
  bool ok = reportFaults("running");
  // The plug-ins a module did not unregister, and the modules' objects the script's objects keep
  // from calls, are let go while their code is still there.
  if (formats_) {
    formats_->clear();
    formats_->journalTo(nullptr);
  }
  if (simulation_) simulation_->dropKeptValues();
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) {
    std::printf("zentrova: unloading %s\n", it->name.c_str());
    std::fflush(stdout);
    noteActivity(it->name + " crashed while unloading");
    dlclose(it->handle);
    clearActivity();
    ok = reportFaults("unloading") && ok;
    std::printf("zentrova: unloaded %s\n", it->name.c_str());
  }
  modules_.clear();
  if (simulation_) simulation_->revoke();
  for (uint32_t cookie : serviceCookies_) control_->revokeRunningObject(cookie);
  serviceCookies_.clear();
  if (formatClassCookie_ != 0) (void)control_->revokeClass(formatClassCookie_);
  formatClassCookie_ = 0;
  return ok;
}
