/*
 * Keeps a session on disk so that other processes can find it: a folder owned by the user, a
 * process id file that tells whether a session runs, and a tree file with the settings and models.
 * sessionFolder comes first, since the file paths are built from its answer; runningSession then
 * judges the id file through alive and clears what is stale. writeSessionState and
 * readSessionState mirror each other: the reader expects the fields in the order they were
 * written, so the two must change together.
 */
#include "cad/proe/proeSessionFolder.h"

#include "cad/automation/autoValue.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace proe {

namespace {

namespace fs = std::filesystem;

// Builds a field under parent whose one child is a string node, the shape that textOf reads back.
bool addText(IMetaTreeApi& store, metaTreePtrT parent, const char* key, const std::string& text) {
  metaTreePtrT field = nullptr, value = nullptr;
  if (store.createChild(parent, key, -1, &field) != 0 || store.newStringNode(text, &value) != 0) return false;
  return store.appendChild(value, field) == 0;
}

bool addInt(IMetaTreeApi& store, metaTreePtrT parent, const char* key, int number) {
  metaTreePtrT field = nullptr, value = nullptr;
  if (store.createChild(parent, key, -1, &field) != 0 || store.newIntNode(number, &value) != 0) return false;
  return store.appendChild(value, field) == 0;
}

// The one text or integer a field holds.
bool textOf(IMetaTreeApi& store, metaTreePtrT field, std::string& out) {
  const metaTreePtrT value = firstOf(store, field);
  // Exactly one child is accepted: an empty field and a field with a second value are both
  // refused, here and in intOf.
  int32_t yes = 0;
  return value && !nextOf(store, value) && store.isString(value, &yes) == 0 && yes &&
         store.getStringText(value, &out) == 0;
}
bool intOf(IMetaTreeApi& store, metaTreePtrT field, int& out) {
  const metaTreePtrT value = firstOf(store, field);
  int32_t nodeClass = -1;
  double number = 0;
  // The node class is checked first because getNumber answers with a double, which would hide that
  // the node was no integer.
  if (!value || nextOf(store, value) || store.getNodeClass(value, &nodeClass) != 0 ||
      nodeClass != metaNodeInteger || store.getNumber(value, &number) != 0)
    return false;
  out = static_cast<int>(number);
  return true;
}

// Walks the children strictly in the order writeSessionState creates them, so a missing or
// misplaced field fails at the first key that differs. On false the model may be half filled; the
// caller drops it.
bool readModel(IMetaTreeApi& store, metaTreePtrT element, proMdlS& model, std::string& error) {
  metaTreePtrT field = firstOf(store, element);
  // Only tests the key of the current field, and fails when no field is left; the nextOf calls
  // between the checks do the moving.
  const auto next = [&](const char* key) {
    if (!field || keyOf(store, field) != key) return false;
    return true;
  };
  std::string text;
  if (!next("NAME") || !textOf(store, field, text) || text.empty())
    return (error = "MODEL: NAME holds one name"), false;
  model.name = wide(text);
  field = nextOf(store, field);
  if (!next("TYPE") || !intOf(store, field, model.type) || extensionOf(model.type).empty())
    return (error = "MODEL: TYPE holds a model type"), false;
  field = nextOf(store, field);
  if (!next("FOLDER") || !textOf(store, field, model.folder))
    return (error = "MODEL: FOLDER holds one text"), false;
  field = nextOf(store, field);
  if (!next("VERSION") || !intOf(store, field, model.version) || model.version < 0)
    return (error = "MODEL: VERSION holds a version"), false;
  field = nextOf(store, field);
  if (!next("UNITS") || !textOf(store, field, text) || !knownUnitSystem(wide(text)))
    return (error = "MODEL: UNITS holds a unit system"), false;
  model.units = wide(text);
  field = nextOf(store, field);
  // The presence of SKELETON is its whole value, so it is optional and must be empty; one with
  // children is not consumed here.
  if (field && keyOf(store, field) == "SKELETON" && !firstOf(store, field)) {
    model.skeleton = true;
    field = nextOf(store, field);
  }
  if (!readModelData(store, field, model.data, error)) return false;
  if (!readAppearance(store, field, model, error)) return false;
  if (!readParameters(store, field, model, error)) return false;
  if (!readFamtable(store, field, model, error)) return false;
  if (model.type == PRO_MDL_PART || model.type == PRO_MDL_ASSEMBLY)
    return readSolidFields(store, field, model, error);
  // A field still left after the readers above is an error, so that unknown data is not dropped
  // silently.
  if (field) return (error = "MODEL: unknown element " + keyOf(store, field)), false;
  return true;
}

}  // namespace

std::string sessionFolder() {
  std::string folder;
  // A variable that is set but empty counts as unset and falls through to the next choice.
  if (const char* given = std::getenv("QUIL_PROE_SESSION"); given && *given) {
    folder = given;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    folder = std::string(runtime) + "/quil-proe";
  } else {
    folder = "/tmp/quil-proe-" + std::to_string(::getuid());
  }
  // mkdir makes just the last level, so a missing parent gives the empty answer. An entry that
  // already exists passes here and is judged below.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat status {};
  // lstat does not follow a symbolic link, so a link at this path is refused even when it leads to
  // a directory.
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
    return {};
  return folder;
}

std::string pidFilePath(const std::string& folder) { return folder + "/pid"; }
std::string stateFilePath(const std::string& folder) { return folder + "/state"; }
std::string lockFilePath(const std::string& folder) { return folder + "/lock"; }

