#include "QuilCadSystem/mzEnv.h"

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
#include "win32/winreg.h"

namespace fs = std::filesystem;

namespace {

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

void writeFile(const fs::path& path, const std::string& text, fs::perms perms = fs::perms(0644)) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

const std::string long126(126, 'r');
const std::string long127(127, 'r');

// A folder tree with nested start.env files, a registry file per root and process variables.
class mzEnvTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = fs::temp_directory_path() / ("mzEnvTree-" + std::to_string(getpid()));
    fs::remove_all(root);
    writeFile(root / "outer/start.env", "[ENVIRONS]\nOUTER=outer\nSAME=outer\n");
    writeFile(root / "outer/inst/start.env",
              "; comment\n"
              "# comment too\n"
              "[ENVIRONS]\n"
              "A=x$A\n"
              "B=$A/y\n"
              "Name = v\n"
              "SAME=environs\n"
              "ONLY=base\n"
              "CYC1=1$CYC2\n"
              "CYC2=2$CYC1\n"
              "EMPTY=\n"
              "PRIO=startenv\n"
              "TAVORIN=$DirOfThisFile\n"
              "BINDIR=$TAVORIN/bin/$OSNAME/$OSSIZE\n"
              "no equals sign here\r\n"
              "\n"
              "[ENVIRONS_x86]\n"
              "SAME=x86\n"
              "[OTHER]\n"
              "SAME=other\n"
              "[ENVIRONS]\n"
              "SAME=second environs section\n");
    module = root / "outer/inst/bin/x86/64/module.so";
    fs::create_directories(module.parent_path());
    writeFile(root / "HKCU.reg",
              "[Software\\TAVORIN\\PATH\\REGUSER]\n@=\"user\"\n"
              "[Software\\Wow6432Node\\TAVORIN\\PATH\\WOWONLY]\n@=\"wow\"\n"
              "[Software\\TAVORIN\\PATH\\EMPTYREG]\n@=\"\"\n"
              "[Software\\Wow6432Node\\TAVORIN\\PATH\\EMPTYREG]\n@=\"second\"\n"
              "[Software\\TAVORIN\\PATH\\LONG126]\n@=\"" + long126 + "\"\n"
              "[Software\\TAVORIN\\PATH\\LONG127]\n@=\"" + long127 + "\"\n"
              "[Software\\TAVORIN\\PATH\\REFS]\n@=\"$OSNAME/$REGMACHINE\"\n"
              "[Environment]\n\"ENVREG\"=\"fromreg\"\n");
    writeFile(root / "HKLM.reg",
              "[Software\\TAVORIN\\PATH\\REGUSER]\n@=\"machine\"\n"
              "[Software\\TAVORIN\\PATH\\REGMACHINE]\n@=\"machine\"\n"
              "[SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment]\n\"ENVMACHINE\"=\"sysenv\"\n");
    win32::setRegistryFile(HKEY_CURRENT_USER, (root / "HKCU.reg").string());
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, (root / "HKLM.reg").string());
    setenv("QUILENVTEST_PROC", "proc", 1);
    setenv("QuilEnvTest_Mixed", "mixed", 1);
    setenv("QUILENVTEST_EMPTY", "", 1);
    setenv("ENVREG", "", 1);  // empty: counts as not found, the registry's Environment key answers
    savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    mzEnvSetExplicit(L"PRIO", L"explicit");
    mzEnvSetExplicit(L"", L"E");
    mzEnvReloadStartEnvFrom(module.wstring());
  }

  static void TearDownTestSuite() {
    win32::setRegistryFile(HKEY_CURRENT_USER, "");
    win32::setRegistryFile(HKEY_LOCAL_MACHINE, "");
    for (const char* name : {"QUILENVTEST_PROC", "QuilEnvTest_Mixed", "QUILENVTEST_EMPTY", "ENVREG"}) unsetenv(name);
    auto restore = [](const char* name, const std::string& value) {
      if (value.empty()) {
        unsetenv(name);
      } else {
        setenv(name, value.c_str(), 1);
      }
    };
    restore("TMPDIR", savedTmp);
    restore("XDG_CONFIG_HOME", savedConfig);
    mzEnvReloadStartEnvFrom(mzThisModuleFileName());
    fs::remove_all(root);
  }

  static inline fs::path root;
  static inline fs::path module;
  static inline std::string savedTmp;
  static inline std::string savedConfig;
};

