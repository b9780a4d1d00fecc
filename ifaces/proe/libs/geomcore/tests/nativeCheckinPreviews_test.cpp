// The native check-in's previews on the Pro/TOOLKIT stand-in: the block with a bore of the
// stand-in's tests as the model, "%temp%" a folder of the test's own (TEMP), the document compared
// with the cases of data/checkin/previews.psx with that folder written "$TEMP", the images read by
// identify and the STL by the automation core's reader; the export's settings from a host script
// on the simulated host in process.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "QuilMetaApi/pshell/pShellHeader.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitWindows.h"
#include "checkinTestSupport.h"
#include "proe/nativeCheckin.h"
#include "proeTestSupport.h"
#include "viewFileReaders.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string checkinData = "ifaces/proe/libs/geomcore/tests/data/checkin";

using checkintest::fileText;
using checkintest::replaceAll;

class checkinPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ =
        (fs::path(testing::TempDir()) / ("preview_" + name + "-" + std::to_string(getpid()))).string() + "/";
    temp_ = root_ + "temp";
    fs::remove_all(root_);
    fs::create_directories(temp_);
    ASSERT_EQ(setenv("TEMP", temp_.c_str(), 1), 0);
    quilProeControl()->reset();
    quilProeControl()->setRoot(root_.c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    headers_.clear();
    if (hostStarted_) {
      host_.stop();
      host_.unloadModules();
    }
    quilProeControl()->reset();
    unsetenv("TEMP");
    fs::remove_all(root_);
  }
  // The bore fixture in session under the name.
  ProMdl model(const std::string& name) const {
    fs::copy_file(std::string(QUIL_SOURCE_DIR) + "/platform/cad/proe/tests/data/geometry/bore.prt.1",
                  root_ + name + ".prt.1", fs::copy_options::overwrite_existing);
    ProMdl made = nullptr;
    EXPECT_EQ(ProMdlRetrieve(proetest::wide(name).c_str(), PRO_MDL_PART, &made), PRO_TK_NO_ERROR);
    return made;
  }
  // A fresh check-in document with the identity.
  pShellDocCheckinC document(const char* cadIdent) {
    // Each header is made in place and never moves: a copy of an owning view copies its tree.
    headers_.push_back(std::make_unique<pShellHeaderC>(pShellHeaderC::create(true)));
    const pShellDocCheckinC doc = headers_.back()->getDocument();
    if (cadIdent) doc.setCadIdent(cadIdent);
    return doc;
  }
  // The document, the temporary folder written "$TEMP", equals the case of previews.psx.
  ::testing::AssertionResult documentIs(const pShellDocCheckinC& doc, const char* name) const {
    std::string text = doc.toText(1, 0).toStdString();
    replaceAll(text, temp_, "$TEMP");
    const metaObjectC masked = parseTree(text);
    return sameTree(masked.getThis(), cases().expected(name));
  }
  // The stand-in's journal lines of the function.
  std::vector<std::string> journalOf(const std::string& function) const {
    const std::string path = root_ + "calls.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
    const std::string text = fileText(path);
    std::vector<std::string> lines;
    for (size_t at = text.find("\"" + function + "("); at != std::string::npos;
         at = text.find("\"" + function + "(", at + 1))
      lines.push_back(text.substr(at + 1, text.find('\n', at) - at - 1));
    return lines;
  }
  // The host with the "NativeCheckin" settings given (key, value).
  void startHost(const std::vector<std::pair<std::string, std::string>>& settings) {
    const std::string script = root_ + "host.psx";
    std::ofstream out(script);
    out << "OBJECT( NAME(\"app\") RUNNING(\"Zentrova.application\") )\n";
    for (const auto& [key, value] : settings)
      out << "OPTION( CONFIG(\"proeiface\") SECTION(\"NativeCheckin\") KEY(\"" << key << "\") VALUE(\""
          << value << "\") )\n";
    out.close();
    hostStarted_ = true;
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(script));
  }
  std::string inTemp(const std::string& name) const { return temp_ + "/" + name; }

  // The export's quality in the stand-in's journal, with the two settings given.
  std::string exportedQuality(const char* chord, const char* angle) {
    startHost({{"PreviewImage3DChoordHeight", chord}, {"PreviewImage3DAngleControl", angle}});
    const ProMdl bolt = model("bolt");
    const pShellDocCheckinC doc = document("BOLT.PRT");
    EXPECT_EQ(ProENativeCheckin::CreatePreview3D(doc, doc, "", bolt), 0) << chord;
    const std::vector<std::string> exports = journalOf("ProIntfSliceFileExport");
    EXPECT_EQ(exports.size(), 1u) << chord;
    if (exports.empty()) return "";
    // "..., 11, (chord angle), (matrix)) = 0": the quality follows the format key.
    const size_t open = exports[0].find(", 11, (");
    if (open == std::string::npos) return exports[0];
    return exports[0].substr(open + 6, exports[0].find(')', open) - open - 5);
  }

  static const metaFixtureC& cases() {
    static const metaFixtureC fixture(checkinData, "previews.psx");
    return fixture;
  }
  std::vector<std::unique_ptr<pShellHeaderC>> headers_;
  std::string root_, temp_;
  zentrovaHostC host_;
  bool hostStarted_ = false;
};

