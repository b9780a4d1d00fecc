/*
 * Runs the fixture reader on good and bad input and checks both of its results, the assembly and
 * the message. A null assembly means the input was refused, and the message then gives the reason.
 * Accepted input is judged through the assembly's dump, compared as a parsed tree, as exact text
 * or both. The expected dumps and messages come from sample files and case files, so a new text
 * case needs no new code here.
 */
#include "geomcore/geomcoreFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geomcoreTestSupport.h"

namespace {

TEST(geomcoreFixture, SampleDumpsAsExpected) {
  // Starting from a stale text shows that a successful read empties the message instead of leaving
  // it as it was.
  std::string message = "stale";
  const refHandle<FEMeshAssemblyC> assembly =
      geomcoreReadFixtureFile((geomcoreSamples + "bracket.gca").c_str(), message);
  ASSERT_FALSE(assembly.isNull()) << message;
  EXPECT_EQ(message, "");
  // The dump is the store's canonical text: the expected file less its comment lines.
  expectDumpOfFile(geomcoreDumpAssembly(*assembly), geomcoreSamples + "bracket.dump");
}

TEST(geomcoreFixture, AcceptedTextsDumpAsExpected) {
  const caseFileC file("accepted.psx");
  ASSERT_FALSE(file.cases().empty());
  for (const caseS& c : file.cases()) {
    std::string message;
    const refHandle<FEMeshAssemblyC> assembly = geomcoreReadFixtureText(c.text, message);
    ASSERT_FALSE(assembly.isNull()) << c.name << ": " << message;
    // The expected node belongs to the tree held by file, whose destructor releases it, so it must
    // not be released here.
    metaTreePtrT expected = nullptr;
    ASSERT_EQ(treeApi().getFirstChild(childNamed(c.node, "DUMP"), &expected), 0u);
    EXPECT_TRUE(dumpsAs(geomcoreDumpAssembly(*assembly), expected)) << c.name;
  }
}

TEST(geomcoreFixture, RefusedTextsGiveAMessageAndNoAssembly) {
  const caseFileC file("refused.psx");
  ASSERT_FALSE(file.cases().empty());
  for (const caseS& c : file.cases()) {
    // The exact comparison below also proves that a refusal replaces the old message and doesn't
    // append to it.
    std::string message = "stale";
    const refHandle<FEMeshAssemblyC> assembly = geomcoreReadFixtureText(c.text, message);
    EXPECT_TRUE(assembly.isNull()) << c.name;
    metaTreePtrT expected = nullptr;
    ASSERT_EQ(treeApi().getFirstChild(childNamed(c.node, "MESSAGE"), &expected), 0u) << c.name;
    EXPECT_EQ(message, stringOf(expected)) << c.name;
  }
}

struct fileCaseS {
  std::string path;
  std::string message;
};

TEST(geomcoreFixture, RefusedFilesNameThemselves) {
  // Each message starts with the path just as it was passed, then a colon and the reason.
  const fileCaseS cases[] = {
      {geomcoreFixtures + "bad_matrix.gca",
       geomcoreFixtures + "bad_matrix.gca: part 0 (\"short\"): MATRIX holds 15 numbers, not 16"},
      {geomcoreFixtures + "missing.gca",
       geomcoreFixtures + "missing.gca: the file cannot be opened: no such file"},
      {geomcoreFixtures, geomcoreFixtures + ": the file cannot be read: it is a folder"},
  };
  for (const fileCaseS& c : cases) {
    std::string message;
    EXPECT_TRUE(geomcoreReadFixtureFile(c.path.c_str(), message).isNull()) << c.path;
    EXPECT_EQ(message, c.message);
  }
  // A null path leaves nothing to name, so the message starts directly with the colon.
  std::string message;
  EXPECT_TRUE(geomcoreReadFixtureFile(nullptr, message).isNull());
  EXPECT_EQ(message, ": no file named");
}

TEST(geomcoreFixture, ADumpReadsBackAsTheSameAssembly) {
  std::string message;
  const refHandle<FEMeshAssemblyC> assembly =
      geomcoreReadFixtureFile((geomcoreSamples + "bracket.gca").c_str(), message);
  ASSERT_FALSE(assembly.isNull()) << message;
  const std::string dump = geomcoreDumpAssembly(*assembly);
  // Its GCASSEMBLY lists every vertex in walking order, so reading it again changes no number.
  metaTreePtrT tree = nullptr;
  ASSERT_EQ(treeApi().parseString(dump, &tree), 0u);
  std::string fixture;
  EXPECT_EQ(treeApi().writeString(childNamed(tree, "GCASSEMBLY"), &fixture, 1, 0), 0u);
  const refHandle<FEMeshAssemblyC> again = geomcoreReadFixtureText(fixture, message);
  ASSERT_FALSE(again.isNull()) << message;
  // Compares the exact text, which is stricter than the tree comparison of dumpsAs.
  EXPECT_EQ(geomcoreDumpAssembly(*again), dump);
  (void)treeApi().releaseNode(tree);
}

}  // namespace
