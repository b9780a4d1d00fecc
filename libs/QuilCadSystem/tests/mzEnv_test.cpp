/*
 * Checks how variables are resolved from explicit settings, the process environment, start.env
 * files and the registry. The suite at the top builds one folder tree, loads its start.env through
 * the path of a module inside it, and puts the process state back at the end. The later tests make
 * their own folders and go down through the layers: the climb to the nearest acceptable start.env,
 * the line reader, the section reader, and the list that keeps names and values. Current folder,
 * process variables and the loaded start.env are shared by the whole process, so tests that change
 * the folder or reload the file must undo it.
 */
#include "QuilCadSystem/mzEnv.h"
#include "win32/fileapi.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilCadSystem/mzModule.h"
#include "envFixture.h"
#include "win32/winreg.h"

namespace fs = std::filesystem;

namespace {

using envFixture::long126;
using envFixture::long127;
using envFixture::wide;
using envFixture::writeFile;

// A folder tree with nested start.env files, a registry file per root and process variables.
class mzEnvTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps runs at the same time apart, and the removal below clears what an
    // earlier run with the same id may have left.
    root = fs::temp_directory_path() / ("mzEnvTree-" + std::to_string(getpid()));
    fs::remove_all(root);
    // An unset variable is saved as an empty text; the restore at the end reads empty as unset.
    savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    module = envFixture::create(root);
    envFixture::setExplicitValues(&mzEnvSetExplicit);
    // Replaces the start.env values loaded for the process with those found from the tree's module
    // path.
    mzEnvReloadStartEnvFrom(module.wstring());
  }

  static void TearDownTestSuite() {
    auto restore = [](const char* name, const std::string& value) {
      if (value.empty()) {
        unsetenv(name);
      } else {
        setenv(name, value.c_str(), 1);
      }
    };
    restore("TMPDIR", savedTmp);
    restore("XDG_CONFIG_HOME", savedConfig);
    // Loads the values for the test program's own location again, so that later tests do not see
    // those of the tree.
    mzEnvReloadStartEnvFrom(mzThisModuleFileName());
    envFixture::remove(root);
  }

  // Static because the suite-wide setup fills them once for the tests, which only read them.
  static inline fs::path root;
  static inline fs::path module;
  static inline std::string savedTmp;
  static inline std::string savedConfig;
};

TEST_F(mzEnvTreeTest, ResolvesEveryCaseOfTheTable) {
  for (const envFixture::resolveCaseS& c : envFixture::cases(root)) {
    EXPECT_EQ(mzEnvResolve(wide(c.text), c.sources), wide(c.expected))
        << c.text << " with sources " << c.sources;
  }
}

TEST_F(mzEnvTreeTest, NameAndValueAreTakenExactlyAsWritten) {
  std::wstring value;
  // Blanks around the equals sign are part of the name and the value, so "Name " and "Name" are
  // different variables.
  EXPECT_TRUE(mzEnvStartEnvVariable(L"Name ", value));
  EXPECT_EQ(value, L" v");
  EXPECT_FALSE(mzEnvStartEnvVariable(L"Name", value));
  EXPECT_TRUE(mzEnvStartEnvVariable(L"A", value));
  EXPECT_EQ(value, L"x$A") << "a source gives the value unresolved";
  // An empty value counts as found; the return value, not the text, tells it from a missing
  // variable.
  EXPECT_TRUE(mzEnvResolveVariable(mzEnvSourceStartEnv, L"EMPTY", value));
  EXPECT_EQ(value, L"");
  EXPECT_FALSE(mzEnvResolveVariable(mzEnvSourceStartEnv, L"NOPE", value));
}

