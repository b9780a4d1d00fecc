// exportToFile of one mesh part of N triangles in 256 colours (a flat grid, every triangle with
// its colour expression) beside the direct road: the same author mesh, its arrays gathered
// beforehand, handed to the U3D SDK stand-in with the same calls, compiled into the same model
// resource of the same scene and saved. Counters: "x_direct", the export's time over the direct
// road's (goal: at most 1.2); "growth", the time at 1,000,000 triangles over the time at 100,000
// (goal: at most 12).
//
// Import of the file that export wrote (U3DImporterC::Import: load, one part rebuilt with its
// colours, optimised, its normals computed) beside the stand-in's load of the same file alone
// (start, core services, load manager and read buffer, Load, release). Counters: "x_load", the
// import's time over the load's (goal: at most 1.2); "growth" as above (goal: at most 12).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../besidePeer.h"
#include "../meshGrid.h"
#include "benchRatio.h"
#include "geomcore/FETriMesh.h"
#include "geomcore/geomcoreFixture.h"
#include "translators/u3d/U3DExporter.h"
#include "translators/u3d/U3DImporter.h"
#include "u3d/IFXAuthorMesh.h"
#include "u3d/IFXCOM.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXLoadManager.h"
#include "u3d/IFXWriteManager.h"

namespace {

constexpr int kColumns = 1000;
constexpr int kColors = 256;

// The channels of colour k: 256 distinct colours.
std::array<int, 3> colorOf(int k) { return {k % 16 * 16, k / 16 * 16, 128}; }

// The rank of colour k among the colours' keys (red in bits 16 to 23, green 8 to 15, blue 0 to 7)
// in ascending order: red first, then green.
U32 rankOf(int k) {
  const std::array<int, 3> rgb = colorOf(k);
  return static_cast<U32>(rgb[0] / 16 * 16 + rgb[1] / 16);
}

struct sceneS {
  refHandle<FEMeshAssemblyC> assembly;
  // The direct road's author mesh.
  std::vector<IFXVector3> positions, normals;
  std::vector<IFXAuthorFace> positionFaces, normalFaces;
  std::vector<U32> faceMaterials;
  U32 materials = 0;
};

// A grid of kColumns squares per row; triangle t has colour t % kColors.
sceneS makeScene(int triangles) {
  const std::string text = bench::gridFixture(
      triangles, kColumns, [](int t) { return colorOf(t % kColors); },
      [](const bench::gridTriangleT&, const std::array<int, 3>&) {});
  sceneS scene;
  std::string message;
  scene.assembly = geomcoreReadFixtureText(text, message);
  if (scene.assembly.isNull()) {
    std::fprintf(stderr, "the bench fixture is refused: %s\n", message.c_str());
    return scene;
  }
  // The author mesh, gathered from the part's mesh as the export reads it.
  FETriMesh mesh(16384);
  scene.assembly->GetParts()[0]->GetTriMesh(mesh);
  mesh.ReNumber();
  mesh.GetPointList().StartIteration();
  while (const FETriMeshVertexC* p = mesh.GetPointList().NextIteration())
    scene.positions.push_back({float(p->GetX()), float(p->GetY()), float(p->GetZ())});
  FETriMeshTriangleIteratorC walk = mesh.GetTriangleIterator();
  U32 face = 0;
  while (const FETriMeshTriangleS* triangle = walk.Next()) {
    const U32 first = static_cast<U32>(scene.normals.size());
    scene.positionFaces.push_back({U32(triangle->vertices[0]->GetNumber()),
                                   U32(triangle->vertices[1]->GetNumber()),
                                   U32(triangle->vertices[2]->GetNumber())});
    scene.normalFaces.push_back({first, first + 1, first + 2});
    for (const FETriMeshVertexC* n : triangle->normals)
      scene.normals.push_back({float(n->GetX()), float(n->GetY()), float(n->GetZ())});
    scene.faceMaterials.push_back(rankOf(face++ % kColors));
  }
  scene.materials = std::min<U32>(face, kColors);
  return scene;
}

const std::string& outputFolder() {
  static const std::string folder = bench::outputFolder("u3dout_bench");
  return folder;
}

template <class I>
void** slot(I*& pointer) {
  return reinterpret_cast<void**>(&pointer);
}

// The direct road: the scene with one model node whose resource is the author mesh of the
// gathered arrays, filled with the export's calls, compiled and saved.
IFXRESULT writeDirect(const sceneS& scene) {
  IFXRESULT r = IFXCOMInitialize();
  IFXCoreServices* services = nullptr;
  IFXSceneGraph* graph = nullptr;
  IFXPalette* nodes = nullptr;
  IFXPalette* generators = nullptr;
  IFXNode* world = nullptr;
  IFXModel* model = nullptr;
  IFXAuthorCLODMesh* mesh = nullptr;
  IFXGeometryCompiler* compiler = nullptr;
  IFXAuthorCLODResource* resource = nullptr;
  IFXWriteManager* manager = nullptr;
  IFXWriteBuffer* buffer = nullptr;
  IFXFile* file = nullptr;
  const auto step = [&](auto&& call) {
    if (IFXSUCCESS(r)) r = call();
  };
  step([&] { return IFXCreateComponent(CID_IFXCoreServices, IID_IFXCoreServices, slot(services)); });
  step([&] { return services->Initialize(IFXPROFILE_BASE); });
  step([&] { return services->GetSceneGraph(IID_IFXSceneGraph, slot(graph)); });
  step([&] { return graph->GetPalette(IFXSceneGraph::NODE, &nodes); });
  step([&] { return nodes->GetResourcePtr(0, IID_IFXNode, slot(world)); });
  U32 nodeId = 0, resourceId = 0;
  step([&] { return IFXCreateComponent(CID_IFXModel, IID_IFXModel, slot(model)); });
  step([&] { return model->SetSceneGraph(graph); });
  step([&] { return model->AddParent(world); });
  step([&] { return nodes->Add(IFXString(L"plate 0"), &nodeId); });
  step([&] { return nodes->SetResourcePtr(nodeId, model); });

  step([&] { return IFXCreateComponent(CID_IFXAuthorCLODMesh, IID_IFXAuthorCLODMesh, slot(mesh)); });
  IFXAuthorMeshDesc desc;
  desc.NumFaces = static_cast<U32>(scene.positionFaces.size());
  desc.NumPositions = static_cast<U32>(scene.positions.size());
  desc.NumNormals = static_cast<U32>(scene.normals.size());
  desc.NumTexCoords = 4;
  desc.NumMaterials = scene.materials;
  step([&] { return mesh->Allocate(&desc); });
  step([&] { return mesh->SetMeshDesc(&desc); });
  for (U32 p = 0; p < desc.NumPositions; ++p) step([&] { return mesh->SetPosition(p, &scene.positions[p]); });
  for (U32 f = 0; f < desc.NumFaces; ++f)
    step([&] { return mesh->SetPositionFace(f, &scene.positionFaces[f]); });
  for (U32 n = 0; n < desc.NumNormals; ++n) step([&] { return mesh->SetNormal(n, &scene.normals[n]); });
  for (U32 f = 0; f < desc.NumFaces; ++f) step([&] { return mesh->SetNormalFace(f, &scene.normalFaces[f]); });
  IFXAuthorMaterial material;
  material.NumTextureLayers = 1;
  for (U32 m = 0; m < desc.NumMaterials; ++m) {
    material.OriginalMaterialID = m + 1;
    step([&] { return mesh->SetMaterial(m, &material); });
  }
  const IFXVector4 texCoords[4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}};
  for (U32 t = 0; t < 4; ++t) step([&] { return mesh->SetTexCoord(t, &texCoords[t]); });
  const IFXAuthorFace texFace{0, 1, 2};
  for (U32 f = 0; f < desc.NumFaces; ++f) step([&] { return mesh->SetTexFace(1, f, &texFace); });
  for (U32 f = 0; f < desc.NumFaces; ++f)
    step([&] { return mesh->SetFaceMaterial(f, scene.faceMaterials[f]); });

