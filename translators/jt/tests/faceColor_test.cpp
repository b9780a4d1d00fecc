/*
 * Pins how a face colour is read from the text attached to a mesh triangle. A table of texts goes
 * through parseFaceColorText and is compared with whole colours, while parseFaceColor is given
 * triangles, one built by hand and two from the bracket sample. In every expected PColorF a
 * channel that was not found stays at -1 and the fourth channel is 0, so -1 must remain distinct
 * from a channel read as 0.
 */
#include "translators/jt/faceColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geomcore/geomcoreFixture.h"

namespace {

// The channels of a colour, for messages.
std::string channels(const PColorF& c) {
  float r, g, b, a;
  c.GetRGBA(r, g, b, a);
  return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a);
}

// The raw strings keep each backslash as a character of the text, so the parser has to match the
// escaped quotation marks. Two cases are easily confused: a number that cannot be read gives 0
// ("abc"), while a value that cannot be located leaves the channel alone, so red stays 3 when the
// second piece is malformed.
TEST(parseFaceColor, ReadsTheChannelsOfTheAttributeText) {
  // Texts as the catalog writes them: quotation marks escaped as backslash and quotation mark.
  const struct {
    const char* name;
    const char* text;
    PColorF expected;
  } cases[] = {
      {"three blocks",
       R"(RCIPL{RCIPD{NAME{\"R\"}EXPR{\"255\"}}RCIPD{NAME{\"G\"}EXPR{\"0\"}}RCIPD{NAME{\"B\"}EXPR{\"128\"}}})",
       PColorF(255, 0, 128, 0)},
      {"the red marker without the opener",
       R"(RCIPL{RCIPD{NAME{\"R\"}VALUE{\"7\"}}RCIPD{NAME{\"G\"}EXPR{\"5\"}}})", PColorF(-1, 5, -1, 0)},
      {"a later piece overriding", R"(RCIPD{NAME{\"R\"}EXPR{\"10\"}}RCIPD{NAME{\"R\"}EXPR{\"20\"}})",
       PColorF(20, -1, -1, 0)},
      {"red alone found", R"(RCIPL{RCIPD{NAME{\"R\"}EXPR{\"255\"}}})", PColorF(255, -1, -1, 0)},
      {"the missing delimiter keeps the channel",
       R"(RCIPD{NAME{\"R\"}EXPR{\"3\"}}RCIPD{NAME{\"R\"}EXPR{EXPR{\"9\"}})", PColorF(3, -1, -1, 0)},
      {"a non-number", R"(RCIPD{NAME{\"G\"}EXPR{\"abc\"}})", PColorF(-1, 0, -1, 0)},
      {"no markers", "a colour of another kind", PColorF(-1, -1, -1, 0)},
      {"an empty text", "", PColorF(-1, -1, -1, 0)},
      {"a value without its closing delimiter", R"(RCIPD{NAME{\"B\"}EXPR{\"42)", PColorF(-1, -1, 42, 0)},
      {"two channels in one piece take its one value", R"(RCIPD{NAME{\"R\"}{\"G\"}EXPR{\"1.5\"}})",
       PColorF(1.5f, 1.5f, -1, 0)},
      {"no scaling", R"(RCIPD{NAME{\"R\"}EXPR{\"1000.25\"}})", PColorF(1000.25f, -1, -1, 0)},
      {"beyond the float range", R"(RCIPD{NAME{\"R\"}EXPR{\"-1e300\"}})", PColorF(-INFINITY, -1, -1, 0)},
      {"markers are case sensitive", R"(RCIPD{NAME{\"r\"}expr{\"5\"}})", PColorF(-1, -1, -1, 0)},
  };
  // The comparison is exact, which works because the fractions used, 1.5 and 1000.25, have exact
  // float forms. EXPECT lets the remaining rows run after one fails.
  for (const auto& c : cases) {
    const PColorF color = parseFaceColorText(c.text);
    EXPECT_TRUE(color == c.expected) << c.name << ": " << channels(color);
  }
}

// The second check fixes the value of noFaceColor itself; without it the first would hold for
// whatever colour the constant had.
TEST(parseFaceColor, ATriangleWithoutAttributeObjectHasNoColour) {
  FETriMeshTriangleS triangle{};
  triangle.attribute = nullptr;
  EXPECT_TRUE(parseFaceColor(triangle) == noFaceColor);
  EXPECT_TRUE(noFaceColor == PColorF(-1, -1, -1, 0));
}

TEST(parseFaceColor, ReadsTheTextOfAMeshTriangle) {
  std::string message;
  const refHandle<FEMeshAssemblyC> assembly =
      geomcoreReadFixtureFile(QUIL_SOURCE_DIR "/samples/geomcore/bracket.gca", message);
  // The handle is dereferenced below, so a sample that cannot be read has to end the test here.
  ASSERT_FALSE(assembly.isNull()) << message;
  FETriMesh mesh(16384);
  assembly->GetParts()[0]->GetTriMesh(mesh);
  FETriMeshTriangleIteratorC triangles = mesh.GetTriangleIterator();
  const FETriMeshTriangleS* first = triangles.Next();
  ASSERT_TRUE(first);
  EXPECT_TRUE(parseFaceColor(*first) == PColorF(255, 0, 128, 0)) << channels(parseFaceColor(*first));
  // The second triangle is stepped over unchecked; the third is the one expected to have no
  // colour.
  triangles.Next();
  const FETriMeshTriangleS* third = triangles.Next();
  ASSERT_TRUE(third);
  EXPECT_TRUE(parseFaceColor(*third) == noFaceColor);
}

// NaN is unequal even to itself, so red is tested with isnan instead of comparing the whole
// colour. Green still shows the -1 of a channel not found.
TEST(parseFaceColor, ANotANumberChannelIsKept) {
  const PColorF color = parseFaceColorText(R"(RCIPD{NAME{\"R\"}EXPR{\"nan\"}})");
  float r, g, b, a;
  color.GetRGBA(r, g, b, a);
  EXPECT_TRUE(std::isnan(r));
  EXPECT_EQ(g, -1);
}

}  // namespace
