// The Pro/TOOLKIT stand-in's user side: the text folder, menu answers and mouse picks the control
// queues, macros run in their order, raster files of windows and highlighted selections.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkit.h"
#include "cad/proe/proetoolkitUser.h"
#include "cad/proe/proetoolkitWindows.h"
#include "proeTestSupport.h"
#include "viewFileReaders.h"

namespace {

namespace fs = std::filesystem;

using proetest::data;
using proetest::narrow;

// Resets the control, then gives each test a temporary folder holding one part, which it retrieves
// into model_. The tests queue answers or settings through quilProeControl(), make the Pro calls
// that use them up, and check status and outputs. The control outlives a single test, so it is
// reset in SetUp and again in TearDown; otherwise queued picks or answers could leak into the next
// test. Calls whose effect shows in no output are checked through the journal, and raster files
// through the files found on disk.
class proeUser : public ::testing::Test {
 protected:
  void SetUp() override {
    quilProeControl()->reset();
    // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quil-proe-user-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    quilProeControl()->setRoot(dir_.string().c_str());
    fs::copy_file(data + "units/mmKs.prt.1", dir_ / "mmKs.prt.1");
    // The working directory has to be set before the retrieve below, which names the part without
    // a folder.
    ASSERT_EQ(ProDirectoryChange(proetest::wide(dir_.string()).c_str()), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProMdlRetrieve(u"mmKs", PRO_MDL_PART, &model_), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    quilProeControl()->reset();
    // With an error code remove_all reports through it instead of throwing out of TearDown, also
    // when SetUp stopped early and dir_ is still empty.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
  ProMdl model_ = nullptr;
};

TEST_F(proeUser, TheTextFolderIsTheControlsUntilTheSessionResets) {
  ProPath path{};
  EXPECT_EQ(ProToolkitApplTextPathGet(path), PRO_TK_E_NOT_FOUND);
  quilProeControl()->setApplTextPath("/opt/app/text");
  ASSERT_EQ(ProToolkitApplTextPathGet(path), PRO_TK_NO_ERROR);
  // The folder was set without a final slash; the getter answers it with one.
  EXPECT_EQ(narrow(path), "/opt/app/text/");
  quilProeControl()->reset();
  EXPECT_EQ(ProToolkitApplTextPathGet(path), PRO_TK_E_NOT_FOUND);
}

TEST_F(proeUser, MenusAnswerTheQueuedChoicesAndPicksTheQueuedPicksOfTheExpectedButtons) {
  // The option list takes char16_t pointers to non-const text, to which string literals don't
  // convert, hence the local arrays.
  char16_t a[] = u"A", b[] = u"B", end[] = u"";
  char16_t* options[] = {a, b, end};
  char16_t** selected = nullptr;
  int count = -1;
  quilProeControl()->addMenuAnswer("B");
  // A null answer is a menu left without a choice: success with a count of 0. It differs from an
  // empty queue, which the third call below meets and which answers PRO_TK_USER_ABORT.
  quilProeControl()->addMenuAnswer(nullptr);
  ASSERT_EQ(ProMenuStringsSelect(u"T", options, 1, nullptr, &selected, &count), PRO_TK_NO_ERROR);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(narrow(selected[0]), "B");
  ASSERT_EQ(ProMenuStringsSelect(u"T", options, 1, nullptr, &selected, &count), PRO_TK_NO_ERROR);
  EXPECT_EQ(count, 0) << "left without a choice";
  EXPECT_EQ(ProMenuStringsSelect(u"T", options, 1, nullptr, &selected, &count), PRO_TK_USER_ABORT);
  // The queue is empty here too, yet the status is PRO_TK_BAD_INPUTS, so the limit of 0 is refused
  // before the queue is looked at.
  EXPECT_EQ(ProMenuStringsSelect(u"T", options, 0, nullptr, &selected, &count), PRO_TK_BAD_INPUTS);

  quilProeControl()->addMousePick(PRO_LEFT_BUTTON, 1, 2, 3);
  quilProeControl()->addMousePick(PRO_RIGHT_BUTTON, 4, 5, 6);
  quilProeControl()->addMousePick(PRO_LEFT_BUTTON, 7, 8, 9);
  ProMouseButton button = 0;
  ProPoint3d position{};
  // Asking for the right button passes over the left pick (1, 2, 3), drops it and answers (4, 5,
  // 6). The next call accepts any button and so gets (7, 8, 9), with 8 at index 1 and not 2.
  ASSERT_EQ(ProMousePickGet(PRO_RIGHT_BUTTON, &button, position), PRO_TK_NO_ERROR);
  EXPECT_EQ(button, PRO_RIGHT_BUTTON);
  EXPECT_EQ(position[0], 4);
  EXPECT_EQ(position[2], 6);
  ASSERT_EQ(ProMousePickGet(PRO_ANY_BUTTON, &button, position), PRO_TK_NO_ERROR);
  EXPECT_EQ(position[1], 8) << "the skipped left pick is gone";
  EXPECT_EQ(ProMousePickGet(PRO_ANY_BUTTON, &button, position), PRO_TK_USER_ABORT);
}

TEST_F(proeUser, MacrosRunInTheOrderTheyWereLoadedAndHighlightsNeedALiveSelection) {
  ASSERT_EQ(ProMacroLoad(u"one;"), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMacroLoad(u"two;"), PRO_TK_NO_ERROR);
  // Both runs return the same status, so the order of the macros shows only in the journal
  // compared at the end.
  ASSERT_EQ(ProMacroExecute(), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProMacroExecute(), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProMacroLoad(nullptr), PRO_TK_BAD_INPUTS);
  ProModelitem item{};
  ASSERT_EQ(ProMdlToModelitem(model_, &item), PRO_TK_NO_ERROR);
  ProSelection selection = nullptr;
  ASSERT_EQ(ProSelectionAlloc(nullptr, &item, &selection), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProSelectionHighlight(selection, 2), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProSelectionUnhighlight(selection), PRO_TK_NO_ERROR);
  // ProSelectionFree gets the address of the variable, so the old handle is copied first to try it
  // after the free.
  const ProSelection freed = selection;
  ASSERT_EQ(ProSelectionFree(&selection), PRO_TK_NO_ERROR);
  EXPECT_EQ(ProSelectionHighlight(freed, 2), PRO_TK_BAD_INPUTS);
  EXPECT_EQ(ProSelectionUnhighlight(nullptr), PRO_TK_BAD_INPUTS);
  const std::string journal = (dir_ / "calls.journal").string();
  ASSERT_EQ(quilProeControl()->writeJournal(journal.c_str()), 0);
  EXPECT_TRUE(proetest::sameTrees(journal, data + "user/macros-highlights.journal"));
}

TEST_F(proeUser, ARasterFileHasThePixelsOfItsInchesAtItsResolution) {
  // A model has a window only once it is displayed, and the table below needs the window's number.
  ASSERT_EQ(ProMdlDisplay(model_), PRO_TK_NO_ERROR);
  int window = 0;
  ASSERT_EQ(ProMdlWindowGet(model_, &window), PRO_TK_NO_ERROR);
  struct caseS {
    const char* label;
    int window;
    ProRasterDepth depth;
    double width, height;
    ProDotsPerInch dpi;
    ProRasterType type;
    const char* file;
    ProError status;
    // Null marks a case that has to fail and leave no file behind.
    const char* identified;  // of a file written: size and class (a grey palette for 8 bits)
  };
  // Pixels are inches times dots per inch: 6.4 x 100 = 640 by 4.8 x 100 = 480, and 1.0 x 200 = 200
  // by 0.5 x 200 = 100. A width of 0.004 at 100 gives 0.4, less than one pixel, and is refused.
  // Refused arguments answer -2; good arguments with a folder that isn't there answer -1.
  const caseS cases[] = {
      {"8 bits", window, PRORASTERDEPTH_8, 6.4, 4.8, PRORASTERDPI_100, PRORASTERTYPE_BMP, "a.bmp", 0,
       "640 480 PseudoClass Gray "},
      {"24 bits", window, PRORASTERDEPTH_24, 1.0, 0.5, PRORASTERDPI_200, PRORASTERTYPE_BMP, "b.bmp", 0,
       "200 100 DirectClass sRGB "},
      {"an unknown window", window + 1, PRORASTERDEPTH_8, 1, 1, PRORASTERDPI_100, PRORASTERTYPE_BMP, "c.bmp",
       -2, nullptr},
      {"16 bits", window, 16, 1, 1, PRORASTERDPI_100, PRORASTERTYPE_BMP, "d.bmp", -2, nullptr},
      {"150 dots per inch", window, PRORASTERDEPTH_8, 1, 1, 150, PRORASTERTYPE_BMP, "e.bmp", -2, nullptr},
      {"another type", window, PRORASTERDEPTH_8, 1, 1, PRORASTERDPI_100, 1, "f.bmp", -2, nullptr},
      {"under a pixel", window, PRORASTERDEPTH_8, 0.004, 1, PRORASTERDPI_100, PRORASTERTYPE_BMP, "g.bmp", -2,
       nullptr},
      {"no folder", window, PRORASTERDEPTH_8, 1, 1, PRORASTERDPI_100, PRORASTERTYPE_BMP, "gone/h.bmp", -1,
       nullptr},
  };
  for (const caseS& c : cases) {
    EXPECT_EQ(ProRasterFileWrite(c.window, c.depth, c.width, c.height, c.dpi, c.type,
                                 proetest::wide(c.file).c_str()),
              c.status)
        << c.label;
    // The names are relative, so the files are looked for in the working directory SetUp chose.
    const std::string written = (dir_ / c.file).string();
    if (c.identified)
      EXPECT_EQ(stltest::identify("%w %h %r", written), c.identified) << c.label;
    else
      EXPECT_FALSE(fs::exists(written)) << c.label;
  }
}

}  // namespace
