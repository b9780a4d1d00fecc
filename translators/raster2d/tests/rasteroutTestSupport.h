// Helpers of the raster export tests: the sample job changed through the context's own classes,
// folders of one test, the image tools run as child processes, pictures read back with Magick++.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <Magick++.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaTestSupport.h"

inline const std::filesystem::path rasterJob =
    std::filesystem::path(QUIL_SOURCE_DIR) / "samples/jobs/rasterout.psx";
inline const std::filesystem::path flangeDrawing =
    std::filesystem::path(QUIL_SOURCE_DIR) / "samples/m2d/flange.psx";
inline const std::filesystem::path rasterData =
    std::filesystem::path(QUIL_SOURCE_DIR) / "translators/raster2d/tests/data";

// A new empty folder for one test below the test program's build folder.
inline std::filesystem::path freshFolder(const std::string& name) {
  return freshTestFolder(QUIL_TEST_BIN_DIR, "rasterout", name);
}

// A program of the system's image tools with its arguments.
inline childResultS runTool(const std::string& program, const std::vector<std::string>& arguments) {
  childRunS run;
  run.program = "/usr/bin/" + program;
  run.arguments = arguments;
  return runChildProcess(run);
}

// What identify says of the file in the format (resolutions in pixels per inch).
inline std::string identified(const std::filesystem::path& file, const std::string& format) {
  const childResultS run = runTool("identify", {"-units", "PixelsPerInch", "-format", format, file.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.out;
}

// The page's option set to a value, or the page removed (no option).
struct rasterOptionS {
  const char* option;
  double value;
};

// The raster page of a context's transfer pages.
inline mDllIfaceOptionPageC rasterPageOf(const mDllIfaceExecuteIOC& context) {
  return context.getCustomData().getOptions().getTransferOptions().findPage(mzComStringC("OPTPAGERASTER2D"));
}

inline void setOptions(const mDllIfaceExecuteIOC& context, const std::vector<rasterOptionS>& options) {
  const mDllIfaceOptionPageC page = rasterPageOf(context);
  for (const rasterOptionS& change : options) {
    const mDllIfaceOptItemC item = page.getOption(mzComStringC(change.option));
    ASSERT_TRUE(item.getThis()) << change.option;
    item.setValue(change.value);
  }
}

// The string element key of the context set to text.
inline void setText(const mDllIfaceExecuteIOC& context, const char* key, const std::string& text) {
  metaObjStrC(context.getSafeAttr(mzComStringC(key)), false).set(mzComStringC::fromLocal8Bit(text.c_str()));
}
