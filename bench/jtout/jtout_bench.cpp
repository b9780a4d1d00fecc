// writeAssembly of one mesh part of N triangles in 1,000 colours (a flat grid, every triangle with
// its colour expression) beside the direct road: the same vertices, normals and colours, gathered
// beforehand, handed to the JT toolkit stand-in one primitive per triangle, into the same scene
// and the same save. Counters: "x_direct", the writer's time over the direct road's (goal: at most
// 1.2); "growth", the time at 1,000,000 triangles over the time at 100,000 (goal: at most 12).
#include <benchmark/benchmark.h>

#include <QString>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../besidePeer.h"
#include "../meshGrid.h"
#include "benchRatio.h"
#include "geomcore/geomcoreFixture.h"
#include "jt/JtModelContext.h"
#include "jt/JtVertexShape.h"
#include "translators/jt/JtMeshWriterC.h"

namespace {

constexpr int kColumns = 1000;
constexpr int kColors = 1000;

// The channels of colour k: 1,000 distinct colours.
std::array<int, 3> colorOf(int k) { return {k % 10 * 25, k / 10 % 10 * 25, k / 100 * 25}; }

struct sceneS {
  refHandle<FEMeshAssemblyC> assembly;
  // The direct road's arrays: per triangle 3 vertices, 3 normals and 3 colours of 3 floats.
  std::vector<float> vertices, normals, colors;
};

// A grid of kColumns squares per row; triangle t has colour t % kColors.
sceneS makeScene(int triangles) {
  sceneS scene;
  const std::string text = bench::gridFixture(
      triangles, kColumns, [](int t) { return colorOf(t % kColors); },
      [&](const bench::gridTriangleT& corners, const std::array<int, 3>& rgb) {
        for (const auto& [x, y] : corners) {
          scene.vertices.insert(scene.vertices.end(), {float(x), float(y), 0.0f});
          scene.normals.insert(scene.normals.end(), {0.0f, 0.0f, 1.0f});
          scene.colors.insert(scene.colors.end(), {float(rgb[0]), float(rgb[1]), float(rgb[2])});
        }
      });
  std::string message;
  scene.assembly = geomcoreReadFixtureText(text, message);
  if (scene.assembly.isNull()) std::fprintf(stderr, "the bench fixture is refused: %s\n", message.c_str());
  return scene;
}

const std::string& outputFolder() {
  static const std::string folder = bench::outputFolder("jtout_bench");
  return folder;
}

// The direct road: the writer's scene built on the toolkit from the gathered arrays.
bool writeDirect(const sceneS& scene) {
  auto* context = new JtModelContext;
  auto* partition = new JtPartition;
  context->retain();
  partition->retain();
  context->setRootPartition(partition);
  context->openAllPartitions(partition, 1);
  auto* root = new JtGroup;
  partition->appendChild(root);
  root->addProp(new JtStringPropAtom("JT_PROP_MEASUREMENT_UNITS3"), new JtStringPropAtom("MILLIMETERS"));
  auto* part = new JtGroup;
  root->appendChild(part);
  part->addProp(JtPropNameKey(), new JtStringPropAtom("_plate"));
  auto* xform = new JtXform;
  const float matrix[16] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};
  xform->setMatrix(matrix);
  part->appendAttribute(xform);
  auto* shape = new JtTriStripSet(JtVertexShape::PerVertex, JtVertexShape::NoBind, JtVertexShape::PerPrim);
  part->appendChild(shape);
  const size_t triangles = scene.vertices.size() / 9;
  for (size_t t = 0; t < triangles; ++t) {
    const float* v = scene.vertices.data() + 9 * t;
    const float* n = scene.normals.data() + 9 * t;
    const float* c = scene.colors.data() + 9 * t;
    shape->addPrimitive({v, 3}, {v + 9, 3}, {n, 3}, {n + 9, 3}, {}, {}, {c, 3}, {c + 9, 3});
  }
  const bool saved = partition->save(outputFolder().c_str(), "direct.jt");
  partition->close();
  context->release();
  partition->release();
  return saved;
}

const sceneS& sceneOf(int triangles) { return bench::cachedScene<sceneS>(triangles, makeScene); }

void BM_JtWriteAssembly(benchmark::State& state) {
  const sceneS& scene = sceneOf(static_cast<int>(state.range(0)));
  if (scene.assembly.isNull()) {
    state.SkipWithError("no fixture");
    return;
  }
  const QString location = QString::fromStdString(outputFolder() + "writer.jt");
  bench::timeBesidePeer(
      state, "direct",
      [&] {
        JtMeshWriterC writer(location);
        benchmark::DoNotOptimize(writer.writeAssembly(*scene.assembly));
      },
      [&] { benchmark::DoNotOptimize(writeDirect(scene)); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_JtWriteAssembly)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void setup() { benchratio::growth("BM_JtWriteAssembly", {100000, 1000000}); }

}  // namespace

QUIL_BENCHMARK_MAIN(setup)
