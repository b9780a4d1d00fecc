// The stand-in session of the toolkit benchmarks: a folder of its own under the system's temporary
// folder (gone with the object), a fresh session with the journal off working in it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cad/proe/proeControl.h"

namespace proetoolkitbench {

// Ends the program when the set-up went wrong: a benchmark over a wrong set-up measures nothing.
inline void check(bool condition) {
  if (!condition) {
    std::fprintf(stderr, "proetoolkit_bench: the set-up went wrong\n");
    std::abort();
  }
}

class sessionFolderC {
 public:
  explicit sessionFolderC(const std::string& name)
      : path_((std::filesystem::temp_directory_path() / name).string() + "/") {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::ofstream(path_ + "control") << "JOURNAL( OFF )\n";
  }
  ~sessionFolderC() { std::filesystem::remove_all(path_); }
  sessionFolderC(const sessionFolderC&) = delete;
  sessionFolderC& operator=(const sessionFolderC&) = delete;

  // The folder, ended by "/".
  const std::string& path() const { return path_; }
  // A fresh session working in the folder (once the model files are written there).
  void start() const {
    quilProeControl()->reset();
    check(quilProeControl()->readControlFile((path_ + "control").c_str()) == 0);
    quilProeControl()->setRoot(path_.c_str());
    const std::u16string wideFolder(path_.begin(), path_.end());
    check(ProDirectoryChange(wideFolder.c_str()) == PRO_TK_NO_ERROR);
  }

 private:
  std::string path_;
};

}  // namespace proetoolkitbench
