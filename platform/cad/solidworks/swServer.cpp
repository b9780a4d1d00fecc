// The SolidWorks stand-in as its own program: how its application ends after an exit request
// (EXIT), the process id for the tests (PIDFILE), and the program's hook for the moment its
// application has quit.

#include "swServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <mutex>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "win32/objbase.h"

namespace {

struct serverS {
  std::mutex lock;
  // EXIT: never (the exit request changes nothing and the program holds itself), or the
  // look-ups that still find the application after the request.
  bool never = false;
  long after = 0;
  // After the request: the look-ups left, the application's registration, whether the program
  // holds itself until they are done.
  bool quitting = false;
  long left = 0;
  DWORD* cookie = nullptr;
  bool held = false;
  void (*onQuit)() = nullptr;
};
serverS& server() {
  static serverS* const held = new serverS;
  return *held;
}

// Writes the process id to path, whole or not at all.
bool writePid(const std::string& path) {
  const std::string part = path + ".part";
  const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string text = std::to_string(getpid()) + "\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (close(fd) != 0 || !written || rename(part.c_str(), path.c_str()) != 0) {
    unlink(part.c_str());
    return false;
  }
  return true;
}

// The application has quit: no longer found as running; the program's hook, and its hold let go.
void quit(serverS& s) {
  QuilComWatchRunningObjects(nullptr);
  if (s.cookie && *s.cookie) {
    (void)RevokeActiveObject(*s.cookie, nullptr);
    *s.cookie = 0;
  }
  if (s.onQuit) s.onQuit();
  if (s.held) {
    s.held = false;
    CoReleaseServerProcess();
  }
}

void lookedUp(DWORD cookie) {
  serverS& s = server();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.quitting || !s.cookie || cookie != *s.cookie || s.left <= 0) return;
  if (--s.left == 0) quit(s);
}

}  // namespace

namespace swserver {

bool readElement(const cadauto::autoTreeReaderS& reader, metaTreePtrT element, const std::string& key,
                 const std::string& folder) {
  serverS& s = server();
  if (key == "PIDFILE") {
    std::string path;
    if (!reader.text(element, key, path)) return false;
    path = cadauto::pathInFolder(path, folder);
    return writePid(path) || reader.fail(key, "cannot write " + path);
  }
  metaTreePtrT how = reader.first(element);
  if (!how || reader.next(how)) return reader.fail(key, "holds AFTER(n) or NEVER");
  const std::string kind = reader.key(how);
  if (kind == "NEVER" && !reader.first(how)) {
    std::lock_guard<std::mutex> guard(s.lock);
    // The program never goes by itself: not at the exit request, nor when its clients have gone.
    if (!s.never) CoAddRefServerProcess();
    s.never = true;
    return true;
  }
  metaTreePtrT count = kind == "AFTER" ? reader.first(how) : nullptr;
  int32_t nodeClass = -1;
  double value = -1;
  if (!count || reader.next(count) || reader.store.getNodeClass(count, &nodeClass) != 0 ||
      nodeClass != metaNodeInteger || reader.store.getNumber(count, &value) != 0 || value < 0 ||
      value > 1000000 || value != std::floor(value))
    return reader.fail(key, "holds AFTER(n) with n from 0 to 1000000, or NEVER");
  std::lock_guard<std::mutex> guard(s.lock);
  s.after = static_cast<long>(value);
  return true;
}

cadauto::autoHandlerT exitHandler(DWORD* runningCookie) {
  return [runningCookie](cadauto::autoCallC&) {
    serverS& s = server();
    std::lock_guard<std::mutex> guard(s.lock);
    // In process (no program has set its hook) the module and its application stay as they are.
    if (s.never || s.quitting || !s.onQuit) return S_OK;
    s.quitting = true;
    s.cookie = runningCookie;
    s.left = s.after;
    if (s.left == 0) {
      quit(s);
    } else {
      // Kept serving without clients until the look-ups are done.
      CoAddRefServerProcess();
      s.held = true;
      QuilComWatchRunningObjects(lookedUp);
    }
    return S_OK;
  };
}

}  // namespace swserver

// For the program: called once its application has quit (after the exit request and the look-ups
// EXIT allows), on the thread that served the last of them.
extern "C" __attribute__((visibility("default"))) void quilSolidWorksOnQuit(void (*onQuit)()) {
  serverS& s = server();
  std::lock_guard<std::mutex> guard(s.lock);
  s.onQuit = onQuit;
}
