// The plain seam: every operation behind its declarations is built, so a generator that links it
// reaches the toolkit layer's own operations and the native check-in's. The declarations built
// elsewhere (coordinate systems, axes, chamfers and drafts, surface properties) compile here too.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "proe/nativeCheckin.h"
#include "proe/tkAxes.h"
#include "proe/tkCsys.h"
#include "proe/tkDraft.h"
#include "proe/tkMaterial.h"
#include "proe/tkMates.h"
#include "tkproeLogSupport.h"

namespace {

using namespace tkproetest;

TEST(tkseam, TheUdfDocumentIsTheCheckinsOwnAndNoOperationIsLeftUnbuilt) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(testing::TempDir()) / ("tkseam_udf_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream((folder / "shaft.gph").string()) << "PROEUDF( FEATURE(922 \"SHAFT\") )\n";
  const std::string metafile = (folder / "meta.psx").string();
  ProError status = PRO_TK_GENERAL_ERROR;
  const auto entries = logOf(true, [&] {
    status = ProENativeCheckin::WriteUdfShellDocFile(
        mzComStringC::fromLocal8Bit((folder / "shaft.gph").c_str()), "", metafile.c_str(), nullptr);
  });
  EXPECT_EQ(status, PRO_TK_NO_ERROR);
  EXPECT_TRUE(fs::is_regular_file(metafile));
  bool traced = false;
  for (const entryS& entry : entries) {
    EXPECT_EQ(entry.text.find("not built"), std::string::npos) << entry.text;
    traced = traced || entry.text.rfind("WriteUdfShellDocFile(", 0) == 0;
  }
  EXPECT_TRUE(traced) << "the check-in's own operation ran";
  fs::remove_all(folder);
}

}  // namespace
