// The raster export plug-in in-process: its description from the module as the host's format
// manager holds it, the job a conversion reads from its context, the quality and size the canvas
// is given (pictures read back with Magick++ and identify), and conversions that fail, which
// leave the file at the location as it was.
#include <gtest/gtest.h>

#include <Magick++.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilMetaApi/dlliface/mDllIfaceOptions.h"
#include "quilcore/PProgress.h"
#include "raster2d/PRaster2DPlugin.h"
#include "raster2d/mRaster2DOptionsAttr.h"
#include "rasteroutTestSupport.h"
#include "translatorTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The plug-in object made once, as the engine makes it: it sets up the image library with the
// policy beside the test program. Kept for the whole program.
PRaster2DPlugin& plugin() {
  static PRaster2DPlugin* const object = [] {
    auto* made = new PRaster2DPlugin;
    (void)made->addRef();
    return made;
  }();
  return *object;
}

// The sample job with the drawing of the fixture as its input, owned by the view.
metaObjectC jobWith(const fs::path& drawing) {
  metaObjectC job = readTree(rasterJob);
  metaTreePtrT input = nullptr;
  EXPECT_EQ(store().readFile(drawing.c_str(), &input), 0u);
  EXPECT_EQ(store().setContent(input, job.getSafeAttr(mzComStringC("INPUTDATA"))), 0u);
  return job;
}

}  // namespace

class rasteroutHostTest : public translatorPluginHostTest {};

TEST_F(rasteroutHostTest, DescribesSevenHiddenFormatsWithTheirPages) {
  loadPlugin("rasterout.so", "PRaster2DPlugin");
  const metaObjectC description = caps();
  ASSERT_TRUE(description.isValidObj());
  // DATE is the build's date and time joined by a colon; the rest is fixed.
  const metaObjStrC date(
      metaObjectC(description.findAttr(mzComStringC("INFO")), false).findAttr(mzComStringC("DATE")), false);
  const std::string built = metaops::utf8(date.get(metaObjectVirtualDataBaseC::ATTRVALUEREF));
  EXPECT_TRUE(std::regex_match(built, std::regex("[A-Z][a-z]{2} [ 123]\\d \\d{4}:\\d\\d:\\d\\d:\\d\\d")))
      << built;
  date.set(mzComStringC(""));
  const metaObjectC expected = readTree(rasterData / "caps.psx");
  EXPECT_TRUE(sameTree(description.getThis(), expected.getThis()));
}

// The module's unload runs the image library's clean-up; the library stays loaded, and the module
// loaded again initialises it again and converts as before.
TEST_F(rasteroutHostTest, ConvertsAgainWhenTheModuleIsLoadedAgain) {
  const fs::path folder = freshFolder("again");
  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE(load);
    if (load == 2) {
      plugin_ = mzComPtrT<mzITranslatorPluginV1>();
      object_ = mzComPtrT<mzIUnknown>();
      ASSERT_TRUE(host_.stop());
      ASSERT_TRUE(host_.unloadModules());
      ASSERT_TRUE(host_.start(QUIL_INST_DIR));
      ASSERT_TRUE(host_.registerServices());
    }
    loadPlugin("rasterout.so", "PRaster2DPlugin");
    const fs::path location = folder / ("flange" + std::to_string(load) + ".jpg");
    const metaObjectC job = jobWith(flangeDrawing);
    const mDllIfaceExecuteIOC context(job.getThis(), false);
    setText(context, "NAME", "JPG2D");
    setText(context, "OUTPUTLOCATION", location.string());
    EXPECT_EQ(plugin_->convertMetaTree(job.getThis(), mzComPtrT<mzITranslatorProgress>()), 0u);
    EXPECT_EQ(identified(location, "%m %wx%h %Q"), "JPEG 400x300 75");
  }
}