TEST_F(mzEnvTreeTest, RegistryDataOf255BytesOrMoreIsNotFound) {
  std::wstring value;
  // With two bytes per character and a closing NUL, 126 characters take 254 bytes and still pass;
  // 127 take 256 and do not.
  EXPECT_TRUE(mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Software\\TAVORIN\\PATH\\LONG126", nullptr, value));
  EXPECT_EQ(value.size(), 126u);
  EXPECT_FALSE(
      mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Software\\TAVORIN\\PATH\\LONG127", nullptr, value));
  // A failed read must clear the 126 characters left by the read before it.
  EXPECT_TRUE(value.empty());
  EXPECT_FALSE(mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Software\\TAVORIN\\PATH\\NOKEY", nullptr, value));
  EXPECT_FALSE(mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Environment", L"NOVALUE", value));
}

// Only text data loses its trailing NULs; other data is taken whole.
TEST_F(mzEnvTreeTest, RegistryDataOtherThanTextKeepsItsZeroUnits) {
  std::wstring value;
  EXPECT_TRUE(mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Environment", L"ENVDWORD", value));
  // The length 2 is needed: built from the bare literal, the string would end before the zero
  // unit.
  EXPECT_EQ(value, std::wstring(L"C\0", 2));
  EXPECT_TRUE(mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Environment", L"ENVREG", value));
  EXPECT_EQ(value, L"fromreg");
}

// The climb: the nearest start.env that may be trusted is read, and only that one.
TEST(mzEnvStartEnv, ClimbSkipsFilesOthersCanWriteOrOwn) {
  const fs::path root = fs::temp_directory_path() / ("mzEnvClimb-" + std::to_string(getpid()));
  fs::remove_all(root);
  writeFile(root / "a/start.env", "[ENVIRONS]\nWHERE=a\n");
  // Both files define WHERE differently, so its value tells which one was read; the module's own
  // folder c has none, and the climb starts there.
  writeFile(root / "a/b/start.env", "[ENVIRONS]\nWHERE=b\n");
  const fs::path module = root / "a/b/c/lib.so";
  fs::create_directories(module.parent_path());
  struct climbCaseS {
    const char* what;
    fs::perms perms;
    bool otherOwner;
    const wchar_t* expected;
  } cases[] = {
      {"own file", fs::perms(0644), false, L"b"},        {"read-only", fs::perms(0400), false, L"b"},
      {"group can write", fs::perms(0664), false, L"a"}, {"others can write", fs::perms(0646), false, L"a"},
      {"other owner", fs::perms(0644), true, L"a"},
  };
  for (const climbCaseS& c : cases) {
    const fs::path near = root / "a/b/start.env";
    fs::permissions(near, c.perms);
    if (c.otherOwner) {
      if (geteuid() != 0) continue;  // only root can give a file away
      ASSERT_EQ(chown(near.c_str(), 65534, 65534), 0);
    }
    mzEnvVariableListC list;
    ASSERT_TRUE(mzEnvLoadStartEnvFrom(module.wstring(), list)) << c.what;
    std::wstring where;
    EXPECT_TRUE(list.get(L"WHERE", where)) << c.what;
    EXPECT_EQ(where, c.expected) << c.what;
    std::wstring dir;
    EXPECT_TRUE(list.get(L"dirofthisfile", dir));
    // The folder recorded must be that of the file really read, not of the one passed over.
    EXPECT_EQ(dir, (root / (where == L"b" ? "a/b" : "a")).wstring()) << c.what;
    if (c.otherOwner) {
      // Takes the file back before the folder is used further.
      ASSERT_EQ(chown(near.c_str(), geteuid(), getegid()), 0);
    }
  }
  // Backslashes separate folders too; a folder named start.env is no file.
  fs::remove(root / "a/b/start.env");
  // A folder now has the name the climb looks for in b, so it must pass on to the file in a.
  fs::create_directories(root / "a/b/start.env");
  mzEnvVariableListC list;
  std::wstring windowsStyle = module.wstring();
  for (wchar_t& ch : windowsStyle) {
    if (ch == L'/') ch = L'\\';
  }
  ASSERT_TRUE(mzEnvLoadStartEnvFrom(windowsStyle, list));
  std::wstring where;
  EXPECT_TRUE(list.get(L"WHERE", where));
  EXPECT_EQ(where, L"a");
  fs::remove_all(root);
}

// A network path: the two leading backslashes stay, and the climb ends at the share's top folder,
// never at the server. On this system such a name is a folder named \\server under the current one.
TEST(mzEnvStartEnv, ANetworkPathKeepsItsBackslashesAndClimbsNoHigherThanTheShare) {
  const fs::path root = fs::temp_directory_path() / ("mzEnvUnc-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path server = root / "\\\\server";
  writeFile(server / "start.env", "[ENVIRONS]\nWHERE=server\n");
  writeFile(server / "share/start.env", "[ENVIRONS]\nWHERE=share\n");
  fs::create_directories(server / "share/dir/sub");
  const fs::path saved = fs::current_path();
  // The server name is a relative path here, so the lookup depends on the current folder.
  fs::current_path(root);
  struct uncCaseS {
    const char* what;
    bool shareFile;
    bool found;
    const wchar_t* where;
  } cases[] = {
      {"share file", true, true, L"share"},
      {"no share file", false, false, L""},
  };
  for (const uncCaseS& c : cases) {
    // The cases depend on their order: once the share's file is gone, only the server's is left,
    // and that one must not be found.
    if (!c.shareFile) fs::remove(server / "share/start.env");
    mzEnvVariableListC list;
    EXPECT_EQ(mzEnvLoadStartEnvFrom(L"\\\\server\\share\\dir\\sub\\lib.so", list), c.found) << c.what;
    std::wstring where;
    // When no file is found the list stays empty, without even DirOfThisFile.
    EXPECT_EQ(list.get(L"WHERE", where), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(where, c.where) << c.what;
    }
    std::wstring dir;
    EXPECT_EQ(list.get(L"DirOfThisFile", dir), c.found) << c.what;
    if (c.found) {
      // The two leading backslashes are kept while the separators after them become slashes.
      EXPECT_EQ(dir, L"\\\\server/share") << c.what;
    }
  }
  // The current folder belongs to the whole process and must be left before the tree is deleted.
  fs::current_path(saved);
  fs::remove_all(root);
}

TEST(mzEnvStartEnv, DirOfThisFileMayBeRedefinedByTheFile) {
  const fs::path root = fs::temp_directory_path() / ("mzEnvDir-" + std::to_string(getpid()));
  // The file's own definition wins over the folder that the loader enters under this name; the
  // header matches in lower case too.
  writeFile(root / "start.env", "[environs]\nDirOfThisFile=/elsewhere\n");
  mzEnvVariableListC list;
  ASSERT_TRUE(mzEnvLoadStartEnvFrom((root / "lib.so").wstring(), list));
  std::wstring dir;
  EXPECT_TRUE(list.get(L"DIROFTHISFILE", dir));
  EXPECT_EQ(dir, L"/elsewhere");
  fs::remove_all(root);
}

// The bytes in a file of the test folder, opened the way start.env files are read.
mzEnvTextFileC fileWith(const std::string& bytes) {
  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/section-test.env";
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // it is opened for reading. Each call overwrites the same file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return mzEnvTextFileC(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

TEST(mzReadTextLine, SplitsLinesDropsCarriageReturnsAndCutsLongLines) {
  const std::string longLine = std::string(1023, 'a') + "X" + "rest";
  // A last line needs no newline, and carriage returns vanish even inside a line, so a lone one
  // yields no line at all. In the long case 1023 characters and the NUL fill the buffer, the X
  // that no longer fits is dropped, and "rest" comes as a line of its own.
  struct lineCaseS {
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\ntwo\n", {"one", "two"}},
      {"\n\n", {"", ""}},
      {"a\r\nb\rc\r\n", {"a", "bc"}},
      {"\r", {}},
      {longLine + "\nnext", {std::string(1023, 'a'), "rest", "next"}},
  };
  for (const lineCaseS& c : cases) {
    mzEnvTextFileC file = fileWith(c.input);
    char buffer[1024];
    std::vector<std::string> lines;
    while (mzReadTextLine(file, buffer, sizeof(buffer))) lines.emplace_back(buffer);
    EXPECT_EQ(lines, c.lines) << c.input.substr(0, 20);
  }
}

TEST(mzEnvReadSection, ReadsTheFirstSectionOfTheHeaderOnly) {
  mzEnvTextFileC file = fileWith(
      "A=before\n[environs] trailing\nA=1\n;B=no\n#C=no\n\nD\nE==x=\n [not a header]=y\n[ENVIRONS]\nA=2\n");
  mzEnvVariableListC list;
  // A=before precedes the header and is skipped, as are the ; and # lines and D, which has no
  // equals sign. E==x= splits at the first one, giving the value =x=. The leading blank makes "
  // [not a header]" a name, while the second [ENVIRONS] ends the section before A=2. Names are
  // kept in lower case.
  EXPECT_TRUE(mzEnvReadSection(file, list, L"[ENVIRONS]"));
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"a", L"1"}, {L"e", L"=x="}, {L" [not a header]", L"y"}};
  EXPECT_EQ(list.pairs(), expected);
}

// A later definition replaces an earlier one in its place; new names are appended in order, also
// across the two sections and past the section's end.
TEST(mzEnvReadSection, LaterDefinitionsReplaceInPlaceAndNewOnesAppendInOrder) {
  mzEnvTextFileC file =
      fileWith("[ENVIRONS]\nA=1\nB=2\na=3\nC=4\nB=5\n[ENVIRONS_x86]\nD=6\nc=7\n[END]\nE=8\n");
  mzEnvVariableListC list;
  EXPECT_TRUE(mzEnvReadSection(file, list, L"[ENVIRONS]"));
  // a=3 takes over the place of A=1, and B=5 that of B=2, so the order is that of the first
  // definitions.
  const std::vector<std::pair<std::wstring, std::wstring>> first = {{L"a", L"3"}, {L"b", L"5"}, {L"c", L"4"}};
  EXPECT_EQ(list.pairs(), first);
  // The header that ended the first section is still found by this second read, which adds to the
  // same list: c changes in place, d is appended, and [END] keeps E out.
  EXPECT_TRUE(mzEnvReadSection(file, list, L"[ENVIRONS_x86]"));
  const std::vector<std::pair<std::wstring, std::wstring>> both = {
      {L"a", L"3"}, {L"b", L"5"}, {L"c", L"7"}, {L"d", L"6"}};
  EXPECT_EQ(list.pairs(), both);
  // Many names: every one is found with its last value.
  mzEnvVariableListC many;
  // The last 2000 rounds set names 0 to 1999 again: Name1999 ends with 4999, while Name2000 keeps
  // 2000.
  for (int i = 0; i < 5000; ++i) many.set(L"Name" + std::to_wstring(i % 3000), std::to_wstring(i));
  ASSERT_EQ(many.pairs().size(), 3000u);
  std::wstring value;
  for (int n = 0; n < 3000; ++n) {
    ASSERT_TRUE(many.get(L"NAME" + std::to_wstring(n), value)) << n;
    EXPECT_EQ(value, std::to_wstring(n < 2000 ? n + 3000 : n)) << n;
  }
  EXPECT_FALSE(many.get(L"name3000", value));
}

TEST(mzEnvVariableList, NamesIgnoreCaseAndEmptyValuesAreFound) {
  mzEnvVariableListC list;
  list.set(L"Path", L"1");
  list.set(L"PATH", L"2");
  list.set(L"empty", L"");
  // Starts with a text of its own, so that a lookup that succeeds without storing a value is
  // noticed.
  std::wstring value = L"untouched";
  EXPECT_TRUE(list.get(L"pAtH", value));
  EXPECT_EQ(value, L"2");
  EXPECT_TRUE(list.get(L"EMPTY", value));
  EXPECT_EQ(value, L"");
  EXPECT_FALSE(list.get(L"none", value));
  // Path and PATH share one entry, so three calls of set leave two.
  EXPECT_EQ(list.pairs().size(), 2u);
}

TEST(mzEnvSetters, TakeTextsOfAnyLength) {
  const std::string longValue(5000, 'v');
  mzEnvSetExplicitA("QUILENVTEST_LONG", longValue.c_str());
  // The two added bytes are the UTF-8 form of U+00E4 and must come back as one wide character.
  mzEnvSetOsVariableA("QUILENVTEST_OS", (longValue + "\xc3\xa4").c_str());
  // Null for both name and value has to be accepted without disturbing the variables set before.
  mzEnvSetExplicitA(nullptr, nullptr);
  EXPECT_EQ(mzEnvResolve(L"$QUILENVTEST_LONG", mzEnvSourceExplicit), wide(longValue));
  EXPECT_EQ(mzEnvResolve(L"$QUILENVTEST_OS", mzEnvSourceOs), wide(longValue) + L"\u00e4");
}

TEST(mzEnvParseReferences, GivesTextAndNameInOrder) {
  // A name without brackets ends at the percent sign, so $A and %B% separate cleanly. Of the two
  // lone dollar signs at the end, one gives a reference, with an empty name.
  const auto refs = mzEnvParseReferences(L"$A%B%$(C)${D}$ $");
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"$A", L"A"}, {L"%B%", L"B"}, {L"$(C)", L"C"}, {L"${D}", L"D"}, {L"$", L""}};
  // Stops the test on a wrong count, since the loop indexes both lists with the same position.
  ASSERT_EQ(refs.size(), expected.size());
  for (size_t i = 0; i < refs.size(); ++i) {
    EXPECT_EQ(refs[i].text, expected[i].first);
    EXPECT_EQ(refs[i].name, expected[i].second);
  }
}

}  // namespace
