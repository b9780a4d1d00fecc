// Any file: the model file reader and the session state reader of the Pro/TOOLKIT stand-in
// answer true or a message, never both; what they read writes to a file that reads back to the
// same model or state.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cad/proe/proeSessionFolder.h"
#include "cad/proe/proeStandin.h"
#include "metaTreeStore.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// A file of its own holding the bytes; removed by the caller.
std::string fileOf(const uint8_t* data, size_t size) {
  char path[] = "/tmp/proefiles-fuzz-XXXXXX";
  const int file = mkstemp(path);
  check(file >= 0);
  check(size == 0 || write(file, data, size) == static_cast<ssize_t>(size));
  close(file);
  return path;
}

bool sameModel(const proMdlS& a, const proMdlS& b) {
  return a.units == b.units && a.skeleton == b.skeleton && a.data == b.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IMetaTreeApi& store = metastore::metaTreeStore();
  const std::string input = fileOf(data, size);
  const std::string output = input + ".out";
  for (const ProMdlType type : {PRO_MDL_PART, PRO_MDL_ASSEMBLY}) {
    proMdlS model;
    model.type = type;
    std::string error;
    const bool read = proe::readModelFile(store, input, model, error);
    check(read == error.empty());
    if (!read) continue;
    check(proe::writeModelFile(store, output, model, error));
    proMdlS again;
    again.type = type;
    check(proe::readModelFile(store, output, again, error) && sameModel(model, again));
  }
  std::string directory, error;
  proe::sessionSettingsS settings;
  std::vector<std::unique_ptr<proMdlS>> models;
  const bool read = proe::readSessionState(store, input, directory, settings, models, error);
  check(read == error.empty());
  if (read) {
    std::vector<proMdlS*> listed;
    for (const auto& model : models) listed.push_back(model.get());
    check(proe::writeSessionState(store, output, directory, settings, listed, error));
    std::string directoryAgain;
    proe::sessionSettingsS settingsAgain;
    std::vector<std::unique_ptr<proMdlS>> again;
    check(proe::readSessionState(store, output, directoryAgain, settingsAgain, again, error) &&
          directoryAgain == directory && settingsAgain == settings && again.size() == models.size());
    for (size_t i = 0; i < models.size(); ++i)
      check(again[i]->name == models[i]->name && again[i]->type == models[i]->type &&
            again[i]->folder == models[i]->folder && again[i]->version == models[i]->version &&
            sameModel(*again[i], *models[i]));
  }
  std::remove(input.c_str());
  std::remove(output.c_str());
  return 0;
}
