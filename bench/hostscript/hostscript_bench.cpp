// Starting the simulated host from a host script of 5,000 and 50,000 objects, each a running
// object of its own (read, checked, registered with the engine, then revoked), beside a plain
// baseline doing the same job: the same file read through the tree store, each object's NAME and
// RUNNING taken into a std::unordered_map, one object registered with the engine under each
// running name and revoked. The counter host/plain is the host's time over the baseline's in the
// same iteration; it stays the same at both sizes when the host's work grows with the script
// as the baseline's does. Run with TAVORIN=<build>/inst.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComPtr.h"
#include "benchRatio.h"
#include "zentrova/zentrovaHost.h"

namespace fs = std::filesystem;

namespace {

std::string installation() {
  const char* tree = std::getenv("TAVORIN");
  return tree && *tree ? tree : QUIL_INST_DIR;
}

// The script of that many running objects, written once per size.
fs::path script(size_t objects) {
  const fs::path path = fs::temp_directory_path() / ("hostscript-bench-" + std::to_string(getpid()) + "-" +
                                                     std::to_string(objects) + ".psx");
  if (fs::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < objects; ++i)
    out << "OBJECT( NAME(\"object" << i << "\") RUNNING(\"iface.bench." << i << "\") )\n";
  return path;
}

IMetaTreeApi* treeStore() {
  static IMetaTreeApi* store = [] {
    void* library = dlopen((installation() + "/bin/x86/64/QuilMetaApi.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto getter =
        library ? reinterpret_cast<getIMetaTreeApiFn*>(dlsym(library, "getIMetaTreeApi")) : nullptr;
    IMetaTreeApi* api = nullptr;
    return getter && getter(&api) == 0 ? api : nullptr;
  }();
  return store;
}

// The plain baseline: read, map the names, register and revoke one object per running name.
void plainStart(IMetaTreeApi& store, const quilcoreEngineControlS& control, const fs::path& path,
                mzIUnknown* object) {
  metaTreePtrT first = nullptr;
  if (store.readFile(path.c_str(), &first) != 0) return;
  std::unordered_map<std::string, std::string> running;
  for (metaTreePtrT node = first; node;) {
    std::string name, runningName;
    metaTreePtrT part = nullptr;
    for ((void)store.getFirstChild(node, &part); part;) {
      std::string key;
      metaTreePtrT value = nullptr;
      (void)store.getKeyText(part, &key);
      (void)store.getFirstChild(part, &value);
      (void)store.getStringText(value, key == "NAME" ? &name : &runningName);
      metaTreePtrT next = nullptr;
      (void)store.getNextSibling(part, &next);
      part = next;
    }
    running.emplace(std::move(name), std::move(runningName));
    metaTreePtrT next = nullptr;
    (void)store.getNextSibling(node, &next);
    (void)store.releaseNode(node);
    node = next;
  }
  std::vector<uint32_t> cookies;
  cookies.reserve(running.size());
  for (const auto& entry : running) {
    uint32_t cookie = 0;
    if (control.registerRunningObject(entry.second.c_str(), object, &cookie) == 0) cookies.push_back(cookie);
  }
  for (uint32_t cookie : cookies) (void)control.revokeRunningObject(cookie);
}

double secondsOf(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

void BM_StartHostScriptOfRunningObjects(benchmark::State& state) {
  const size_t objects = static_cast<size_t>(state.range(0));
  zentrovaHostC host;
  IMetaTreeApi* store = treeStore();
  if (!store || !host.start(installation())) {
    state.SkipWithError("no installation tree (set TAVORIN=<build>/inst)");
    return;
  }
  // The engine's journal is not printed, and emptied between the iterations.
  host.control()->setJournalObserver(nullptr, nullptr);
  const fs::path path = script(objects);
  const mzComPtrC object((new mzComBaseC)->getIUnknown());
  double hostSeconds = 0;
  double plainSeconds = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    if (!host.startSimulation(path.string())) state.SkipWithError("the script does not start");
    (void)host.unloadModules();  // revokes the script's objects
    const auto hosted = std::chrono::steady_clock::now();
    plainStart(*store, *host.control(), path, object.iface());
    const auto plain = std::chrono::steady_clock::now();
    hostSeconds += secondsOf(hosted - started);
    plainSeconds += secondsOf(plain - hosted);
    state.SetIterationTime(secondsOf(hosted - started));
    host.control()->clearJournal();
  }
  (void)host.stop();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["host/plain"] = plainSeconds > 0 ? hostSeconds / plainSeconds : 0;
  state.counters["plain_ms"] = plainSeconds * 1000 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_StartHostScriptOfRunningObjects)
    ->Arg(5000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int status = benchratio::runBenchmarks(argc, argv);
  for (size_t objects : {size_t{5000}, size_t{50000}}) fs::remove(script(objects));
  return status;
}
