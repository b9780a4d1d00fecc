// A mesh part of N points, N normals and N/2 triangles: transf, changeUnitBase and the normals of
// all faces, beside a naive baseline that finds each point by walking the siblings from the
// first child up to its number. Ten times N must take at most twelve times the time.
#include <benchmark/benchmark.h>

#include <string>

#include "QuilMetaApi/mesh/mMeshLists.h"
#include "QuilMetaApi/mesh/mMeshPart.h"
#include "QuilMetaApi/mesh/mMeshPatch.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "meshBenchText.h"

namespace {

// For n = 1000 the triangles start at points 0, 2, ... 996, which makes 499 of them, one less than
// n/2.
metaObjectC meshPart(int64_t n) {
  return metaObjectC::createFromString(mzComStringC(meshPartText(n).c_str()), true, 0);
}

// Even iterations move by +1 on each axis and odd ones by -1, so the points return after two calls
// and do not drift however long the run is. Point (3, 0, 8) goes to (4, 1, 9) and back.
matrixC4x4<double> shift(int64_t iteration) {
  matrixC4x4<double> m = matrixC4x4<double>::identity();
  const double d = iteration % 2 ? -1.0 : 1.0;
  m.setTranslation({d, d, d});
  return m;
}

// The rate counts points, also for the face loops: at n = 1000 these handle 499 faces but report
// 1000 items.
void perPoint(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

// The n-th child of list, found by walking its siblings from the first one.
metaTreePtrT walkTo(metaTreePtrT list, int32_t n) {
  // Takes n steps, and gives null when the list is shorter. Visiting all n points this way costs
  // n(n - 1)/2 steps, 49,995,000 for 10,000 points.
  metaTreePtrT child = metaops::firstChild(list);
  for (int32_t k = 0; child && k < n; ++k) child = metaops::nextSibling(child);
  return child;
}

// The node is not checked for null, so n must be a position that exists in the list.
vectorC3d<double> walkedPoint(metaTreePtrT list, int32_t n) {
  return metaObjPoint3dC(walkTo(list, n), false).get(metaObjectVirtualDataBaseC::ATTRVALUEREF);
}

void transf(benchmark::State& state) {
  const metaObjectC doc = meshPart(state.range(0));
  const mMeshPartC part(doc.getThis(), false);
  int64_t i = 0;
  for (auto _ : state) part.transf(shift(i++));
  perPoint(state);
}

void naiveTransf(benchmark::State& state) {
  const metaObjectC doc = meshPart(state.range(0));
  // The list node is fetched before the loop, so the timing covers the walks and the point updates
  // but not the search for the list.
  const metaTreePtrT points = mMeshPartC(doc.getThis(), false).getPoints().getThis();
  const int32_t n = static_cast<int32_t>(state.range(0));
  int64_t i = 0;
  for (auto _ : state) {
    const matrixC4x4<double> m = shift(i++);
    for (int32_t k = 0; k < n; ++k) {
      // Each point starts again from the first child; keeping the node of the previous point would
      // make this loop linear and no longer the baseline.
      const metaObjPoint3dC point(walkTo(points, k), false);
      point.set(m.transformPoint(point.get(metaObjectVirtualDataBaseC::ATTRVALUEREF)));
    }
  }
  perPoint(state);
}

void changeUnitBase(benchmark::State& state) {
  const metaObjectC doc = meshPart(state.range(0));
  const mMeshPartC part(doc.getThis(), false);
  // Starting at 0 asks for unit 2 first, while the text is in unit 1; an odd start would make the
  // first call ask for the unit already set.
  int64_t i = 0;
  // Alternates between 2 and 1, so every call converts.
  for (auto _ : state) part.changeUnitBase(i++ % 2 ? 1.0 : 2.0, 0);
  perPoint(state);
}

void faceNormals(benchmark::State& state) {
  const metaObjectC doc = meshPart(state.range(0));
  const mMeshPartC part(doc.getThis(), false);
  // The three lists are looked up once, outside the timing, and the same points and normals are
  // handed to every getNormal.
  const mMeshPartPointsC points = part.getPoints();
  const mMeshPartNormalsC normals = part.getNormals();
  const mMeshPatchesC patches = part.getMeshPatches();
  for (auto _ : state) {
    const int32_t faces = patches.countItems();
    for (int32_t f = 0; f < faces; ++f)
      benchmark::DoNotOptimize(patches.getItem(f).getNormal(points, normals));
  }
  perPoint(state);
}

void naiveFaceNormals(benchmark::State& state) {
  const metaObjectC doc = meshPart(state.range(0));
  const mMeshPartC part(doc.getThis(), false);
  const metaTreePtrT points = part.getPoints().getThis();
  const metaTreePtrT normals = part.getNormals().getThis();
  const mMeshPatchesC patches = part.getMeshPatches();
  // Receives the state of each getItem and is not read: every patch of the text has three corner
  // numbers and one normal number.
  metaObjectVirtualDataBaseC::attrStateE found = metaObjectVirtualDataBaseC::attrFound;
  for (auto _ : state) {
    const int32_t faces = patches.countItems();
    for (int32_t f = 0; f < faces; ++f) {
      const mMeshPatchC patch = patches.getItem(f);
      const mMeshPointNumbersC corners = patch.getPointNumbers();
      // Face f has corners 2f, 2f + 1, 2f + 2 and normal 2f, so its four walks take 8f + 3 steps.
      // Keeping p0 saves walking to the first corner again for the second edge.
      const vectorC3d<double> p0 = walkedPoint(points, corners.getItem(0, found));
      const vectorC3d<double> n = (walkedPoint(points, corners.getItem(1, found)) - p0)
                                      .cross(walkedPoint(points, corners.getItem(2, found)) - p0)
                                      .normalized();
      const vectorC3d<double> reference = walkedPoint(normals, patch.getNormalNumbers().getItem(0, found));
      // The normal is turned to the side of the stored one. Face 0 has corners (0,0,0), (1,0,7),
      // (2,0,1); the edges' cross product is (0,13,0), so n is (0,1,0). Its dot product with
      // (0,0,1) is 0, which is not negative, and n stays as it is.
      benchmark::DoNotOptimize(n.dot(reference) < 0.0 ? vectorC3d<double>() - n : n);
    }
  }
  perPoint(state);
}

// Runs at 1000, 10000, 100000 and 1000000 points, so neighbouring results can be held directly
// against the limit of twelve times.
BENCHMARK(transf)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(changeUnitBase)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(faceNormals)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
// Quadratic: only the small sizes.
BENCHMARK(naiveTransf)->RangeMultiplier(10)->Range(1000, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK(naiveFaceNormals)->RangeMultiplier(10)->Range(1000, 10000)->Unit(benchmark::kMillisecond);

}  // namespace

// Stands outside the unnamed namespace because it defines main, which has to be a global function.
BENCHMARK_MAIN();
