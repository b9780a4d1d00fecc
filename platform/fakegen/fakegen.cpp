// fakegen: the stand-in for the outside generator programs the launcher plug-ins start. Tests and
// the demo lay it out under the generators' names (bin/x86/64/wfgen5.exe, nxgen_v75.exe, ...);
// it follows the command line of the generator its name gives, writes the result files that
// generator writes, records each run and ends with the exit code it is told. README.md gives the
// variables, the results and the record.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"

namespace {

constexpr const char* storeLibrary = "/bin/x86/64/QuilMetaApi.so";
constexpr auto holdPoll = std::chrono::milliseconds(20);
constexpr auto holdLimit = std::chrono::seconds(300);

IMetaTreeApi* store = nullptr;

void say(const std::string& text) { std::fprintf(stderr, "fakegen: %s\n", text.c_str()); }

std::string causeOf(int error) { return std::error_code(error, std::generic_category()).message(); }

// A node of the store, released with its subtree at the end of the scope unless handed on.
class ownedNodeC {
 public:
  explicit ownedNodeC(metaTreePtrT node = nullptr) : node_(node) {}
  ownedNodeC(const ownedNodeC&) = delete;
  ownedNodeC& operator=(const ownedNodeC&) = delete;
  ~ownedNodeC() {
    if (node_) (void)store->releaseNode(node_);
  }
  metaTreePtrT get() const { return node_; }
  metaTreePtrT* slot() { return &node_; }
  metaTreePtrT release() { return std::exchange(node_, nullptr); }

 private:
  metaTreePtrT node_;
};

const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

bool loadStore() {
  const char* installation = variable("TAVORIN");
  if (!installation) {
    say("TAVORIN is not set: no installation tree, no tree store");
    return false;
  }
  const std::string path = std::string(installation) + storeLibrary;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto getter =
      library ? reinterpret_cast<getIMetaTreeApiFn*>(dlsym(library, "getIMetaTreeApi")) : nullptr;
  if (!getter || getter(&store) != 0 || !store) {
    say("cannot load the tree store " + path + (library ? "" : std::string(": ") + dlerror()));
    return false;
  }
  return true;
}

std::string keyOf(metaTreePtrT node) {
  std::string key;
  (void)store->getKeyText(node, &key);
  return key;
}

// The first child element of that name; null when there is none.
metaTreePtrT childNamed(metaTreePtrT parent, std::string_view name) {
  metaTreePtrT child = nullptr;
  for ((void)store->getFirstChild(parent, &child); child; (void)store->getNextSibling(child, &child)) {
    if (keyOf(child) == name) return child;
  }
  return nullptr;
}

// The string the element holds first; false when it holds none.
bool textOf(metaTreePtrT element, std::string& text) {
  metaTreePtrT value = nullptr;
  text.clear();
  return element && store->getFirstChild(element, &value) == 0 && store->getStringText(value, &text) == 0;
}

// A new child element of parent holding the texts.
void addTexts(metaTreePtrT parent, std::string_view name, const std::vector<std::string>& texts) {
  metaTreePtrT element = nullptr;
  if (store->createChild(parent, name, -1, &element) != 0) return;
  for (const std::string& text : texts) {
    metaTreePtrT value = nullptr;
    if (store->newStringNode(text, &value) == 0) (void)store->appendChild(value, element);
  }
}

// A new child element holding the variable's value; without children when it is not set.
void addVariable(metaTreePtrT parent, const char* name) {
  const char* value = std::getenv(name);
  addTexts(parent, name, value ? std::vector<std::string>{value} : std::vector<std::string>{});
}

bool writeTree(metaTreePtrT node, const std::string& path) {
  int32_t written = 0;
  if (store->writeFile(node, path.c_str(), 1, 1, &written) == 0 && written == 1) return true;
  say("cannot write " + path);
  return false;
}

// The folder the generators take for %TEMP%: TEMP, else $TMPDIR, else /tmp.
std::string temporaryFolder() {
  for (const char* name : {"TEMP", "TMPDIR"}) {
    if (const char* folder = variable(name)) return folder;
  }
  return "/tmp";
}

std::string fileNameOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A user-defined feature: the file's last extension, after a numeric version is dropped, is
// "gph" (with regard to case).
bool isUserFeature(std::string_view path) {
  std::string name = fileNameOf(path);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot + 1 < name.size() &&
      name.find_first_not_of("0123456789", dot + 1) == std::string::npos) {
    name.resize(dot);
    dot = name.rfind('.');
  }
  return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "gph") == 0;
}

