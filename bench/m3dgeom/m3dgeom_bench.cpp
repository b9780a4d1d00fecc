// Hole recognition over generated parts, in one run.
//
// processPart on a part of H revolved holes (O C N: a counterbore and a drill tip), each with its
// sketch, among other items: a plane, and per hole an added extrusion that is no hole and a pattern
// repeating every tenth hole; the detail level leaves out every hole's body. Ten times H must take
// at most twelve times the time: the walk's lookups of sketches, patterns and users, and the edits
// of the list, stay linear.
//
// Each iteration starts from a fresh copy of the part, made and released while the timing is
// paused.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3dgeom/holeRecognition.h"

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

void processPartOfHoles(benchmark::State& state) {
  const metaObjectC part = holesPart(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = std::make_unique<metaObjectC>(part.dup(1, 0), true);
    state.ResumeTiming();
    holeRecognition().processPart(m3dPartC(copy->getThis(), false), false);
    benchmark::DoNotOptimize(copy->getThis());
    state.PauseTiming();
    copy.reset();  // the release of the copy is no part of the pass
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(processPartOfHoles)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
