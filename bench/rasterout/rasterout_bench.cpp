// The raster renderer over a drawing of one figure with N lines (10,000 and 100,000) on a
// 4000 x 4000 picture, at an insert point that moves and turns it, beside its peer:
//   direct  the same picture set up alike and the same lines drawn with Magick++ one draw call
//           each, their pixel coordinates computed by the renderer before the timing.
// The renderer also measures and scales the drawing, reduces the items (acceptShapes), moves them
// in the tree (transfItems) and transforms every point. Each iteration works on a fresh copy of the
// drawing, made outside the timing. Goals: the renderer at most 1.2 times the direct drawing, ten
// times the lines at most twelve times the time.
//
// Magick++ draws on one thread here (see ratios). Counters: "vsDirect": the renderer's time over the peer's
// at the same size; "growth": the time over the time at ten times fewer lines.
#include <benchmark/benchmark.h>

#include <Magick++.h>

#include <string>
#include <vector>

#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "benchRatio.h"
#include "raster2d/rasterCanvas.h"
#include "raster2d/rasterHandlers.h"

namespace {

constexpr int32_t kSize = 4000;
constexpr int32_t kDpi = 300;
constexpr int32_t kQuality = 75;

// A drawing of one figure at (10, 20) turned by 30 degrees, holding n short lines spread over
// (0, 0)-(1000, 1000): a picture is dominated by many strokes, not by a few long ones.
metaObjectC drawingOfLines(int64_t n) {
  std::string text =
      "DRAWING( DRAWINGITEMS( FIGURE( INSERTPOINT( POINT(10.0 20.0) ROTATION(30.0) ) FIGURITEMS("
      " SHAPEATTR( SHAPETYP(0) SHAPEWIDTH(1) COSMETIC(0) )";
  uint32_t seed = 12345;
  const auto next = [&](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % (range * 1000)) / 1000.0;
  };
  for (int64_t k = 0; k < n; ++k) {
    const double x = next(995), y = next(995);
    text += " LINE( POINT(" + std::to_string(x) + " " + std::to_string(y) + ") POINT(" +
            std::to_string(x + next(5)) + " " + std::to_string(y + next(5)) + ") )";
  }
  text += " ) ) ) )";
  return metaObjectC::createFromString(mzComStringC(text.c_str()), true, 0);
}

// The whole rendering of the drawing: canvas, reader and handlers.
void renderDrawing(const metaObjectC& drawing) {
  RasterCanvas canvas(m2dDocumentC(drawing.getThis(), false), kSize, kSize, kDpi, kQuality);
  raster2d::rasterReaderC reader(canvas);
  raster2d::addRasterHandlers(reader);
  reader.execute(drawing.getThis(), nullptr);
  benchmark::DoNotOptimize(canvas.image().columns());
}

// The pixel ends of the lines, as the renderer draws them.
std::vector<Magick::Coordinate> pixelEnds(int64_t n) {
  const metaObjectC drawing = drawingOfLines(n);
  RasterCanvas canvas(m2dDocumentC(drawing.getThis(), false), kSize, kSize, kDpi, kQuality);
  const m2dFigureC figure = m2dDrawingC(drawing.getThis(), false).getDrawItems().getItem(0);
  const m2dFigurItemsC items = figure.getFigurItems();
  items.transfItems(insertPointTransform(figure.getInsertPoint()));
  std::vector<Magick::Coordinate> ends;
  for (metaTreePtrT item = metaops::firstChild(items.getThis()); item; item = metaops::nextSibling(item)) {
    if (!m2dLineC::isValidClass(item)) continue;
    const m2dLineC line(item, false);
    ends.push_back(canvas.toPixel(line.getFirstPoint()));
    ends.push_back(canvas.toPixel(line.getSecondPoint()));
  }
  return ends;
}

void direct(benchmark::State& state) {
  const std::vector<Magick::Coordinate> ends = pixelEnds(state.range(0));
  static constexpr double solid[] = {0.0};
  for (auto _ : state) {
    Magick::Image image(Magick::Geometry(kSize, kSize), Magick::Color("white"));
    image.strokeAntiAlias(true);
    image.resolutionUnits(MagickCore::PixelsPerInchResolution);
    image.density(Magick::Geometry(kDpi, kDpi));
    image.quality(kQuality);
    image.fillColor(Magick::Color("none"));
    image.strokeColor(Magick::Color("black"));
    image.strokeWidth(RasterCanvas::solidWidth);
    image.strokeDashArray(solid);
    for (size_t k = 0; k + 1 < ends.size(); k += 2)
      image.draw(Magick::DrawableLine(ends[k].x(), ends[k].y(), ends[k + 1].x(), ends[k + 1].y()));
    benchmark::DoNotOptimize(image.columns());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void renderer(benchmark::State& state) {
  const metaObjectC drawing = drawingOfLines(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    metaObjectC copy(drawing.dup(1, 0), true);
    state.ResumeTiming();
    renderDrawing(copy);
    state.PauseTiming();
    copy = metaObjectC();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Complexity(benchmark::oN); }

void ratios() {
  Magick::InitializeMagick(nullptr);
  // One drawing thread: the times are then the work of one conversion, not of the library's
  // thread team on a shared machine, and CPU time measures all of it.
  (void)MagickCore::SetMagickResourceLimit(MagickCore::ThreadResource, 1);
  for (const char* name : {"direct", "renderer"}) benchratio::growth(name, {10000, 100000});
  benchratio::compareAt("renderer", "direct", {10000, 100000}, "vsDirect");
}

}  // namespace

// The peer first: the ratios of a benchmark are taken from runs before it.
BENCHMARK(direct)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(renderer)->Apply(sizes)->Unit(benchmark::kMillisecond);

QUIL_BENCHMARK_MAIN(ratios)
