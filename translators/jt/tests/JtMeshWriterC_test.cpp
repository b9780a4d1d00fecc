/*
 * Tests the scene writer by saving small assemblies and comparing the files read back with the
 * expected node records. Most tests go through writeAndRead, which writes into a folder of its
 * own, notes the colour arrays while the writer lives and reads the file after the writer is gone.
 * The fixture class checks around each test that no toolkit object is left over. The last two
 * tests cover the colour index and the palette without writing a file.
 */
#include "translators/jt/JtMeshWriterC.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "geomcore/geomcoreFixture.h"
#include "jt/jtControl.h"
#include "quilcore/PProgress.h"
#include "translators/jt/JtGeoObjectC.h"

namespace {

namespace fs = std::filesystem;
using jtControl::fileRecordS;
using jtControl::nodeRecordS;
using jtControl::primitiveRecordS;

const std::string fixtures = QUIL_SOURCE_DIR "/translators/jt/tests/fixtures/";

// A failed read is recorded here without ending the test, so callers assert on the handle before
// they dereference it.
refHandle<FEMeshAssemblyC> readFixture(const std::string& path) {
  std::string message;
  refHandle<FEMeshAssemblyC> assembly = geomcoreReadFixtureFile(path.c_str(), message);
  EXPECT_FALSE(assembly.isNull()) << message;
  return assembly;
}

// Empties the folder first, so that a file from an earlier run cannot pass for the one just
// written.
std::string outputFolder(const std::string& name) {
  const fs::path folder = fs::path(QUIL_TEST_BIN_DIR) / "jtwriter" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

fileRecordS readBack(const std::string& path) {
  std::string message;
  std::optional<fileRecordS> file = jtControl::readFilePath(path, message);
  EXPECT_TRUE(file) << message;
  // An unreadable file gives an empty record, so that the caller's comparisons fail instead of
  // dereferencing nothing.
  return file.value_or(fileRecordS{});
}

// The file the writer saves for assembly at folder/name, and the colour arrays of its part
// groups while the writer lived.
struct writtenS {
  // What writeAssembly answered; while false, file stays an empty record.
  bool saved = false;
  fileRecordS file;
  std::vector<std::vector<float>> colorArrays;
};

writtenS writeAndRead(const FEMeshAssemblyC& assembly, const std::string& test) {
  const std::string location = outputFolder(test) + "/scene.jt";
  writtenS result;
  {
    // The inner scope ends the writer, and with it the open model, before the file is read back.
    JtMeshWriterC writer(QString::fromStdString(location));
    result.saved = writer.writeAssembly(assembly);
    // Copied here because the root group is valid only while the writer lives.
    for (const JtGeoObjectC* part : writer.rootGroup()->parts()) result.colorArrays.push_back(part->colors());
  }
  if (result.saved) result.file = readBack(location);
  return result;
}

class jtMeshWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops errors left by earlier tests, so that a test which checks for none sees its own only.
    jtControl::takeErrors();
    live_ = jtControl::liveObjects();
  }
  void TearDown() override {
    // The writer has gone out of scope by now, so the count must be back at the value taken in
    // SetUp.
    EXPECT_EQ(jtControl::liveObjects(), live_) << "the writer frees the whole model";
    // The journal is global state: left on, it would record the progress of later tests as well.
    PProgress::setJournal(false);
  }
  int64_t live_ = 0;
};

TEST_F(jtMeshWriter, WritesTheRootGroupWithUnitsAndOneGroupPerPartWithNameTransformAndTriangles) {
  const refHandle<FEMeshAssemblyC> assembly = readFixture(fixtures + "two_parts.gca");
  ASSERT_FALSE(assembly.isNull());
  const writtenS written = writeAndRead(*assembly, "two_parts");
  ASSERT_TRUE(written.saved);

  // Vertices untransformed, normals per vertex, one colour per triangle (the palette's or the
  // part's own), the transform the transpose of the placement.
  const std::vector<float> up = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  // Each record starts with the node's path of child positions: {0, 1, 0} is the tri-strip set in
  // the second part's group. The transforms carry the translation at the end of the first three
  // rows, as 50, 10 and 20 for the first part. The vertices stay at the part's own coordinates,
  // since the placement is left to the transform.
  const std::vector<nodeRecordS> expected = {
      {{}, "partition", {}, {}, std::nullopt, {}},
      {{0}, "group", {{"JT_PROP_MEASUREMENT_UNITS3", "MILLIMETERS"}}, {}, std::nullopt, {}},
      {{0, 0},
       "group",
       {{"JT_PROP_NAME", "_Flange_ M8 _left"}},
       {{"xform", {0, -1, 0, 50, 1, 0, 0, 10, 0, 0, 1, 20, 0, 0, 0, 1}}},
       std::nullopt,
       {}},
      {{0, 0, 0},
       "tristripset",
       {},
       {},
       std::array<int, 3>{1, 0, 3},
       {primitiveRecordS{3, {0, 0, 0, 20, 0, 0, 20, 20, 0}, up, {}, {18, 52, 86}},
        primitiveRecordS{3, {0, 0, 0, 20, 20, 0, 0, 20, 0}, up, {}, {18, 52, 86}}}},
      {{0, 1},
       "group",
       {{"JT_PROP_NAME", "_a_b_c"}},
       {{"xform", {2, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}}},
       std::nullopt,
       {}},
      {{0, 1, 0},
       "tristripset",
       {},
       {},
       std::array<int, 3>{1, 0, 3},
       {primitiveRecordS{
           3, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0.6f, 0, 0.8f, 0, 0.6f, 0.8f}, {}, {128, 128, 128}}}},
  };
  EXPECT_EQ(written.file.nodes, expected);

  // One colour: that colour and the part's own last; none: the part's own alone.
  const std::vector<std::vector<float>> colorArrays = {{18, 52, 86, 0, 0, 255}, {128, 128, 128}};
  // Both triangles of the first part use index 0; its own colour 0, 0, 255 is stored although no
  // triangle takes it.
  EXPECT_EQ(written.colorArrays, colorArrays);
  EXPECT_TRUE(jtControl::takeErrors().empty());
}

