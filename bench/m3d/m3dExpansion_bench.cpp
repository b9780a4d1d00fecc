// Pattern expansion beside the plain copies of the same nodes, in one run.
//
// Resolving one body pattern of P points on a sketch of about 200 nodes: the expansion copies the
// sketch and the body once per point, places and renames them and moves them into the part; the
// plain approach copies the same two nodes P times into a scratch list. Ten times P must take at
// most twelve times the time.
//
// resolveByClass (mode 0, "FEATPATTERN") over a part of N patterns of 10 points, each pattern with
// its own sketch and body: the walk resolves every pattern and then passes over what each resolve
// inserted; the plain approach copies every pattern's sketch and body ten times. Ten times N must
// take at most twelve times the time.
//
// Each iteration starts from a fresh copy of the part, made while the timing is paused.
#include <benchmark/benchmark.h>

#include <string>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

const char* const kIdentity = "1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0";

// Sketch k (28 lines in one loop, about 200 nodes), its body and a pattern of points copies of it.
std::string patternedBody(int64_t k, int64_t points) {
  const std::string id = std::to_string(k);
  std::string text = "SKETCH( NAME(\"S" + id + "\") MAT(" + kIdentity + ") SKETCHON( PLANE(\"Plane XY\") ) LOOP(";
  for (int32_t s = 0; s < 28; ++s) text += " LINE( POINT(1.0 2.0) POINT(3.0 4.0) )";
  text += " ) ) BASE( NAME(\"E" + id + "\") TYP(EXTRUDE) USED(\"S" + id + "\") PARAM(2.0 0.0 0.0) ) ";
  text += "FEATPATTERN( NAME(\"P" + id + "\") FPBASEFEAT( NAME(\"E" + id + "\") POINT3D(0.0 0.0 0.0) ) FPSKETCH( MAT(" +
          kIdentity + ") SKETCHON( PLANE(\"Plane XY\") ) FPSKETCHPOINTS(";
  for (int64_t p = 1; p <= points; ++p) text += " POINT(" + std::to_string(10 * p) + ".0 0.0)";
  return text + " ) ) ) ";
}

metaObjectC patternedPart(int64_t patterns, int64_t points) {
  std::string text = "PART( NAME(\"p\") ITEMS( PLANE( NAME(\"Plane XY\") TYP(XY) MAT(" + std::string(kIdentity) + ") ) ";
  for (int64_t k = 0; k < patterns; ++k) text += patternedBody(k, points);
  text += ") COSDRAW PARTLOD( PARTLODENTS ) )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

metaObjectC freshCopy(const metaObjectC& part) { return metaObjectC(part.dup(1, 0), true); }

// The plain approach: every pattern's sketch and body copied once per point into a scratch list.
void copyAsOften(const m3dPartItemsC& items, int64_t points, const metaObjectC& scratch) {
  for (metaTreePtrT item = metaops::firstChild(items.getThis()); item; item = metaops::nextSibling(item)) {
    const m3dFeatPatternC pattern(item, false);
    if (!m3dFeatPatternC::isValidClass(pattern)) continue;
    const metaTreePtrT body = metaops::prevSibling(item);
    const metaTreePtrT sketch = metaops::prevSibling(body);
    for (int64_t p = 0; p < points; ++p) {
      (void)scratch.insertAttr(nullptr, nullptr, sketch, 1);
      (void)scratch.insertAttr(nullptr, nullptr, body, 1);
    }
  }
}

template <class Run>
void overFreshParts(benchmark::State& state, int64_t patterns, int64_t points, Run&& run) {
  const metaObjectC source = patternedPart(patterns, points);
  for (auto _ : state) {
    state.PauseTiming();
    metaObjectC part = freshCopy(source);
    state.ResumeTiming();
    run(m3dPartC(part.getThis(), false));
    state.PauseTiming();
    part = metaObjectC();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * patterns * points);
  state.SetComplexityN(patterns * points);
}

void resolveOneBodyPattern(benchmark::State& state) {
  overFreshParts(state, 1, state.range(0), [](const m3dPartC& part) {
    const m3dFeatPatternC pattern(part.getItems().findChild(m3dFeatPatternC::getClassKey()).getThis(), false);
    if (pattern.resolve() != 1) std::abort();
  });
}

void copyOneBodyPatternsNodes(benchmark::State& state) {
  const int64_t points = state.range(0);
  overFreshParts(state, 1, points, [points](const m3dPartC& part) {
    const metaObjectC scratch = metaObjectC::create(mzComStringC(), true);
    copyAsOften(part.getItems(), points, scratch);
  });
}

void resolveByClassOfPatterns(benchmark::State& state) {
  m3dNameListT keys;
  (void)keys.add(m3dFeatPatternC::getClassKey());
  overFreshParts(state, state.range(0), 10, [&keys](const m3dPartC& part) {
    if (part.getItems().resolveByClass(0, keys) != 1) std::abort();
  });
}

void copyPatternsNodes(benchmark::State& state) {
  overFreshParts(state, state.range(0), 10, [](const m3dPartC& part) {
    const metaObjectC scratch = metaObjectC::create(mzComStringC(), true);
    copyAsOften(part.getItems(), 10, scratch);
  });
}

BENCHMARK(resolveOneBodyPattern)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(copyOneBodyPatternsNodes)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(resolveByClassOfPatterns)->Arg(10)->Arg(100)->Complexity(benchmark::oN);
BENCHMARK(copyPatternsNodes)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