bool alive(pid_t pid) {
  // To kill, 0 and negative numbers mean process groups, so they must not get that far.
  if (pid <= 0) return false;
  // A process descriptor becomes readable once its process has ended (a zombie has ended too),
  // the same state the tests wait on; a process already reaped has none.
  const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (descriptor >= 0) {
    pollfd ended{descriptor, POLLIN, 0};
    int answer = 0;
    // With a timeout of 0 poll only asks: 0 means still running, 1 means ended. An interrupted
    // call says neither and is repeated.
    do answer = ::poll(&ended, 1, 0);
    while (answer < 0 && errno == EINTR);
    ::close(descriptor);
    return answer == 0;
  }
  if (errno == ESRCH) return false;
  // Without process descriptors: the process table.
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  // EPERM still proves that the process exists. The kill check also succeeds for a zombie, so the
  // state letter decides; when it cannot be read, the process counts as running.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The state follows the name in parentheses, and the name may hold parentheses itself, hence the
  // last one: in "42 (a) b) Z 1" the letter two places after it is Z, so the process has ended.
  const size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ||
         (line[close + 2] != 'Z' && line[close + 2] != 'X');
}

pid_t runningSession(const std::string& folder) {
  std::ifstream file(pidFilePath(folder));
  long long pid = 0;
  if (!(file >> pid)) return 0;
  // The range is checked before the cast, as 4294967297 would otherwise shrink to process 1 in a
  // 32-bit pid_t.
  if (pid > 0 && pid <= 0x7fffffff && alive(static_cast<pid_t>(pid))) return static_cast<pid_t>(pid);
  clearSession(folder);
  return 0;
}

// Errors are ignored, so clearing twice or clearing an empty folder does no harm. The lock file
// stays.
void clearSession(const std::string& folder) {
  std::error_code ignored;
  fs::remove(pidFilePath(folder), ignored);
  fs::remove(stateFilePath(folder), ignored);
}

bool writePid(const std::string& folder, pid_t pid) {
  const std::string target = pidFilePath(folder), temporary = target + ".new";
  {
    // The inner block closes the stream before the rename, and the flush brings write errors to
    // light while the old id file is still in place.
    std::ofstream file(temporary, std::ios::trunc);
    if (!(file << pid << "\n") || !file.flush()) return false;
  }
  std::error_code failed;
  // The rename replaces the target in one step, so a reader sees the old id or the new one, never
  // half a number.
  fs::rename(temporary, target, failed);
  return !failed;
}

bool writeSessionState(IMetaTreeApi& store, const std::string& path, const std::string& directory,
                       const sessionSettingsS& settings, const std::vector<proMdlS*>& models,
                       std::string& error) {
  metaTreePtrT root = nullptr;
  // Once built turns false the later steps are skipped, and control still reaches the release of
  // root below.
  bool built = store.newElementNode("PROESESSION", &root) == 0 &&
               addText(store, root, "DIRECTORY", directory) && writeSessionSettings(store, root, settings);
  for (const proMdlS* model : models) {
    if (!built) break;
    metaTreePtrT element = nullptr;
    built = store.createChild(root, "MODEL", -1, &element) == 0 &&
            addText(store, element, "NAME", utf8(model->name)) &&
            addInt(store, element, "TYPE", model->type) && addText(store, element, "FOLDER", model->folder) &&
            addInt(store, element, "VERSION", model->version) &&
            addText(store, element, "UNITS", utf8(model->units));
    metaTreePtrT skeleton = nullptr;
    if (built && model->skeleton) built = store.createChild(element, "SKELETON", -1, &skeleton) == 0;
    if (built) built = writeModelData(store, element, model->data);
    if (built) built = writeAppearance(store, element, *model);
    if (built) built = writeParameters(store, element, *model);
    if (built) built = writeFamtable(store, element, *model);
    if (built) built = writeSolidFields(store, element, *model);
  }
  int32_t written = 0;
  // Success needs both a zero result and the written flag.
  if (built) built = store.writeFile(root, path.c_str(), 1, 1, &written) == 0 && written == 1;
  if (root) (void)store.releaseNode(root);
  if (!built) error = "cannot be written";
  return built;
}

bool readSessionState(IMetaTreeApi& store, const std::string& path, std::string& directory,
                      sessionSettingsS& settings, std::vector<std::unique_ptr<proMdlS>>& models,
                      std::string& error) {
  metaTreePtrT root = nullptr;
  if (!cadauto::readTreeFile(store, path, root, error)) {
    if (error.empty()) error = "the file holds nothing";
    return false;
  }
  // A second node beside the root makes the file invalid, even when the first is a proper
  // PROESESSION.
  bool good = !nextOf(store, root) && keyOf(store, root) == "PROESESSION";
  if (!good) error = "the file is not one element PROESESSION";
  metaTreePtrT field = good ? firstOf(store, root) : nullptr;
  if (good && (!field || keyOf(store, field) != "DIRECTORY" || !textOf(store, field, directory))) {
    error = "PROESESSION: DIRECTORY holds one text";
    good = false;
  }
  if (good) {
    field = nextOf(store, field);
    good = readSessionSettings(store, field, settings, error);
  }
  for (field = good ? field : nullptr; good && field; field = nextOf(store, field)) {
    auto model = std::make_unique<proMdlS>();
    good = keyOf(store, field) == "MODEL"
               ? readModel(store, field, *model, error)
               : ((error = "PROESESSION: unknown element " + keyOf(store, field)), false);
    // Models are handed over as they are read, so after a failure the list may hold those before
    // the bad one; use it only on true.
    if (good) models.push_back(std::move(model));
  }
  // Reached on good and bad content alike, after the error texts have taken their keys from the
  // tree.
  cadauto::releaseChain(store, root);
  return good;
}

}  // namespace proe
