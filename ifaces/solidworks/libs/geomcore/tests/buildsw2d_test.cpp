// The SolidWorks 2D build against the stand-in's drawings and the simulated host, both in process:
// the trees of buildsw2d.psx drawn, the saved drawing compared with the expected files of
// data/drawing, the calls around the shapes read from the stand-in's journal.
#include "solidworks/buildsw2d.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "solidworks/buildsw3d.h"
#include "swLinkDocs.h"
#include "swLogCapture.h"
#include "zentrova/tests/hostTestSupport.h"

namespace {

using swlink::errorC;

const metaFixtureC& fixture() {
  static const metaFixtureC f("ifaces/solidworks/libs/geomcore/tests/data", "buildsw2d.psx");
  return f;
}

class swBuild2dTest : public swlinktest::swDocumentsTest {
 protected:
  void TearDown() override {
    host_.stop();
    host_.unloadModules();
    swDocumentsTest::TearDown();
  }
  void startHost(const char* script = "sw2dHost.psx") {
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.startSimulation(swlinktest::dataFolder + script));
  }
  // A new drawing from the installed template, the active document; its position.
  int32_t newDrawing() {
    const int32_t position = swtest::swControl().newDocument("drawing.drwdot");
    EXPECT_GT(position, 0);
    return position;
  }
  // The case's tree drawn by a context on the stand-in's application.
  int32_t build(const char* name, swCreation2dS& context) {
    const metaObjectC tree = fixture().input(name);
    return create2dDocument(context, tree.getThis());
  }
  int32_t build(const char* name) {
    swCreation2dS context(app_.p);
    const int32_t answer = build(name, context);
    EXPECT_EQ(context.errorText, mzComStringC()) << name;
    return answer;
  }
  zentrovaHostC host_;
};

TEST_F(swBuild2dTest, ATurnedAndPlacedLineIsDrawnAtTheSheetsCentre) {
  startHost();
  const int32_t drawing = newDrawing();
  EXPECT_EQ(build("TURNED_LINE"), 1);
  EXPECT_TRUE(writtenAs(drawing, "drawing/turned-line.expected"));
  EXPECT_EQ(members(), (std::vector<std::string>{"GetActiveDocument", "SetDocumentFlagA", "GetCurrentSheet",
                                                 "GetSize", "CreateSketchLine", "DrawingFinish",
                                                 "GetSheetObject", "SetSheetFlag", "SetDocumentFlagA"}));
  EXPECT_EQ(swlinktest::journalArguments(at("flags.journal"), "SetDocumentFlagA", 0),
            (std::vector<std::string>{"BOOL(1)", "BOOL(0)"}));
}

TEST_F(swBuild2dTest, EveryKindOfShapeIsDrawnTextsAndShortShapesAreNot) {
  startHost();
  const int32_t drawing = newDrawing();
  EXPECT_EQ(build("EVERY_KIND"), 1);
  EXPECT_TRUE(writtenAs(drawing, "drawing/every-kind.expected"));
}

TEST_F(swBuild2dTest, FiguresOfADrawingAreEachCentredByTheirOwnInsertPoints) {
  startHost();
  const int32_t drawing = newDrawing();
  EXPECT_EQ(build("TWO_FIGURES"), 1);
  EXPECT_TRUE(writtenAs(drawing, "drawing/two-figures.expected"));
  swtest::swControl().reset();
  EXPECT_EQ(build("EMPTY_DRAWING"), 1);
  EXPECT_EQ(build("UNKNOWN_ELEMENT"), 1);
  EXPECT_TRUE(members().empty()) << "nothing asked of SolidWorks";
}

TEST_F(swBuild2dTest, ARefusedCircleIsLoggedAndAFailingOneSkippedTheNextDrawn) {
  startHost();
  (void)newDrawing();
  const swlinktest::logCaptureC log("buildsw2d_log", false, true);
  const auto logged = [&] { return log.linesWith({"Could not create sketchcircle"}); };
  // The second circle answers no entity: logged, and the third is still drawn.
  swtest::swControl().addNullResultRule("SwDrawing", "CreateSketchCircle", 2);
  EXPECT_EQ(build("THREE_CIRCLES"), 1);
  EXPECT_EQ(logged(), 1u);
  size_t circles = 0;
  for (const std::string& member : members()) circles += member == "CreateSketchCircle";
  EXPECT_EQ(circles, 3u);
  EXPECT_EQ(members().back(), "SetDocumentFlagA") << "the figure is finished";
  // The second circle's call fails: skipped without a message, the third drawn, in a new drawing.
  swtest::swControl().closeDocuments();
  swtest::swControl().reset();
  const int32_t drawing = newDrawing();
  swtest::swControl().addRule("SwDrawing", "CreateSketchCircle", 2, static_cast<int32_t>(E_FAIL));
  EXPECT_EQ(build("THREE_CIRCLES"), 1);
  EXPECT_EQ(logged(), 1u) << "no message for the failure";
  EXPECT_TRUE(writtenAs(drawing, "drawing/three-circles.expected"));
}

TEST_F(swBuild2dTest, APartAsTheActiveDocumentEndsTheBuildWithTheTranslatedText) {
  startHost();
  ASSERT_GT(newPart(), 0);
  swCreation2dS context(app_.p);
  EXPECT_EQ(build("TURNED_LINE", context), 0);
  EXPECT_EQ(context.errorText, mzComStringC("Beim Erzeugen ist ein Fehler aufgetreten."));
  EXPECT_EQ(members(), std::vector<std::string>{"GetActiveDocument"});
  // Without an application the figure ends the build the same way.
  swCreation2dS none;
  EXPECT_EQ(build("TURNED_LINE", none), 0);
  EXPECT_EQ(none.errorText, mzComStringC("Beim Erzeugen ist ein Fehler aufgetreten."));
}

TEST_F(swBuild2dTest, RefusedCreationOptionsRaiseToTheCaller) {
  startHost("sw2dSetupRefused.psx");
  (void)newDrawing();
  swCreation2dS context(app_.p);
  try {
    (void)build("TURNED_LINE", context);
    ADD_FAILURE() << "the error leaves the build";
  } catch (const errorC& error) {
    EXPECT_EQ(error.text(), mzComStringC("setupMetaCreationOptions failed"));
  }
  EXPECT_TRUE(members().empty());
}

TEST_F(swBuild2dTest, CreateForLocalAttachesToTheRunningApplication) {
  const swCreation2dS local = swCreation2dS::createForLocal();
  EXPECT_EQ(local.application.get(), app_.p);
  EXPECT_EQ(local.paths.count(), 0u);
  EXPECT_EQ(local.errorText, mzComStringC());
}

// Runs in a process of its own (ctest runs each case alone): before the stand-in's module is
// loaded, no SolidWorks runs.
TEST(swBuild2dAlone, CreateForLocalWithoutARunningApplicationIsEmpty) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, std::string(QUIL_INST_DIR) + "/cad/HKEY_LOCAL_MACHINE.reg");
  if (void* loaded = dlopen(swtest::moduleFile.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(loaded);
    GTEST_SKIP() << "the stand-in already runs in this process";
  }
  const swCreation2dS local = swCreation2dS::createForLocal();
  EXPECT_FALSE(local.application);
  win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
  CoUninitialize();
}

}  // namespace
