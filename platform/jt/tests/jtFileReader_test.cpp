/*
 * Checks the reader of the text layout from both sides. One test writes records with writeFile and
 * expects readFile to give equal ones, the next feeds it faulty texts and compares the whole
 * message, and the last asks for a file that does not exist. No scene objects are involved, just
 * records and strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "jt/jtControl.h"

namespace {

using jtControl::readFile;

const std::string header = std::string(jtControl::fileHeader) + "\n";

// Covers what the text form could spoil: escapes in strings, floats without a short exact decimal,
// and channels whose length is derived instead of stored.
TEST(jtFileReader, RecordsWrittenReadBackEqual) {
  jtControl::fileRecordS file;
  file.nodes.push_back({{}, "partition", {}, {}, std::nullopt, {}});
  // The key holds a control character and the value quotes and a backslash, so each kind of escape
  // is written and undone.
  file.nodes.push_back(
      {{0}, "group", {{"K\x01", "\"v\"\\"}}, {{"xform", std::vector<float>(16, 0.1f)}}, std::nullopt, {}});
  // With 4 vertices these bindings ask for 2 normals per facet, 4 texture coordinates per vertex
  // and 1 colour, hence the 6, 8 and 3 floats below.
  jtControl::nodeRecordS shape{{0, 0}, "tristripset", {}, {}, std::array<int, 3>{2, 1, 3}, {}};
  shape.primitives.push_back({4,
                              std::vector<float>(12, -1e-7f),
                              {1, 2, 3, 4, 5, 6},
                              std::vector<float>(8, 3.5f),
                              {1e30f, 0, -0.0f}});
  file.nodes.push_back(shape);
  // Coming after {0, 0}, this node makes the reader go back up two levels to find the parent.
  file.nodes.push_back({{1}, "group", {}, {}, std::nullopt, {}});
  std::string message;
  const std::optional<jtControl::fileRecordS> back = readFile(jtControl::writeFile(file), message);
  ASSERT_TRUE(back) << message;
  EXPECT_EQ(back->nodes, file.nodes);
  EXPECT_EQ(back->prop({0}, "K\x01"), "\"v\"\\");
  EXPECT_EQ(back->prop({0}, "other"), std::nullopt);
}

// The messages are compared word for word, so a change of wording or column in the reader has to
// be made here too.
TEST(jtFileReader, BadFilesGiveTheLineColumnAndReason) {
  // Each text holds one fault, and columns count from 1. In "/0 group xform 1 2 x" the kind starts
  // at 4, xform at 10 and the numbers at 16 and 18, so the x is reported at 20. A fault at the end
  // of a line gets the column after its last character: the line "/0 tristripset" has 14, so its
  // missing bindings are reported at 15.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "line 1, column 1: the file is empty"},
      {"JT file\n", "line 1, column 1: the first line is not \"JT toolkit stand-in Version 6.4\""},
      {header, "line 1, column 1: the file holds no partition"},
      {header + "/ partition", "line 2, column 12: the line does not end in a line feed"},
      {header + "/0 group\n", "line 2, column 1: the first node is not the partition \"/\""},
      {header + "/ partition\n/ partition\n", "line 3, column 1: a second partition"},
      {header + "/ partition\n/1 group\n",
       "line 3, column 1: the node is not the next child of its parent (0)"},
      {header + "/ partition\n/0/0 group\n",
       "line 3, column 1: the node's parent is no node of the lines before it"},
      {header + "/ partition\n/0 tristripset bindings 0 0 0 primitives 0\n/0/0 group\n",
       "line 4, column 1: the node's parent is a shape, which has no children"},
      {header + "/ partition\n/01 group\n", "line 3, column 2: a position of the path is no number from 0"},
      {header + "/ partition\nx group\n", "line 3, column 1: a path is \"/\" or positions each after \"/\""},
      {header + "/ partition\n/0 mesh\n",
       "line 3, column 4: \"mesh\" is no kind of node (partition, group, tristripset)"},
      {header + "/ partition\n/0 group  prop\n", "line 3, column 10: two spaces before a field"},
      {header + "/ partition\n/0 group size 1\n", "line 3, column 10: \"size\" is no field of a group here"},
      {header + "/ partition\n/0 group bindings 1 0 3 primitives 0\n",
       "line 3, column 10: \"bindings\" is no field of a group here"},
      {header + "/ partition\n/0 tristripset\n", "line 3, column 15: the tristripset has no bindings"},
      {header + "/ partition\n/0 group prop \"a\"\n",
       "line 3, column 18: a space is expected before the property's value"},
      {header + "/ partition\n/0 group prop \"a\" \"b\n",
       "line 3, column 21: the property's value is not closed"},
      {header + "/ partition\n/0 group prop \"a\\q\" \"b\"\n",
       "line 3, column 17: \\q is no escape of the property's key"},
      {header + "/ partition\n/0 group prop \"\\u0041\" \"b\"\n",
       "line 3, column 16: \\u in the property's key names no control character"},
      {header + "/ partition\n/0 group xform 1 2 3\n",
       "line 3, column 21: the line ends before the transform"},
      {header + "/ partition\n/0 group xform 1 2 x 4 5 6 7 8 9 10 11 12 13 14 15 16\n",
       "line 3, column 20: the transform holds \"x\", which is no float"},
      {header + "/ partition\n/0 tristripset bindings 1 0 4 primitives 0\n",
       "line 3, column 29: a binding is no integer from 0 to 3: \"4\""},
      {header + "/ partition\n/0 tristripset bindings 0 0 0 primitives 1\n",
       "line 3, column 43: the line ends before |"},
      {header + "/ partition\n/0 tristripset bindings 0 0 0 primitives 1 | 0 v\n",
       "line 3, column 46: the number of vertices is no integer from 1 to 1073741824: \"0\""},
      {header + "/ partition\n/0 tristripset bindings 0 0 3 primitives 1 | 1 v 0 0 0\n",
       "line 3, column 55: the line ends before c"},
      {header + "/ partition\n/0 tristripset bindings 0 0 3 primitives 1 | 1 v 0 0 0 n 1 1 1\n",
       "line 3, column 56: \"c\" is expected"},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_FALSE(readFile(c.text, message)) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
}

TEST(jtFileReader, AMissingFileNamesItsPath) {
  std::string message;
  EXPECT_FALSE(jtControl::readFilePath("/no/such/file.jt", message));
  // No line or column here, since nothing was parsed; readFilePath puts the path in front of parse
  // errors as well.
  EXPECT_EQ(message, "/no/such/file.jt: the file cannot be opened");
}

}  // namespace
