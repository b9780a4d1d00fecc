// The check-in's preview bitmaps and STL copies against the Solid Edge stand-in, each case with
// "%temp%" in a folder of its own.
#include "natcheckio/natCheckinFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "natcheckioTrace.h"
#include "seStandinTestSupport.h"
#include "solidedge/seDocument.h"
#include "viewFileReaders.h"

namespace {

namespace fs = std::filesystem;
using secomtools::callById;
using secomtools::dispPtrT;

const char* const kData = "ifaces/solidedge/libs/geomcore/natcheckio/tests/data";

// Paths cross between std::string and mzComStringC in the local 8-bit encoding; the two helpers
// are each other's reverse.
std::string local(const mzComStringC& text) { return text.toLocal8Bit(); }
mzComStringC text(const std::string& local) { return mzComStringC::fromLocal8Bit(local.c_str()); }

class natCheckinFilesTest : public seStandinTest {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / "natCheckinFiles" / info->name();
    // Removes what an earlier run left, so that a check for an existing file cannot succeed on an
    // old one.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "temp");
    temp_.emplace((dir_ / "temp").string());
    seStandinTest::SetUp();
  }
  void TearDown() override {
    seStandinTest::TearDown();
    temp_.reset();
  }
  // A part document saved as the path below the test's folder (folders made).
  dispPtrT savedPart(const std::string& relative) {
    dispPtrT part = addDocument("SolidEdge.PartDocument");
    // The parent folders must exist before the save: "parts/Bracket.par" needs "parts" first.
    fs::create_directories((dir_ / relative).parent_path());
    secomtools::document::saveAs(part.get(), _bstr_t((dir_ / relative).c_str()));
    return part;
  }
  std::string temp(const std::string& name) const { return (dir_ / "temp" / name).string(); }
  bool flag18() const { return static_cast<bool>(callById(app_.get(), 18, DISPATCH_PROPERTYGET)); }
  void putFlag18(bool value) const {
    (void)callById(app_.get(), 18, DISPATCH_PROPERTYPUT, {secomtools::vbool(value)});
  }
  // The values put to flag 18 so far, "1" or "0" a line.
  static std::string flagHistory() {
    char probe[1] = {};
    // The first call, with a buffer of one byte, serves to learn the length; the second fills a
    // buffer of that length plus one for the closing zero.
    std::string buffer(static_cast<size_t>(seControl().flagHistory(probe, 1)) + 1, '\0');
    (void)seControl().flagHistory(buffer.data(), static_cast<int32_t>(buffer.size()));
    // Going through c_str() drops the closing zero, so the size of the result is that of the
    // history alone, which flagsPutBy relies on when it cuts.
    return buffer.c_str();
  }
  // The values put to flag 18 while run runs.
  template <class Run>
  static std::string flagsPutBy(Run&& run) {
    // The history is appended to while run runs, so skipping its former length leaves the new
    // lines: "1\n" before and "1\n0\n1\n" after give "0\n1\n".
    const std::string before = flagHistory();
    run();
    return flagHistory().substr(before.size());
  }
  // The journal with the test's folder written "@", read back as a tree.
  metaObjectC journalInFolder() const {
    std::string written = canon(journal().getThis());
    const std::string folder = dir_.string();
    // Replaces every occurrence, searching from the front each time. The loop ends because "@"
    // cannot bring the folder's path back.
    for (size_t at = written.find(folder); at != std::string::npos; at = written.find(folder))
      written.replace(at, folder.size(), "@");
    return metaObjectC::createFromString(text(written), true, 0);
  }

  fs::path dir_;
  // Optional, so that SetUp can begin the redirection once the folder exists and TearDown can end
  // it at a chosen moment.
  std::optional<scopedTempC> temp_;
};

