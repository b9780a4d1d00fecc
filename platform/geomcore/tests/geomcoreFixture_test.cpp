#include "geomcore/geomcoreFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geomcoreTestSupport.h"

namespace {

// A case of a fixture file: its element, its name and its text.
struct caseS {
  metaTreePtrT node;
  std::string name;
  std::string text;
};

// The child of node with the key, null when it has none.
metaTreePtrT childNamed(metaTreePtrT node, const std::string& key) {
  metaTreePtrT child = nullptr;
  EXPECT_EQ(treeApi().getFirstChild(node, &child), 0u);
  for (; child; (void)treeApi().getNextSibling(child, &child)) {
    std::string text;
    if (treeApi().getKeyText(child, &text) == 0 && text == key) return child;
  }
  return nullptr;
}

std::string stringOf(metaTreePtrT node) {
  std::string text;
  EXPECT_EQ(treeApi().getStringText(node, &text), 0u);
  return text;
}

// The cases of a file; each TEXT holds the fixture's nodes, or one string that is its text.
class caseFileC {
 public:
  explicit caseFileC(const std::string& file) {
    if (treeApi().readFile((geomcoreFixtures + file).c_str(), &root_) != 0) {
      std::string message;
      (void)treeApi().getReadError(&message);
      ADD_FAILURE() << file << ": " << message;
    }
    for (metaTreePtrT node = root_; node; (void)treeApi().getNextSibling(node, &node)) {
      caseS c{node, "", ""};
      (void)treeApi().getKeyText(node, &c.name);
      metaTreePtrT content = nullptr;
      EXPECT_EQ(treeApi().getFirstChild(childNamed(node, "TEXT"), &content), 0u) << c.name;
      int32_t isString = 0;
      if (content && treeApi().isString(content, &isString) == 0 && isString) {
        c.text = stringOf(content);
      } else if (content) {
        EXPECT_EQ(treeApi().writeString(content, &c.text, 0, 0), 0u) << c.name;
      }
      cases_.push_back(c);
    }
  }
  ~caseFileC() {
    for (const caseS& c : cases_) (void)treeApi().releaseNode(c.node);
  }
  const std::vector<caseS>& cases() const { return cases_; }

 private:
  metaTreePtrT root_ = nullptr;
  std::vector<caseS> cases_;
};

// Whether the dump reads as the same tree as expected; the dump's text as the failure's message.
testing::AssertionResult dumpsAs(const std::string& dump, metaTreePtrT expected) {
  metaTreePtrT read = nullptr;
  if (treeApi().parseString(dump, &read) != 0)
    return testing::AssertionFailure() << "unreadable dump:\n" << dump;
  int32_t equal = 0;
  const unsigned status = treeApi().compareTrees(read, expected, 1, &equal);
  (void)treeApi().releaseNode(read);
  if (status != 0 || !equal) return testing::AssertionFailure() << "the dump differs:\n" << dump;
  return testing::AssertionSuccess();
}

TEST(geomcoreFixture, SampleDumpsAsExpected) {
  std::string message = "stale";
  const refHandle<FEMeshAssemblyC> assembly =
      geomcoreReadFixtureFile((geomcoreSamples + "bracket.gca").c_str(), message);
  ASSERT_FALSE(assembly.isNull()) << message;
  EXPECT_EQ(message, "");
  metaTreePtrT expected = nullptr;
  ASSERT_EQ(treeApi().readFile((geomcoreSamples + "bracket.dump").c_str(), &expected), 0u);
  const std::string dump = geomcoreDumpAssembly(*assembly);
  EXPECT_TRUE(dumpsAs(dump, expected));
  // The dump is the store's canonical text: the expected file less its comment lines.
  std::string canonical;
  EXPECT_EQ(treeApi().writeString(expected, &canonical, 1, 1), 0u);
  EXPECT_EQ(dump, canonical);
  (void)treeApi().releaseNode(expected);
}

TEST(geomcoreFixture, AcceptedTextsDumpAsExpected) {
  const caseFileC file("accepted.psx");
  ASSERT_FALSE(file.cases().empty());
  for (const caseS& c : file.cases()) {
    std::string message;
    const refHandle<FEMeshAssemblyC> assembly = geomcoreReadFixtureText(c.text, message);
    ASSERT_FALSE(assembly.isNull()) << c.name << ": " << message;
    metaTreePtrT expected = nullptr;
    ASSERT_EQ(treeApi().getFirstChild(childNamed(c.node, "DUMP"), &expected), 0u);
    EXPECT_TRUE(dumpsAs(geomcoreDumpAssembly(*assembly), expected)) << c.name;
  }
}

TEST(geomcoreFixture, RefusedTextsGiveAMessageAndNoAssembly) {
  const caseFileC file("refused.psx");
  ASSERT_FALSE(file.cases().empty());
  for (const caseS& c : file.cases()) {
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
  EXPECT_EQ(geomcoreDumpAssembly(*again), dump);
  (void)treeApi().releaseNode(tree);
}

}  // namespace
