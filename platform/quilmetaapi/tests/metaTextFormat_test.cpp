// The text format: fixtures round trip, numbers keep their bits, escapes, errors with position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "metaTextFormat.h"
#include "storeTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Takes the text format through both directions: trees come from files, strings or the node
// functions, are written, read again and compared as bytes, by compareTrees or by class and value.
// Other tests hold the refusals to their status, their message with line and column, and outputs
// that are emptied. Trees are given back with releaseChain; where liveNodes or liveKeys is
// compared before and after, a tree left over fails the test.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path samples() { return fs::path(QUIL_SOURCE_DIR) / "samples" / "metatree"; }

// Takes only files that lie directly in the folder. The subfolder noncanonical is passed over, as
// its hand-written files would not come back byte for byte. Sorting is needed because
// directory_iterator promises no order.
std::vector<fs::path> fixtures() {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(samples())) {
    if (e.is_regular_file()) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(metaTextFormat, FixturesReadAndWriteBackByteForByte) {
  uint64_t before = liveNodes();
  // Keeps the test from passing on an empty folder, where the loop would check nothing.
  ASSERT_GE(fixtures().size(), 4u);
  for (const fs::path& file : fixtures()) {
    SCOPED_TRACE(file.string());
    metaTreePtrT root = nullptr;
    ASSERT_EQ(store().readFile(file.c_str(), &root), 0u) << readError();
    EXPECT_EQ(text(root, 0, 1), slurp(file));
    // The one-line form reads back to an equal tree, which writes the same file again.
    metaTreePtrT again = parse(text(root, 0, 0));
    int32_t equal = 0;
    EXPECT_EQ(store().compareTrees(root, again, 0, &equal), 0u);
    EXPECT_EQ(equal, 1);
    EXPECT_EQ(text(again, 0, 1), slurp(file));
    releaseChain(root);
    releaseChain(again);
  }
  EXPECT_EQ(liveNodes(), before);
}

TEST(metaTextFormat, HandWrittenFormReadsEqualToItsCanonicalForm) {
  for (const fs::path& file : fs::directory_iterator(samples() / "noncanonical")) {
    SCOPED_TRACE(file.string());
    metaTreePtrT loose = nullptr;
    metaTreePtrT canonical = nullptr;
    ASSERT_EQ(store().readFile(file.c_str(), &loose), 0u) << readError();
    // Each hand-written file needs a canonical one of the same name one folder up; without it the
    // test stops here.
    ASSERT_EQ(store().readFile((samples() / file.filename()).c_str(), &canonical), 0u);
    int32_t equal = 0;
    EXPECT_EQ(store().compareTrees(loose, canonical, 0, &equal), 0u);
    EXPECT_EQ(equal, 1);
    releaseChain(loose);
    releaseChain(canonical);
  }
}

TEST(metaTextFormat, NumbersKeepTheirClassAndBits) {
  // 12.0 has to be written so that it does not come back as the integer 12, and -0.0 has to keep
  // its sign, which only the memcmp below can see.
  const double doubles[] = {0.0,
                            -0.0,
                            0.1,
                            1.0 / 3,
                            -2.5e-7,
                            1e21,
                            1e22,
                            123456789012345678.0,
                            5e-324,
                            2.2250738585072014e-308,
                            std::numeric_limits<double>::max(),
                            -1e-300,
                            12.0,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  const int32_t ints[] = {0, -1, 7, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  for (double d : doubles) {
    metaTreePtrT node = nullptr;
    ASSERT_EQ(store().newDoubleNode(d, &node), 0u);
    std::string written = text(node);
    metaTreePtrT back = parse(written);
    classAndNumberS got = classAndNumber(back);
    EXPECT_EQ(got.cls, metaNodeDouble) << written;
    EXPECT_EQ(std::memcmp(&got.value, &d, sizeof d), 0) << written;
    releaseChain(node);
    releaseChain(back);
  }
  for (int32_t i : ints) {
    metaTreePtrT node = nullptr;
    ASSERT_EQ(store().newIntNode(i, &node), 0u);
    metaTreePtrT back = parse(text(node));
    classAndNumberS got = classAndNumber(back);
    EXPECT_EQ(got.cls, metaNodeInteger);
    EXPECT_EQ(got.value, i);
    releaseChain(node);
    releaseChain(back);
  }
  // A NaN is unequal even to itself and has many bit patterns, so it is tested by isnan and kept
  // out of the table.
  metaTreePtrT nan = parse("#NAN");
  double value = 0;
  EXPECT_EQ(store().getNumber(nan, &value), 0u);
  EXPECT_TRUE(std::isnan(value));
  releaseChain(nan);
}

TEST(metaTextFormat, EveryByteOfAStringRoundTrips) {
  std::string all;
  // The string begins with a null byte, so its length has to travel with it. From 0x80 on the
  // bytes are not UTF-8, which a plain string may hold but a variant may not.
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  metaTreePtrT node = nullptr;
  ASSERT_EQ(store().newStringNode(all, &node), 0u);
  std::string written = text(node);
  EXPECT_EQ(written.find('\n'), std::string::npos);
  metaTreePtrT back = parse(written);
  std::string read;
  EXPECT_EQ(store().getStringText(back, &read), 0u);
  EXPECT_EQ(read, all);
  releaseChain(node);
  releaseChain(back);
}

// Longer than the writer's buffer once escaped, and of every escape, as a string and in a variant.
TEST(metaTextFormat, LongStringsOfEscapesRoundTrip) {
  std::string value;
  // The literal has eight characters, so k % 8 never reaches its terminating null. 120000 / 8
  // gives 15000 rounds of the pattern.
  for (int k = 0; k < 120000; ++k) value += "\x01\"\\\n\tab\x7F"[k % 8];
  metaTreePtrT node = nullptr;
  ASSERT_EQ(store().newStringNode(value, &node), 0u);
  std::string written = text(node);
  std::string token;
  ASSERT_EQ(store().appendNodeText(node, &token), 0u);
  EXPECT_EQ(token, written);
  // The token stands once as a plain string and once in a variant, which takes only UTF-8; these
  // bytes are all ASCII. The first child is checked by value, the variant through the text of the
  // whole tree.
  metaTreePtrT back = parse("A(" + written + " #V(" + written + "))");
  metaTreePtrT first = nullptr;
  ASSERT_EQ(store().getFirstChild(back, &first), 0u);
  std::string read;
  EXPECT_EQ(store().getStringText(first, &read), 0u);
  EXPECT_EQ(read, value);
  EXPECT_EQ(text(back), "A(" + written + " #V(" + written + "))");
  releaseChain(node);
  releaseChain(back);
}

TEST(metaTextFormat, KeysThatAreNoWordsAreMarked) {
  // Unmarked, these keys would be read as something else: "1abc" starts a number, "x(" opens a
  // list of children, "two words" is two nodes and an empty key leaves nothing to read.
  const std::pair<const char*, const char*> cases[] = {
      {"EXTRUDE", "EXTRUDE"}, {"a.b_1", "a.b_1"}, {"", "#K\"\""},  {"two words", "#K\"two words\""},
      {"1abc", "#K\"1abc\""}, {"x(", "#K\"x(\""}, {"é", "#K\"é\""}};
  for (auto& [key, written] : cases) {
    metaTreePtrT node = nullptr;
    ASSERT_EQ(store().newKeyNode(key, &node), 0u);
    EXPECT_EQ(text(node), written);
    metaTreePtrT back = parse(written);
    EXPECT_EQ(keyOf(back), key);
    releaseChain(node);
    releaseChain(back);
  }
}

TEST(metaTextFormat, LayoutOfBothWriteOptions) {
  metaTreePtrT root = parse("A(B(C(1) D) E(\"x\") #E) F");
  // An element whose children have no children of their own is written tight, as C(1). One with a
  // deeper child gets spaces inside its parentheses, as B( C(1) D ). In the per-line form the
  // tight ones stay on one line.
  EXPECT_EQ(text(root, 0, 0), "A( B( C(1) D ) E(\"x\") #E ) F");
  // The first flag leaves out the nodes that follow the root in its chain, here F. The second one
  // chooses the per-line form.
  EXPECT_EQ(text(root, 1, 0), "A( B( C(1) D ) E(\"x\") #E )");
  EXPECT_EQ(text(root, 0, 1), "A(\n  B(\n    C(1)\n    D\n  )\n  E(\"x\")\n  #E\n)\nF\n");
  std::string token;
  // Gives the node's own text only, without children or siblings.
  EXPECT_EQ(store().appendNodeText(root, &token), 0u);
  EXPECT_EQ(token, "A");
  releaseChain(root);
}

// The one-line form is the per-line form with each line end and its indentation turned into one
// space, also for elements whose children without children fill more than the writer's buffer
// before (or without) a child with children of its own, and it reads back equal.
TEST(metaTextFormat, TheOneLineFormIsThePerLineFormOnOneLine) {
  // numbers(3) gives " 0.5 1.5 2.5"; a count of 30000 gives over 200,000 characters.
  auto numbers = [](int count) {
    std::string run;
    for (int k = 0; k < count; ++k) run += " " + std::to_string(k) + ".5";
    return run;
  };
  // Integers, doubles and keys in turn; keys of every length around the short-key bound, more
  // distinct ones than the writer keeps at hand.
  auto mixed = [](int count) {
    std::string run;
    // mixed(4) gives " 0 -1.25 Kkk2 3". The key's run of k's and its number repeat with different
    // periods, 20 and 301, so a long run holds thousands of distinct keys.
    for (int k = 0; k < count; ++k) {
      if (k % 3 == 0) run += " " + std::to_string(k);
      if (k % 3 == 1) run += " -" + std::to_string(k) + ".25";
      if (k % 3 == 2) run += " K" + std::string(static_cast<size_t>(k % 20), 'k') + std::to_string(k % 301);
    }
    return run;
  };
  const std::string longString = "\"" + std::string(200000, 'x') + "\"";
  const std::string cases[] = {
      "L(" + mixed(30000) + " P(1 2) Q(" + mixed(10) + "))",
      "M(" + mixed(2000) + ") N(" + mixed(2000) + " O(" + mixed(5) + "))",
      "A(B(C(1) D) E(\"x\") #E) F",
      "1 2.5 L(3 4.5 -6) 7 #INF L(8 P(9 10) 11 12)",
      "L(" + numbers(30000) + " P(1 2) Q)",
      "L(" + numbers(30000) + ")",
      "L(" + numbers(30000) + " " + longString + " M(N(1)) P(" + numbers(30000) + "))",
      "L(" + longString + " " + longString + " P(" + longString + "))",
      "A(B(1) L(1 2 " + longString + " P(1)))",
      "T(U(V(W(" + numbers(20000) + ") X(" + numbers(20000) + " Y(Z)))))",
  };
  for (const std::string& fixture : cases) {
    SCOPED_TRACE(fixture.substr(0, 40));
    metaTreePtrT root = parse(fixture);
    std::string perLine = text(root, 0, 1);
    ASSERT_FALSE(perLine.empty());
    perLine.pop_back();  // the final line end
    std::string joined;
    // Turns a line end and the indentation after it into one space, so "A(\n  B(" becomes "A( B(".
    // Spaces elsewhere stay, as in P(1 2). A line end inside a string cannot be met here, because
    // the writer escapes it.
    for (size_t k = 0; k < perLine.size(); ++k) {
      if (perLine[k] != '\n') {
        joined += perLine[k];
        continue;
      }
      joined += ' ';
      while (k + 1 < perLine.size() && perLine[k + 1] == ' ') ++k;
    }
    const std::string oneLine = text(root, 0, 0);
    // Compared inside EXPECT_TRUE, so a mismatch does not print texts of several hundred thousand
    // characters.
    EXPECT_TRUE(oneLine == joined);
    metaTreePtrT back = parse(oneLine);
    int32_t equal = 0;
    EXPECT_EQ(store().compareTrees(root, back, 0, &equal), 0u);
    EXPECT_EQ(equal, 1);
    releaseChain(root);
    releaseChain(back);
  }
}

TEST(metaTextFormat, BadTextGivesNullRootAndPositionedMessage) {
  struct caseS {
    const char* text;
    const char* message;
  };
  // Columns count characters, not bytes: in A("é"x) the x is in column 6 although é takes two
  // bytes. An unclosed parenthesis or string is reported where it opens, and a variant's bad text
  // at its opening quote.
  const caseS cases[] = {
      {"", "line 1, column 1: the text holds no node"},
      {"  ; only a comment\n", "line 2, column 1: the text holds no node"},
      {"A(B", "line 1, column 2: '(' is not closed"},
      {"A(B))", "line 1, column 5: ')' without an open '('"},
      {"A(\n  \"abc", "line 2, column 3: the string is not closed"},
      {"A(\"é\"x)", "line 1, column 6: expected white space or ')' after a node"},
      {"12abc", "line 1, column 3: expected white space or ')' after a node"},
      {"\"a\"(1)", "line 1, column 4: '(' may only follow a key"},
      {"(A)", "line 1, column 1: '(' may only follow a key"},
      {"1e999", "line 1, column 1: number out of the double range"},
      {"2147483648", "line 1, column 1: integer out of the 32-bit range"},
      {"1.", "line 1, column 3: expected a digit after '.'"},
      {"1e+", "line 1, column 4: expected a digit in the exponent"},
      {"-", "line 1, column 1: expected a digit"},
      {"\"\\q\"", "line 1, column 2: unknown escape in a string"},
      {"\"\\u12\"", "line 1, column 2: \\u needs four hex digits"},
      {"\"\\uDC00\"", "line 1, column 2: \\u escape of a lone low surrogate"},
      {"\"\\uD800x\"", "line 1, column 2: \\u escape of a lone high surrogate"},
      {"\"a\tb\"", "line 1, column 3: control character in a string (write it as an escape)"},
      {"#Q", "line 1, column 1: unknown marked form (known: #E, #V(...), #K\"...\", #INF, #-INF, #NAN)"},
      {"#V(A)", "line 1, column 4: a variant holds a number or a string"},
      {"#V(1 2)", "line 1, column 6: expected ')' after the variant's value"},
      {"A(#V(\"ok\") #V(\"\xC3(\"))", "line 1, column 15: a variant's text is not UTF-8"},
      {"#V(\"\xED\xA0\x80\")", "line 1, column 4: a variant's text is not UTF-8"},
      {"#V(\"\xC0\x80\")", "line 1, column 4: a variant's text is not UTF-8"},
      {"#V(\"\xF4\x90\x80\x80\")", "line 1, column 4: a variant's text is not UTF-8"},
      {"#V(\"a\xE2\x82\")", "line 1, column 4: a variant's text is not UTF-8"},
      {"A(\x01)", "line 1, column 3: unexpected character"},
      // A byte-order mark is skipped at the start only, and counts for no column.
      {"\xEF\xBB\xBF", "line 1, column 1: the text holds no node"},
      {"\xEF\xBB\xBF)", "line 1, column 1: ')' without an open '('"},
      {"A \xEF\xBB\xBF", "line 1, column 3: unexpected character"},
  };
  uint64_t before = liveNodes();
  for (const caseS& c : cases) {
    // A pointer that is not null and is never followed: only a parseString that sets the root
    // itself passes the check below.
    metaTreePtrT root = reinterpret_cast<metaTreePtrT>(1);
    EXPECT_EQ(store().parseString(c.text, &root), 1u) << c.text;
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(readError(), c.message) << c.text;
  }
  // What had been built before the error was met must be freed again.
  EXPECT_EQ(liveNodes(), before);
  // A successful read clears the message of the last failure.
  releaseChain(parse("A"));
  EXPECT_EQ(readError(), "");
}

TEST(metaTextFormat, NestingIsBoundedOnBothSides) {
  const uint32_t depth = metastore::metaTextLimits().maxDepth;
  std::string ok;
  for (uint32_t k = 0; k < depth; ++k) ok += "A(";
  ok += "1" + std::string(depth, ')');
  metaTreePtrT root = parse(ok);
  ASSERT_NE(root, nullptr);
  metaTreePtrT back = parse(text(root));
  ASSERT_NE(back, nullptr);
  releaseChain(back);
  // One level more cannot be written, so it is not.
  metaTreePtrT top = nullptr;
  ASSERT_EQ(store().newElementNode("A", &top), 0u);
  // Hangs root below top, so the releaseChain(top) at the end covers both and root is not released
  // by itself.
  ASSERT_EQ(store().appendChild(root, top), 0u);
  std::string out = "untouched";
  EXPECT_EQ(store().writeString(top, &out, 1, 0), 1u);
  EXPECT_EQ(out, "");
  std::string tooDeep = "A(" + ok + ")";
  metaTreePtrT none = nullptr;
  EXPECT_EQ(store().parseString(tooDeep, &none), 1u);
  // Every "A(" takes two columns, and the parenthesis numbered depth + 1 is the one refused. With
  // a depth of 3 that is the fourth, in column 8 = 2 * 3 + 2.
  EXPECT_EQ(readError(), "line 1, column " + std::to_string(2 * depth + 2) +
                             ": the text is nested deeper than the reader accepts");
  releaseChain(top);
}

TEST(metaTextFormat, WriteFileReplacesWholeOrLeavesTheOldFile) {
  fs::path dir = fs::path(QUIL_TEST_BIN_DIR) / "writefile";
  // Files from an earlier run would spoil the count of folder entries below.
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path file = dir / "a.psx";
  metaTreePtrT root = parse("A(B(1))");
  int32_t result = 0;
  EXPECT_EQ(store().writeFile(root, file.c_str(), 1, 1, &result), 0u);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(slurp(file), "A(\n  B(1)\n)\n");
  // A tree the writer refuses leaves the old file and no temporary one.
  metaTreePtrT deep = nullptr;
  ASSERT_EQ(store().newElementNode("D", &deep), 0u);
  metaTreePtrT at = deep;
  // Runs maxDepth + 1 times, so that many elements have a child, one more than may be nested. With
  // a bound of 3 the tree is D(D(D(D(D)))), four open parentheses.
  for (uint32_t k = 0; k <= metastore::metaTextLimits().maxDepth; ++k) {
    metaTreePtrT child = nullptr;
    ASSERT_EQ(store().createChild(at, "D", -1, &child), 0u);
    at = child;
  }
  EXPECT_EQ(store().writeFile(deep, file.c_str(), 1, 1, &result), 1u);
  // result still holds 1 from the first write, so this shows that a refusal sets it back.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(slurp(file), "A(\n  B(1)\n)\n");
  // directory_iterator also lists names that begin with a dot, so a left-over temporary file would
  // be counted.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_EQ(store().writeFile(root, (dir / "missing" / "b.psx").c_str(), 1, 1, &result), 1u);
  metaTreePtrT none = nullptr;
  EXPECT_EQ(store().readFile((dir / "missing.psx").c_str(), &none), 1u);
  EXPECT_EQ(readError(), "the file cannot be opened: no such file");
  releaseChain(root);
  releaseChain(deep);
}

TEST(metaTextFormat, AReadStoppedByTheNodeBoundKeepsTheKeysOfOtherTreesAlive) {
  // A tree that holds the key K; then a read that meets K again and again and stops at the node
  // bound: the key table must still hold K for the first tree, and nothing more.
  metaTreePtrT kept = parse("K");
  const uint64_t keysBefore = metastore::metaTreeStoreStats().liveKeys;
  metastore::metaTextLimitsS limits;
  limits.maxNodes = 3;
  // Each text has more than three nodes. The second stops with a nested K already read, and the
  // third uses a key that no other tree holds.
  for (const char* text : {"K K K K", "K(K L) L L", "M M M M"}) {
    std::string message;
    // Here 0 stands for no tree, whereas the store's own methods answer 0 for success.
    EXPECT_EQ(metastore::metaReadText(text, limits, message), 0u) << text;
    EXPECT_NE(message.find("the text holds more nodes than the reader accepts"), std::string::npos)
        << message;
    // A higher count means that the stopped read left keys behind, a lower one that it dropped K
    // although kept still uses it.
    EXPECT_EQ(metastore::metaTreeStoreStats().liveKeys, keysBefore) << text;
  }
  EXPECT_EQ(keyOf(kept), "K");
  // Keys made afterwards each get an entry of their own.
  metaTreePtrT fresh = parse("P Q R S");
  EXPECT_EQ(text(fresh), "P Q R S");
  releaseChain(fresh);
  metaTreePtrT again = parse("K");
  int32_t equal = 0;
  EXPECT_EQ(store().compareTrees(kept, again, 1, &equal), 0u);
  EXPECT_EQ(equal, 1);
  releaseChain(again);
  releaseChain(kept);
}
