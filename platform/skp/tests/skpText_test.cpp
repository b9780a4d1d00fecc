// The readable file of the SketchUp writer stand-in: what the writer writes reads back to an
// equal model, and texts that are no such file are refused with their line and column.
#include <gtest/gtest.h>

#include <string>

#include "skp/text/skpText.h"

namespace {

using namespace skptext;

// Checks the text format from both sides. The first test writes a model full of values that text
// easily loses, reads it back, compares the two and writes it again. The second feeds the reader
// texts that each break one rule and pins the exact message, including the position, and the
// emptied model that a refusal leaves behind.
modelS sampleModel() {
  modelS model;
  model.version = 6;
  // The name holds a quote, a backslash, a line break and a two-byte UTF-8 character, so it
  // exercises escaping as well as raw bytes.
  model.materials.push_back(std::make_unique<materialS>(materialS{"red \"one\"\\\n\xC3\xA9", 255, 0, 0, 0}));
  model.materials.push_back(std::make_unique<materialS>(materialS{"blue", 0, 0, 255, 128}));
  faceS face;
  // Values such as 0.1 and 1.0 / 3.0 have no exact binary form, so the text needs enough digits to
  // give back the same double.
  face.vertices = {vertexS{0.1, -2.5e-300, 1e300}, vertexS{-0.0, 3, 4}, vertexS{1.0 / 3.0, 2, 7}};
  // The tag 4294967295 is the largest 32-bit unsigned value and would not fit a signed reading.
  face.edges = {edgeS{1, 1, 0, 0}, edgeS{0, 0, 1, 4294967295u}, edgeS{0, 1, 0, 7}};
  face.front = "blue";
  // push_back copies the face, so changing front afterwards gives three faces that differ only in
  // their material: "blue", none and the name with escapes.
  model.entities.faces.push_back(face);
  auto group = std::make_unique<groupS>();
  group->name = "outer";
  face.front = "";
  group->entities.faces.push_back(face);
  auto inner = std::make_unique<groupS>();
  inner->name = "";
  face.front = model.materials[0]->name;
  inner->entities.faces.push_back(face);
  group->entities.groups.push_back(std::move(inner));
  model.entities.groups.push_back(std::move(group));
  return model;
}

void expectEqual(const entitiesS& a, const entitiesS& b) {
  // The sizes must match before the loop indexes both lists; a failed ASSERT leaves only this call
  // of the function.
  ASSERT_EQ(a.faces.size(), b.faces.size());
  for (size_t i = 0; i < a.faces.size(); ++i) {
    EXPECT_EQ(a.faces[i].vertices, b.faces[i].vertices);
    EXPECT_EQ(a.faces[i].edges, b.faces[i].edges);
    EXPECT_EQ(a.faces[i].front, b.faces[i].front);
  }
  ASSERT_EQ(a.groups.size(), b.groups.size());
  for (size_t i = 0; i < a.groups.size(); ++i) {
    EXPECT_EQ(a.groups[i]->name, b.groups[i]->name);
    expectEqual(a.groups[i]->entities, b.groups[i]->entities);
  }
}

TEST(skpText, WrittenModelReadsBackEqualAndWritesTheSameBytesAgain) {
  const modelS model = sampleModel();
  const std::string text = writeModel(model);
  modelS back;
  std::string message;
  ASSERT_TRUE(readModel(text, back, message)) << message << "\n" << text;
  EXPECT_EQ(back.version, 6);
  ASSERT_EQ(back.materials.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.materials[i]->name, model.materials[i]->name);
    EXPECT_EQ(back.materials[i]->blue, model.materials[i]->blue);
    EXPECT_EQ(back.materials[i]->transparency, model.materials[i]->transparency);
  }
  expectEqual(back.entities, model.entities);
  // Also covers what is not compared one by one above, such as the red and green of the materials.
  EXPECT_EQ(writeModel(back), text);
}

TEST(skpText, TextsThatAreNoSuchFileAreRefusedWithLineAndColumn) {
  const std::string head = "SKETCHUP-TEXT 6\nMATERIAL \"m\" 1 2 3 0\n";
  // This record is 64 characters long, so a word appended after a space starts at column 66, and
  // the name after FRONT at column 72.
  const std::string face = "FACE (0 0 0) (1 0 0) (0 1 0) EDGES (1 1 0 0) (0 0 0 0) (1 1 0 0)";
  std::string deep = "SKETCHUP-TEXT 6\n";
  for (int i = 0; i < 257; ++i) deep += "GROUP \"g\"\n";
  const struct {
    std::string text;
    const char* message;
  } table[] = {
      {"", "line 1, column 1: the file does not start with SKETCHUP-TEXT"},
      {"SKETCHUP 6\n", "line 1, column 1: the file does not start with SKETCHUP-TEXT"},
      {"SKETCHUP-TEXT 0\n", "line 1, column 15: an integer from 1 to 2147483647 is expected"},
      {"SKETCHUP-TEXT 6 7\n", "line 1, column 17: the record goes on past its end"},
      {head + "MATERIAL \"m\" 1 2 3 0\n", "line 3, column 10: a second MATERIAL of that name"},
      {head + "MATERIAL \"n\" 1 2 256 0\n", "line 3, column 18: an integer from 0 to 255 is expected"},
      {head + "MATERIAL \"n\n", "line 3, column 12: the quoted text is not closed"},
      {head + "MATERIAL \"\\q\" 0 0 0 0\n", "line 3, column 11: unknown escape in a quoted text"},
      {head + "MATERIAL \"\\u12\" 0 0 0 0\n", "line 3, column 11: \\u takes four hexadecimal digits"},
      {head + "FACE (0 0 0) (1 0 0)\n", "line 3, column 21: '(' is expected"},
      {head + "FACE (0 x 0) (1 0 0) (0 1 0)\n", "line 3, column 9: a number is expected"},
      {head + "FACE (0 0 0) (1 0 0) (0 1 0) EDGES (2 1 0 0) (0 0 0 0) (1 1 0 0)\n",
       "line 3, column 37: an integer from 0 to 1 is expected"},
      {head + face + " FRONT \"x\"\n", "line 3, column 72: FRONT names no MATERIAL above it"},
      {head + face + " BACK \"m\"\n", "line 3, column 66: FRONT is expected"},
      {head + "GROUP \"g\"\nMATERIAL \"k\" 0 0 0 0\n",
       "line 4, column 1: MATERIAL records come before every FACE and GROUP"},
      {head + "GROUP \"g\"\n", "line 4, column 1: a GROUP is not closed by END"},
      {head + "END\n", "line 3, column 1: END closes no GROUP"},
      {head + "SPHERE\n", "line 3, column 1: unknown record SPHERE"},
      {head + "face\n", "line 3, column 1: a record name is expected"},
      {deep, "line 258, column 1: groups nest deeper than 256"},
  };
  for (const auto& c : table) {
    modelS model;
    // A value other than 0 beforehand proves that the reader resets the model itself when it
    // refuses a text.
    model.version = 99;
    std::string message;
    EXPECT_FALSE(readModel(c.text, model, message)) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
    EXPECT_EQ(model.version, 0);
    EXPECT_TRUE(model.materials.empty());
  }
  modelS model;
  std::string message;
  // A file that cannot be opened has no position to report, so the message names only the path.
  EXPECT_FALSE(readModelFile("/nonexistent/file.skp", model, message));
  EXPECT_EQ(message, "cannot read /nonexistent/file.skp");
}

}  // namespace
