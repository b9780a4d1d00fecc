// writeSkpFile of a mesh part of N triangles into the SketchUp writer library stand-in, beside the
// same faces handed to the library's add-faces call directly: made from plain arrays already in
// memory into the same descriptors, with the same calls around them, both saved to a file. The
// ratio is what reading the mesh document costs on top of the library's own work. Goals: at most 1.2 times
// the direct call, and ten times the triangles at most twelve times the time. Run with TAVORIN naming the
// installation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../besidePeer.h"
#include "QuilMetaApi/mesh/mMeshDocument.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "benchRatio.h"
#include "sketchup/skpFaces.h"
#include "sketchup/skpModelWriter.h"
#include "win32/libloader.h"

namespace {

using namespace atlast::sketchup;

// A strip of n triangles (k, k + 1, k + 2) over n + 2 points, every second edge fixed.
std::string stripText(int64_t n) {
  std::string text = "MESHPART( NAME(\"strip\") MESH3DPKS(";
  for (int64_t k = 0; k < n + 2; ++k) {
    text += " POINT3D(" + std::to_string(k / 2) + ".5 " + std::to_string(k % 2) + ".0 " +
            std::to_string(k % 7) + ".25)";
  }
  text += " ) MESHPATCHES(";
  for (int64_t k = 0; k < n; ++k) {
    text += " MESHPATCH( MPKNRS(" + std::to_string(k) + " " + std::to_string(k + 1) + " " +
            std::to_string(k + 2) + ") )";
  }
  text += " ) MESHPARTEI( MEPIF(";
  for (int64_t k = 0; k + 2 < n + 2; k += 2) text += " " + std::to_string(k) + " " + std::to_string(k + 2);
  text += ") ) COLOR(-65536) )";
  return text;
}

const std::string& libraryFolder() {
  static const std::string folder = QUIL_SKPWRITER_DIR;
  return folder;
}

GetSkpApplicationF entryPoint() {
  const std::wstring path = mzComStringC((libraryFolder() + "/SkpWriter.dll").c_str()).toStdWString();
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, 0);
  return module ? reinterpret_cast<GetSkpApplicationF>(GetProcAddress(module, "GetSkpApplication")) : nullptr;
}

// The strip as plain arrays: points, corner numbers and the fixed flag of each edge.
struct stripS {
  std::vector<double> points;
  std::vector<int32_t> corners;
  std::vector<uint8_t> fixed;

  explicit stripS(int64_t n) {
    for (int64_t k = 0; k < n + 2; ++k) {
      points.push_back(static_cast<double>(k / 2) + 0.5);
      points.push_back(static_cast<double>(k % 2));
      points.push_back(static_cast<double>(k % 7) + 0.25);
    }
    for (int64_t k = 0; k < n; ++k) {
      for (int32_t i = 0; i < 3; ++i) {
        corners.push_back(static_cast<int32_t>(k + i));
        // The edge from corner 2 back to corner 0 joins k + 2 and k, fixed for even k.
        fixed.push_back(i == 2 && k % 2 == 0);
      }
    }
  }
  int32_t faceCount() const { return static_cast<int32_t>(corners.size() / 3); }
};

// Everything writeSkpFile asks of the library, with the strip's faces made from the plain arrays
// in the same descriptors.
bool writeDirect(GetSkpApplicationF entry, const stripS& strip, const std::wstring& path) {
  SmartPtr<ISketchUpApplication> application = entry();
  SmartPtr<ISketchUpDocument> document;
  SmartPtr<ISketchUpModel> model;
  SmartPtr<ISketchUpEntityContainer> top, inside;
  SmartPtr<ISketchUpGroup> group;
  SmartPtr<ISketchUpMaterials> materials;
  SmartPtr<ISketchUpMaterial> material;
  application->getActiveDocument(document);
  document->getModel(model);
  document->startOperation(L"Generate");
  model->getEntities(top);
  top->addGroup(group);
  group->setName(L"strip");
  group->getEntities(inside);
  model->getMaterials(materials);
  materials->addMaterial(material, skpFrontMaterialName);
  material->setColor(255, 0, 0, 0);
  MaterialDescriptor front{material};
  const int32_t count = strip.faceCount();
  const std::unique_ptr<MyFaceDescriptor[]> faces(new MyFaceDescriptor[static_cast<size_t>(count)]);
  for (int32_t k = 0; k < count; ++k) {
    const size_t at = 3 * static_cast<size_t>(k);
    const int32_t corners[3] = {strip.corners[at], strip.corners[at + 1], strip.corners[at + 2]};
    const bool fixed[3] = {strip.fixed[at] != 0, strip.fixed[at + 1] != 0, strip.fixed[at + 2] != 0};
    faces[static_cast<size_t>(k)].setTriangle(corners, fixed, &front);
  }
  inside->addFaces(strip.points.data(), static_cast<int32_t>(strip.points.size() / 3), faces.get(), count, 0);
  document->commitOperation();
  return document->saveAs(path.c_str(), -1) == SKP_OK;
}

