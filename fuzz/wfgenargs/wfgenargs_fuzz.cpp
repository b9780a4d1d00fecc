// Any text as the generator's command line, one argument a line. The parse never crashes; a run
// without a job file keeps the restart limit 10000 and takes no source from a switch; every joined
// argument is made of the arguments as given; embedded input lands only in the run's own folder,
// which is gone afterwards.
#include <unistd.h>
#include <cstdint>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../fuzzTree.h"
#include "proe/wfgenCommandLine.h"

namespace {

using fuzztree::check;

// The scratch folder of this process, removed when it ends.
struct scratchS {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("wfgenargs_fuzz." + std::to_string(getpid()));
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
  check(metaops::api() != nullptr);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<mzComStringC> arguments;
  size_t start = 0;
  while (start <= text.size() && arguments.size() < 64) {
    const size_t end = std::min(text.find('\n', start), text.size());
    arguments.push_back(mzComStringC::fromLocal8Bit(text.data() + start, static_cast<int32_t>(end - start)));
    start = end + 1;
  }
  std::string folderPath;
  {
    wfgenRunFolderC folder;
    folder.setParent(mzComStringC::fromLocal8Bit(scratch().string().c_str()));
    wfgenSettingsS settings;
    wfgenParseCommandLine(arguments, settings, folder);
    if (!settings.jobFileRun) {
      check(settings.restartLimit == 10000);
      check(!settings.inputNotWritten);
    }
    const std::string source = settings.sourceFile.toStdString();
    // A switch is never the source file (a joined text begins with an argument holding a quote).
    for (const char* rule : {"-BATCHED", "-IOC", "-META3DV2", "-NATIVE", "-UDF"}) check(source != rule);
    folderPath = folder.path().toStdString();
  }
  if (!folderPath.empty()) check(!std::filesystem::exists(folderPath));
  return 0;
}
