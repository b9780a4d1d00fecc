// The folder tree, registry files, process variables and explicit values of the resolver tests,
// and the table of cases that both the local resolver and the core's resolver must answer alike.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilCadSystem/mzEnv.h"

namespace envFixture {

namespace fs = std::filesystem;

inline std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

inline void writeFile(const fs::path& path, const std::string& text, fs::perms perms = fs::perms(0644)) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

inline const std::string long126(126, 'r');
inline const std::string long127(127, 'r');
// A value that ends past the 1024-byte line buffer: cut there, its tail would define TAVORIN.
inline const std::string pathList = std::string(1014, 'p') + "XTAVORIN=/elsewhere";
// A line over the 64 KiB bound, skipped whole.
inline const std::string hugeValue(70000, 'h');

struct resolveCaseS {
  std::string text;
  uint32_t sources;
  std::string expected;
};

// The tree under root: outer/start.env, outer/inst/start.env (the one read), the registry files
// named by the registry settings, process variables, TMPDIR and XDG_CONFIG_HOME. Answers the
// file name of a module in outer/inst/bin/x86/64, from which the climb starts.
inline fs::path create(const fs::path& root) {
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
            "PATHLIST=" +
                pathList +
                "\n"
                "HUGE=" +
                hugeValue +
                "\n"
                "AFTERHUGE=read\n"
                "BINDIR=$TAVORIN/bin/$OSNAME/$OSSIZE\n"
                "no equals sign here\r\n"
                "\n"
                "[ENVIRONS_x86]\n"
                "SAME=x86\n"
                "[OTHER]\n"
                "SAME=other\n"
                "[ENVIRONS]\n"
                "SAME=second environs section\n");
  const fs::path module = root / "outer/inst/bin/x86/64/module.so";
  fs::create_directories(module.parent_path());
  writeFile(root / "HKCU.reg",
            "[Software\\TAVORIN\\PATH\\REGUSER]\n@=\"user\"\n"
            "[Software\\Wow6432Node\\TAVORIN\\PATH\\WOWONLY]\n@=\"wow\"\n"
            "[Software\\TAVORIN\\PATH\\EMPTYREG]\n@=\"\"\n"
            "[Software\\Wow6432Node\\TAVORIN\\PATH\\EMPTYREG]\n@=\"second\"\n"
            "[Software\\TAVORIN\\PATH\\LONG126]\n@=\"" +
                long126 +
                "\"\n"
                "[Software\\TAVORIN\\PATH\\LONG127]\n@=\"" +
                long127 +
                "\"\n"
                "[Software\\TAVORIN\\PATH\\REFS]\n@=\"$OSNAME/$REGMACHINE\"\n"
                "[Software\\TAVORIN\\PATH\\DWORDREG]\n@=dword:00420041\n"
                "[Environment]\n\"ENVREG\"=\"fromreg\"\n\"ENVDWORD\"=dword:00000043\n");
  writeFile(
      root / "HKLM.reg",
      "[Software\\TAVORIN\\PATH\\REGUSER]\n@=\"machine\"\n"
      "[Software\\TAVORIN\\PATH\\REGMACHINE]\n@=\"machine\"\n"
      "[SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment]\n\"ENVMACHINE\"=\"sysenv\"\n");
  setenv("QUIL_REGISTRY_USER", (root / "HKCU.reg").c_str(), 1);
  setenv("QUIL_REGISTRY_MACHINE", (root / "HKLM.reg").c_str(), 1);
  setenv("QUILENVTEST_PROC", "proc", 1);
  setenv("QuilEnvTest_Mixed", "mixed", 1);
  setenv("QUILENVTEST_EMPTY", "", 1);
  setenv("ENVREG", "", 1);  // empty: counts as not found, the registry's Environment key answers
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  return module;
}

// The name of level n of the files below: "V" and n in letters, a for 0 ("Va", "Vj", "Vba" for
// 26), since 9 is no name character.
inline std::string levelName(int n) {
  std::string letters;
  do {
    letters.insert(letters.begin(), static_cast<char>('a' + n % 26));
    n /= 26;
  } while (n > 0);
  return "V" + letters;
}

// start.env files whose values refer to each other many times over. In the first, each level is
// four references to the level below, and level 0 is first, so level n resolved is 4^n copies of
// first. In the second, each level refers to two names that both refer to the level below: twice
// the lookups a level.
inline std::string fourfoldLevels(int levels, const std::string& first) {
  std::string text = "[ENVIRONS]\n" + levelName(0) + "=" + first + "\n";
  for (int n = 1; n <= levels; ++n) {
    const std::string below = "$(" + levelName(n - 1) + ")";
    text += levelName(n) + "=" + below + below + below + below + "\n";
  }
  return text;
}
inline std::string twoWayLevels(int levels) {
  std::string text = "[ENVIRONS]\n" + levelName(0) + "=x\n";
  for (int n = 1; n <= levels; ++n) {
    const std::string level = levelName(n), below = "$(" + levelName(n - 1) + ")";
    text += level + "=$(A" + level + ")$(B" + level + ")\nA" + level + "=" + below + "\nB" + level + "=" +
            below + "\n";
  }
  return text;
}

// Removes what create set, and the tree.
inline void remove(const fs::path& root) {
  for (const char* name : {"QUILENVTEST_PROC", "QuilEnvTest_Mixed", "QUILENVTEST_EMPTY", "ENVREG",
                           "QUIL_REGISTRY_USER", "QUIL_REGISTRY_MACHINE"}) {
    unsetenv(name);
  }
  fs::remove_all(root);
}

// The explicit values the cases expect: PRIO and the empty name.
template <class SetF>
void setExplicitValues(SetF set) {
  set(L"PRIO", L"explicit");
  set(L"", L"E");
}

// The cases, with the folder of the start.env that is read in place of "@".
inline std::vector<resolveCaseS> cases(const fs::path& root) {
  const std::string inst = (root / "outer/inst").string();
  const resolveCaseS table[] = {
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
      // Lines longer than a line buffer are read whole; one over the bound is skipped whole.
      {"$PATHLIST", mzEnvSourceStartEnv, pathList},
      {"$XTAVORIN|$TAVORIN", mzEnvSourceStartEnv, "$XTAVORIN|@"},
      {"$HUGE", mzEnvSourceStartEnv, "$HUGE"},
      {"$AFTERHUGE", mzEnvSourceStartEnv, "read"},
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
      // Data other than text is taken whole as UTF-16 units: 0x00420041 is "AB".
      {"$DWORDREG", mzEnvSourceUserRegistry, "AB"},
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
  std::vector<resolveCaseS> out;
  for (resolveCaseS c : table) {
    for (size_t at; (at = c.expected.find('@')) != std::string::npos;) c.expected.replace(at, 1, inst);
    out.push_back(c);
  }
  return out;
}

}  // namespace envFixture
