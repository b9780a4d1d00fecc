// Any text as a job file's tree. Reading it never crashes; the run becomes a job-file run; a FILE
// input gives "NATIVE" or "UDF"; every other input names "ps3Out.ps3" in the run's own folder,
// which holds that file alone (or nothing) and is gone when the run's folder object ends.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../fuzzTree.h"
#include "proe/wfgenCommandLine.h"

namespace {

using fuzztree::check;

// The scratch folder of this process, removed when it ends.
struct scratchS {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("wfgenjob_fuzz." + std::to_string(getpid()));
  scratchS() { std::filesystem::create_directories(folder); }
  ~scratchS() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

const std::filesystem::path& scratch() {
  static const scratchS made;
  return made.folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const metaObjectC tree = fuzztree::treeOf(data, size);
  std::string folderPath;
  {
    wfgenRunFolderC folder;
    folder.setParent(mzComStringC::fromLocal8Bit(scratch().string().c_str()));
    wfgenSettingsS settings;
    wfgenReadJob(tree, settings, folder);
    check(settings.jobFileRun);
    check(!settings.sourceFile.isEmpty() || settings.command == mzComStringC("NATIVE") ||
          settings.command == mzComStringC("UDF"));
    folderPath = folder.path().toStdString();
    const std::string source = settings.sourceFile.toStdString();
    if (source == folderPath + "/ps3Out.ps3") {
      size_t entries = 0;
      for (const auto& entry : std::filesystem::directory_iterator(folderPath)) {
        check(entry.path().filename() == "ps3Out.ps3");
        ++entries;
      }
      check(entries <= 1);
    }
  }
  if (!folderPath.empty()) check(!std::filesystem::exists(folderPath));
  return 0;
}
