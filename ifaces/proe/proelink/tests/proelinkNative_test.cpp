// The native check-in jobs of samples/jobs (proelink-native-wf5, -udf-wf5, -drawing-wf5) run as the
// catalog runs them: the host program on a tree of the build's installation with the generator
// wfgen5 laid out where the launcher looks for it, samples/jobs/proelink-native-host.psx read by
// both programs, the input a copy of the native samples of samples/proe/native in the run's folder
// (in/), no Pro/ENGINEER session running at first. The generator starts the stand-in's session,
// describes the model and hands the document back to the launcher, which puts it into the result's
// OUTPUTDATA. The documents are compared with data/native (the run's folder written "$TMP";
// QUIL_RECORD_EXPECTED set writes them from the run, to be read over).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "proelinkGeneratorRun.h"
#include "viewFileReaders.h"

namespace {

namespace fs = std::filesystem;
using namespace proelinkrun;

const fs::path source(QUIL_SOURCE_DIR);
const fs::path expectedFolder = source / "ifaces/proe/proelink/tests/data/native";
const std::string nativeHost = (source / "samples/jobs/proelink-native-host.psx").string();
const std::string processingText = "Teil konnte nicht erzeugt werden. Fehler während der Verarbeitung";

// The texts of every child of the node of the key, in order, over all such nodes below node.
void collectTexts(metaTreePtrT node, const std::string& key, std::vector<std::string>& texts) {
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child)) {
    if (keyOf(child) == key) {
      for (const std::string& text : textsOf(child)) texts.push_back(text);
    }
    collectTexts(child, key, texts);
  }
}

// The files of the document's USEDFILES lists (members' included) that end with the extension.
std::vector<std::string> usedFiles(metaTreePtrT document, const std::string& extension = "") {
  std::vector<std::string> all;
  collectTexts(document, "USEDFILES", all);
  std::vector<std::string> kept;
  for (const std::string& file : all)
    if (file.size() >= extension.size() &&
        file.compare(file.size() - extension.size(), extension.size(), extension) == 0)
      kept.push_back(file);
  return kept;
}

// The copy of the native samples in in/; a job's check-in of one of them.
class proelinkNativeTest : public generatorRunTest {
 protected:
  void SetUp() override {
    generatorRunTest::SetUp();
    fs::create_directories(root_ / "in");
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "samples/proe/native"))
      fs::copy_file(entry.path(), root_ / "in" / entry.path().filename());
  }
  runS checkIn(const std::string& job, const std::string& file, const std::string& streams = "2>&1") const {
    const std::string d = root_.string();
    return zentrova("--convert '" + (source / "samples/jobs" / job).string() + "' --input '" + d + "/in/" +
                        file + "' --result '" + d + "/result.psx'",
                    nativeHost, streams);
  }
  // The result's OUTPUTDATA (null without), read as written.
  metaTreePtrT outputData() {
    result_ = readTree(root_ / "result.psx");
    return result_.isValidObj() ? childNamed(result_.getThis(), "OUTPUTDATA") : nullptr;
  }
  // The result's CHECKINOUT, the run's folder as "$TMP".
  metaObjectC checkedIn() const {
    metaObjectC result = readNormalised("result.psx", "$TMP");
    EXPECT_TRUE(result.isValidObj());
    if (!result.isValidObj()) return result;
    metaTreePtrT copy = nullptr;
    const metaTreePtrT checkinout = metaops::firstChild(childNamed(result.getThis(), "OUTPUTDATA"));
    EXPECT_NE(checkinout, nullptr) << canon(result.getThis());
    if (checkinout == nullptr || store().copyNode(checkinout, &copy) != 0) return metaObjectC();
    return metaObjectC(copy, true);
  }
  // Every bitmap listed reads as a BMP of the stand-in's size, every STL as an STL.
  void expectPreviewsRead(metaTreePtrT document) const {
    const std::vector<std::string> bitmaps = usedFiles(document, ".bmp");
    const std::vector<std::string> stls = usedFiles(document, ".stl");
    EXPECT_FALSE(bitmaps.empty());
    EXPECT_FALSE(stls.empty());
    for (const std::string& bitmap : bitmaps) EXPECT_EQ(stltest::identify("%m", bitmap), "BMP3") << bitmap;
    for (const std::string& stl : stls) EXPECT_EQ(stltest::readStl(stl).error, "") << stl;
  }

  metaObjectC result_;
};

