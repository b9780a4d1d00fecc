// A folder of the tests' own that holds the calling module u3dclient.so and, as a case needs it,
// the core library IFXCore.so beside it, with the SDK's start routines and the core's control
// table reached through them.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "u3d/IFXCOM.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXNode.h"
#include "u3d/IFXSceneGraph.h"
#include "u3d/IFXWriteManager.h"
#include "u3d/u3dCoreControl.h"
#include "u3dClient.h"
#include "u3dTestReader.h"

namespace u3dtest {

// The bytes as two hex digits each, separated by blanks ("12 AB").
inline std::string hex(const std::vector<U8>& bytes) {
  std::string text;
  char byte[4];
  for (U8 b : bytes) {
    std::snprintf(byte, sizeof byte, "%s%02X", text.empty() ? "" : " ", b);
    text += byte;
  }
  return text;
}

// What lies beside the calling module.
enum class coreE { present, missing, withoutEntries };

class sdkFolderC {
 public:
  sdkFolderC(const std::string& name, coreE core = coreE::present)
      : folder_(std::filesystem::path(QUIL_TEST_BIN_DIR) / ("sdk-" + name)) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const auto copy = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(U3D_CLIENT_MODULE, folder_ / "u3dclient.so", copy);
    // A library without the core's entry points: the client module itself under the core's name.
    if (core == coreE::present) std::filesystem::copy_file(U3D_CORE_LIBRARY, folder_ / "IFXCore.so", copy);
    if (core == coreE::withoutEntries)
      std::filesystem::copy_file(U3D_CLIENT_MODULE, folder_ / "IFXCore.so", copy);
    handle_ = dlopen((folder_ / "u3dclient.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      ADD_FAILURE() << dlerror();
      return;
    }
    client_ = reinterpret_cast<u3dClientF>(dlsym(handle_, "u3dClient"))();
  }
  ~sdkFolderC() {
    if (handle_) dlclose(handle_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  sdkFolderC(const sdkFolderC&) = delete;
  sdkFolderC& operator=(const sdkFolderC&) = delete;

  IFXRESULT initialize() const { return client_->initialize(); }
  IFXRESULT uninitialize() const { return client_->uninitialize(); }
  bool unloadCore() const { return client_->unloadCore(); }
  template <class I>
  IFXRESULT create(IFXREFCID classId, IFXREFIID interfaceId, I** component) const {
    return client_->createComponent(classId, interfaceId, reinterpret_cast<void**>(component));
  }
  IFXRESULT create(IFXREFCID classId, IFXREFIID interfaceId, void** component) const {
    return client_->createComponent(classId, interfaceId, component);
  }

  // The control table of the core library the client loaded (null when it is not loaded).
  const u3dCoreControlS* control() const {
    void* core = dlopen((folder_ / "IFXCore.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!core) return nullptr;
    auto entry = reinterpret_cast<IFXCoreControlF>(dlsym(core, "IFXCoreControl"));
    const u3dCoreControlS* table = entry ? entry() : nullptr;
    dlclose(core);  // the client's own load keeps it
    return table;
  }
  bool coreLoaded() const {
    void* core = dlopen((folder_ / "IFXCore.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (core) dlclose(core);
    return core != nullptr;
  }

  std::vector<std::string> journal() const {
    std::vector<std::string> lines;
    const u3dCoreControlS* table = control();
    char line[4096];
    for (size_t n = 0; table && table->journalLine(n, line, sizeof line); ++n) lines.push_back(line);
    return lines;
  }
  std::string dump(IFXUnknown* object) const {
    const u3dCoreControlS* table = control();
    if (!table) return "";
    std::string text(table->dump(object, nullptr, 0), '\0');
    table->dump(object, text.data(), text.size() + 1);
    return text;
  }

 private:
  std::filesystem::path folder_;
  void* handle_ = nullptr;
  const u3dClientS* client_ = nullptr;
};

// Writes the marked scene of the core services into the file at path through the write manager
// and the file write buffer; answers the first failing result (IFX_OK when all succeeded).
inline IFXRESULT saveScene(const sdkFolderC& sdk, IFXCoreServices* services, const std::string& path) {
  IFXWriteManager* manager = nullptr;
  IFXWriteBuffer* buffer = nullptr;
  IFXFile* file = nullptr;
  IFXRESULT result = sdk.create(CID_IFXWriteManager, IID_IFXWriteManager, &manager);
  if (IFXSUCCESS(result)) result = manager->Initialize(services);
  if (IFXSUCCESS(result)) result = sdk.create(CID_IFXFileWriteBuffer, IID_IFXWriteBuffer, &buffer);
  if (IFXSUCCESS(result)) result = buffer->QueryInterface(IID_IFXFile, reinterpret_cast<void**>(&file));
  const std::wstring wide(path.begin(), path.end());
  if (IFXSUCCESS(result)) result = file->Open(wide.c_str());
  if (IFXSUCCESS(result)) result = manager->Write(buffer, IFXEXPORT_EVERYTHING);
  if (file) {
    const IFXRESULT closed = file->Close();
    if (IFXSUCCESS(result)) result = closed;
  }
  IFXRELEASE(file);
  IFXRELEASE(buffer);
  IFXRELEASE(manager);
  return result;
}

// A file of the tests' own folder.
inline std::string testPath(const std::string& name) {
  return std::string(QUIL_TEST_BIN_DIR) + "/write-" + name;
}

// Core services of a profile with its scene graph and node palette, released at the end.
struct sceneS {
  sceneS(const sdkFolderC& sdk, U32 profile = IFXPROFILE_BASE) : sdk(sdk) {
    EXPECT_EQ(sdk.create(CID_IFXCoreServices, IID_IFXCoreServices, &services), IFX_OK);
    EXPECT_EQ(services->Initialize(profile), IFX_OK);
    EXPECT_EQ(services->GetSceneGraph(IID_IFXSceneGraph, reinterpret_cast<void**>(&graph)), IFX_OK);
    EXPECT_EQ(graph->GetPalette(IFXSceneGraph::NODE, &nodes), IFX_OK);
    EXPECT_EQ(nodes->GetResourcePtr(0, IID_IFXNode, reinterpret_cast<void**>(&world)), IFX_OK);
  }
  ~sceneS() {
    IFXRELEASE(world);
    IFXRELEASE(nodes);
    IFXRELEASE(graph);
    IFXRELEASE(services);
  }
  // A node of the class in the node palette under name, child of parent (none: no parent).
  template <class I>
  I* node(IFXREFCID classId, IFXREFIID interfaceId, const IFXCHAR* name, IFXNode* parent) {
    I* created = nullptr;
    EXPECT_EQ(sdk.create(classId, interfaceId, &created), IFX_OK);
    EXPECT_EQ(created->SetSceneGraph(graph), IFX_OK);
    if (parent) {
      EXPECT_EQ(created->AddParent(parent), IFX_OK);
    }
    U32 id = 0;
    if (name) {
      EXPECT_EQ(nodes->Add(name, &id), IFX_OK);
      EXPECT_EQ(nodes->SetResourcePtr(id, created), IFX_OK);
    }
    return created;
  }
  u3dread::fileT written(const std::string& name, IFXRESULT expected = IFX_OK) {
    const std::string path = testPath(name);
    std::filesystem::remove(path);
    EXPECT_EQ(u3dtest::saveScene(sdk, services, path), expected);
    return expected == IFX_OK ? u3dread::readFile(path) : u3dread::fileT{};
  }

  const sdkFolderC& sdk;
  IFXCoreServices* services = nullptr;
  IFXSceneGraph* graph = nullptr;
  IFXPalette* nodes = nullptr;
  IFXNode* world = nullptr;
};

}  // namespace u3dtest
