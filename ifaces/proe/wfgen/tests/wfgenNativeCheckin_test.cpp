// The driver's native command in process with the native check-in the generator programs link
// (the plain toolkit seam) on the Pro/TOOLKIT stand-in's session in a folder of the test's, the
// STL settings from a host script on the simulated host: the description is written to
// "%temp%/meta.psx" (TEMP a folder of the test's); a model that was not in session is erased
// afterwards, one that was stays open, and a failing check-in ends the command with 0 and no file.
// A user-defined feature's definition file is described without a session model.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "QuilCore/loader/mzComEngine.h"
#include "cad/proe/proeControl.h"
#include "proe/ProEWildfireGenerator.h"
#include "proeTestSupport.h"
#include "zentrova/zentrovaHost.h"

namespace {

namespace fs = std::filesystem;

const std::string data = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/wfgen/tests/data/";

class wfgenNativeCheckin : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = (fs::path(testing::TempDir()) / ("wfgencheckin_" + name + "_" + std::to_string(::getpid())))
                .lexically_normal()
                .string() +
            "/";
    fs::remove_all(root_);
    fs::create_directories(root_ + "temp");
    ASSERT_EQ(setenv("TEMP", (root_ + "temp").c_str(), 1), 0);
    fs::copy_file(data + "proxies/bracket.prt.1", root_ + "bracket.prt.1");
    const std::string script = root_ + "host.psx";
    std::ofstream(script) << "OBJECT( NAME(\"app\") RUNNING(\"Zentrova.application\") )\n"
                          << "OPTION( CONFIG(\"proeiface\") SECTION(\"NativeCheckin\") "
                             "KEY(\"PreviewImage3DChoordHeight\") VALUE(\"0.05\") )\n"
                          << "OPTION( CONFIG(\"proeiface\") SECTION(\"NativeCheckin\") "
                             "KEY(\"PreviewImage3DAngleControl\") VALUE(\"0.5\") )\n";
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.registerServices());
    ASSERT_TRUE(host_.startSimulation(script));
    mzComPtrT<mzIComEngine> engine;
    ASSERT_EQ(mzComGetEngine(engine), 0u);
  }
  // A fresh session in the test's folder and no document file.
  void fresh() const {
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    const std::u16string folder(root_.begin(), root_.end());
    ASSERT_EQ(ProDirectoryChange(folder.c_str()), PRO_TK_NO_ERROR);
    fs::remove(metafile());
  }
  void TearDown() override {
    quilProeControl()->reset();
    (void)host_.stop();
    (void)host_.unloadModules();
    unsetenv("TEMP");
    fs::remove_all(root_);
  }
  static bool inSession() {
    ProMdl model = nullptr;
    return ProMdlInit(u"bracket", PRO_MDL_PART, &model) == PRO_TK_NO_ERROR && model != nullptr;
  }
  mzComStringC file() const { return mzComStringC::fromLocal8Bit((root_ + "bracket.prt").c_str()); }
  std::string metafile() const { return root_ + "temp/meta.psx"; }

  std::string root_;
  zentrovaHostC host_;
};

TEST_F(wfgenNativeCheckin, AModelNotInSessionIsErasedOneInSessionStays) {
  struct caseS {
    const char* what;
    bool opened;
    // A stand-in call made to fail (none when null).
    const char* failing;
    int32_t result;
    bool written;
    bool staysOpen;
  };
  const caseS cases[] = {
      {"not in session", false, nullptr, 1, true, false},
      {"in session", true, nullptr, 1, true, true},
      {"a failing check-in", false, "ProFamtableInit", 0, false, true},
  };
  for (const caseS& c : cases) {
    fresh();
    if (c.opened) {
      ProMdl model = nullptr;
      ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &model), PRO_TK_NO_ERROR) << c.what;
    }
    if (c.failing) quilProeControl()->addRule(c.failing, 1, PRO_TK_GENERAL_ERROR);
    ProEWildfireGenerator generator;
    EXPECT_EQ(generator.ProcessNative(file()), c.result) << c.what;
    EXPECT_EQ(fs::exists(metafile()), c.written) << c.what;
    EXPECT_EQ(inSession(), c.staysOpen) << c.what;
  }
}

TEST_F(wfgenNativeCheckin, AUserDefinedFeatureIsDescribedFromItsDefinitionFile) {
  fresh();
  fs::create_directories(root_ + "udf");
  std::ofstream(root_ + "udf/bracket.gph.3")
      << "PROEUDF( VARDIM(\"WIDTH\" 40.0 \"Width\") FEATURE(922 \"BRACKET\") )\n";
  const mzComStringC udf = mzComStringC::fromLocal8Bit((root_ + "udf/bracket.gph.3").c_str());
  ProEWildfireGenerator generator;
  EXPECT_EQ(generator.ProcessUdf(udf), 1);
  std::ifstream in(metafile());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at = text.find(root_); at != std::string::npos; at = text.find(root_))
    text.replace(at, root_.size(), "$ROOT/");
  std::ofstream(root_ + "masked.psx") << text;
  EXPECT_TRUE(proetest::sameTrees(root_ + "masked.psx", data + "udf-bracket.psx"));

  // A mapping that fails (the size of the variable dimensions cannot be read) fails the step.
  fresh();
  quilProeControl()->addRule("ProArraySizeGet", 1, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(generator.ProcessUdf(udf), 0);
  EXPECT_FALSE(fs::exists(metafile()));
}

}  // namespace