TEST(rasteroutJob, ReadsFormatLocationAndTruncatedOptions) {
  struct caseS {
    const char* label;
    const char* name;
    std::vector<rasterOptionS> options;
    bool withoutPage;
    std::optional<rasterJobS> job;  // location left empty: the sample's
  };
  const std::vector<caseS> cases = {
      {"the sample", "PNG2D", {}, false, rasterJobS{0, {}, 400, 300, 150, 25}},
      {"any case", "tGa2d", {}, false, rasterJobS{6, {}, 400, 300, 150, 75}},
      {"fractions",
       "JPG2D",
       {{"OutputWidth", 640.9}, {"OutputHeight", -0.5}, {"OutputDPI", 99.99}, {"compFac", 7.7}},
       false,
       rasterJobS{1, {}, 640, 0, 99, 7}},
      {"out of range",
       "PNG2D",
       {{"OutputWidth", 1e12}, {"compFac", -3e9}},
       false,
       rasterJobS{0, {}, INT32_MAX, 300, 150, INT32_MAX}},
      {"PNG quality below 1", "PNG2D", {{"compFac", 101}}, false, rasterJobS{0, {}, 400, 300, 150, -1}},
      {"no page", "BMP2D", {}, true, rasterJobS{2, {}, 0, 0, 0, 0}},
      {"no page, PNG", "PNG2D", {}, true, rasterJobS{0, {}, 0, 0, 0, 100}},
      {"another format", "SVG2D", {}, false, std::nullopt},
      {"a prefix only", "PNG", {}, false, std::nullopt},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    const metaObjectC job = readTree(rasterJob);
    const mDllIfaceExecuteIOC context(job.getThis(), false);
    setText(context, "NAME", c.name);
    setOptions(context, c.options);
    if (c.withoutPage) {
      ASSERT_TRUE(
          context.getCustomData().getOptions().getTransferOptions().delPage(mzComStringC("OPTPAGERASTER2D")));
    }
    const std::optional<rasterJobS> read = rasterJobOf(context);
    ASSERT_EQ(read.has_value(), c.job.has_value());
    if (!read) continue;
    EXPECT_EQ(read->format, c.job->format);
    EXPECT_EQ(read->location.toStdString(), "/tmp/quil/out/flange.png");
    EXPECT_EQ(read->width, c.job->width);
    EXPECT_EQ(read->height, c.job->height);
    EXPECT_EQ(read->dpi, c.job->dpi);
    EXPECT_EQ(read->quality, c.job->quality);
  }
}

namespace {

// One table of cases, each a test of its own and so a process of its own: one process converting
// them all makes the leak check of the sanitizer builds crash at exit, in its scan of the
// thread-local storage of the stand-ins the test program loads.
struct qualityCaseS {
  const char* label;
  const char* name;
  const char* extension;
  // The job's page replaced by the page the description declares for the format.
  bool declaredPage;
  std::vector<rasterOptionS> options;
  int32_t quality;        // the canvas was given
  size_t pictureQuality;  // the picture was given
  size_t columns;
  size_t rows;
  const char* magick;
  const char* jpegQuality;  // identify's %Q of a JPEG file
};
const qualityCaseS qualityCases[] = {
    {"PNG 75", "PNG2D", "png", false, {{"compFac", 75}}, 25, 25, 400, 300, "PNG", nullptr},
    {"PNG 100", "PNG2D", "png", false, {{"compFac", 100}}, 1, 1, 400, 300, "PNG", nullptr},
    {"PNG 0", "PNG2D", "png", false, {{"compFac", 0}}, 100, 100, 400, 300, "PNG", nullptr},
    {"PNG 150", "PNG2D", "png", false, {{"compFac", 150}}, -50, 0, 400, 300, "PNG", nullptr},
    {"JPG 75", "JPG2D", "jpg", false, {{"compFac", 75}}, 75, 75, 400, 300, "JPEG", "75"},
    {"JPG 101", "JPG2D", "jpg", false, {{"compFac", 101}}, 101, 75, 400, 300, "JPEG", "75"},
    {"BMP", "BMP2D", "bmp", true, {}, 0, 0, 500, 500, "BMP", nullptr},
    {"TIFF", "TIFF2D", "tiff", true, {}, 0, 0, 500, 500, "TIFF", nullptr},
    {"GIF", "GIF2D", "gif", true, {}, 0, 0, 500, 500, "GIF", nullptr},
    {"PDF", "PDF2D", "pdf", true, {}, 0, 0, 500, 500, nullptr, nullptr},
    {"TGA", "TGA2D", "tga", true, {}, 0, 0, 500, 500, "TGA", nullptr},
    {"width 640.9", "PNG2D", "png", false, {{"OutputWidth", 640.9}}, 25, 25, 640, 300, "PNG", nullptr},
};

}  // namespace

class rasteroutQuality : public ::testing::TestWithParam<qualityCaseS> {};

TEST_P(rasteroutQuality, GivesTheCanvasTheQualityAndSizeOfTheJob) {
  const qualityCaseS& c = GetParam();
  (void)plugin();
  const fs::path folder = freshFolder("quality");
  const fs::path location = folder / (std::string("flange.") + c.extension);
  const metaObjectC job = jobWith(flangeDrawing);
  const mDllIfaceExecuteIOC context(job.getThis(), false);
  setText(context, "NAME", c.name);
  setText(context, "OUTPUTLOCATION", location.string());
  setOptions(context, c.options);
  if (c.declaredPage) {
    const mDllIfaceLocalOptionPagesC pages = context.getCustomData().getOptions().getTransferOptions();
    ASSERT_TRUE(pages.delPage(mzComStringC("OPTPAGERASTER2D")));
    (void)mRaster2DOptionsAttr1C(pages.addItem(mDllIfaceOptionPageC::getClassKey()));
  }
  std::optional<int32_t> given;
  std::optional<size_t> handed;
  std::optional<size_t> columns;
  const unsigned answer = convertRasterContext(job.getThis(), [&](const RasterCanvas& canvas) {
    given = canvas.quality();
    handed = canvas.image().quality();
    columns = canvas.image().columns();
  });
  ASSERT_EQ(answer, 0u);
  EXPECT_EQ(given, c.quality);
  EXPECT_EQ(handed, c.pictureQuality);
  EXPECT_EQ(columns, c.columns);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{location.filename()});
  if (!c.magick) return;  // the image library may not read PDF
  Magick::Image back(location.string());
  EXPECT_EQ(back.magick(), c.magick);
  EXPECT_EQ(back.columns(), c.columns);
  EXPECT_EQ(back.rows(), c.rows);
  // 8 bits per channel in every format, PNG and TIFF included.
  EXPECT_EQ(back.depth(), 8u);
  if (c.jpegQuality) {
    EXPECT_EQ(identified(location, "%Q"), c.jpegQuality);
  }
}

