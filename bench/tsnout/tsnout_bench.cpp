// writeTsnText over a drawing of one figure with N lines (10,000 and 100,000), at an insert point
// that moves and turns it, beside two naive peers that write the same records in one call:
//   baseline         the line records built with QString::number from the figure's coordinates,
//                    read and moved to the insert point before the timing; Latin-1 bytes written
//                    to the file in one call.
//   readingBaseline  the same, reading the coordinates through the line views in every iteration
//                    (the part of the writer's job that a reader of the tree cannot leave out).
// The writer also reduces the items (acceptShapes) and moves them in the tree (transfItems). Each
// iteration works on a fresh copy of the drawing, made outside the timing; all three write a file
// of the same folder. Goals: the writer at most 1.2 times the baseline, ten times the lines at
// most twelve times the time.
//
// Counters: "vsBaseline", "vsReadingBaseline": the writer's time over the peer's at the same size;
// "growth": the time over the time at ten times fewer lines. writerBesideBaseline runs the writer
// and the baseline in turn in every iteration, each timed on the thread's CPU clock (ratio counter
// x_baseline), so that a loaded machine does not tilt the ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "../besidePeer.h"
#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/math/matrixC3x3.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "benchRatio.h"
#include "tsn/tsnWriter.h"

namespace {

constexpr double kInsertX = 10;
constexpr double kInsertY = 20;
constexpr double kRotation = 30;

// A drawing of one figure at the insert point holding n lines with coordinates of up to eight
// digits.
metaObjectC drawingOfLines(int64_t n) {
  std::string text = "DRAWING( DRAWINGITEMS( FIGURE( INSERTPOINT( POINT(" + std::to_string(kInsertX) + " " +
                     std::to_string(kInsertY) + ") ROTATION(" + std::to_string(kRotation) + ") ) FIGURITEMS(";
  text += " SHAPEATTR( SHAPETYP(0) SHAPEWIDTH(1) COSMETIC(0) )";
  uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return std::to_string((seed >> 8) % 100000) + "." + std::to_string((seed >> 4) % 1000);
  };
  for (int64_t k = 0; k < n; ++k) {
    text += " LINE( POINT(" + next() + " " + next() + ") POINT(" + next() + " -" + next() + ") )";
  }
  text += " ) ) ) )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

m2dFigurItemsC itemsOf(const metaObjectC& drawing) {
  return m2dDrawingC(drawing.getThis(), false).getDrawItems().getItem(0).getFigurItems();
}

matrixC3x3<double> insertPoint() {
  matrixC3x3<double> matrix;
  matrix.setRotationZ(kRotation);
  matrix[6] = kInsertX;
  matrix[7] = kInsertY;
  return matrix;
}

// The lines' points moved to the insert point, read through the line views.
std::vector<vectorC2d<double>> movedPoints(const metaObjectC& drawing) {
  const matrixC3x3<double> matrix = insertPoint();
  std::vector<vectorC2d<double>> points;
  for (metaTreePtrT item = metaops::firstChild(itemsOf(drawing).getThis()); item;
       item = metaops::nextSibling(item)) {
    if (!m2dLineC::isValidClass(item)) continue;
    const m2dLineC line(item, false);
    points.push_back(matrix.transformPoint(line.getFirstPoint()));
    points.push_back(matrix.transformPoint(line.getSecondPoint()));
  }
  return points;
}

// The records of the points built with QString::number and written to path in one call.
bool writeNaively(const std::vector<vectorC2d<double>>& points, const QString& path) {
  QString text = QStringLiteral("D{\nB{\nP{0 0 0}\nS{ 1 0 000000000 }\n");
  for (size_t k = 0; k + 1 < points.size(); k += 2) {
    text += QStringLiteral("L{ ") + QString::number(points[k].x, 'f', 6) + QLatin1Char(' ') +
            QString::number(points[k].y, 'f', 6) + QLatin1Char(' ') +
            QString::number(points[k + 1].x, 'f', 6) + QLatin1Char(' ') +
            QString::number(points[k + 1].y, 'f', 6) + QStringLiteral(" }\n");
  }
  text += QStringLiteral("}\n}\n");
  const QByteArray bytes = text.toLatin1();
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::string outputFile(const char* name) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tsnout-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

// op on a fresh copy of the drawing in every iteration; the copy is made and released outside the
// timing.
template <class Op>
void onFreshCopies(benchmark::State& state, Op&& op) {
  const metaObjectC drawing = drawingOfLines(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    metaObjectC copy(drawing.dup(1, 0), true);
    state.ResumeTiming();
    if (!op(copy)) state.SkipWithError("the file was not written");
    state.PauseTiming();
    copy = metaObjectC();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void baseline(benchmark::State& state) {
  const std::vector<vectorC2d<double>> points = movedPoints(drawingOfLines(state.range(0)));
  const QString path = QString::fromStdString(outputFile("baseline.tsn"));
  onFreshCopies(state, [&](const metaObjectC&) { return writeNaively(points, path); });
}

void readingBaseline(benchmark::State& state) {
  const QString path = QString::fromStdString(outputFile("reading.tsn"));
  onFreshCopies(state, [&](const metaObjectC& copy) { return writeNaively(movedPoints(copy), path); });
}

void writer(benchmark::State& state) {
  const mzComStringC path(outputFile("writer.tsn").c_str());
  onFreshCopies(state, [&](const metaObjectC& copy) { return writeTsnText(path, copy.getThis(), false); });
}

void writerBesideBaseline(benchmark::State& state) {
  const metaObjectC drawing = drawingOfLines(state.range(0));
  const std::vector<vectorC2d<double>> points = movedPoints(drawing);
  const mzComStringC path(outputFile("beside-writer.tsn").c_str());
  const QString peerPath = QString::fromStdString(outputFile("beside-baseline.tsn"));
  metaObjectC copy;
  bench::timeBesidePeerPrepared(
      state, "baseline", [&] { copy = metaObjectC(drawing.dup(1, 0), true); },
      [&] {
        if (!writeTsnText(path, copy.getThis(), false)) state.SkipWithError("the file was not written");
      },
      [&] {
        if (!writeNaively(points, peerPath)) state.SkipWithError("the file was not written");
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Complexity(benchmark::oN); }

void ratios() {
  for (const char* name : {"baseline", "readingBaseline", "writer"})
    benchratio::growth(name, {10000, 100000});
  benchratio::compareAt("writer", "baseline", {10000, 100000}, "vsBaseline");
  benchratio::compareAt("writer", "readingBaseline", {10000, 100000}, "vsReadingBaseline");
}

}  // namespace

// The peers first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(baseline)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(readingBaseline)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(writer)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(writerBesideBaseline)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

QUIL_BENCHMARK_MAIN(ratios)
