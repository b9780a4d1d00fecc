// The plug-in module rasterout of the installation tree through the host program, as a user runs
// it: the flange sample in each of the seven formats read back with identify and pdfimages, the
// PNG compared pixel for pixel with the pictures the test draws itself, the format name in any
// case, and refused conversions, which leave no file.
#include <gtest/gtest.h>

#include <Magick++.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/m2d/m2dDocument.h"
#include "raster2d/rasterCanvas.h"
#include "raster2d/rasterHandlers.h"
#include "rasteroutTestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path installation = QUIL_INST_DIR;

childResultS runZentrova(const std::vector<std::string>& arguments, const fs::path& tree = installation) {
  childRunS run;
  run.program = (tree / "bin/x86/64/zentrova").string();
  run.arguments = {"--inst", tree.string()};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.settings = {{"TAVORIN", tree.string()}};
  run.timeoutSeconds = 60;
  return runChildProcess(run);
}

// The drawing converted by the module with the sample job, NAME and OUTPUTLOCATION set.
childResultS convert(const fs::path& drawing, const std::string& name, const fs::path& location,
                     const std::vector<std::string>& extra = {}, const fs::path& tree = installation) {
  std::vector<std::string> arguments = {"--module",  "rasterout",
                                        "--convert", rasterJob.string(),
                                        "--input",   drawing.string(),
                                        "--set",     "NAME=" + name,
                                        "--set",     "OUTPUTLOCATION=" + location.string()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return runZentrova(arguments, tree);
}

// The number of pixels in which two pictures differ, as compare counts them.
std::string differingPixels(const fs::path& a, const fs::path& b) {
  const childResultS run = runTool("compare", {"-metric", "AE", a.string(), b.string(), "null:"});
  return run.err;
}

// The words of the first image line of "pdfimages -list".
std::vector<std::string> pdfImage(const fs::path& file) {
  const childResultS run = runTool("pdfimages", {"-list", file.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  for (int k = 0; k < 3; ++k) std::getline(lines, line);
  std::istringstream fields(line);
  std::vector<std::string> words;
  for (std::string word; fields >> word;) words.push_back(word);
  return words;
}

// Solid black lines 1.5 pixels wide on a white picture of the size, drawn one by one with
// Magick++ (not by the renderer), written as PNG.
void drawLines(const fs::path& file, size_t width, size_t height,
               const std::vector<std::array<double, 4>>& lines) {
  Magick::Image drawn(Magick::Geometry(width, height), Magick::Color("white"));
  drawn.strokeAntiAlias(true);
  drawn.fillColor(Magick::Color("none"));
  drawn.strokeColor(Magick::Color("black"));
  drawn.strokeWidth(1.5);
  const double solid[] = {0.0};
  drawn.strokeDashArray(solid);
  for (const auto& [x1, y1, x2, y2] : lines) drawn.draw(Magick::DrawableLine(x1, y1, x2, y2));
  drawn.depth(8);
  drawn.write(file.string());
}

// The fixture converted to PNG by the module at the size.
childResultS convertSized(const fs::path& folder, const fs::path& drawing, const fs::path& written,
                          double width, double height) {
  const metaObjectC job = readTree(rasterJob);
  const mDllIfaceExecuteIOC context(job.getThis(), false);
  setOptions(context, {{"OutputWidth", width}, {"OutputHeight", height}});
  const fs::path jobFile = folder / "job.psx";
  int32_t saved = 0;
  EXPECT_EQ(store().writeFile(job.getThis(), jobFile.c_str(), 1, 1, &saved), 0u);
  return runZentrova({"--module", "rasterout", "--convert", jobFile.string(), "--input", drawing.string(),
                      "--set", "OUTPUTLOCATION=" + written.string()});
}

}  // namespace

TEST(rasterout, WritesTheFlangeInEachFormatAtTheAskedSizeAndResolution) {
  struct caseS {
    const char* name;
    const char* extension;
    const char* identified;  // type, size and resolution in pixels per inch
  };
  // The sample job asks for 400 x 300 pixels at 150 pixels per inch. PNG and BMP store pixels per
  // metre (149.99 per inch); GIF and TGA carry no resolution (0).
  // Every file keeps 8 bits per channel.
  const std::vector<caseS> cases = {
      {"PNG2D", "png", "PNG 400x300 149.99 8"}, {"JPG2D", "jpg", "JPEG 400x300 150 8"},
      {"BMP2D", "bmp", "BMP 400x300 149.99 8"}, {"TIFF2D", "tiff", "TIFF 400x300 150 8"},
      {"GIF2D", "gif", "GIF 400x300 0 8"},      {"TGA2D", "tga", "TGA 400x300 0 8"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = freshFolder(c.name);
    const fs::path location = folder / (std::string("flange.") + c.extension);
    const childResultS run = convert(flangeDrawing, c.name, location);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(identified(location, "%m %wx%h %[fx:round(resolution.x*100)/100] %z"), c.identified);
  }
  // The PDF holds one picture of the asked size and resolution (with its alpha mask).
  const fs::path pdf = freshFolder("PDF2D") / "flange.pdf";
  const childResultS run = convert(flangeDrawing, "PDF2D", pdf);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> image = pdfImage(pdf);
  ASSERT_GE(image.size(), 14u) << contentsOf(pdf).size();
  EXPECT_EQ(image[2], "image");
  EXPECT_EQ(image[3], "400");
  EXPECT_EQ(image[4], "300");
  EXPECT_EQ(image[12], "150");
  EXPECT_EQ(image[13], "150");
}

TEST(rasterout, ThePngHoldsExactlyThePictureDrawnFromTheLines) {
  Magick::InitializeMagick(nullptr);
  const fs::path folder = freshFolder("pixels");
  // The box (0, 0)-(100, 50) in 402 x 402 pixels: factor 4, the box from pixel (1, 101) to (401,
  // 301), solid black lines 1.5 pixels wide.
  const fs::path written = folder / "box.png";
  childResultS run = convertSized(folder, rasterData / "box.psx", written, 402, 402);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const fs::path expected = folder / "box-drawn.png";
  drawLines(expected, 402, 402,
            {{1, 301, 401, 301}, {401, 301, 401, 101}, {401, 101, 1, 101}, {1, 101, 1, 301}});
  EXPECT_EQ(differingPixels(written, expected), "0");

  // The flange at the sample's size: the renderer's picture of the same drawing, unchanged by the
  // plug-in and its file.
  const fs::path flange = folder / "flange.png";
  run = convert(flangeDrawing, "PNG2D", flange);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const metaObjectC tree = readTree(flangeDrawing);
  RasterCanvas canvas(m2dDocumentC(tree.getThis(), false), 400, 300, 150, 25);
  raster2d::rasterReaderC reader(canvas);
  raster2d::addRasterHandlers(reader);
  reader.execute(tree.getThis(), nullptr);
  const fs::path rendered = folder / "flange-rendered.png";
  canvas.image().write(rendered.string());
  EXPECT_EQ(differingPixels(flange, rendered), "0");
}

TEST(rasterout, FitsThePlacedAndTurnedFiguresIntoThePicture) {
  Magick::InitializeMagick(nullptr);
  const fs::path folder = freshFolder("placed");
  // Placed, the drawing reaches from (0, 0) to (150, 50): in 302 x 302 pixels the factor is 2, the
  // box lies from pixel (1, 101) to (201, 201) and the turned line stands at x = 301.
  const fs::path written = folder / "placed.png";
  const childResultS run = convertSized(folder, rasterData / "placed.psx", written, 302, 302);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const fs::path expected = folder / "placed-drawn.png";
  drawLines(
      expected, 302, 302,
      {{1, 201, 201, 201}, {201, 201, 201, 101}, {201, 101, 1, 101}, {1, 101, 1, 201}, {301, 201, 301, 101}});
  EXPECT_EQ(differingPixels(written, expected), "0");
}

TEST(rasterout, TheFlangeShowsBothViews) {
  // Placed, the flange reaches from the front view at x = 0 to the side view, turned at x = 150,
  // at x = 175: fitted into 400 x 300 pixels, the ink of both views spans the picture's width.
  // (Fitted to the figures' items alone it was a square of 233 pixels, the side view outside.)
  const fs::path flange = freshFolder("flangeviews") / "flange.png";
  const childResultS run = runZentrova({"--convert", rasterJob.string(), "--input", flangeDrawing.string(),
                                        "--set", "OUTPUTLOCATION=" + flange.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(identified(flange, "%@"), "395x215+0+44");
}

TEST(rasterout, ChoosesTheFormatWithoutRegardToCaseAndRefusesOthers) {
  struct caseS {
    const char* label;
    const char* name;
    const char* file;  // below the test's folder
    int exitCode;
    const char* magick;  // of the file written; none: no file
  };
  const std::vector<caseS> cases = {
      {"lower case", "png2d", "flange.png", 0, "PNG"},
      {"another format", "SVG2D", "flange.svg", 1, nullptr},
      {"a missing folder", "PNG2D", "missing/flange.png", 1, nullptr},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path folder = freshFolder("names");
    const fs::path location = folder / c.file;
    const childResultS run = convert(flangeDrawing, c.name, location, {"--plugin", "PRaster2DPlugin"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (!c.magick) {
      EXPECT_EQ(namesIn(folder), std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{location.filename()});
    EXPECT_EQ(identified(location, "%m"), c.magick);
  }
}

TEST(rasterout, WithoutThePolicyBesideTheModulePdfIsRefusedAndNoFileIsLeft) {
  // The installation tree linked file by file, the policy left out.
  const fs::path tree = freshFolder("tree") / "inst";
  fs::copy(installation, tree, fs::copy_options::recursive | fs::copy_options::create_hard_links);
  ASSERT_TRUE(fs::remove(tree / "bin/x86/64/rasterout.policy.xml"));
  const fs::path folder = freshFolder("nopolicy");
  const childResultS refused = convert(flangeDrawing, "PDF2D", folder / "flange.pdf", {}, tree);
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{});
  // The other formats do not need it.
  const childResultS written = convert(flangeDrawing, "PNG2D", folder / "flange.png", {}, tree);
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"flange.png"});
  // The linked copy would keep the tree's files of this build after the next one replaced them;
  // it stays only for a look at a failure.
  if (!HasFailure()) fs::remove_all(tree.parent_path());
}