struct resolveCaseS {
  const char* text;
  uint32_t sources;
  std::string expected;  // "@" stands for the folder of the fixture's start.env
};

TEST_F(mzEnvTreeTest, ResolvesEveryCaseOfTheTable) {
  const std::string inst = (root / "outer/inst").string();
  const resolveCaseS cases[] = {
      // The four forms and the OS variables.
      {"$OSNAME", mzEnvSourceOs, "x86"},
      {"$(OSNAME)", mzEnvSourceOs, "x86"},
      {"${OSNAME}", mzEnvSourceOs, "x86"},
      {"%OSNAME%", mzEnvSourceOs, "x86"},
      {"$OSSIZE/$OSDLLEXT", mzEnvSourceOs, "64/so"},
      {"$osname", mzEnvSourceOs, "x86"},
      // 9 is not a name character; 8 is.
      {"$OSNAME9", mzEnvSourceOs, "x869"},
      {"$OSNAME8", mzEnvSourceOs, "$OSNAME8"},
      // No reference, unterminated forms, unknown references.
      {"plain text", mzEnvSourceAllBits, "plain text"},
      {"end$", mzEnvSourceOs, "end$"},
      {"a $(OSNAME", mzEnvSourceOs, "a $(OSNAME"},
      {"${OSNAME) $OSNAME", mzEnvSourceOs, "${OSNAME) x86"},
      {"$(OSNAME} x", mzEnvSourceOs, "$(OSNAME} x"},
      {"%OSNAME", mzEnvSourceOs, "%OSNAME"},
      {"50% of %OSNAME%", mzEnvSourceOs, "50% of x86"},
      {"$NOPE/x", mzEnvSourceAllBits, "$NOPE/x"},
      {"%NOPE", mzEnvSourceAllBits, "%NOPE"},
      {"$(NOPE)$OSNAME", mzEnvSourceOs, "$(NOPE)x86"},
      // An unknown reference whose text begins like a known one stays as written.
      {"$OSNAMEX/$OSNAME", mzEnvSourceOs, "$OSNAMEX/x86"},
      // The same reference twice.
      {"$OSNAME-$OSNAME", mzEnvSourceOs, "x86-x86"},
      // An empty name is looked up like any other.
      {"$/x", mzEnvSourceExplicit, "E/x"},
      {"$/x", mzEnvSourceOs, "$/x"},
      {"%%", mzEnvSourceExplicit, "E"},
      // Bits of no source.
      {"$OSNAME", 0x40, "$OSNAME"},
      // start.env: self references, spaces around "=", sections, empty values, cycles.
      {"$A", mzEnvSourceStartEnv, "x"},
      {"$B", mzEnvSourceStartEnv, "x/y"},
      {"$NAME", mzEnvSourceStartEnv, "$NAME"},
      {"$SAME", mzEnvSourceStartEnv, "x86"},
      {"$ONLY", mzEnvSourceStartEnv, "base"},
      {"$OUTER", mzEnvSourceStartEnv, "$OUTER"},
      {"[$EMPTY]", mzEnvSourceStartEnv, "[]"},
      {"$CYC1 $CYC2", mzEnvSourceStartEnv, "12 21"},
      {"$DirOfThisFile", mzEnvSourceStartEnv, "@"},
      {"$BINDIR", mzEnvSourceAllBits, "@/bin/x86/64"},
      {"$BINDIR", mzEnvSourceStartEnv, "@/bin/$OSNAME/$OSSIZE"},
      // Source order.
      {"$PRIO", mzEnvSourceExplicit | mzEnvSourceStartEnv, "explicit"},
      {"$PRIO", mzEnvSourceStartEnv, "startenv"},
      {"$REGUSER", mzEnvSourceUserRegistry, "user"},
      {"$REGUSER", mzEnvSourceMachineRegistry, "machine"},
      {"$REGUSER", mzEnvSourceUserRegistry | mzEnvSourceMachineRegistry, "user"},
      // Installation keys: the Wow6432Node key, empty values, the 255-byte limit, references.
      {"$WOWONLY", mzEnvSourceUserRegistry, "wow"},
      {"$EMPTYREG", mzEnvSourceUserRegistry, "second"},
      {"$LONG126", mzEnvSourceUserRegistry, long126},
      {"$LONG127", mzEnvSourceAllBits, "$LONG127"},
      {"$REFS", mzEnvSourceAllBits, "x86/machine"},
      // The system: process variables (exact, then without regard to case), the environment
      // keys, the system folders.
      {"$QUILENVTEST_PROC", mzEnvSourceSystem, "proc"},
      {"$QUILENVTEST_MIXED", mzEnvSourceSystem, "mixed"},
      {"$QUILENVTEST_EMPTY", mzEnvSourceSystem, "$QUILENVTEST_EMPTY"},
      {"$ENVREG", mzEnvSourceSystem, "fromreg"},
      {"$ENVMACHINE", mzEnvSourceSystem, "sysenv"},
      {"$SystemRoot", mzEnvSourceSystem, "/"},
      {"$SYSTEMTEMP", mzEnvSourceSystem, (root / "tmp").string() + "/"},
      {"$UserAppData", mzEnvSourceSystem, (root / "config").string()},
  };
  for (const resolveCaseS& c : cases) {
    std::string expected = c.expected;
    for (size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, inst);
    EXPECT_EQ(mzEnvResolve(wide(c.text), c.sources), wide(expected)) << c.text << " with sources " << c.sources;
  }
}