INSTANTIATE_TEST_SUITE_P(cases, rasteroutQuality, ::testing::ValuesIn(qualityCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.label; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
});

TEST(rasteroutConvert, AFailedConversionLeavesTheLocationAsItWas) {
  struct caseS {
    const char* label;
    const char* name;
    const char* file;  // below the test's folder
    bool fileBefore;   // a file with other bytes at the location before the run
    std::vector<rasterOptionS> options;
  };
  const std::vector<caseS> cases = {
      {"another format", "SVG2D", "flange.svg", true, {}},
      {"a missing folder", "PNG2D", "missing/flange.png", false, {}},
      {"an extension the library cannot write", "PNG2D", "flange.unknownformat", true, {}},
      {"a picture beyond the library's size limit", "PNG2D", "flange.png", true, {{"OutputWidth", 100000}}},
      {"a width of 0", "PNG2D", "flange.png", true, {{"OutputWidth", 0}}},
      {"a width of 0, no file before", "PNG2D", "flange.png", false, {{"OutputWidth", 0.9}}},
      {"a negative height", "JPG2D", "flange.jpg", false, {{"OutputHeight", -3}}},
  };
  (void)plugin();
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path folder = freshFolder("failed");
    const fs::path location = folder / c.file;
    if (c.fileBefore) std::ofstream(location) << "old bytes";
    const metaObjectC job = jobWith(flangeDrawing);
    const mDllIfaceExecuteIOC context(job.getThis(), false);
    setText(context, "NAME", c.name);
    setText(context, "OUTPUTLOCATION", location.string());
    setOptions(context, c.options);
    EXPECT_EQ(convertRasterContext(job.getThis()), 1u);
    EXPECT_EQ(namesIn(folder),
              c.fileBefore ? std::vector<std::string>{location.filename()} : std::vector<std::string>{});
    if (c.fileBefore) {
      EXPECT_EQ(contentsOf(location), "old bytes");
    }
  }
}

TEST(rasteroutConvert, AContextThatIsNoProperJobAnswersOneWithoutThrowing) {
  (void)plugin();
  for (const char* text :
       {"\"a text\"", "12", "JOB( NAME(PNG2D) )", "JOB( NAME(\"PNG2D\") CUSTOMDATA(\"text\") )",
        "JOB( NAME(\"PNG2D\") OUTPUTLOCATION(12) )", "JOB( NAME(\"PNG2D\") INPUTDATA(\"text\") )",
        "JOB( NAME(\"PNG2D\") CUSTOMDATA( OPTIONS( TRANSFEROPTPAGES( OPTPAGE( ID(OPTPAGERASTER2D) ) ) ) ) "
        ")"}) {
    SCOPED_TRACE(text);
    const metaObjectC tree = parseTree(text);
    unsigned answer = 0;
    EXPECT_NO_THROW(answer = plugin().convertMetaTree(tree.getThis(), mzComPtrT<mzITranslatorProgress>()));
    EXPECT_EQ(answer, 1u);
  }
  EXPECT_EQ(plugin().convertMetaTree(nullptr, mzComPtrT<mzITranslatorProgress>()), 1u);
}

TEST(rasteroutConvert, AdvancesOneProgressStepPerFigure) {
  (void)plugin();
  const fs::path folder = freshFolder("progress");
  const fs::path location = folder / "placed.png";
  const metaObjectC job = jobWith(rasterData / "placed.psx");
  setText(mDllIfaceExecuteIOC(job.getThis(), false), "OUTPUTLOCATION", location.string());
  PProgress::setJournal(true);
  const unsigned answer = convertRasterContext(job.getThis());
  const QStringList journal = PProgress::takeJournal();
  PProgress::setJournal(false);
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(journal.join(QLatin1Char('\n')).toStdString(),
            "open level=1 from=0 to=100 step=50 cancel=0\n"
            "step level=1 position=50 total=50\n"
            "step level=1 position=100 total=100\n"
            "close level=1");
}
