// What the U3D exporter's, importer's and plug-in's tests share: the SDK core library beside the
// test program and its journal, the log file of the core library stand-in, the mesh fixtures, the
// parts of a written file and of a mesh, and the cases' set-up (a log file of their own, every SDK component
// gone at their end).
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geomcore/FEMeshAssemblyC.h"
#include "geomcore/FEMeshPartC.h"
#include "geomcore/FETriMesh.h"
#include "geomcore/geomcoreFixture.h"
#include "quilcore/PString.h"
#include "quilcore/quilcoreLogControl.h"
#include "translators/u3d/U3DExporter.h"
#include "u3d/IFXCOM.h"
#include "u3d/tests/u3dTestReader.h"
#include "u3d/u3dCoreControl.h"

namespace u3dtranslatortest {

inline const std::string testDir = QUIL_TEST_BIN_DIR;

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const quilcoreLogControlS* logControl() {
  void* core = dlopen(QUIL_INST_DIR "/bin/x86/64/QuilCore.so", RTLD_NOW | RTLD_LOCAL);
  auto entry = core ? reinterpret_cast<quilcoreLogControlF>(dlsym(core, "quilcoreLogControl")) : nullptr;
  return entry ? entry() : nullptr;
}

// The U3D core library that the exporter's start routines loaded from beside the test program.
inline const u3dCoreControlS* sdkControl() {
  void* core = dlopen((testDir + "/IFXCore.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!core) return nullptr;
  auto entry = reinterpret_cast<IFXCoreControlF>(dlsym(core, "IFXCoreControl"));
  const u3dCoreControlS* table = entry ? entry() : nullptr;
  dlclose(core);  // the start routines' own load keeps it
  return table;
}

inline std::vector<std::string> journal() {
  std::vector<std::string> lines;
  char line[4096];
  for (size_t n = 0; sdkControl()->journalLine(n, line, sizeof line); ++n) lines.push_back(line);
  return lines;
}

// What the exporter logged: channel entries (level and text) and checkpoints (message texts).
struct logS {
  std::vector<std::pair<int, std::string>> entries;
  std::vector<std::string> checkpoints;

  std::vector<std::string> textsAt(int level) const {
    std::vector<std::string> texts;
    for (const auto& [at, text] : entries) {
      if (at == level) texts.push_back(text);
    }
    return texts;
  }
};

// Entry lines "[channel] <name> <level> <file>:<line> <function>: <text>" and
// "[message] <file>:<line>: <text>".
inline logS readLog(const std::string& path) {
  logS log;
  std::ifstream in(path);
  const std::string channel = "[channel] tavorin.libs.Translators.u3d ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(channel, 0) == 0) {
      const size_t level = channel.size();
      const size_t place = line.find(' ', level) + 1;
      const size_t function = line.find(' ', place) + 1;
      const size_t text = line.find(": ", function);
      log.entries.emplace_back(std::stoi(line.substr(level, place - level)), line.substr(text + 2));
    } else if (line.rfind("[message] ", 0) == 0) {
      log.checkpoints.push_back(line.substr(line.find(": ", 10) + 2));
    }
  }
  return log;
}

inline refHandle<FEMeshAssemblyC> fixture(const std::string& name) {
  std::string message;
  refHandle<FEMeshAssemblyC> assembly =
      geomcoreReadFixtureFile((U3D_EXPORTER_FIXTURES "/" + name).c_str(), message);
  EXPECT_FALSE(assembly.isNull()) << message;
  return assembly;
}

// What a written file holds of the parts: the model nodes in file order and the model resources.
struct exportedS {
  std::vector<u3dread::nodeT> models;
  std::map<std::string, u3dread::meshT> meshes;
};

inline exportedS readExport(const std::string& path) {
  const u3dread::fileT file = u3dread::readFile(path);
  exportedS out;
  for (const u3dread::blockT& block : file.blocks) {
    if (block.type != 0xFFFFFF14) continue;
    const u3dread::chainT chain = u3dread::readChain(block);
    if (chain.type == 0 && chain.blocks.at(0).type == 0xFFFFFF22)
      out.models.push_back(u3dread::readNode(chain.blocks[0]));
  }
  out.meshes = u3dread::readMeshes(file);
  return out;
}

// A part's mesh as the geometry library gives it, renumbered: the points in walking order and
// per triangle its point numbers and corner normals, as floats.
struct partMeshS {
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<uint32_t, 3>> corners;
  std::vector<std::array<float, 3>> normals;  // three per triangle
};

inline std::array<float, 3> floatsOf(const FETriMeshVertexC& v) {
  return {static_cast<float>(v.GetX()), static_cast<float>(v.GetY()), static_cast<float>(v.GetZ())};
}

inline partMeshS meshOf(const FEMeshPartC& part) {
  FETriMesh mesh(16384);
  part.GetTriMesh(mesh);
  mesh.ReNumber();
  partMeshS out;
  mesh.GetPointList().StartIteration();
  while (const FETriMeshVertexC* point = mesh.GetPointList().NextIteration())
    out.points.push_back(floatsOf(*point));
  FETriMeshTriangleIteratorC triangles = mesh.GetTriangleIterator();
  while (const FETriMeshTriangleS* t = triangles.Next()) {
    out.corners.push_back({static_cast<uint32_t>(t->vertices[0]->GetNumber()),
                           static_cast<uint32_t>(t->vertices[1]->GetNumber()),
                           static_cast<uint32_t>(t->vertices[2]->GetNumber())});
    for (const FETriMeshVertexC* normal : t->normals) out.normals.push_back(floatsOf(*normal));
  }
  return out;
}

// Each case logs into a file of its own through the core library stand-in's settings, with the
// SDK started around it; every component is gone at its end.
class u3dExporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    logPath_ = testDir + "/" + name + ".log";
    scenePath_ = testDir + "/" + name + ".u3d";
    std::filesystem::remove(logPath_);
    std::filesystem::remove(scenePath_);
    setenv("QUILCORE_LOG_FILE", logPath_.c_str(), 1);
    setenv("QUILCORE_LOG_CHANNELS", "tavorin.libs.Translators.u3d=5000", 1);
    setenv("QUILCORE_LOG_MESSAGES", "1", 1);
    ASSERT_NE(logControl(), nullptr);
    logControl()->reset();
    ASSERT_EQ(IFXCOMInitialize(), IFX_OK);
    ASSERT_NE(sdkControl(), nullptr);
    sdkControl()->clearFailures();
    sdkControl()->clearJournal();
  }
  void TearDown() override {
    if (sdkControl()) {
      sdkControl()->clearFailures();
      EXPECT_EQ(sdkControl()->liveComponents(), 0) << "every SDK reference was released";
    }
    EXPECT_EQ(IFXCOMUninitialize(), IFX_OK);
    for (const char* name : {"QUILCORE_LOG_FILE", "QUILCORE_LOG_CHANNELS", "QUILCORE_LOG_MESSAGES"})
      unsetenv(name);
    if (logControl()) logControl()->reset();
  }

  logS log() const { return readLog(logPath_); }

  // A configuration file of the text, or none.
  std::string configuration(const std::optional<std::string>& text) const {
    const std::string path = testDir + "/u3dout.cfg";
    std::filesystem::remove(path);
    if (text) std::ofstream(path) << *text;
    return path;
  }

  std::string logPath_;
  std::string scenePath_;
};

// The export as the plug-in runs it: the SDK not started around it. The core library is held
// loaded by the case, so that its journal and failures outlive the export's release.
class u3dExportTest : public u3dExporterTest {
 protected:
  void SetUp() override {
    core_ = dlopen((testDir + "/IFXCore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(core_, nullptr) << dlerror();
    u3dExporterTest::SetUp();
    ASSERT_EQ(IFXCOMUninitialize(), IFX_OK);
    sdkControl()->clearJournal();
  }
  void TearDown() override {
    EXPECT_EQ(IFXCOMInitialize(), IFX_OK) << "the export left the SDK released";
    u3dExporterTest::TearDown();
    if (core_) dlclose(core_);
  }

  IFXRESULT exportFixture(const std::string& name) {
    U3DExporterC exporter(PString(configuration(std::nullopt).c_str()));
    return exporter.exportToFile(fixture(name), PString(scenePath_.c_str()));
  }

  void* core_ = nullptr;
};

}  // namespace u3dtranslatortest
