#include "QuilCadSystem/coreLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "QuilCadSystem/mzEnv.h"
#include "QuilCadSystem/mzSourceLocation.h"
#include "freshProcess.h"
#include "win32/libloader.h"
#include "win32/winuser.h"

namespace fs = std::filesystem;

namespace {

// The loader comes into being while the program starts (the first service use), so each test
// runs in a fresh process that inherits TAVORIN from the test, as a program started for an
// installation does.
const fs::path instBin = fs::path(QUIL_INST_DIR) / "bin/x86/64";
const fs::path renamedTree = fs::path(QUIL_TEST_BIN_DIR) / "renamedCore";

// Writes a failed condition with the place of its check.
void reportFailed(const char* condition, mzSourceLocation where = mzSourceLocation::current()) {
  std::fprintf(stderr, "%s:%u: %s\n", where.file_name(), static_cast<unsigned>(where.line()), condition);
}

#define CHECK(condition)        \
  do {                          \
    if (!(condition)) {         \
      reportFailed(#condition); \
      return false;             \
    }                           \
  } while (0)

TEST(coreLoaderC, ResolvesTwoExportsWithOneLoadAndNeverLooksUpAFilledSlot) {
  expectInFreshProcess(QUIL_INST_DIR, [] {
    CHECK(coreLoaderC::instance()->binFolder() == instBin.wstring());
    void* resolver = nullptr;
    void* path = nullptr;
    CHECK(getCoreProcAddress("getResolverService", &resolver) && resolver);
    CHECK(getCoreProcAddress("getPathService", &path) && path);
    CHECK(loadsOf(instBin / "QuilCore.so") == 1);
    CHECK(coreLoaderC::instance()->modules().count(L"QuilCore") == 1);
    const uint64_t before = win32::libraryLoadStats().loadCalls;
    const size_t libraries = coreLoaderC::instance()->modules().size();
    // A filled slot answers at once, whatever it holds.
    void* filled = reinterpret_cast<void*>(&loadsOf);
    CHECK(getCoreProcAddress("noSuchExport", &filled) && filled == reinterpret_cast<void*>(&loadsOf));
    CHECK(loadCoreLibraryProc(L"NotThere", "noSuchExport", &filled));
    CHECK(coreLoaderC::instance()->modules().size() == libraries);
    // A missing export empties the slot and is looked up again next time; the library is not.
    void* missing = nullptr;
    CHECK(!getCoreProcAddress("noSuchExport", &missing) && !missing);
    CHECK(!getCoreProcAddress("noSuchExport", &missing));
    CHECK(win32::libraryLoadStats().loadCalls == before);
    return true;
  });
}

TEST(coreLoaderC, LoadWithoutExportLoadsOnEveryCallAndLeavesTheTableAlone) {
  expectInFreshProcess(QUIL_INST_DIR, [] {
    const auto table = coreLoaderC::instance()->modules();
    const uint64_t before = loadsOf(instBin / "QuilCore.so");
    CHECK(loadCoreLibraryProc(L"QuilCore", nullptr, nullptr));
    CHECK(loadCoreLibraryProc(L"QuilCore.so", nullptr, nullptr));
    CHECK(loadsOf(instBin / "QuilCore.so") == before + 2);
    CHECK(!loadCoreLibraryProc(L"NotThere", nullptr, nullptr));
    CHECK(coreLoaderC::instance()->modules() == table);
    return true;
  });
}

// The loader answers that the core is missing and shows nothing: the service slots report it
// (QuilCore/loader/tests/mzResolveText_test.cpp).
TEST(coreLoaderC, AMissingCoreIsTriedOnce) {
  // A copy of the installation whose core library was renamed.
  fs::create_directories(renamedTree / "bin/x86/64");
  fs::copy_file(instBin / "QuilCore.so", renamedTree / "bin/x86/64/QuilCore.so.renamed",
                fs::copy_options::overwrite_existing);
  expectInFreshProcess(renamedTree, [] {
    win32::setMessageBoxCapture(true, true);
    void* slot = nullptr;
    CHECK(!getCoreProcAddress("getResolverService", &slot) && !slot);
    CHECK(!getCoreProcAddress("getPathService", &slot));
    CHECK(loadsOf(renamedTree / "bin/x86/64/QuilCore.so") == 1);
    CHECK(coreLoaderC::instance()->modules().at(L"QuilCore") == nullptr);
    CHECK(win32::takeShownMessageBoxes().empty());
    return true;
  });
}

TEST(coreLoaderC, TheInstallationTreeNamesItselfInItsStartEnv) {
  mzEnvVariableListC list;
  ASSERT_TRUE(mzEnvLoadStartEnvFrom((instBin / "program").wstring(), list));
  std::wstring tavorin;
  ASSERT_TRUE(list.get(L"TAVORIN", tavorin));
  EXPECT_EQ(tavorin, L"$DirOfThisFile");
  std::wstring dir;
  ASSERT_TRUE(list.get(L"DirOfThisFile", dir));
  EXPECT_EQ(dir, fs::path(QUIL_INST_DIR).wstring());
}

TEST(coreLoader, AppendsTheModuleSuffixUnlessTheNameEndsInIt) {
  coreLoaderC loader;
  const std::wstring bin = loader.binFolder();
  const struct {
    const wchar_t* name;
    std::wstring file;
  } cases[] = {
      {L"QuilCore", L"QuilCore.so"},
      {L"QuilCore.so", L"QuilCore.so"},
      {L"QuilCore.SO", L"QuilCore.SO.so"},
      {L"a.so.so", L"a.so.so.so"},  // the first ".so" does not stand at the end
      {L"lib.sox", L"lib.sox.so"},
      {L"sub\\QuilMetaApi", L"sub/QuilMetaApi.so"},
      {L"", L".so"},
  };
  for (const auto& c : cases) EXPECT_EQ(loader.libraryPath(c.name), bin + L"/" + c.file) << c.name;
}

TEST(showFatalStartupError, WritesTheBoxAndAnswersAtOnce) {
  win32::setMessageBoxCapture(true, true);
  showFatalStartupError("Error Load Service:getPathService");
  const auto boxes = win32::takeShownMessageBoxes();
  win32::setMessageBoxCapture(false);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Fatal QUIL Startup Error");
  EXPECT_EQ(boxes[0].text, L"Error Load Service:getPathService");
  EXPECT_EQ(boxes[0].type & 0xF, MB_OK);
  EXPECT_EQ(boxes[0].answer, IDOK);
}

}  // namespace
