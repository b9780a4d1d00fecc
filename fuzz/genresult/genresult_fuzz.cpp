// Any bytes as a generator's result file ("meta.psx" of the Pro/ENGINEER generator, "header.io"
// of the NX one): read from the file as the launchers read it, viewed as the project-shell
// document they hand on, its document fields and members read, and stored as a job's output data
// as the NX launcher stores it. No crash; a result that reads is stored whole: the job's text
// reads back with the result in it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../fuzzTree.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/pshell/pShellDoc.h"
#include "QuilMetaApi/pshell/pShellHeader.h"

namespace {

namespace fs = std::filesystem;

using fuzztree::check;

const std::string& resultFile() {
  static const std::string path = [] {
    const fs::path folder = fs::temp_directory_path() / ("genresult-fuzz-" + std::to_string(getpid()));
    fs::create_directories(folder);
    return (folder / "meta.psx").string();
  }();
  return path;
}

// The fields of a document and of its members, to the given depth.
void readDocument(const pShellDocBaseC& document, int32_t depth) {
  if (!document.isValidObj()) return;
  (void)document.getCadSystem();
  (void)document.getCadIdent();
  (void)document.getNormIdent(mzComStringC("x"));
  (void)document.getExtension();
  (void)document.getShow3d();
  (void)document.getUnitBase();
  (void)document.resolveDefaultNb();
  if (depth == 0) return;
  const pShellMemberSetC members = document.getMembers();
  for (int32_t k = 0; k < members.countItems() && k < 64; ++k) readDocument(members.getItem(k), depth - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(metaops::api() != nullptr);
  std::ofstream(resultFile(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const metaObjectC description =
      metaObjectC::createFromFile(mzComStringC::fromLocal8Bit(resultFile().c_str()), true, 1);
  if (!description.isValidObj()) return 0;
  const pShellHeaderC header(description.getThis(), false);
  (void)header.getGlobalHeader().isValidObj();
  readDocument(header.getDocument(), 4);

  const metaObjectC job = metaObjectC::create(mzComStringC("JOB"), true);
  const mDllIfaceExecuteIOC options(job.getThis(), false);
  options.setOutputData(header.getThis(), 1);
  fuzztree::checkRoundTrip(job);
  return 0;
}