TEST_F(checkinPreview, APartWithAnEmptyKeyListsItsImagesAndItsStl) {
  const ProMdl bolt = model("bolt");
  ASSERT_EQ(ProMdlDisplay(bolt), PRO_TK_NO_ERROR);
  const pShellDocCheckinC doc = document("BOLT.PRT");
  EXPECT_EQ(ProENativeCheckin::CreatePreviewBitmap(doc, "", bolt), 0);
  EXPECT_EQ(ProENativeCheckin::CreatePreview3D(doc, doc, "", bolt), 0);
  EXPECT_TRUE(documentIs(doc, "EMPTY_KEY"));
  EXPECT_EQ(stltest::identify("%w %h %r", inTemp("t_BOLT.bmp")), "400 400 PseudoClass Gray ");
  EXPECT_EQ(stltest::identify("%w %h %r", inTemp("p_BOLT.bmp")), "64 64 PseudoClass Gray ");
  const stltest::stlSolidS stl = stltest::readStl(inTemp("bolt.stl"));
  EXPECT_EQ(stl.error, "");
  EXPECT_FALSE(stl.facets.empty());
  // The window the model shows in was refitted before the captures.
  EXPECT_EQ(journalOf("ProWindowRefit").size(), 1u);
}

TEST_F(checkinPreview, FamilyInstancesGetAVariantEachWithTheirOwnStl) {
  const pShellDocCheckinC doc = document("BOLT.PRT");
  for (const char* instance : {"A", "B"}) {
    const ProMdl member = model(instance);
    EXPECT_EQ(ProENativeCheckin::CreatePreviewBitmap(doc, instance, member), 0) << instance;
    EXPECT_EQ(ProENativeCheckin::CreatePreview3D(doc, doc, instance, member), 0) << instance;
    EXPECT_EQ(stltest::identify("%w %h", inTemp(std::string(instance) + "t_BOLT.bmp")), "400 400")
        << instance;
  }
  EXPECT_TRUE(documentIs(doc, "INSTANCES"));
  EXPECT_FALSE(fs::exists(inTemp("t_BOLT.bmp")));
  EXPECT_FALSE(fs::exists(inTemp("p_BOLT.bmp")));
  // No instance had a window before its capture: nothing was refitted.
  EXPECT_TRUE(journalOf("ProWindowRefit").empty());
}

