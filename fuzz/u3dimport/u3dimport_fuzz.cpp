// Any bytes as a U3D file through the importer of u3dout: the SDK loads the scene and the importer
// turns every author CLOD resource it reaches into a mesh part. Either way the import ends with an
// assembly, every part of it whole (dumped, so that each triangle and colour is read), the SDK
// released, and no crash, hang or memory beyond what the bytes describe.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/geomcoreFixture.h"
#include "translators/u3d/U3DImporter.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The file the importer reads: one per process, in a folder of its own.
const std::string& inputPath() {
  static const std::string path = [] {
    char folder[] = "/tmp/u3dimport_fuzz.XXXXXX";
    check(::mkdtemp(folder) != nullptr);
    static std::string made = folder;
    std::atexit([] { std::filesystem::remove_all(made); });
    return std::string(folder) + "/input.u3d";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The core library and the geometry library of the installation tree.
  static const bool installation = setenv("TAVORIN", QUIL_INST_DIR, 0) == 0;
  check(installation);
  // The SDK's core library beside the program stays mapped when the SDK lets it go at the end of
  // an import: the fuzzer keeps counters inside it for the whole run.
  static void* const core = [] {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    return ::dlopen((program.parent_path() / "IFXCore.so").c_str(), RTLD_NOW | RTLD_NODELETE);
  }();
  check(core != nullptr);
  const std::string& path = inputPath();
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    check(file && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0);
  }
  U3DImporterC importer;
  const refHandle<FEMeshAssemblyC> assembly = importer.Import(PString(path.c_str()));
  check(!assembly.isNull());
  if (!assembly->GetParts().isEmpty()) check(!geomcoreDumpAssembly(*assembly).empty());
  return 0;
}