TEST_F(mzEnvTreeTest, NameAndValueAreTakenExactlyAsWritten) {
  std::wstring value;
  EXPECT_TRUE(mzEnvStartEnvVariable(L"Name ", value));
  EXPECT_EQ(value, L" v");
  EXPECT_FALSE(mzEnvStartEnvVariable(L"Name", value));
  EXPECT_TRUE(mzEnvStartEnvVariable(L"A", value));
  EXPECT_EQ(value, L"x$A") << "a source gives the value unresolved";
  EXPECT_TRUE(mzEnvResolveVariable(mzEnvSourceStartEnv, L"EMPTY", value));
  EXPECT_EQ(value, L"");
  EXPECT_FALSE(mzEnvResolveVariable(mzEnvSourceStartEnv, L"NOPE", value));
}

TEST_F(mzEnvTreeTest, RegistryDataOf255BytesOrMoreIsNotFound) {
  std::wstring value;
  EXPECT_TRUE(mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Software\\TAVORIN\\PATH\\LONG126", nullptr, value));
  EXPECT_EQ(value.size(), 126u);
  EXPECT_FALSE(mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Software\\TAVORIN\\PATH\\LONG127", nullptr, value));
  EXPECT_TRUE(value.empty());
  EXPECT_FALSE(mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Software\\TAVORIN\\PATH\\NOKEY", nullptr, value));
  EXPECT_FALSE(mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Environment", L"NOVALUE", value));
}

// The climb: the nearest start.env that may be trusted is read, and only that one.
TEST(mzEnvStartEnv, ClimbSkipsFilesOthersCanWriteOrOwn) {
  const fs::path root = fs::temp_directory_path() / ("mzEnvClimb-" + std::to_string(getpid()));
  fs::remove_all(root);
  writeFile(root / "a/start.env", "[ENVIRONS]\nWHERE=a\n");
  writeFile(root / "a/b/start.env", "[ENVIRONS]\nWHERE=b\n");
  const fs::path module = root / "a/b/c/lib.so";
  fs::create_directories(module.parent_path());
  struct climbCaseS {
    const char* what;
    fs::perms perms;
    bool otherOwner;
    const wchar_t* expected;
  } cases[] = {
      {"own file", fs::perms(0644), false, L"b"},
      {"read-only", fs::perms(0400), false, L"b"},
      {"group can write", fs::perms(0664), false, L"a"},
      {"others can write", fs::perms(0646), false, L"a"},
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
    EXPECT_EQ(dir, (root / (where == L"b" ? "a/b" : "a")).wstring()) << c.what;
    if (c.otherOwner) {
      ASSERT_EQ(chown(near.c_str(), geteuid(), getegid()), 0);
    }
  }
  // Backslashes separate folders too; a folder named start.env is no file.
  fs::remove(root / "a/b/start.env");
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

TEST(mzEnvStartEnv, DirOfThisFileMayBeRedefinedByTheFile) {
  const fs::path root = fs::temp_directory_path() / ("mzEnvDir-" + std::to_string(getpid()));
  writeFile(root / "start.env", "[environs]\nDirOfThisFile=/elsewhere\n");
  mzEnvVariableListC list;
  ASSERT_TRUE(mzEnvLoadStartEnvFrom((root / "lib.so").wstring(), list));
  std::wstring dir;
  EXPECT_TRUE(list.get(L"DIROFTHISFILE", dir));
  EXPECT_EQ(dir, L"/elsewhere");
  fs::remove_all(root);
}

FILE* fileWith(const std::string& bytes) {
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

TEST(mzReadTextLine, SplitsLinesDropsCarriageReturnsAndCutsLongLines) {
  const std::string longLine = std::string(1023, 'a') + "X" + "rest";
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
    FILE* file = fileWith(c.input);
    char buffer[1024];
    std::vector<std::string> lines;
    while (mzReadTextLine(file, buffer, sizeof(buffer))) lines.emplace_back(buffer);
    EXPECT_EQ(lines, c.lines) << c.input.substr(0, 20);
    std::fclose(file);
  }
}

TEST(mzEnvReadSection, ReadsTheFirstSectionOfTheHeaderOnly) {
  FILE* file = fileWith(
      "A=before\n[environs] trailing\nA=1\n;B=no\n#C=no\n\nD\nE==x=\n [not a header]=y\n[ENVIRONS]\nA=2\n");
  mzEnvVariableListC list;
  EXPECT_TRUE(mzEnvReadSection(file, list, L"[ENVIRONS]"));
  std::fclose(file);
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"a", L"1"}, {L"e", L"=x="}, {L" [not a header]", L"y"}};
  EXPECT_EQ(list.pairs(), expected);
}

TEST(mzEnvVariableList, NamesIgnoreCaseAndEmptyValuesAreFound) {
  mzEnvVariableListC list;
  list.set(L"Path", L"1");
  list.set(L"PATH", L"2");
  list.set(L"empty", L"");
  std::wstring value = L"untouched";
  EXPECT_TRUE(list.get(L"pAtH", value));
  EXPECT_EQ(value, L"2");
  EXPECT_TRUE(list.get(L"EMPTY", value));
  EXPECT_EQ(value, L"");
  EXPECT_FALSE(list.get(L"none", value));
  EXPECT_EQ(list.pairs().size(), 2u);
}

TEST(mzEnvSetters, TakeTextsOfAnyLength) {
  const std::string longValue(5000, 'v');
  mzEnvSetExplicitA("QUILENVTEST_LONG", longValue.c_str());
  mzEnvSetOsVariableA("QUILENVTEST_OS", (longValue + "\xc3\xa4").c_str());
  mzEnvSetExplicitA(nullptr, nullptr);
  EXPECT_EQ(mzEnvResolve(L"$QUILENVTEST_LONG", mzEnvSourceExplicit), wide(longValue));
  EXPECT_EQ(mzEnvResolve(L"$QUILENVTEST_OS", mzEnvSourceOs), wide(longValue) + L"\u00e4");
}

TEST(mzEnvParseReferences, GivesTextAndNameInOrder) {
  const auto refs = mzEnvParseReferences(L"$A%B%$(C)${D}$ $");
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"$A", L"A"}, {L"%B%", L"B"}, {L"$(C)", L"C"}, {L"${D}", L"D"}, {L"$", L""}};
  ASSERT_EQ(refs.size(), expected.size());
  for (size_t i = 0; i < refs.size(); ++i) {
    EXPECT_EQ(refs[i].text, expected[i].first);
    EXPECT_EQ(refs[i].name, expected[i].second);
  }
}

}  // namespace
