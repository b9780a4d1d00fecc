// Hole recognition over generated parts, in one run.
//
// processPart on a part of H revolved holes (O C N: a counterbore and a drill tip), each with its
// sketch, among other items: a plane, and per hole an added extrusion that is no hole and a pattern
// repeating every tenth hole; the detail level leaves out every hole's body. Ten times H must take
// at most twelve times the time: the walk's lookups of sketches, patterns and users, and the edits
// of the list, stay linear.
//
// Beside it the naive pass: the same decisions and edits, each lookup a scan of the whole list
// per feature (the sketch by name, the pattern repeating the body, the items that still use the
// sketch). Counters: "growth", the time over the time at a tenth of the holes; "vsPerFeatureScan",
// the time over the naive pass's.
//
// Each iteration starts from a fresh copy of the part, made and released while the timing is
// paused.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3dgeom/holeRecognition.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "benchRatio.h"

namespace {

const char* const kIdentity = "1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0";

std::string hole(int64_t k) {
  const std::string id = std::to_string(k);
  const std::string x = std::to_string(10 * k) + ".0";
  std::string text = "SKETCH( NAME(\"S" + id + "\") MAT(1.0 0.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 0.0 1.0 0.0 " +
                     x +
                     " 0.0 0.0 1.0) CENTER( POINT(0.0 0.0) POINT(1.0 0.0) ) LOOP( "
                     "LINE( POINT(0.0 0.0) POINT(0.0 3.0) ) LINE( POINT(0.0 3.0) POINT(2.0 3.0) ) "
                     "LINE( POINT(2.0 3.0) POINT(2.0 2.0) ) LINE( POINT(2.0 2.0) POINT(8.0 2.0) ) "
                     "LINE( POINT(8.0 2.0) POINT(9.0 0.0) ) LINE( POINT(9.0 0.0) POINT(0.0 0.0) ) ) ) ";
  text += "CUT( NAME(\"H" + id + "\") TYP(ROTATE) USED(\"S" + id + "\") PARAM(360.0 0.0 0.0) ) ";
  text += "SKETCH( NAME(\"B" + id + "\") MAT(" + std::string(kIdentity) +
          ") LOOP( CIRCLE( POINT(0.0 0.0) RAD(50.0) ) ) ) ";
  text += "BASE( NAME(\"E" + id + "\") TYP(EXTRUDE) USED(\"B" + id + "\") PARAM(5.0 0.0 0.0) ) ";
  if (k % 10 == 0) {
    text += "FEATPATTERN( NAME(\"P" + id + "\") FPBASEFEAT( NAME(\"H" + id +
            "\") POINT3D(0.0 0.0 0.0) ) FPSKETCH( MAT(" + std::string(kIdentity) +
            ") FPSKETCHPOINTS( POINT(0.0 20.0) ) ) ) ";
  }
  return text;
}

metaObjectC holesPart(int64_t holes) {
  std::string text =
      "PART( NAME(\"p\") ITEMS( PLANE( NAME(\"Plane XY\") TYP(XY) MAT(" + std::string(kIdentity) + ") ) ";
  for (int64_t k = 0; k < holes; ++k) text += hole(k);
  text += ") PARTLOD( PARTLODENTS( PARTLODENT( NAME(\"simple\") PARTLODEXCFEATLST(";
  for (int64_t k = 0; k < holes; ++k) text += " \"H" + std::to_string(k) + "\"";
  text += " ) ) ) ) )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

std::string nameOf(metaTreePtrT node) {
  if (!metaObjectC(node, false).hasAttr(mzComStringC("NAME"))) return std::string();
  return metaops::utf8(m3dFeatGenC(node, false).getName(metaObjectVirtualDataBaseC::ATTRVALUEREF));
}

std::string usedOf(metaTreePtrT node) {
  const m3dFeatGenC item(node, false);
  return item.hasUsed() ? metaops::utf8(item.getUsed()) : std::string();
}

// The first item of the list the test accepts, by a walk from the start.
template <class Test>
metaTreePtrT scan(const m3dPartItemsC& items, Test test) {
  for (metaTreePtrT node = metaops::firstChild(items.getThis()); node; node = metaops::nextSibling(node)) {
    if (test(node)) return node;
  }
  return nullptr;
}

// processPart with a scan of the list for every lookup.
void processPartByScans(const m3dPartC& part) {
  holeRecognition recognition;
  const m3dPartItemsC items = part.getItems();
  int32_t number = 1;
  for (metaTreePtrT node = metaops::firstChild(items.getThis()); node;) {
    const metaTreePtrT next = metaops::nextSibling(node);
    const std::string used = usedOf(node);
    const metaTreePtrT sketchNode =
        !metaObjectC(node, false).isValidClass(m3dFeatCutC::getClassKey()) || used.empty()
            ? nullptr
            : scan(items, [&used](metaTreePtrT n) {
                return m3dSketchC::isValidClass(metaObjectC(n, false)) && nameOf(n) == used;
              });
    const m3dSketchC sketch(sketchNode, false);
    const m3dFeatBodyC body(node, false);
    if (!sketchNode || !recognition.processBodyFeature(sketch, body)) {
      node = next;
      continue;
    }
    const metaTreePtrT drilling = recognition.createDrilling(number, sketch, body).getThis();
    if (!items.insertFeature(drilling, node, nullptr).isValidObj()) {
      metaops::release(drilling);
      node = next;
      continue;
    }
    ++number;
    const std::string bodyName = nameOf(node);
    const metaTreePtrT pattern = scan(items, [&bodyName](metaTreePtrT n) {
      return m3dFeatPatternC::isValidClass(metaObjectC(n, false)) &&
             metaObjectC(n, false).hasAttr(m3dFeatPatternBaseFeatC::getClassKey()) &&
             nameOf(m3dFeatPatternC(n, false).getBaseFeature().getThis()) == bodyName;
    });
    if (pattern)
      m3dFeatPatternC(pattern, false).getBaseFeature().setName(metaops::fromUtf8(nameOf(drilling)));
    metaops::release(metaops::unlink(node));
    if (!scan(items, [&used](metaTreePtrT n) { return usedOf(n) == used; })) {
      metaops::release(metaops::unlink(sketchNode));
    }
    node = metaops::nextSibling(drilling);
  }
  recognition.updateDetailLevels(part);
}

template <class Pass>
void overFreshParts(benchmark::State& state, Pass&& pass) {
  const metaObjectC part = holesPart(state.range(0));
  // Both passes must give the same part.
  {
    const metaObjectC fast(part.dup(1, 0), true);
    const metaObjectC naive(part.dup(1, 0), true);
    holeRecognition().processPart(m3dPartC(fast.getThis(), false), false);
    processPartByScans(m3dPartC(naive.getThis(), false));
    if (!fast.isEqualTree(naive)) state.SkipWithError("the per-feature scan gives another part");
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = std::make_unique<metaObjectC>(part.dup(1, 0), true);
    state.ResumeTiming();
    pass(m3dPartC(copy->getThis(), false));
    benchmark::DoNotOptimize(copy->getThis());
    state.PauseTiming();
    copy.reset();  // the release of the copy is no part of the pass
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

void processPartOfHoles(benchmark::State& state) {
  overFreshParts(state, [](const m3dPartC& part) { holeRecognition().processPart(part, false); });
}

void processPartByPerFeatureScans(benchmark::State& state) { overFreshParts(state, processPartByScans); }

void ratios() {
  benchratio::growth("processPartOfHoles", {100, 1000});
  benchratio::growth("processPartByPerFeatureScans", {100, 1000});
  benchratio::compareAt("processPartOfHoles", "processPartByPerFeatureScans", {100, 1000},
                        "vsPerFeatureScan");
}

}  // namespace

// The baseline first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(processPartByPerFeatureScans)
    ->Arg(100)
    ->Arg(1000)
    ->Complexity(benchmark::oNSquared)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(processPartOfHoles)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
QUIL_BENCHMARK_MAIN(ratios)
