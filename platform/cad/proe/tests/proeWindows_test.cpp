// The Pro/TOOLKIT stand-in's display, windows and PDM server: a model shows in its own window,
// the last shown or activated window is the current one, its view matrix is kept, and the server
// the control sets answers with its workspace.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proeTestSupport.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::narrow;

// Puts two parts into a reset session, from a temporary folder that is also the working directory,
// and displays neither. The tests then show, activate and erase the models and check which window
// and model are current, what each window holds and which handles are refused. Other tests here
// follow file versions and the PDM server the control sets. Session, windows and server all belong
// to the one control, so SetUp and TearDown both reset it, and first_ and second_ are good only
// until a reset or their own erase.
class proeWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    quilProeControl()->reset();
    char pattern[] = "/tmp/quil-proe-windows-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Two parts are needed to tell a model's own window from the current one.
    for (const char* name : {"mmKs.prt.1", "inlbs.prt.1"}) fs::copy_file(data + "units/" + name, dir_ / name);
    ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"mmKs", PRO_MDL_PART, &first_), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"inlbs", PRO_MDL_PART, &second_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
  ProMdl first_ = nullptr;
  ProMdl second_ = nullptr;
};

TEST_F(proeWindows, AModelShowsInItsOwnWindowAndTheLastShownIsCurrent) {
  int window = 0;
  ProMdl model = nullptr;
  ProMatrix matrix{};
  // Both parts are in session by now, so retrieving a model opens no window.
  EXPECT_EQ(ProWindowCurrentGet(&window), PRO_TK_E_NOT_FOUND) << "no window yet";
  EXPECT_EQ(ProMdlCurrentGet(&model), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(ProWindowCurrentMatrixGet(matrix), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(ProMdlWindowGet(first_, &window), PRO_TK_E_NOT_FOUND);

  ASSERT_EQ(ProMdlDisplay(first_), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlDisplay(second_), PRO_TK_NO_ERROR);
  int firstWindow = 0, secondWindow = 0;
  ASSERT_EQ(ProMdlWindowGet(first_, &firstWindow), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlWindowGet(second_, &secondWindow), PRO_TK_NO_ERROR);
  EXPECT_NE(firstWindow, secondWindow);
  ASSERT_EQ(ProWindowCurrentGet(&window), PRO_TK_NO_ERROR);
  EXPECT_EQ(window, secondWindow);
  ASSERT_EQ(ProMdlCurrentGet(&model), PRO_TK_NO_ERROR);
  EXPECT_EQ(model, second_);

  // Showing a model again reuses its window; activating a window makes it current.
  ASSERT_EQ(ProMdlDisplay(first_), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProWindowCurrentGet(&window), PRO_TK_NO_ERROR);
  EXPECT_EQ(window, firstWindow);
  ASSERT_EQ(ProWindowActivate(secondWindow), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProWindowMdlGet(secondWindow, &model), PRO_TK_NO_ERROR);
  EXPECT_EQ(model, second_);

  // The scale is on the diagonal and the shift in the last row, so [0][0] is 2 and [3][1] is 6.
  ProMatrix zoom{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {5, 6, 7, 1}};
  ASSERT_EQ(ProWindowPanZoomMatrixSet(secondWindow, zoom), PRO_TK_NO_ERROR);
  // This call names no window: reading 6 and 2 back shows both that the matrix was kept and that
  // activating secondWindow made it the current one.
  ASSERT_EQ(ProWindowCurrentMatrixGet(matrix), PRO_TK_NO_ERROR);
  EXPECT_EQ(matrix[3][1], 6);
  EXPECT_EQ(matrix[0][0], 2);
  // Matrices are kept per window. firstWindow was never given one, so it answers the identity, 0
  // at [3][1] and 1 at [0][0].
  ASSERT_EQ(ProWindowActivate(firstWindow), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProWindowCurrentMatrixGet(matrix), PRO_TK_NO_ERROR);
  EXPECT_EQ(matrix[3][1], 0) << "another window keeps the identity";
  EXPECT_EQ(matrix[0][0], 1);

  EXPECT_EQ(ProWindowRepaint(firstWindow), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProWindowRefit(firstWindow), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProTreetoolRefresh(first_), PRO_TK_NO_ERROR);
  // Neither number belongs to a window, and 0 is no shorthand for the current one.
  for (const int unknown : {0, 99}) {
    EXPECT_EQ(ProWindowRepaint(unknown), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProWindowRefit(unknown), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProWindowActivate(unknown), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProWindowPanZoomMatrixSet(unknown, zoom), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProWindowMdlGet(unknown, &model), PRO_TK_BAD_INPUTS);
  }

  // An erased model leaves its window empty; a reset closes every window.
  ASSERT_EQ(ProMdlErase(first_), PRO_TK_NO_ERROR);
  // first_ was in the current window. That window stays current without a model, and second_
  // doesn't take its place although its window is still open.
  EXPECT_EQ(ProMdlCurrentGet(&model), PRO_TK_E_NOT_FOUND);
  // The status is PRO_TK_E_NOT_FOUND and not the PRO_TK_BAD_INPUTS of an unknown window: the
  // window outlives its model.
  EXPECT_EQ(ProWindowMdlGet(firstWindow, &model), PRO_TK_E_NOT_FOUND);
  EXPECT_EQ(ProMdlDisplay(first_), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProTreetoolRefresh(first_), PRO_TK_BAD_INPUTS);
  quilProeControl()->reset();
  EXPECT_EQ(ProWindowCurrentGet(&window), PRO_TK_E_NOT_FOUND);
}

// A file without version, as a copy made outside the session, is read when no versioned file is
// there; the model has version 0 and its next save is version 1.
TEST_F(proeWindows, AFileWithoutVersionIsReadWhenThereIsNoVersionedOne) {
  // The copy gets a name of its own, so no versioned file can be found in its place.
  fs::copy_file(dir_ / "mmKs.prt.1", dir_ / "plain.prt");
  ProMdl model = nullptr;
  ASSERT_EQ(ProMdlRetrieve(u"plain", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
  // This local hides proetest::data, so fixture paths can't be built from data below it.
  ProMdldata data{};
  ASSERT_EQ(ProMdldataGet(model, &data), PRO_TK_NO_ERROR);
  EXPECT_EQ(data.version, 0);
  // The save goes from version 0 to 0 + 1, hence plain.prt.1.
  ASSERT_EQ(ProMdlSave(model), PRO_TK_NO_ERROR);
  EXPECT_TRUE(fs::exists(dir_ / "plain.prt.1"));
  fs::copy_file(dir_ / "mmKs.prt.1", dir_ / "mmKs.prt");
  // Without the erase the retrieve would answer the model in session and read neither of the two
  // files.
  ASSERT_EQ(ProMdlErase(first_), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdlRetrieve(u"mmKs", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMdldataGet(model, &data), PRO_TK_NO_ERROR);
  EXPECT_EQ(data.version, 1) << "a versioned file wins";
}

TEST_F(proeWindows, TheServerTheControlSetsAnswersWithItsWorkspace) {
  char16_t* server = nullptr;
  char16_t* workspace = nullptr;
  EXPECT_EQ(ProServerActiveGet(&server), PRO_TK_E_NOT_FOUND) << "no server in a fresh session";
  EXPECT_EQ(ProServerWorkspaceGet(u"pdm", &workspace), PRO_TK_E_NOT_FOUND);
  quilProeControl()->setServer("pdm", "ws-1");
  // The server and workspace strings are the caller's to free with ProWstringFree. The alias is
  // passed on to ProServerWorkspaceGet first, so it can be freed only after that call.
  ASSERT_EQ(ProServerActiveGet(&server), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(server), "pdm");
  ASSERT_EQ(ProServerWorkspaceGet(server, &workspace), PRO_TK_NO_ERROR);
  EXPECT_EQ(narrow(workspace), "ws-1");
  EXPECT_EQ(ProWstringFree(server), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProWstringFree(workspace), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProServerWorkspaceGet(u"other", &workspace), PRO_TK_E_NOT_FOUND) << "an unknown alias";
  // A server is set at this point, so the refusal comes from the null output alone.
  EXPECT_EQ(ProServerActiveGet(nullptr), PRO_TK_BAD_INPUTS);
  // With a server a copy lives in the workspace: no file is written.
  ProMdl copy = nullptr;
  // This has to run while the server is set; the version stays 0 because no file was written.
  ASSERT_EQ(ProMdlCopy(first_, u"copied", &copy), PRO_TK_NO_ERROR);
  EXPECT_FALSE(fs::exists(dir_ / "copied.prt.1"));
  ProMdldata copied{};
  ASSERT_EQ(ProMdldataGet(copy, &copied), PRO_TK_NO_ERROR);
  EXPECT_EQ(copied.version, 0);
  quilProeControl()->setServer("", "");
  EXPECT_EQ(ProServerActiveGet(&server), PRO_TK_E_NOT_FOUND) << "an empty alias sets none";
  // The server is set again so that the reset has one to drop; after the empty alias above the
  // last check would hold anyway.
  quilProeControl()->setServer("pdm", "ws-1");
  quilProeControl()->reset();
  EXPECT_EQ(ProServerActiveGet(&server), PRO_TK_E_NOT_FOUND) << "a reset drops the server";
}

}  // namespace