TEST_F(jtMeshWriter, EachTriangleTakesTheIndexOfItsColourInThePalette) {
  // The bracket's flange: two triangles of one colour, one of another, one without.
  const refHandle<FEMeshAssemblyC> assembly = readFixture(QUIL_SOURCE_DIR "/samples/geomcore/bracket.gca");
  ASSERT_FALSE(assembly.isNull());
  const writtenS written = writeAndRead(*assembly, "bracket");
  ASSERT_TRUE(written.saved);
  ASSERT_EQ(written.colorArrays.size(), 2u);
  EXPECT_EQ(written.colorArrays[0], (std::vector<float>{255, 0, 128, 128, 128, 128}));
  // Two palette colours at index 0 and 1, then the part's own at index 2.
  EXPECT_EQ(written.colorArrays[1], (std::vector<float>{255, 0, 128, 18, 52, 86, 0, 0, 255}));
  const nodeRecordS* flange = written.file.node({0, 1, 0});
  ASSERT_TRUE(flange);
  std::vector<std::vector<float>> colors;
  for (const primitiveRecordS& p : flange->primitives) colors.push_back(p.colors);
  // The indices are 0, 1, 2 and 0. The third triangle has no colour, so the lookup answers the
  // palette's size, 2, which is where the part's own colour stands.
  const std::vector<std::vector<float>> expected = {{255, 0, 128}, {18, 52, 86}, {0, 0, 255}, {255, 0, 128}};
  EXPECT_EQ(colors, expected);
}

TEST_F(jtMeshWriter, NamesThePartGroupsAfterTheirParts) {
  // The first name loses ">|x" to the cut at 16 units. The last two differ only in a 17th letter
  // and so end up with the same node name: names need not be unique.
  const struct {
    const char* name;
    const char* nodeName;
  } cases[] = {{"Flange: M8 <left>|x", "_Flange_ M8 _left"},
               {"a/b?c", "_a_b_c"},
               {"abcdefghijklmnop", "_abcdefghijklmnop"},
               {"abcdefghijklmnopq", "_abcdefghijklmnop"}};
  std::string text = "GCASSEMBLY(";
  for (const auto& c : cases)
    text += std::string(" GCPART( NAME(\"") + c.name +
            "\") COLOR(1 1 1 1) MATRIX(1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1) POINTS( P(0 0 0) P(1 0 0) P(0 1 0) ) "
            "NORMALS( N(0 0 1) ) TRIANGLES( T(0 1 2 0 0 0) ) )";
  text += " )";
  std::string message;
  const refHandle<FEMeshAssemblyC> assembly = geomcoreReadFixtureText(text, message);
  ASSERT_FALSE(assembly.isNull()) << message;
  const writtenS written = writeAndRead(*assembly, "names");
  ASSERT_TRUE(written.saved);
  // The part's position in the text is also its group's position under the root, which ties each
  // case to its node.
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(written.file.prop({0, k}, "JT_PROP_NAME"), cases[k].nodeName) << cases[k].name;
}

