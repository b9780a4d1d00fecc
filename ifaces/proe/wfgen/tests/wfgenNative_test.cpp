// The driver's native commands in process, with the scripted toolkit seam in place of the native
// check-in and the Pro/TOOLKIT stand-in's session in a folder of the test's: a file that does not
// open never reaches the check-in (the model's and the user-defined feature's check-in itself:
// wfgenNativeCheckin_test.cpp). The META3DV2 command on a neutral assembly: the
// target folder as every document's PoolPath, and the session after a build that fails.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/ProEWildfireGenerator.h"
#include "proe/tkseamScript.h"
#include "proeTestSupport.h"
#include "zentrova/zentrovaHost.h"

namespace {

namespace fs = std::filesystem;

const std::string data = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/wfgen/tests/data/";

class wfgenNative : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = (fs::path(testing::TempDir()) / ("wfgennative_" + name + "_" + std::to_string(::getpid())))
                .lexically_normal()
                .string() +
            "/";
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::copy_file(data + "proxies/bracket.prt.1", root_ + "bracket.prt.1");
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.registerServices());
    mzComPtrT<mzIComEngine> engine;
    ASSERT_EQ(mzComGetEngine(engine), 0u);
    fresh();
  }
  // A fresh session in the test's folder and an empty seam.
  void fresh() const {
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    const std::u16string folder(root_.begin(), root_.end());
    ASSERT_EQ(ProDirectoryChange(folder.c_str()), PRO_TK_NO_ERROR);
    tkseamScript::reset();
  }
  void TearDown() override {
    tkseamScript::reset();
    quilProeControl()->reset();
    (void)host_.stop();
    (void)host_.unloadModules();
    fs::remove_all(root_);
  }
  static bool inSession() {
    ProMdl model = nullptr;
    return ProMdlInit(u"bracket", PRO_MDL_PART, &model) == PRO_TK_NO_ERROR && model != nullptr;
  }
  mzComStringC file() const { return mzComStringC::fromLocal8Bit((root_ + "bracket.prt").c_str()); }

  std::string root_;
  zentrovaHostC host_;
};

TEST_F(wfgenNative, AFileThatDoesNotOpenEndsBeforeTheCheckin) {
  ProEWildfireGenerator generator;
  EXPECT_EQ(generator.ProcessNative(mzComStringC::fromLocal8Bit((root_ + "missing.prt").c_str())), 0);
  mzComStringC text;
  (void)metaObjectC(tkseamScript::calls(), false).saveToString(text, 1, 0);
  EXPECT_EQ(text.toStdString().find("WriteModelShellDocFile"), std::string::npos) << text.toStdString();
}

// The document text that the latest 3D build handed to the host with its root: the neutral
// assembly as the build saw it.
std::string builtDocumentText(const zentrovaHostC& host) {
  const metaObjectC journal(host.simulation()->journalTree(), true);
  std::string latest;
  for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call; call = metaops::nextSibling(call)) {
    std::string member, text;
    if (!metaops::stringTextInto(
            metaops::firstChild(metaops::chainByKey(metaops::firstChild(call), "MEMBER")), member) ||
        member != "attachNode")
      continue;
    if (metaops::stringTextInto(metaops::firstChild(metaops::chainByKey(metaops::firstChild(call), "ARGS")),
                                text))
      latest = text;
  }
  return latest;
}

class wfgenMeta3d : public wfgenNative {
 protected:
  void SetUp() override {
    wfgenNative::SetUp();
    ASSERT_TRUE(host_.startSimulation(std::string(QUIL_SOURCE_DIR) +
                                      "/ifaces/proe/libs/geomcore/tests/data/build3dHost.psx"));
  }
  // The document the build saw, compared as a tree with the expected file.
  ::testing::AssertionResult builtAs(const std::string& expected) const {
    const std::string built = root_ + "built.psx";
    std::ofstream(built) << builtDocumentText(host_);
    return proetest::sameTrees(built, expected);
  }
  const std::string source = data + "meta3d/flange.psx";
};

TEST_F(wfgenMeta3d, ATargetFolderBecomesThePoolPathOfEveryDocumentNoneLeavesThem) {
  struct caseS {
    const char* target;
    const char* built;
  };
  const caseS cases[] = {{"/target", "meta3d/flange-target.psx"}, {"", "meta3d/flange.psx"}};
  for (const caseS& c : cases) {
    ProEWildfireGenerator generator;
    // The root is an assembly, whose builder is not there yet: the build fails after the set-up.
    EXPECT_EQ(generator.ProcessMeta3DV2(mzComStringC(c.target), mzComStringC::fromLocal8Bit(source.c_str())),
              0)
        << c.target;
    EXPECT_TRUE(builtAs(data + c.built)) << c.target;
  }
}

TEST_F(wfgenMeta3d, AFailedBuildInBatchModeErasesTheModelOfTheCurrentWindow) {
  struct caseS {
    const char* what;
    bool batched;
    bool displayed;
    bool staysOpen;
  };
  const caseS cases[] = {
      {"batch, in the current window", true, true, false},
      {"batch, no window", true, false, true},
      {"interactive, in the current window", false, true, true},
  };
  for (const caseS& c : cases) {
    fresh();
    ProMdl model = nullptr;
    ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &model), PRO_TK_NO_ERROR) << c.what;
    if (c.displayed) {
      ASSERT_EQ(ProMdlDisplay(model), PRO_TK_NO_ERROR) << c.what;
    }
    ProEWildfireGenerator generator;
    generator.SetBatched(c.batched);
    EXPECT_EQ(generator.ProcessMeta3DV2(mzComStringC(""), mzComStringC::fromLocal8Bit(source.c_str())), 0)
        << c.what;
    EXPECT_EQ(inSession(), c.staysOpen) << c.what;
  }
}

}  // namespace
