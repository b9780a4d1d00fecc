#include "QuilCadSystem/coreLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "QuilCadSystem/mzEnv.h"
#include "QuilCadSystem/mzResolveText.h"
#include "quilcore/mzIResolverService.h"
#include "win32/libloader.h"
#include "win32/winuser.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in a fresh process (the loader and the start.env values exist once per process)
// that takes its start.env from a program file in the given bin folder, as a program of that
// installation would.
void startFrom(const fs::path& binFolder) { mzEnvReloadStartEnvFrom((binFolder / "program").wstring()); }

const fs::path instBin = fs::path(QUIL_INST_DIR) / "bin/x86/64";

uint64_t loads() { return win32::libraryLoadStats().loadCalls; }

// Runs body in a child process; the test passes when body answers true. Failed checks print why.
#define EXPECT_IN_FRESH_PROCESS(body) \
  EXPECT_EXIT(std::exit((body)() ? 0 : 1), ::testing::ExitedWithCode(0), "")

#define CHECK(condition)                                                 \
  do {                                                                   \
    if (!(condition)) {                                                  \
      std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
      return false;                                                      \
    }                                                                    \
  } while (0)

class coreLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(coreLoaderTest, ResolvesTwoExportsWithOneLoadAndNeverLooksUpAFilledSlot) {
  EXPECT_IN_FRESH_PROCESS([] {
    startFrom(instBin);
    CHECK(coreLoaderC::instance()->binFolder() == instBin.wstring());
    const uint64_t before = loads();
    void* resolver = nullptr;
    void* path = nullptr;
    CHECK(getCoreProcAddress("getResolverService", &resolver) && resolver);
    CHECK(getCoreProcAddress("getPathService", &path) && path);
    CHECK(loads() == before + 1);
    CHECK(win32::libraryLoadStats().lastPath == (instBin / "QuilCore.so").wstring());
    CHECK(coreLoaderC::instance()->modules().size() == 1);
    // A filled slot answers at once, whatever it holds.
    void* filled = reinterpret_cast<void*>(&loads);
    CHECK(getCoreProcAddress("noSuchExport", &filled) && filled == reinterpret_cast<void*>(&loads));
    CHECK(loadCoreLibraryProc(L"NotThere", "noSuchExport", &filled));
    CHECK(coreLoaderC::instance()->modules().size() == 1);
    // A missing export empties the slot and is looked up again next time; the library is not.
    void* missing = nullptr;
    CHECK(!getCoreProcAddress("noSuchExport", &missing) && !missing);
    CHECK(!getCoreProcAddress("noSuchExport", &missing));
    CHECK(loads() == before + 1);
    return true;
  });
}

TEST_F(coreLoaderTest, LoadWithoutExportLoadsOnEveryCallAndLeavesTheTableAlone) {
  EXPECT_IN_FRESH_PROCESS([] {
    startFrom(instBin);
    const uint64_t before = loads();
    CHECK(loadCoreLibraryProc(L"QuilCore", nullptr, nullptr));
    CHECK(loadCoreLibraryProc(L"QuilCore.so", nullptr, nullptr));
    CHECK(loads() == before + 2);
    CHECK(coreLoaderC::instance()->modules().empty());
    CHECK(!loadCoreLibraryProc(L"NotThere", nullptr, nullptr));
    CHECK(coreLoaderC::instance()->modules().empty());
    return true;
  });
}

TEST_F(coreLoaderTest, AMissingCoreIsTriedOnceAndReportedWithoutBlocking) {
  EXPECT_IN_FRESH_PROCESS([] {
    // A copy of the installation whose core library was renamed.
    const fs::path tree = fs::temp_directory_path() / ("coreLoader-" + std::to_string(getpid()));
    fs::create_directories(tree / "bin/x86/64");
    std::ofstream(tree / "start.env") << "[ENVIRONS]\nTAVORIN=$DirOfThisFile\n";
    fs::copy_file(instBin / "QuilCore.so", tree / "bin/x86/64/QuilCore.so.renamed");
    startFrom(tree / "bin/x86/64");
    win32::setMessageBoxCapture(true, true);
    const uint64_t before = loads();
    void* slot = nullptr;
    CHECK(!getCoreProcAddress("getResolverService", &slot) && !slot);
    CHECK(!getCoreProcAddress("getPathService", &slot));
    CHECK(loads() == before + 1);
    CHECK(coreLoaderC::instance()->modules().size() == 1);
    CHECK(coreLoaderC::instance()->modules().begin()->second == nullptr);
    CHECK(getResolverServiceInstance() == nullptr);
    CHECK(getResolverServiceInstance() == nullptr);
    CHECK(loads() == before + 1);
    const auto boxes = win32::takeShownMessageBoxes();
    CHECK(boxes.size() == 2);
    for (const auto& box : boxes) {
      CHECK(box.text == L"Error Load Service:getResolverService");
      CHECK(box.caption == L"Fatal QUIL Startup Error");
      CHECK(box.answer == IDOK);
    }
    fs::remove_all(tree);
    return true;
  });
}

TEST_F(coreLoaderTest, TheResolverServiceIsResolvedOnceAndKept) {
  EXPECT_IN_FRESH_PROCESS([] {
    startFrom(instBin);
    mzIResolverService* service = getResolverServiceInstance();
    CHECK(service != nullptr);
    CHECK(getResolverServiceInstance() == service);
    return true;
  });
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