TEST_F(natCheckinFilesTest, MakePreviewBitmapCallsTheWindowAndViewMembersInOrder) {
  const dispPtrT part = savedPart("Bracket.par");
  // The document is made and saved before the reset and the filters, so that the journal compared
  // below shows the work on the bitmap and not the preparation.
  seControl().reset();
  seControl().addJournalFilter("PartDocument", "NewWindow");
  seControl().addJournalFilter("Window", nullptr);
  seControl().addJournalFilter("View", nullptr);
  natCheckinFilesC checkin(app_);
  const mzComStringC bitmap = makePreviewBitmap(part.get(), text((dir_ / "Bracket.par").string()), checkin);
  EXPECT_EQ(local(bitmap), temp("Bracket.bmp"));
  // The stand-in refuses SaveAsImage arguments of other types, so the call's success shows the
  // eight arguments' exact types.
  const metaFixtureC expected(kData, "preview.journal");
  EXPECT_TRUE(sameTree(journalInFolder().getThis(), expected.caseNode("JOURNAL")));
}

TEST_F(natCheckinFilesTest, BitmapAndStlOfADocumentLandInThePrivateTemporaryFolder) {
  // Files of the same names stand there already: both are replaced.
  std::ofstream(temp("Bracket.bmp")) << "old";
  std::ofstream(temp("Bracket.stl")) << "old";
  // Both starting values are needed: code that simply switched the flag on after the save would
  // pass with true alone.
  for (bool before : {true, false}) {
    SCOPED_TRACE(before);
    putFlag18(before);
    const dispPtrT part = savedPart("parts/Bracket.par");
    // A new object starts with no names given out, so the second round gets "Bracket.bmp" again
    // and not "Bracket_2.bmp".
    natCheckinFilesC checkin(app_);
    const mzComStringC bitmap =
        makePreviewBitmap(part.get(), text((dir_ / "parts/Bracket.par").string()), checkin);
    EXPECT_EQ(local(bitmap), temp("Bracket.bmp"));
    // The file is read back as an image of 250 by 250 pixels, which the leftover text "old" could
    // not be.
    EXPECT_EQ(stltest::identify("%m %w %h", local(bitmap)), "BMP3 250 250");
    mzComStringC stl;
    // The flag is put to 0 even when it is off already, and the former value is put back even when
    // it is 0. A flag that starts off therefore leaves "0\n0\n", not an empty history.
    EXPECT_EQ(flagsPutBy([&] { EXPECT_EQ(saveAsStl(part.get(), stl, checkin), 1); }),
              std::string("0\n") + (before ? "1\n" : "0\n"))
        << "off for the save, then back";
    EXPECT_EQ(local(stl), temp("Bracket.stl"));
    const stltest::stlSolidS solid = stltest::readStl(local(stl));
    EXPECT_EQ(solid.error, "");
    EXPECT_EQ(solid.name, "Bracket");
    EXPECT_EQ(flag18(), before) << "property 18 is as it was";
    // Closed inside the loop because the next round saves a new part to the same path.
    secomtools::document::close(part.get());
    seControl().reset();
  }
}

TEST_F(natCheckinFilesTest, SaveAsStlReportsAFailureAndLeavesTheFlagAsItWas) {
  struct caseS {
    const char* why;
    const char* failing;  // the document member made to fail
    bool named;           // fileName holds the path afterwards
    const char* history;  // the values put to flag 18 by saveAsStl
  };
  const caseS cases[] = {
      {"FullName cannot be read: nothing else happens", "FullName", false, ""},
      {"SaveCopyAs fails: the path is known, the flag restored", "SaveCopyAs", true, "0\n1\n"},
  };
  for (const caseS& c : cases) {
    const dispPtrT part = savedPart("Bracket.par");
    // Starts switched on, so that a way out that forgot to restore it would leave it visibly off.
    putFlag18(true);
    seControl().reset();
    // The rule comes after the part is saved, so that only saveAsStl meets the failing member.
    seControl().addRule("PartDocument", c.failing, 0, static_cast<int32_t>(E_FAIL));
    natCheckinFilesC checkin(app_);
    mzComStringC stl;
    EXPECT_EQ(flagsPutBy([&] { EXPECT_EQ(saveAsStl(part.get(), stl, checkin), 0) << c.why; }), c.history)
        << c.why;
    // After a failed copy stl still names a file that was never written, so a caller must go by
    // the return value and not by a filled path.
    EXPECT_EQ(local(stl), c.named ? temp("Bracket.stl") : "") << c.why;
    EXPECT_FALSE(fs::exists(temp("Bracket.stl"))) << c.why;
    EXPECT_TRUE(flag18()) << c.why;
    // The reset lifts the failing rule before the document is closed and the next row begins.
    seControl().reset();
    secomtools::document::close(part.get());
  }
}

