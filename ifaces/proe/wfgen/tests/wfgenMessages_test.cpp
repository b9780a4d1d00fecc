// The session layer's user side on the Pro/TOOLKIT stand-in, with the simulated host in process:
// messages in the message area, the error report that also reaches the host, the menu selection,
// macro files and bitmap previews. The stand-in's journals are compared with the cases of
// data/construction/journals.psx, logs with data/construction/log/.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComLastError.h"
#include "cad/proe/proetoolkitUser.h"
#include "proe/tkMessages.h"
#include "tkproeLogSupport.h"
#include "viewFileReaders.h"
#include "wfgenConstructionSupport.h"

namespace {

using namespace wfgenconstructiontest;

class wfgenMessages : public constructionFixture {
 protected:
  // A session whose application has its text folder "text/" in the test's folder.
  void withTextFolder() const { quilProeControl()->setApplTextPath((root_ + "text").c_str()); }

  // The log of work, places made stable and the test's folder written as "$ROOT/".
  std::string logText(const std::function<void()>& work) const {
    std::vector<std::string> lines = tkproetest::normalised(tkproetest::logOf(true, work));
    for (std::string& line : lines)
      for (size_t at = line.find(root_); at != std::string::npos; at = line.find(root_, at))
        line.replace(at, root_.size(), "$ROOT/");
    return tkproetest::joined(lines);
  }
  static std::string expectedLog(const std::string& name) {
    return tkproetest::joined(
        tkproetest::expectedLog(name, "ifaces/proe/wfgen/tests/data/construction/log/"));
  }
};

std::u16string repeated(const std::u16string& piece, size_t times) {
  std::u16string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

mzComStringC textOf(const std::u16string& text) {
  return mzComStringC::fromUtf16(text.data(), static_cast<int32_t>(text.size()));
}

TEST_F(wfgenMessages, MessagesAreShownInLinesOfAtMost76CharactersThatFitTheBuffer) {
  struct caseS {
    const char* name;  // the case of journals.psx
    std::u16string text;
    bool textFolder;
  };
  const caseS cases[] = {
      // 76, 76 and 48 characters, each with a line feed.
      {"MESSAGE_200", repeated(u"0123456789", 20), true},
      {"MESSAGE_FEED", u"a\nb", true},
      // 152 bytes of two-byte characters: 47 characters fit with the line feed, 29 follow.
      {"MESSAGE_WIDE", repeated(u"\u00e4", 76), true},
      // A character outside the basic plane is never split: 23 of four bytes fit.
      {"MESSAGE_PAIRS", repeated(u"\U0001F600", 30), true},
      // A line feed within a cut line stays in the rest.
      {"MESSAGE_WIDE_FEED", repeated(u"\u20ac", 40) + u"\nx", true},
      {"MESSAGE_NO_FOLDER", u"shown anyway", false},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    if (c.textFolder) withTextFolder();
    DisplayProMessage(textOf(c.text));
    EXPECT_TRUE(journalIs(journals(), c.name));
  }
}

TEST_F(wfgenMessages, AFolderThatCannotBeReadIsLoggedAndTheMessageStillShown) {
  const std::string log = logText([] { ShowInfoMessage(mzComStringC("shown anyway")); });
  EXPECT_EQ(log, expectedLog("message-no-folder.log"));
}

TEST_F(wfgenMessages, AnErrorReachesTheHostFirstAndThenTheMessageArea) {
  withTextFolder();
  ShowErrorMessage(mzComStringC("Part could not be built"));
  EXPECT_TRUE(journalIs(journals(), "ERROR_MESSAGE"));
  const metaObjectC hostJournal(host_.simulation()->journalTree(), true);
  EXPECT_TRUE(sameTree(hostJournal.getThis(), journals().part("ERROR_MESSAGE", "HOST")));
}

TEST_F(wfgenMessages, TheChosenEntryIsFoundAmongTheFirstEightOptions) {
  std::vector<mzComStringC> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(mzComStringC::number(i) + " entry");
  const std::vector<mzComStringC> four{"A", "B", "C", "D"};
  struct caseS {
    const char* label;
    std::vector<mzComStringC> entries, descriptions;
    const char* answer;  // null: no choice
    bool failing;
    int32_t expected;
  };
  const caseS cases[] = {
      {"ten entries, the eighth chosen", ten, {}, "7 entry", false, 7},
      {"the ninth is not offered", ten, {}, "8 entry", false, -1},
      {"described", four, {"first", "second", "third", "fourth"}, "C", false, 2},
      {"fewer descriptions", four, {"first", "second", "third"}, "B", false, 1},
      {"more descriptions", four, {"1", "2", "3", "4", "5"}, "A", false, 0},
      {"no choice", four, {}, nullptr, false, -1},
      {"a failed menu", four, {}, "A", true, -1},
  };
  for (const caseS& c : cases) {
    if (c.failing) quilProeControl()->addRule("ProMenuStringsSelect", 0, PRO_TK_GENERAL_ERROR);
    quilProeControl()->addMenuAnswer(c.answer);
    EXPECT_EQ(SelectFromList(mzComStringC("Topic"), c.entries, c.descriptions), c.expected) << c.label;
  }
  EXPECT_TRUE(journalIs(journals(), "MENUS"));
}

TEST_F(wfgenMessages, AMacroFileBecomesOneLineWithItsSubstitute) {
  fs::copy_file(constructionPath("macro.txt"), root_ + "macro.txt");
  const mzComStringC macro((root_ + "macro.txt").c_str());
  EXPECT_EQ(loadMacroSubString(macro, mzComStringC("bracket.prt"), false), 0);
  EXPECT_EQ(loadMacroSubString(macro, mzComStringC("plate.prt"), true), 0);
  EXPECT_TRUE(journalIs(journals(), "MACROS"));
}

TEST_F(wfgenMessages, ASubstituteThatWouldAddCommandsIsRefusedAndNothingLoaded) {
  fs::copy_file(constructionPath("macro.txt"), root_ + "macro.txt");
  const mzComStringC macro((root_ + "macro.txt").c_str());
  for (const char* substitute : {"a.prt;erase_all", "a.prt#exit", "a.prt\nerase_all", "a.prt\rerase_all"})
    EXPECT_EQ(loadMacroSubString(macro, mzComStringC(substitute), true), PRO_TK_BAD_INPUTS) << substitute;
  EXPECT_TRUE(journalIs(journals(), "NO_CALL"));
  const std::string log = logText(
      [&] { EXPECT_EQ(loadMacroSubString(macro, mzComStringC("a.prt;x"), true), PRO_TK_BAD_INPUTS); });
  EXPECT_EQ(log, expectedLog("macro-refused.log"));
}

TEST_F(wfgenMessages, AMacroFileThatCannotBeOpenedAnswersMinusOne) {
  const std::string log = logText([&] {
    EXPECT_EQ(loadMacroSubString(mzComStringC((root_ + "missing.txt").c_str()), mzComStringC("a"), true), -1);
  });
  EXPECT_EQ(log, expectedLog("macro-unreadable.log"));
  EXPECT_TRUE(journalIs(journals(), "NO_CALL"));
}

TEST_F(wfgenMessages, APreviewIsAnEightBitBitmapOfTheSizeAndThePreviousModelIsShownAgain) {
  fs::create_directories(root_ + "previews");
  const ProMdl shown = bracket(true);
  const ProMdl previewed = frame();
  EXPECT_EQ(makeBitmapPreview(previewed, 640, 480, mzComStringC((root_ + "previews/frame.bmp").c_str())), 0);
  // 640 by 480 pixels, 8 bits a pixel (a grey palette).
  EXPECT_EQ(stltest::identify("%w %h %r", root_ + "previews/frame.bmp"), "640 480 PseudoClass Gray ");
  ProMdl current = nullptr;
  EXPECT_EQ(ProMdlCurrentGet(&current), PRO_TK_NO_ERROR);
  EXPECT_EQ(current, shown);
  EXPECT_TRUE(journalIs(journals(), "PREVIEW"));
}

TEST_F(wfgenMessages, APreviewEndsAtOnceWhenTheModelCannotBeShown) {
  (void)bracket(true);
  const ProMdl previewed = frame();
  quilProeControl()->addRule("ProMdlDisplay", 0, PRO_TK_GENERAL_ERROR);
  EXPECT_EQ(makeBitmapPreview(previewed, 640, 480, mzComStringC((root_ + "frame.bmp").c_str())), -1);
  EXPECT_FALSE(fs::exists(root_ + "frame.bmp"));
  EXPECT_TRUE(journalIs(journals(), "PREVIEW_NOT_SHOWN"));
}

}  // namespace
