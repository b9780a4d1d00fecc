// The META3DV2 command on a part alone, built for real on the Pro/TOOLKIT stand-in: a build that
// succeeds saves the part (in the target folder when one is given) and then erases it in batch
// mode or shows it in its window otherwise; a build that fails saves nothing and, in batch mode,
// erases the model of the current window.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "QuilCore/loader/mzComEngine.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proe/ProEWildfireGenerator.h"
#include "proe/tkseamScript.h"
#include "proeTestSupport.h"
#include "zentrova/zentrovaHost.h"

namespace {

namespace fs = std::filesystem;

const std::string data = std::string(QUIL_SOURCE_DIR) + "/ifaces/proe/wfgen/tests/data/";

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

class wfgenMeta3dPart : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = (fs::path(testing::TempDir()) / ("wfgenm3dpart_" + name + "_" + std::to_string(::getpid())))
                .lexically_normal()
                .string() +
            "/";
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.registerServices());
    mzComPtrT<mzIComEngine> engine;
    ASSERT_EQ(mzComGetEngine(engine), 0u);
    ASSERT_TRUE(host_.startSimulation(std::string(QUIL_SOURCE_DIR) +
                                      "/ifaces/proe/libs/geomcore/tests/data/build3dHost.psx"));
  }
  // A fresh session in a fresh folder of the test's, with the template, the "bracket" model and
  // the part job whose template is the named file of the templates folder.
  void fresh(const char* templateName) {
    tkseamScript::reset();
    quilProeControl()->reset();
    fs::remove_all(root_);
    for (const char* folder : {"work", "templates"}) fs::create_directories(root_ + folder);
    fs::copy_file(proetest::data + "geometry/block.prt.1", root_ + "templates/tmpl.prt.1");
    fs::copy_file(data + "proxies/bracket.prt.1", root_ + "work/bracket.prt.1");
    std::ifstream in(data + "meta3d/washer.psx");
    std::stringstream text;
    text << in.rdbuf();
    std::string job = text.str();
    replaceAll(job, "$ROOT/", root_);
    replaceAll(job, "$TEMPLATE", templateName);
    std::ofstream(root_ + "washer.psx") << job;
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "work").c_str()), PRO_TK_NO_ERROR);
    for (const char* operation : {"AddExternalParameter", "AddExternalParameterList", "AddParameters"})
      tkseamScript::answer(operation, PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    tkseamScript::reset();
    quilProeControl()->reset();
    (void)host_.stop();
    (void)host_.unloadModules();
    fs::remove_all(root_);
  }
  static ProMdl inSession(const char16_t* name) {
    ProMdl model = nullptr;
    return ProMdlInit(name, PRO_MDL_PART, &model) == PRO_TK_NO_ERROR ? model : nullptr;
  }
  // The model of the window the session has current, null when none.
  static ProMdl currentWindowModel() {
    int window = 0;
    ProMdl model = nullptr;
    if (ProWindowCurrentGet(&window) != PRO_TK_NO_ERROR || ProWindowMdlGet(window, &model) != PRO_TK_NO_ERROR)
      return nullptr;
    return model;
  }
  // The "bracket" model of the work folder shown in the current window.
  static void showBracket() {
    ProMdl bracket = nullptr;
    ASSERT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &bracket), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlDisplay(bracket), PRO_TK_NO_ERROR);
  }
  int32_t run(bool batched, const std::string& target) const {
    ProEWildfireGenerator generator;
    generator.SetBatched(batched);
    return generator.ProcessMeta3DV2(mzComStringC::fromLocal8Bit(target.c_str()),
                                     mzComStringC::fromLocal8Bit((root_ + "washer.psx").c_str()));
  }

  std::string root_;
  zentrovaHostC host_;
};

TEST_F(wfgenMeta3dPart, ABuiltPartIsSavedThenErasedInBatchModeAndShownOtherwise) {
  struct caseS {
    const char* what;
    bool batched;
    const char* target;  // below the test's folder, none when empty
    const char* savedIn;
  };
  const caseS cases[] = {
      {"batch, a target folder", true, "target", "target"},
      {"batch, no target", true, "", "pool"},
      {"interactive, a target folder", false, "target", "target"},
      {"interactive, no target", false, "", "pool"},
  };
  for (const caseS& c : cases) {
    fresh("tmpl.prt.1");
    showBracket();
    const std::string target = *c.target ? root_ + c.target : std::string();
    EXPECT_EQ(run(c.batched, target), 1) << c.what;
    EXPECT_TRUE(proetest::sameTrees(root_ + c.savedIn + "/washer.prt.1", data + "meta3d/washer.expected"))
        << c.what;
    EXPECT_FALSE(fs::exists(root_ + (c.savedIn == std::string("pool") ? "target" : "pool"))) << c.what;
    const ProMdl washer = inSession(u"washer");
    if (c.batched) {
      EXPECT_EQ(washer, nullptr) << c.what << ": the built part is erased";
      EXPECT_NE(inSession(u"bracket"), nullptr) << c.what << ": the other model stays";
    } else {
      ASSERT_NE(washer, nullptr) << c.what;
      EXPECT_EQ(currentWindowModel(), washer) << c.what << ": shown in the window made current";
    }
  }
}

TEST_F(wfgenMeta3dPart, AFailedBuildSavesNothingAndInBatchModeErasesTheCurrentWindowsModel) {
  for (const bool batched : {true, false}) {
    fresh("missing.prt.1");
    showBracket();
    EXPECT_EQ(run(batched, root_ + "target"), 0) << batched;
    EXPECT_FALSE(fs::exists(root_ + "target/washer.prt.1")) << batched;
    EXPECT_EQ(inSession(u"washer"), nullptr) << batched;
    EXPECT_EQ(inSession(u"bracket") == nullptr, batched) << batched;
  }
}

}  // namespace