// The check-in result: a project-shell header naming the source file and the command.
bool writeHeader(const std::string& path, const std::string& source, const std::string& command) {
  ownedNodeC root;
  metaTreePtrT header = nullptr;
  if (store->newElementNode("CHECKINOUT", root.slot()) != 0 ||
      store->createChild(root.get(), "HEADER", -1, &header) != 0)
    return false;
  addTexts(header, "SOURCE", {source});
  addTexts(header, "COMMAND", {command});
  return writeTree(root.get(), path);
}

// The document's creation-option setting PoolPath (its key compared in lower case).
bool poolPathOf(metaTreePtrT document, std::string& folder) {
  metaTreePtrT settings = childNamed(childNamed(document, "CREAOPTS"), "CREAOPTSETS");
  metaTreePtrT setting = nullptr;
  for ((void)store->getFirstChild(settings, &setting); setting;
       (void)store->getNextSibling(setting, &setting)) {
    std::string key;
    if (keyOf(setting) != "CREAOPTSET" || !textOf(childNamed(setting, "KEY"), key)) continue;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key == "poolpath") return textOf(childNamed(setting, "VAL"), folder) && !folder.empty();
  }
  return false;
}

// One small file per document of the neutral model (the document, then the documents of its
// members, depth first) in the folder of its PoolPath: NAME and ".prt" or ".asm". False when a
// document is no part or assembly, lacks its name or PoolPath, or its file cannot be written.
bool writeDocuments(metaTreePtrT document) {
  const std::string kind = keyOf(document);
  if (kind != "PART" && kind != "ASSEMBLY") {
    say("the neutral model holds " + (kind.empty() ? std::string("no document") : kind) +
        ", no part or assembly");
    return false;
  }
  std::string name, folder;
  if (!textOf(childNamed(document, "NAME"), name) || name.empty()) {
    say("a " + kind + " has no NAME");
    return false;
  }
  if (!poolPathOf(document, folder)) {
    say(kind + " " + name + " has no creation-option setting PoolPath");
    return false;
  }
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  ownedNodeC native;
  if (store->newElementNode("NATIVE", native.slot()) != 0) return false;
  addTexts(native.get(), "NAME", {name});
  addTexts(native.get(), "TYPE", {kind});
  bool done = writeTree(native.get(), folder + "/" + name + (kind == "PART" ? ".prt" : ".asm"));
  metaTreePtrT member = nullptr;
  for ((void)store->getFirstChild(document, &member); member; (void)store->getNextSibling(member, &member)) {
    if (keyOf(member) != "MEMBER") continue;
    metaTreePtrT inner = childNamed(member, "PART");
    if (!inner) inner = childNamed(member, "ASSEMBLY");
    done = writeDocuments(inner) && done;
  }
  return done;
}

struct runS {
  std::string program;
  std::vector<std::string> arguments;
  bool results = true;  // FAKEGEN_NO_RESULT is not 1
  std::string temp;
  ownedNodeC job;  // the job file read, for the record
};

bool readJob(runS& run, const std::string& path) {
  if (store->readFile(path.c_str(), run.job.slot()) == 0 && run.job.get()) return true;
  std::string message;
  (void)store->getReadError(&message);
  say("cannot read the job file " + path + ": " + message);
  return false;
}

// A neutral model to native files: one file per document.
bool buildNative(runS& run, metaTreePtrT document) { return !run.results || writeDocuments(document); }

// The Pro/ENGINEER generator: "-IOC" and the job file; fewer than two arguments end the run.
bool runProE(runS& run) {
  if (run.arguments.size() < 2) {
    say("fewer than two arguments: no filename");
    return false;
  }
  size_t at = 0;
  while (at + 1 < run.arguments.size() && run.arguments[at] != "-IOC") ++at;
  if (at + 1 >= run.arguments.size()) {
    say("no job file: -IOC and its path are missing");
    return false;
  }
  if (!readJob(run, run.arguments[at + 1])) return false;
  metaTreePtrT input = nullptr;
  (void)store->getFirstChild(childNamed(run.job.get(), "INPUTDATA"), &input);
  if (!input) {
    say("the job has no INPUTDATA");
    return false;
  }
  if (keyOf(input) == "FILE") {
    std::string source;
    if (!textOf(childNamed(input, "NAME"), source)) {
      say("the job's FILE has no NAME");
      return false;
    }
    return !run.results ||
           writeHeader(run.temp + "/meta.psx", source, isUserFeature(source) ? "UDF" : "NATIVE");
  }
  if (run.results && !writeTree(input, run.temp + "/ps3Out.ps3")) return false;
  return buildNative(run, input);
}