  step([&] { return IFXCreateComponent(CID_IFXGeometryCompiler, IID_IFXGeometryCompiler, slot(compiler)); });
  step([&] { return compiler->SetSceneGraph(graph); });
  IFXGeometryCompilerParams params;
  params.compression.defaultQuality = {1, 250};
  params.compression.minimumResolution = {1, desc.NumPositions};
  const IFXString resourceName(L"plate Resource 1");
  step([&] { return compiler->Compile(resourceName, mesh, &resource, nullptr, &params); });
  step([&] { return graph->GetPalette(IFXSceneGraph::GENERATOR, &generators); });
  step([&] { return generators->Add(resourceName, &resourceId); });
  step([&] { return generators->SetResourcePtr(resourceId, resource); });
  step([&] { return model->SetResourceIndex(resourceId); });

  step([&] { return IFXCreateComponent(CID_IFXWriteManager, IID_IFXWriteManager, slot(manager)); });
  step([&] { return manager->Initialize(services); });
  step([&] { return IFXCreateComponent(CID_IFXFileWriteBuffer, IID_IFXWriteBuffer, slot(buffer)); });
  step([&] { return buffer->QueryInterface(IID_IFXFile, slot(file)); });
  const IFXString path(std::filesystem::path(outputFolder() + "direct.u3d").wstring());
  step([&] { return file->Open(path.Raw()); });
  step([&] { return graph->Mark(); });
  step([&] { return manager->Write(buffer, IFXEXPORT_EVERYTHING); });
  step([&] { return file->Close(); });
  for (IFXUnknown* object :
       std::initializer_list<IFXUnknown*>{file, buffer, manager, resource, compiler, mesh, model, world,
                                          generators, nodes, graph, services}) {
    if (object) object->Release();
  }
  const IFXRESULT released = IFXCOMUninitialize();
  return IFXFAILURE(r) ? r : released;
}