TEST_F(checkinPreview, ImageNamesTakeTheFirst31CharactersOfTheBase) {
  // A base of 40 characters whose cut falls inside the distinct middle part.
  const std::string base(40, 'x');
  const pShellDocCheckinC doc =
      document((base.substr(0, 9) + "ABCDEFGHIJ" + base.substr(19) + ".prt").c_str());
  const std::string expectedBase = base.substr(0, 9) + "ABCDEFGHIJ" + base.substr(19, 12);
  ASSERT_EQ(expectedBase.size(), 31u);
  EXPECT_EQ(ProENativeCheckin::CreatePreviewBitmap(doc, "", model("long")), 0);
  EXPECT_EQ(textsOf(childNamed(doc.getThis(), "BITMAPS")),
            std::vector<std::string>{"t_" + expectedBase + ".bmp"});
  EXPECT_EQ(textsOf(childNamed(doc.getThis(), "PREVIEW")),
            std::vector<std::string>{"p_" + expectedBase + ".bmp"});
  EXPECT_TRUE(fs::exists(inTemp("t_" + expectedBase + ".bmp")));
}

TEST_F(checkinPreview, WithoutAModelNothingIsWritten) {
  const pShellDocCheckinC doc = document(nullptr);
  EXPECT_EQ(ProENativeCheckin::CreatePreviewBitmap(doc, "", nullptr), 0);
  EXPECT_EQ(metaops::firstChild(doc.getThis()), nullptr) << canon(doc.getThis());
  // With a current model the images are taken of it.
  const ProMdl bolt = model("bolt");
  ASSERT_EQ(ProMdlDisplay(bolt), PRO_TK_NO_ERROR);
  const pShellDocCheckinC shown = document("BOLT.PRT");
  EXPECT_EQ(ProENativeCheckin::CreatePreviewBitmap(shown, "", nullptr), 0);
  EXPECT_TRUE(fs::exists(inTemp("t_BOLT.bmp")));
}

TEST_F(checkinPreview, TheSettingsReachTheExportAsNumbers) {
  EXPECT_EQ(exportedQuality("0.05", "0.5"), "(0.05 0.5)");
}

TEST_F(checkinPreview, ASettingThatIsNoNumberCountsAsMinusOne) {
  // -1 leaves the export its own defaults: the bounding box diagonal / 1000 and 0.01.
  const std::string quality = exportedQuality("fine", "-1");
  EXPECT_EQ(quality.substr(quality.find(' ')), " 0.01)");
  EXPECT_NE(quality, "(-1 0.01)");
  EXPECT_NE(quality.find("(0.1"), std::string::npos) << quality;
}

TEST_F(checkinPreview, AFailingNameReadOrExportEndsTheCallWithNothingWritten) {
  for (const char* failing : {"ProMdlNameGet", "ProIntfSliceFileExport"}) {
    quilProeControl()->reset();
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_).c_str()), PRO_TK_NO_ERROR);
    const ProMdl bolt = model("bolt");
    quilProeControl()->addRule(failing, 0, PRO_TK_GENERAL_ERROR);
    const pShellDocCheckinC doc = document("BOLT.PRT");
    EXPECT_EQ(ProENativeCheckin::CreatePreview3D(doc, doc, "", bolt), -1) << failing;
    EXPECT_EQ(ProENativeCheckin::CreatePreview3D(doc, doc, "A", bolt), -1) << failing;
    EXPECT_TRUE(documentIs(doc, "IDENT_ONLY")) << failing;
  }
}

TEST_F(checkinPreview, AFailingCaptureListsNothingAndLeavesNoStaleFile) {
  const ProMdl bolt = model("bolt");
  for (const char* name : {"t_BOLT.bmp", "p_BOLT.bmp", "At_BOLT.bmp"}) std::ofstream(inTemp(name)) << "stale";
  quilProeControl()->addRule("ProRasterFileWrite", 0, PRO_TK_GENERAL_ERROR);
  const pShellDocCheckinC doc = document("BOLT.PRT");
  EXPECT_EQ(ProENativeCheckin::CreatePreviewBitmap(doc, "", bolt), 0);
  EXPECT_EQ(ProENativeCheckin::CreatePreviewBitmap(doc, "A", bolt), 0);
  EXPECT_TRUE(documentIs(doc, "NOT_CAPTURED"));
  for (const char* name : {"t_BOLT.bmp", "p_BOLT.bmp", "At_BOLT.bmp"})
    EXPECT_FALSE(fs::exists(inTemp(name))) << name;
}

}  // namespace