// An NX generator: the native file and METANATIVE, or the neutral model's file alone.
bool runNx(runS& run) {
  if (run.arguments.size() == 2 && run.arguments[1] == "METANATIVE") {
    return !run.results || writeHeader(run.temp + "/header.io", run.arguments[0], "METANATIVE");
  }
  if (run.arguments.size() != 1) {
    say("no NX generator command line: the native file and METANATIVE, or the neutral model's file");
    return false;
  }
  return readJob(run, run.arguments[0]) && buildNative(run, run.job.get());
}

// Appends the run's record to the file FAKEGEN_RECORD names (under a lock, so that runs at the
// same time do not mix their records); true when it is not set.
bool appendRecord(const runS& run) {
  const char* path = variable("FAKEGEN_RECORD");
  if (!path) return true;
  ownedNodeC record;
  if (store->newElementNode("RUN", record.slot()) != 0) return false;
  addTexts(record.get(), "PROGRAM", {run.program});
  addTexts(record.get(), "ARGS", run.arguments);
  for (const char* name : {"PATH", "UGII_ROOT_DIR", "UGII_BASE_DIR", "TEMP"}) addVariable(record.get(), name);
  if (run.job.get()) {
    metaTreePtrT job = nullptr, copy = nullptr;
    if (store->createChild(record.get(), "JOB", -1, &job) == 0 && store->copyNode(run.job.get(), &copy) == 0)
      (void)store->appendChild(copy, job);
  }
  std::string text;
  if (store->writeString(record.get(), &text, 1, 1) != 0) return false;
  if (text.empty() || text.back() != '\n') text.push_back('\n');
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    say(std::string("cannot write the record ") + path + ": " + causeOf(errno));
    return false;
  }
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool whole = done == text.size();
  if (!whole) say(std::string("cannot write the record ") + path + ": " + causeOf(errno));
  ::close(fd);
  return whole;
}

// Waits until the file FAKEGEN_HOLD names exists; false when it has not appeared in time. Before
// it waits, it makes the file FAKEGEN_WAITING names, when that is set (empty), so that a test
// knows the run is held rather than not yet started.
bool hold() {
  const char* path = variable("FAKEGEN_HOLD");
  if (!path) return true;
  if (const char* waiting = variable("FAKEGEN_WAITING")) {
    const int fd = ::open(waiting, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      say(std::string("cannot make ") + waiting + ": " + causeOf(errno));
      return false;
    }
    ::close(fd);
  }
  const auto deadline = std::chrono::steady_clock::now() + holdLimit;
  while (::access(path, F_OK) != 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      say(std::string("gave up waiting for ") + path);
      return false;
    }
    std::this_thread::sleep_for(holdPoll);
  }
  return true;
}

// The exit code of a run that did its work: FAKEGEN_EXIT (0 to 255), else 1. False for another value.
bool exitCodeOf(int& code) {
  code = 1;
  const char* text = variable("FAKEGEN_EXIT");
  if (!text) return true;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 0 || value > 255) {
    say(std::string("FAKEGEN_EXIT ") + text + " is no exit code from 0 to 255");
    return false;
  }
  code = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int success = 1;
  if (!exitCodeOf(success) || !hold() || !loadStore()) return 0;
  runS run;
  run.program = argc > 0 ? argv[0] : "";
  for (int k = 1; k < argc; ++k) run.arguments.emplace_back(argv[k]);
  const char* noResult = std::getenv("FAKEGEN_NO_RESULT");
  run.results = !(noResult && std::string_view(noResult) == "1");
  run.temp = temporaryFolder();
  const bool nx = fileNameOf(run.program).rfind("nxgen", 0) == 0;
  const bool done = nx ? runNx(run) : runProE(run);
  const bool recorded = appendRecord(run);
  return done && recorded ? success : 0;
}