const sceneS& sceneOf(int triangles) { return bench::cachedScene<sceneS>(triangles, makeScene); }

void BM_U3DExportToFile(benchmark::State& state) {
  const sceneS& scene = sceneOf(static_cast<int>(state.range(0)));
  if (scene.assembly.isNull()) {
    state.SkipWithError("no fixture");
    return;
  }
  const PString path((outputFolder() + "export.u3d").c_str());
  const PString configuration((outputFolder() + "u3dout.cfg").c_str());
  IFXRESULT exported = IFX_OK, direct = IFX_OK;
  bench::timeBesidePeer(
      state, "direct",
      [&] {
        U3DExporterC exporter(configuration);
        exported = exporter.exportToFile(scene.assembly, path);
      },
      [&] { direct = writeDirect(scene); });
  if (exported != IFX_OK || direct != IFX_OK) state.SkipWithError("an export failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_U3DExportToFile)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The fixture text's assembly, read once per text's size.
const refHandle<FEMeshAssemblyC>& assemblyOnce(std::map<int, refHandle<FEMeshAssemblyC>>& cache, int size,
                                               const std::function<std::string()>& text) {
  refHandle<FEMeshAssemblyC>& assembly = cache[size];
  if (assembly.isNull()) {
    std::string message;
    assembly = geomcoreReadFixtureText(text(), message);
  }
  return assembly;
}

// exportToFile of the assembly into the file, timed alone; items: what one export handles.
void timeExport(benchmark::State& state, const refHandle<FEMeshAssemblyC>& assembly, const char* file,
                int items) {
  if (assembly.isNull()) {
    state.SkipWithError("no fixture");
    return;
  }
  const PString path((outputFolder() + file).c_str());
  const PString configuration((outputFolder() + "u3dout.cfg").c_str());
  IFXRESULT exported = IFX_OK;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    U3DExporterC exporter(configuration);
    exported = exporter.exportToFile(assembly, path);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  if (exported != IFX_OK) state.SkipWithError("the export failed");
  state.SetItemsProcessed(state.iterations() * items);
}

// exportToFile of an assembly of many small parts, each in a colour of its own: every part adds a
// node, a model resource and its shading to the scene's palettes. Counter: "growth", the time at
// 2,000 parts over the time at 200 (goal: at most 12).
void BM_U3DExportParts(benchmark::State& state) {
  const int parts = static_cast<int>(state.range(0));
  static std::map<int, refHandle<FEMeshAssemblyC>> assemblies;
  timeExport(state,
             assemblyOnce(assemblies, parts,
                          [&] {
                            return bench::partsFixture(parts, [](int k) {
                              return std::array<int, 3>{k % 256, k / 256 % 256, 64};
                            });
                          }),
             "parts.u3d", parts);
}

BENCHMARK(BM_U3DExportParts)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

// exportToFile of one part whose every triangle has a colour of its own: each colour adds a
// material, a shader and a texture to the palettes. Counter: "growth", the time at 25,000
// colours over the time at 2,500 (goal: at most 12).
void BM_U3DExportColours(benchmark::State& state) {
  const int colours = static_cast<int>(state.range(0));
  static std::map<int, refHandle<FEMeshAssemblyC>> assemblies;
  timeExport(state,
             assemblyOnce(assemblies, colours,
                          [&] {
                            return bench::gridFixture(
                                colours, 50,
                                [](int t) {
                                  return std::array<int, 3>{t % 256, t / 256 % 256, t / 65536};
                                },
                                [](const bench::gridTriangleT&, const std::array<int, 3>&) {});
                          }),
             "colours.u3d", colours);
}

BENCHMARK(BM_U3DExportColours)->Arg(2500)->Arg(25000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The load alone: the file read into a new scene graph by the stand-in, everything released.
IFXRESULT loadAlone(const std::string& path) {
  IFXRESULT r = IFXCOMInitialize();
  IFXCoreServices* services = nullptr;
  IFXLoadManager* manager = nullptr;
  IFXReadBuffer* buffer = nullptr;
  IFXFile* file = nullptr;
  const auto step = [&](auto&& call) {
    if (IFXSUCCESS(r)) r = call();
  };
  step([&] { return IFXCreateComponent(CID_IFXLoadManager, IID_IFXLoadManager, slot(manager)); });
  step([&] { return IFXCreateComponent(CID_IFXCoreServices, IID_IFXCoreServices, slot(services)); });
  step([&] { return services->Initialize(IFXPROFILE_BASE); });
  step([&] { return manager->Initialize(services); });
  step([&] { return IFXCreateComponent(CID_IFXFileReadBuffer, IID_IFXReadBuffer, slot(buffer)); });
  step([&] { return buffer->QueryInterface(IID_IFXFile, slot(file)); });
  const IFXString source(std::filesystem::path(path).wstring());
  step([&] { return file->Open(source.Raw()); });
  step([&] { return manager->Load(buffer, 1, IFXString(), 0, 0); });
  step([&] { return file->Close(); });
  for (IFXUnknown* object : std::initializer_list<IFXUnknown*>{file, buffer, manager, services}) {
    if (object) object->Release();
  }
  const IFXRESULT released = IFXCOMUninitialize();
  return IFXFAILURE(r) ? r : released;
}

// The file of the size's scene as the export writes it, written once.
const std::string& exportedFile(int triangles) {
  static std::map<int, std::string> files;
  auto found = files.find(triangles);
  if (found != files.end()) return found->second;
  const std::string path = outputFolder() + "import" + std::to_string(triangles) + ".u3d";
  const sceneS& scene = sceneOf(triangles);
  U3DExporterC exporter(PString((outputFolder() + "u3dout.cfg").c_str()));
  const bool written =
      !scene.assembly.isNull() && exporter.exportToFile(scene.assembly, PString(path.c_str())) == IFX_OK;
  return files.emplace(triangles, written ? path : std::string()).first->second;
}

void BM_U3DImport(benchmark::State& state) {
  const std::string& path = exportedFile(static_cast<int>(state.range(0)));
  if (path.empty()) {
    state.SkipWithError("no exported file");
    return;
  }
  IFXRESULT imported = IFX_OK, loaded = IFX_OK;
  // The assemblies go to the caller: they are freed after the timing, as the caller would later.
  std::vector<refHandle<FEMeshAssemblyC>> assemblies;
  bench::timeBesidePeer(
      state, "load",
      [&] {
        U3DImporterC importer;
        assemblies.push_back(importer.Import(PString(path.c_str())));
        imported = importer.result();
      },
      [&] { loaded = loadAlone(path); });
  // The last import's part, checked outside the timing.
  FETriMesh mesh(16384);
  const refHandle<FEMeshAssemblyC> assembly =
      assemblies.empty() ? refHandle<FEMeshAssemblyC>() : assemblies.back();
  assemblies.clear();
  const bool onePart = !assembly.isNull() && assembly->GetParts().size() == 1;
  if (onePart) assembly->GetParts()[0]->GetTriMesh(mesh);
  if (IFXFAILURE(imported) || loaded != IFX_OK || !onePart || mesh.GetTriangleCount() != state.range(0))
    state.SkipWithError("an import failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_U3DImport)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void setup() {
  benchratio::growth("BM_U3DExportToFile", {100000, 1000000});
  benchratio::growth("BM_U3DImport", {100000, 1000000});
  benchratio::growth("BM_U3DExportParts", {200, 2000});
  benchratio::growth("BM_U3DExportColours", {2500, 25000});
}

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
