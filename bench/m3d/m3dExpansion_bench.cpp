// Pattern expansion beside the plain copies of the same nodes, in one run.
//
// Resolving one body pattern of P points on a sketch of about 200 nodes: the expansion copies the
// sketch and the body once per point, places and renames them and moves them into the part; the
// plain approach copies the same two nodes P times into a scratch list. Ten times P must take at
// most twelve times the time.
//
// resolveByClass (mode 0, "FEATPATTERN") over a part of N patterns of 10 points, each pattern with
// its own sketch and body: the walk resolves every pattern and then passes over what each resolve
// inserted; the plain approach copies every pattern's sketch and body ten times. Ten times N (100
// to 1,000 patterns) must take at most twelve times the time.
//
// collectDrillingRecords over assemblies of M parts, each with a drilling repeated by a pattern of
// 100 points: the records come from an expansion of each pattern into a detached list; the plain
// approach copies the assembly, resolves its patterns on the copy and collects from the copy. Ten
// times M must take at most twelve times the time.
//
// Each iteration of the resolves starts from a fresh copy of the part, made while the timing is
// paused. Counters: "growth", the time over the time at a tenth of the input; "vsPlainCopies" and
// "vsResolvedCopy", the time over the plain approach's at the same size.
#include <benchmark/benchmark.h>

#include <string>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dDrillingRecord.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPatternExpansion.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "benchRatio.h"

namespace {

const char* const kIdentity = "1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0";

// Sketch k (28 lines in one loop, about 200 nodes), its body and a pattern of points copies of it.
std::string patternedBody(int64_t k, int64_t points) {
  const std::string id = std::to_string(k);
  std::string text =
      "SKETCH( NAME(\"S" + id + "\") MAT(" + kIdentity + ") SKETCHON( PLANE(\"Plane XY\") ) LOOP(";
  for (int32_t s = 0; s < 28; ++s) text += " LINE( POINT(1.0 2.0) POINT(3.0 4.0) )";
  text += " ) ) BASE( NAME(\"E" + id + "\") TYP(EXTRUDE) USED(\"S" + id + "\") PARAM(2.0 0.0 0.0) ) ";
  text += "FEATPATTERN( NAME(\"P" + id + "\") FPBASEFEAT( NAME(\"E" + id +
          "\") POINT3D(0.0 0.0 0.0) ) FPSKETCH( MAT(" + kIdentity +
          ") SKETCHON( PLANE(\"Plane XY\") ) FPSKETCHPOINTS(";
  for (int64_t p = 1; p <= points; ++p) text += " POINT(" + std::to_string(10 * p) + ".0 0.0)";
  return text + " ) ) ) ";
}

metaObjectC patternedPart(int64_t patterns, int64_t points) {
  std::string text =
      "PART( NAME(\"p\") ITEMS( PLANE( NAME(\"Plane XY\") TYP(XY) MAT(" + std::string(kIdentity) + ") ) ";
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
  if (!keys.add(m3dFeatPatternC::getClassKey())) std::abort();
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

// An assembly of members parts, each holding a drilling and a pattern of 100 copies of it.
metaObjectC drilledAssembly(int64_t members) {
  std::string part =
      "PART( NAME(\"p\") DOCNR(1) ITEMS( DRILLING( NAME(\"D1\") STARTPOINT(0.0 0.0 0.0) "
      "DIRECTION(0.0 0.0 1.0) ORIENTATION(1.0 0.0 0.0) DEPTH(20.0) DIAMETER(5.0) HISTORY( SKETCH( "
      "NAME(\"HS\") MAT(" +
      std::string(kIdentity) +
      ") SKETCHON( PLANE(\"Plane XY\") ) LOOP( "
      "CIRCLE( POINT(0.0 0.0) RAD(2.5) ) ) ) CUT( NAME(\"HC\") TYP(EXTRUDE) USED(\"HS\") "
      "PARAM(20.0 0.0 0.0) ) ) ) FEATPATTERN( NAME(\"P1\") FPBASEFEAT( NAME(\"D1\") POINT3D(0.0 "
      "0.0 0.0) ) FPSKETCH( MAT(" +
      std::string(kIdentity) + ") FPSKETCHPOINTS(";
  for (int32_t p = 1; p <= 100; ++p) part += " POINT(" + std::to_string(10 * p) + ".0 0.0)";
  part += " ) ) ) ) COSDRAW PARTLOD( PARTLODENTS ) )";
  std::string text = "ASSEMBLY( NAME(\"a\")";
  for (int64_t m = 0; m < members; ++m) {
    text += " MEMBER( MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 " + std::to_string(m) +
            ".0 0.0 1.0) " + part + " )";
  }
  return metaObjectC::createFromString(mzComStringC((text + " )").c_str()), true, 0);
}

void perPart(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

matrixC4x4<double> viewAlongZ() { return matrixC4x4<double>::identity(); }

void collectRecordsOfAssembly(benchmark::State& state) {
  const metaObjectC assembly = drilledAssembly(state.range(0));
  const m3dDocumentC document(assembly.getThis(), false);
  for (auto _ : state) {
    drillingRecordList records;
    document.collectDrillingRecords(viewAlongZ(), records, 0);
    if (records.count() != static_cast<uint32_t>(101 * state.range(0))) std::abort();
  }
  perPart(state);
}

void collectRecordsOfResolvedCopy(benchmark::State& state) {
  const metaObjectC assembly = drilledAssembly(state.range(0));
  for (auto _ : state) {
    const metaObjectC copy = freshCopy(assembly);
    const m3dDocumentC document(copy.getThis(), false);
    (void)resolveDocumentPatterns(document);
    drillingRecordList records;
    document.collectDrillingRecords(viewAlongZ(), records, 0);
    if (records.count() != static_cast<uint32_t>(101 * state.range(0))) std::abort();
  }
  perPart(state);
}

void ratios() {
  benchratio::growth("resolveOneBodyPattern", {100, 1000});
  benchratio::growth("copyOneBodyPatternsNodes", {100, 1000});
  benchratio::compareAt("resolveOneBodyPattern", "copyOneBodyPatternsNodes", {100, 1000}, "vsPlainCopies");
  benchratio::growth("resolveByClassOfPatterns", {100, 1000});
  benchratio::growth("copyPatternsNodes", {100, 1000});
  benchratio::compareAt("resolveByClassOfPatterns", "copyPatternsNodes", {100, 1000}, "vsPlainCopies");
  benchratio::growth("collectRecordsOfAssembly", {10, 100});
  benchratio::growth("collectRecordsOfResolvedCopy", {10, 100});
  benchratio::compareAt("collectRecordsOfAssembly", "collectRecordsOfResolvedCopy", {10, 100},
                        "vsResolvedCopy");
}

}  // namespace

// The peers first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(copyOneBodyPatternsNodes)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(resolveOneBodyPattern)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(copyPatternsNodes)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(resolveByClassOfPatterns)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(collectRecordsOfResolvedCopy)->Arg(10)->Arg(100)->Complexity(benchmark::oN);
BENCHMARK(collectRecordsOfAssembly)->Arg(10)->Arg(100)->Complexity(benchmark::oN);

QUIL_BENCHMARK_MAIN(ratios)
