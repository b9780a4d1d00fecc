// The folder of a check-in benchmark: its documents and, in "previews", the preview files the
// check-ins write, in memory where the machine has one; removed when the program ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

inline void check(bool ok) {
  if (!ok) std::abort();
}

// The folder "quil-<name>-<pid>", made with its "previews" at the first call, which also registers
// its removal at exit (made first, so that it is still there when the handler runs).
inline const std::filesystem::path& checkinFolder(const char* name) {
  namespace fs = std::filesystem;
  static const fs::path path = [name] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path made = base / ("quil-" + std::string(name) + "-" + std::to_string(getpid()));
    fs::create_directories(made / "previews");
    return made;
  }();
  static const bool removedAtExit = [] {
    return std::atexit([] {
             std::error_code ignored;
             fs::remove_all(path, ignored);
           }) == 0;
  }();
  (void)removedAtExit;
  return path;
}

// Empties the previews folder after a check-in.
inline void emptyPreviews(const std::filesystem::path& folder) {
  for (const std::filesystem::directory_entry& file :
       std::filesystem::directory_iterator(folder / "previews"))
    std::filesystem::remove(file.path());
}

}  // namespace bench