TEST_F(natCheckinFilesTest, DocumentsOfOneBaseNameInTwoFoldersGetFilesOfTheirOwn) {
  const dispPtrT first = savedPart("a/Bracket.par");
  const dispPtrT second = savedPart("b/Bracket.par");
  // One object serves all the rows because it remembers which source was given which name. A new
  // object per row would hand "Bracket" to both folders, and the second file would overwrite the
  // first.
  natCheckinFilesC checkin(app_);
  struct caseS {
    const dispPtrT* document;
    const char* path;
    const char* name;  // of the bitmap and the STL copy
  };
  const caseS cases[] = {{&first, "a/Bracket.par", "Bracket"},
                         {&second, "b/Bracket.par", "Bracket_2"},
                         {&first, "a/Bracket.par", "Bracket"}};  // met again: the same names
  for (const caseS& c : cases) {
    // The bitmap is named from the path passed in, the STL copy from the document's own FullName.
    // Both must lead to the same base name, or the two view files of one document would drift
    // apart.
    const mzComStringC bitmap = makePreviewBitmap(c.document->get(), text((dir_ / c.path).string()), checkin);
    mzComStringC stl;
    EXPECT_EQ(saveAsStl(c.document->get(), stl, checkin), 1);
    EXPECT_EQ(local(bitmap), temp(std::string(c.name) + ".bmp")) << c.path;
    EXPECT_EQ(local(stl), temp(std::string(c.name) + ".stl")) << c.path;
  }
  for (const char* name : {"Bracket.bmp", "Bracket_2.bmp", "Bracket.stl", "Bracket_2.stl"})
    EXPECT_TRUE(fs::exists(temp(name))) << name;
}

TEST_F(natCheckinFilesTest, BothOperationsTraceTheirSignatures) {
  const std::vector<std::string> entered = operationsEntered((dir_ / "trace.log").string(), [&] {
    const dispPtrT part = savedPart("Bracket.par");
    natCheckinFilesC checkin(app_);
    (void)makePreviewBitmap(part.get(), text((dir_ / "Bracket.par").string()), checkin);
    mzComStringC stl;
    (void)saveAsStl(part.get(), stl, checkin);
  });
  // Compared as a list, so the order of the two operations counts and a further traced operation
  // would fail the test.
  const std::vector<std::string> expected = {"makePreviewBitmap( doc, fileName )",
                                             "saveAsStl(document,fileName,seApp)"};
  EXPECT_EQ(entered, expected);
}

TEST(natCheckinFilesC, NamesAreNumberedPerExtensionWithoutRegardToCase) {
  const scopedTempC temp("/tmp/natCheckinNames");
  // Giving out names needs no application, so an empty pointer is enough here.
  natCheckinFilesC names{dispPtrT()};
  struct caseS {
    const char* source;
    const char* extension;
    const char* expected;
  };
  // The rows share one object and depend on their order. "Bracket_2.par" finds its plain name
  // taken by the second row, case ignored, and becomes "Bracket_2_2"; "Bracket.asm" then finds
  // both "Bracket" and "Bracket_2" taken and becomes "Bracket_3". The last row repeats the first
  // source and gets its first name back.
  const caseS cases[] = {
      {"/a/Bracket.par", ".bmp", "/tmp/natCheckinNames/Bracket.bmp"},
      {"/b/bracket.par", ".bmp", "/tmp/natCheckinNames/bracket_2.bmp"},  // one file on Windows
      {"/b/bracket.par", ".stl", "/tmp/natCheckinNames/bracket.stl"},    // another extension
      {"/c/Bracket_2.par", ".bmp", "/tmp/natCheckinNames/Bracket_2_2.bmp"},
      {"/d/Bracket.asm", ".bmp", "/tmp/natCheckinNames/Bracket_3.bmp"},
      {"Small", ".bmp", "/tmp/natCheckinNames/Small.bmp"},  // a family member's name
      {"/a/Bracket.par", ".bmp", "/tmp/natCheckinNames/Bracket.bmp"},
  };
  for (const caseS& c : cases)
    EXPECT_EQ(local(names.viewFilePath(text(c.source), c.extension)), c.expected) << c.source << c.extension;
}

}  // namespace