TEST_F(proelinkNativeTest, TheAssemblyIsCheckedInWithItsMembersFamilyTableAndPreviews) {
  const runS run = checkIn("proelink-native-wf5.psx", "frame.asm.1");
  ASSERT_EQ(run.status, 0) << shown(run) << fileText(root_ / "run.log");
  EXPECT_TRUE(has(run, "zentrova: conversion by ProEWildfirePlugin: ok 1, answer 0")) << shown(run);
  // The frame, its three bolts (the second and third copies of the first), the bolt's family table
  // and variants, the header without a project folder.
  const metaObjectC document = checkedIn();
  generatorRunTest::expectFile(document, expectedFolder / "frame-checkin.psx");
  std::vector<metaTreePtrT> members;
  const metaTreePtrT memberList = childNamed(childNamed(document.getThis(), "DOCUMENT"), "MEMBERS");
  for (metaTreePtrT member = metaops::firstChild(memberList); member; member = metaops::nextSibling(member))
    members.push_back(member);
  ASSERT_EQ(members.size(), 3u);
  for (size_t i = 1; i < 3; ++i) EXPECT_TRUE(sameTree(members[i], members[0])) << i;

  const metaTreePtrT written = metaops::firstChild(outputData());
  const std::vector<std::string> files = usedFiles(written);
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) EXPECT_TRUE(fs::is_regular_file(file)) << file;
  expectPreviewsRead(written);

  const metaObjectC hostIn = readTree(root_ / "host.journal");
  const std::vector<std::vector<std::string>> posts = callsOf(hostIn.getThis(), "postProcessNativeCheckin");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].back(), "proeiface");
  expectSessionGone();
}

TEST_F(proelinkNativeTest, TheJobTwiceGivesEqualDocumentsAndRewritesSpoiltPreviews) {
  ASSERT_EQ(checkIn("proelink-native-wf5.psx", "frame.asm.1").status, 0) << fileText(root_ / "run.log");
  const metaObjectC first = checkedIn();
  const std::vector<std::string> previews = usedFiles(metaops::firstChild(outputData()));
  size_t spoilt = 0;
  for (const std::string& file : previews) {
    if (fs::path(file).parent_path() != root_ / "temp") continue;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "spoilt";
    ++spoilt;
  }
  ASSERT_GT(spoilt, 0u);
  fs::remove(root_ / "result.psx");

  const runS again = checkIn("proelink-native-wf5.psx", "frame.asm.1");
  ASSERT_EQ(again.status, 0) << shown(again) << fileText(root_ / "run.log");
  EXPECT_TRUE(sameTree(checkedIn().getThis(), first.getThis()));
  expectPreviewsRead(metaops::firstChild(outputData()));
  expectSessionGone();
}

TEST_F(proelinkNativeTest, TheVersionedUdfIsCheckedInAsAUdf) {
  const runS run = checkIn("proelink-udf-wf5.psx", "bracket.gph.3");
  ASSERT_EQ(run.status, 0) << shown(run) << fileText(root_ / "run.log");
  // CADSYSTEM "WILDFIREUDF", CADIDENT bracket.gph, the two variable dimensions with their prompts.
  const metaObjectC document = checkedIn();
  generatorRunTest::expectFile(document, expectedFolder / "bracket-checkin.psx");
  const metaTreePtrT udf = childNamed(document.getThis(), "DOCUMENT");
  EXPECT_EQ(textsOf(childNamed(udf, "CADSYSTEM")), std::vector<std::string>{"WILDFIREUDF"});
  EXPECT_EQ(textsOf(childNamed(udf, "CADIDENT")), std::vector<std::string>{"bracket.gph"});
  std::vector<std::string> prompts;
  collectTexts(udf, "VARDESC", prompts);
  EXPECT_EQ(prompts, (std::vector<std::string>{"Width of the bracket", "Diameter of the hole"}));
  expectSessionGone();
}

TEST_F(proelinkNativeTest, TheDrawingFailsTheJobWithTheProcessingText) {
  // Standard error alone.
  const runS run = checkIn("proelink-drawing-wf5.psx", "frame.drw.1", "2>&1 >/dev/null");
  EXPECT_EQ(run.status, 1) << shown(run);
  EXPECT_TRUE(has(run, "zentrova: response text: " + processingText)) << shown(run);
  EXPECT_EQ(outputData(), nullptr);
  EXPECT_FALSE(fs::exists(root_ / "temp/meta.psx"));
  // The drawing itself was opened: it is its check-in that fails.
  const std::vector<std::string> calls = textsOf(readTree(root_ / "proe.journal").getThis());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ProMdlRetrieve(\"frame\", 4) = 0 -> \"in/frame.drw.1\""),
            calls.end());
  expectSessionGone();
}

}  // namespace
