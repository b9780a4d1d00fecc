// The raster renderer on the fixtures of tests/data: the fit of the drawing into the picture, the
// stroke table, the insert-point transform, what is not drawn, and the resolution and quality a
// written picture carries. Pictures are read back with Magick++ and identify.
#include <gtest/gtest.h>

#include <Magick++.h>

#include <unistd.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QuilMetaApi/m2d/m2dDocument.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "raster2d/rasterCanvas.h"
#include "raster2d/rasterHandlers.h"

namespace {

const std::filesystem::path dataFolder =
    std::filesystem::path(QUIL_SOURCE_DIR) / "translators/raster2d/tests/data";

// Magick++ is initialised once per program, as the plug-in does.
const bool magickReady = [] {
  Magick::InitializeMagick(nullptr);
  return true;
}();

// One rendering: the input tree (changed in place) and its canvas after the reader ran.
struct renderingS {
  metaObjectC tree;
  std::unique_ptr<RasterCanvas> canvas;
};

renderingS render(const std::string& fixture, int32_t width, int32_t height, int32_t dpi = 96,
                  int32_t quality = 75) {
  EXPECT_TRUE(magickReady);
  renderingS r;
  r.tree = readTree(dataFolder / (fixture + ".psx"));
  r.canvas =
      std::make_unique<RasterCanvas>(m2dDocumentC(r.tree.getThis(), false), width, height, dpi, quality);
  raster2d::rasterReaderC reader(*r.canvas);
  raster2d::addRasterHandlers(reader);
  reader.execute(r.tree.getThis(), nullptr);
  return r;
}

// What a pixel shows, with room for anti-aliasing.
enum class inkE { white, black, dark, blue, grey };

const char* nameOf(inkE ink) {
  switch (ink) {
    case inkE::white:
      return "white";
    case inkE::black:
      return "black";
    case inkE::dark:
      return "dark";
    case inkE::blue:
      return "blue";
    case inkE::grey:
      return "grey";
  }
  return "?";
}

bool shows(const Magick::ColorRGB& c, inkE ink) {
  const double r = c.red(), g = c.green(), b = c.blue();
  const bool neutral = std::fabs(r - g) < 0.02 && std::fabs(g - b) < 0.02;
  switch (ink) {
    case inkE::white:
      return r > 0.995 && g > 0.995 && b > 0.995;
    case inkE::black:
      return r < 0.1 && g < 0.1 && b < 0.1;
    case inkE::dark:
      return neutral && r < 0.75;
    case inkE::blue:
      return b > 0.99 && r < 0.97 && std::fabs(r - g) < 0.02;
    case inkE::grey:
      return neutral && r < 0.97 && r > 0.2;
  }
  return false;
}

struct pixelS {
  int32_t x, y;
  inkE ink;
};

::testing::AssertionResult showsPixels(const Magick::Image& image, const std::vector<pixelS>& pixels) {
  for (const pixelS& p : pixels) {
    const Magick::ColorRGB c = image.pixelColor(p.x, p.y);
    if (!shows(c, p.ink))
      return ::testing::AssertionFailure() << "pixel (" << p.x << ", " << p.y << ") is (" << c.red() << ", "
                                           << c.green() << ", " << c.blue() << "), not " << nameOf(p.ink);
  }
  return ::testing::AssertionSuccess();
}

// Whether every pixel of the picture is white.
bool allWhite(const Magick::Image& image) {
  for (size_t y = 0; y < image.rows(); ++y) {
    for (size_t x = 0; x < image.columns(); ++x) {
      if (!shows(image.pixelColor(static_cast<ssize_t>(x), static_cast<ssize_t>(y)), inkE::white))
        return false;
    }
  }
  return true;
}

struct pointS {
  double x, y;
};

struct fitCaseS {
  const char* label;
  const char* fixture;
  int32_t width, height;
  double scale;
  // Drawing points (unscaled) and the pixels they land on.
  std::vector<std::pair<pointS, pointS>> landings;
  std::vector<pixelS> pixels;
  bool white = false;
};

class rasterFit : public ::testing::TestWithParam<fitCaseS> {};

TEST_P(rasterFit, landsAndDraws) {
  const fitCaseS& c = GetParam();
  const renderingS r = render(c.fixture, c.width, c.height);
  const RasterCanvas& canvas = *r.canvas;
  EXPECT_EQ(canvas.image().columns(), static_cast<size_t>(c.width));
  EXPECT_EQ(canvas.image().rows(), static_cast<size_t>(c.height));
  EXPECT_NEAR(canvas.scale(), c.scale, 1e-12);
  for (const auto& [point, pixel] : c.landings) {
    const Magick::Coordinate at = canvas.toPixel({point.x * canvas.scale(), point.y * canvas.scale()});
    EXPECT_NEAR(at.x(), pixel.x, 1e-9) << point.x << ", " << point.y;
    EXPECT_NEAR(at.y(), pixel.y, 1e-9) << point.x << ", " << point.y;
  }
  EXPECT_TRUE(showsPixels(canvas.image(), c.pixels));
  EXPECT_EQ(allWhite(canvas.image()), c.white);
}

// Box (0, 0)-(100, 50): in 402 x 402 the factor is 4 with 2 and 202 pixels left over; in 500 x 500
// 4.98 with 1 and 250. Lines lie on pixel borders, so the two pixels beside one show ink.
INSTANTIATE_TEST_SUITE_P(
    cases, rasterFit,
    ::testing::Values(
        fitCaseS{"box402",
                 "box",
                 402,
                 402,
                 4.0,
                 {{{0, 50}, {1, 101}}, {{100, 0}, {401, 301}}},
                 {{200, 100, inkE::dark},
                  {200, 101, inkE::dark},
                  {200, 300, inkE::dark},
                  {200, 301, inkE::dark},
                  {0, 200, inkE::dark},
                  {401, 200, inkE::dark},
                  {200, 200, inkE::white},
                  {200, 98, inkE::white},
                  {200, 303, inkE::white},
                  {200, 0, inkE::white},
                  {200, 401, inkE::white}}},
        fitCaseS{"box500",
                 "box",
                 500,
                 500,
                 4.98,
                 {{{0, 50}, {0.5, 125}}, {{100, 0}, {498.5, 374}}},
                 {{0, 200, inkE::dark},
                  {498, 200, inkE::dark},
                  {250, 124, inkE::dark},
                  {250, 374, inkE::dark},
                  {250, 122, inkE::white},
                  {250, 376, inkE::white}}},
        fitCaseS{"zeroHeight",
                 "flatLine",
                 402,
                 402,
                 4.0,
                 {{{0, 0}, {1, 201}}, {{100, 0}, {401, 201}}},
                 {{200, 200, inkE::dark},
                  {200, 201, inkE::dark},
                  {200, 198, inkE::white},
                  {200, 203, inkE::white}}},
        fitCaseS{"singlePoint", "singlePoint", 40, 30, 1.0, {{{5, 5}, {20, 15}}}, {{5, 5, inkE::white}}},
        fitCaseS{"tinyPicture", "box", 2, 2, 1.0, {{{50, 25}, {1, 1}}, {{0, 50}, {-49, -24}}}, {}, true},
        fitCaseS{"emptyDrawing", "emptyDrawing", 20, 10, 1.0, {{{0, 0}, {10, 5}}}, {}, true},
        fitCaseS{"figureAsRoot",
                 "figureAsRoot",
                 402,
                 402,
                 4.0,
                 {{{0, 50}, {1, 101}}},
                 {{200, 300, inkE::dark},
                  {200, 301, inkE::dark},
                  {200, 100, inkE::dark},
                  {200, 200, inkE::white}}},
        fitCaseS{"circle",
                 "circle",
                 402,
                 402,
                 4.0,
                 {{{50, 25}, {201, 201}}},
                 {{208, 201, inkE::dark},
                  {209, 201, inkE::dark},
                  {193, 201, inkE::dark},
                  {201, 193, inkE::dark},
                  {201, 201, inkE::white},
                  {205, 201, inkE::white},
                  {211, 201, inkE::white},
                  {203, 201, inkE::white}}},
        // The figure's line (0, 0)-(20, 0) placed upright at x = 10: the fit measures it from
        // (10, 0) to (10, 20), factor 2 in 42 pixels of height. Turned, its width is not quite 0
        // (cos 90 degrees is 6e-17), so 21 of the 22 pixels are left over across.
        fitCaseS{"turned",
                 "turned",
                 22,
                 42,
                 2.0,
                 {{{10, 10}, {10.5, 21}}, {{10, 20}, {10.5, 1}}},
                 {{10, 21, inkE::dark},
                  {11, 21, inkE::dark},
                  {10, 3, inkE::dark},
                  {10, 39, inkE::dark},
                  {5, 21, inkE::white},
                  {16, 21, inkE::white}}}),
    [](const auto& info) { return std::string(info.param.label); });

// The stroke table on the box (0, 0)-(100, 100) in 102 x 102 (factor 1): each line lies on the
// middle of a pixel row; x runs from pixel 1 to 101.
TEST(rasterStroke, followsTheTable) {
  const renderingS r = render("strokes", 102, 102);
  ASSERT_DOUBLE_EQ(r.canvas->scale(), 1.0);
  const Magick::Image& image = r.canvas->image();
  EXPECT_TRUE(showsPixels(image, {// Before any attribute: the library's default stroke, which is
                                  // transparent (and no shape is filled).
                                  {50, 10, inkE::white},
                                  // Solid black, 1.5 pixels: the row itself fully covered.
                                  {50, 20, inkE::black},
                                  // Cosmetic solid: faint blue.
                                  {50, 30, inkE::blue},
                                  // grey26 dashed 12 on, 6 off, from pixel 1.
                                  {7, 40, inkE::grey},
                                  {16, 40, inkE::white},
                                  {25, 40, inkE::grey},
                                  {34, 40, inkE::white},
                                  // Cosmetic dashed: blue.
                                  {7, 50, inkE::blue},
                                  {16, 50, inkE::white},
                                  // Centre line 12, 6, 2, 6.
                                  {7, 60, inkE::grey},
                                  {16, 60, inkE::white},
                                  {20, 60, inkE::grey},
                                  {24, 60, inkE::white},
                                  {33, 60, inkE::grey},
                                  // Type 3 keeps the centre line.
                                  {7, 70, inkE::grey},
                                  {16, 70, inkE::white},
                                  {20, 70, inkE::grey},
                                  {24, 70, inkE::white}}));
}

// A text draws nothing: the picture equals the one without it.
TEST(rasterItems, textLeavesThePictureUnchanged) {
  const renderingS with = render("withText", 402, 402);
  const renderingS without = render("withoutText", 402, 402);
  EXPECT_TRUE(with.canvas->image().compare(without.canvas->image()));
  EXPECT_FALSE(allWhite(with.canvas->image()));
}

// The figure's items are turned about the origin, then moved to the insert point, in the tree.
TEST(rasterItems, insertPointTurnsThenMoves) {
  const metaObjectC tree = parseTree("INSERTPOINT( POINT(10.0 0.0) ROTATION(90.0) )");
  const vectorC2d<double> moved =
      insertPointTransform(m2dInsertPointC(tree.getThis(), false)).transformPoint({1, 0});
  EXPECT_NEAR(moved.x, 10.0, 1e-12);
  EXPECT_NEAR(moved.y, 1.0, 1e-12);
}

// The text of identify with the arguments for the file.
std::string identify(const std::vector<std::string>& arguments, const std::filesystem::path& file) {
  std::string command = "identify";
  for (const std::string& a : arguments) command += " '" + a + "'";
  command += " '" + file.string() + "' 2>&1";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  ::pclose(pipe);
  return out;
}

std::filesystem::path freshFile(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::path(QUIL_TEST_BIN_DIR) / ("raster-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder / name;
}

// The resolution in pixels per inch that a written picture carries; PNG stores pixels per metre.
TEST(rasterFile, carriesTheDensity) {
  for (const char* extension : {"png", "jpg", "tif"}) {
    SCOPED_TRACE(extension);
    renderingS r = render("box", 40, 40, 300);
    EXPECT_EQ(r.canvas->dpi(), 300);
    const std::filesystem::path file = freshFile(std::string("density.") + extension);
    r.canvas->image().write(file.string());
    const std::string text = identify({"-units", "PixelsPerInch", "-format", "%x %y"}, file);
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%lf %lf", &x, &y), 2) << text;
    EXPECT_NEAR(x, 300.0, 0.05) << text;
    EXPECT_NEAR(y, 300.0, 0.05) << text;
    Magick::Image back(file.string());
    EXPECT_EQ(back.columns(), 40u);
    EXPECT_EQ(back.rows(), 40u);
  }
}

struct qualityCaseS {
  int32_t given;
  size_t handed;
};

// Above 100 the quality is 75, a negative one 0; JPEG keeps what it was written with.
TEST(rasterFile, qualityHandedToThePicture) {
  for (const qualityCaseS& c : std::vector<qualityCaseS>{{101, 75}, {100, 100}, {50, 50}, {0, 0}, {-5, 0}}) {
    SCOPED_TRACE(c.given);
    renderingS r = render("box", 40, 40, 96, c.given);
    EXPECT_EQ(r.canvas->quality(), c.given);
    EXPECT_EQ(r.canvas->magickQuality(), c.handed);
    EXPECT_EQ(r.canvas->image().quality(), c.handed);
    if (c.handed == 0) continue;  // the JPEG writer takes 0 as "its default"
    const std::filesystem::path file = freshFile("quality.jpg");
    r.canvas->image().write(file.string());
    EXPECT_EQ(identify({"-format", "%Q"}, file), std::to_string(c.handed));
  }
}

struct invertCaseS {
  const char* label;
  std::array<double, 9> matrix;
  int32_t result;
};

// The inverse times the matrix is the identity; a singular matrix fails and leaves the result.
TEST(rasterInvert, invertsOrFails) {
  const std::vector<invertCaseS> cases = {
      {"translation", {1, 0, 0, 0, 1, 0, -3.5, 7, 1}, 1}, {"turnAndMove", {0, 1, 0, -1, 0, 0, 10, 0, 1}, 1},
      {"scaled", {4, 0, 0, 0, -2, 0, 1, 1, 1}, 1},        {"zeroPivot", {0, 2, 0, 3, 1, 0, 0, 0, 1}, 1},
      {"singular", {1, 2, 0, 2, 4, 0, 0, 0, 1}, 0},       {"zeroRow", {0, 0, 0, 1, 1, 0, 0, 0, 1}, 0},
  };
  for (const invertCaseS& c : cases) {
    SCOPED_TRACE(c.label);
    matrixC3x3<double> m;
    for (int32_t k = 0; k < 9; ++k) m[k] = c.matrix[k];
    matrixC3x3<double> inverse;
    inverse[0] = 42.0;
    ASSERT_EQ(invert(m, inverse), c.result);
    if (!c.result) {
      EXPECT_EQ(inverse[0], 42.0);
      continue;
    }
    for (const matrixC3x3<double>& product :
         {matrixC3x3<double>::applyThen(m, inverse), matrixC3x3<double>::applyThen(inverse, m)}) {
      for (int32_t k = 0; k < 9; ++k) EXPECT_NEAR(product[k], k % 4 == 0 ? 1.0 : 0.0, 1e-12) << k;
    }
  }
}

}  // namespace