void BM_WriteSkpFile(benchmark::State& state) {
  const GetSkpApplicationF entry = entryPoint();
  if (!entry || !getMetaTreeApi()) {
    state.SkipWithError("no writer library or tree store: set TAVORIN");
    return;
  }
  const int64_t n = state.range(0);
  const metaObjectC part = metaObjectC::createFromString(mzComStringC(stripText(n).c_str()), true, 0);
  const stripS strip(n);
  const std::string path = "/tmp/skpout_bench_" + std::to_string(n) + ".skp";
  const std::wstring widePath = mzComStringC(path.c_str()).toStdWString();
  const mzComStringC folder(libraryFolder().c_str());
  const mzComStringC output(path.c_str());
  const mMeshDocC document(part.getThis(), false);
  bench::timeBesidePeer(
      state, "direct",
      [&] {
        if (writeSkpFile(folder, output, document, 0, 0, 0, false) != 1)
          state.SkipWithError("writeSkpFile failed");
      },
      [&] {
        if (!writeDirect(entry, strip, widePath)) state.SkipWithError("the direct write failed");
      });
  state.SetItemsProcessed(state.iterations() * n);
  std::remove(path.c_str());
}

BENCHMARK(BM_WriteSkpFile)->Arg(50000)->Arg(500000)->UseManualTime()->Unit(benchmark::kMillisecond);

// An assembly of n members, each a part of one triangle in a colour of its own, moved along x:
// every member is a group with a material of its own.
std::string membersText(int64_t n) {
  std::string text = "MESHASM( NAME(\"row\") MESHMEMS(";
  for (int64_t k = 0; k < n; ++k) {
    text += " MESHMEM( MAT(1 0 0 0 0 1 0 0 0 0 1 0 " + std::to_string(2 * k) +
            " 0 0 1) MESHPART( NAME(\"member " + std::to_string(k) +
            "\") MESH3DPKS( POINT3D(0.0 0.0 0.0) POINT3D(1.0 0.0 0.0) POINT3D(0.0 1.0 0.0) ) "
            "MESHPATCHES( MESHPATCH( MPKNRS(0 1 2) ) ) COLOR(" +
            std::to_string(-16777216 + k) + ") ) )";
  }
  return text + " ) )";
}

// writeSkpFile of an assembly of many members. Counter: "growth", the time at 2,000 members over
// the time at 200 (goal: at most 12).
void BM_WriteSkpMembers(benchmark::State& state) {
  if (!entryPoint() || !getMetaTreeApi()) {
    state.SkipWithError("no writer library or tree store: set TAVORIN");
    return;
  }
  const int64_t n = state.range(0);
  const metaObjectC assembly = metaObjectC::createFromString(mzComStringC(membersText(n).c_str()), true, 0);
  const std::string path = "/tmp/skpout_bench_members_" + std::to_string(n) + ".skp";
  const mzComStringC folder(libraryFolder().c_str());
  const mzComStringC output(path.c_str());
  const mMeshDocC document(assembly.getThis(), false);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (writeSkpFile(folder, output, document, 0, 0, 0, false) != 1)
      state.SkipWithError("writeSkpFile failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * n);
  std::remove(path.c_str());
}

BENCHMARK(BM_WriteSkpMembers)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

void setup() {
  benchratio::growth("BM_WriteSkpFile", {50000, 500000});
  benchratio::growth("BM_WriteSkpMembers", {200, 2000});
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