TEST_F(jtMeshWriter, AnAssemblyWithoutPartsGivesTheRootGroupOnly) {
  PProgress::setJournal(true);
  std::string message;
  const refHandle<FEMeshAssemblyC> assembly = geomcoreReadFixtureText("GCASSEMBLY", message);
  ASSERT_FALSE(assembly.isNull()) << message;
  const writtenS written = writeAndRead(*assembly, "empty");
  ASSERT_TRUE(written.saved);
  const std::vector<nodeRecordS> expected = {
      {{}, "partition", {}, {}, std::nullopt, {}},
      {{0}, "group", {{"JT_PROP_MEASUREMENT_UNITS3", "MILLIMETERS"}}, {}, std::nullopt, {}}};
  // No parts is not an error: the file is saved with the root group and its units alone.
  EXPECT_EQ(written.file.nodes, expected);
  // A scope without steps, whose step would be the whole range.
  EXPECT_EQ(PProgress::takeJournal(),
            QStringList({"open level=1 from=0 to=100 step=100 cancel=0", "close level=1"}));
}

TEST_F(jtMeshWriter, EachPartIsOneStepOfTheProgress) {
  const refHandle<FEMeshAssemblyC> assembly = readFixture(fixtures + "two_parts.gca");
  ASSERT_FALSE(assembly.isNull());
  // Switched on after the fixture is read, so that the journal holds nothing of that reading.
  PProgress::setJournal(true);
  EXPECT_TRUE(writeAndRead(*assembly, "progress").saved);
  // Two parts share the range of 100, which makes a step of 50.
  EXPECT_EQ(PProgress::takeJournal(),
            QStringList({"open level=1 from=0 to=100 step=50 cancel=0", "step level=1 position=50 total=50",
                         "step level=1 position=100 total=100", "close level=1"}));
}

TEST_F(jtMeshWriter, AMissingFolderMakesWriteAssemblyAnswerFalse) {
  const refHandle<FEMeshAssemblyC> assembly = readFixture(fixtures + "two_parts.gca");
  ASSERT_FALSE(assembly.isNull());
  const std::string location = outputFolder("missing") + "/no/such/folder/scene.jt";
  {
    JtMeshWriterC writer(QString::fromStdString(location));
    EXPECT_FALSE(writer.writeAssembly(*assembly));
    // The new file beside the location cannot be made: the toolkit is not asked to save.
    EXPECT_TRUE(writer.failure().startsWith(QString::fromStdString("cannot create " + location)))
        << writer.failure().toStdString();
  }
  EXPECT_FALSE(fs::exists(location));
  // The toolkit itself reports nothing, as the failure comes before its save.
  EXPECT_TRUE(jtControl::takeErrors().empty());
}

TEST(jtColorIndex, AnswersThePositionOfTheFirstEqualColourOrThePaletteSize) {
  // Position 2 repeats position 0, so the first must win; -0.0 at position 1 must be found by 0 as
  // well; NaN at position 3 equals nothing, not even itself, and gives the size, 5.
  const QList<PColorF> palette = {PColorF(1, 2, 3, 0), PColorF(-0.0f, 5, 5, 0), PColorF(1, 2, 3, 0),
                                  PColorF(NAN, 1, 1, 0), PColorF(10.4f, 0, 0, 0)};
  const JtColorIndexC index(palette);
  // The Part's search: the first palette colour that equals the colour.
  const auto linear = [&palette](const PColorF& c) {
    for (int k = 0; k < palette.size(); ++k)
      if (palette[k] == c) return k;
    return static_cast<int>(palette.size());
  };
  // 10.2 shares its packed value with the palette's 10.4 but is not equal to it, so it gives 5;
  // this shows that the index works on exact values. The query with alpha 1 misses position 0 for
  // its alpha alone.
  const PColorF queries[] = {PColorF(1, 2, 3, 0),   PColorF(0, 5, 5, 0),     PColorF(-0.0f, 5, 5, 0),
                             PColorF(NAN, 1, 1, 0), PColorF(10.4f, 0, 0, 0), PColorF(10.2f, 0, 0, 0),
                             PColorF(1, 2, 3, 1),   PColorF(-1, -1, -1, 0)};
  for (const PColorF& q : queries) {
    float r, g, b, a;
    q.GetRGBA(r, g, b, a);
    EXPECT_EQ(index.indexOf(q), linear(q)) << r << " " << g << " " << b << " " << a;
  }
}

TEST(jtPartColors, ALaterColourOfTheSamePackedValueReplacesTheEarlierInItsPlace) {
  JtPartColorsC colors{refHandle<FEMeshPartC>()};
  colors.insert(PColorF(10.2f, 0, 0, 0));
  colors.insert(PColorF(3, 3, 3, 0));
  colors.insert(PColorF(10.4f, 0, 0, 0));
  // 10.2 and 10.4 pack to the same value: the third insert overwrites position 0, and the list
  // stays at two colours with 3, 3, 3 still second.
  EXPECT_EQ(colors.colors(), (QList<PColorF>{PColorF(10.4f, 0, 0, 0), PColorF(3, 3, 3, 0)}));
}

}  // namespace
