// getMetaTreeApi: finds the store in the installation tree, or reports the missing export.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <string>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "win32/winuser.h"

namespace {

bool reportsMissingStoreOnEveryCall() {
  setenv("TAVORIN", "/nonexistent-installation", 1);
  win32::setMessageBoxCapture(true, true);
  if (getMetaTreeApi() != nullptr || getMetaTreeApi() != nullptr) return false;
  auto boxes = win32::takeShownMessageBoxes();
  if (boxes.size() != 2) return false;
  for (auto& box : boxes) {
    if (box.text != L"Error Load Service:getIMetaTreeApi" || box.caption != L"Fatal QUIL Startup Error")
      return false;
  }
  return true;
}

}  // namespace

// The program itself starts with TAVORIN set; the child is a fresh run of it with a TAVORIN that
// leads nowhere.
TEST(getMetaTreeApi, WithoutTheLibraryAnswersNullAndShowsTheErrorEachTime) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* kept = std::getenv("TAVORIN");
  const std::string saved = kept ? kept : "";
  setenv("TAVORIN", "/nonexistent-installation", 1);
  EXPECT_EXIT(std::exit(reportsMissingStoreOnEveryCall() ? 0 : 1), testing::ExitedWithCode(0), "");
  if (kept) setenv("TAVORIN", saved.c_str(), 1);
}

// The core loader resolves its folder while the program starts, so the check runs in a fresh
// process (the death test's re-run of this program) that inherits TAVORIN.
bool loadsTheStoreOnceAndSharesTheVariantService() {
  win32::setMessageBoxCapture(true, true);
  IMetaTreeApi* api = getMetaTreeApi();
  if (!api || getMetaTreeApi() != api || !win32::takeShownMessageBoxes().empty()) return false;
  metaTreePtrT root = nullptr;
  if (api->parseString("A(1 #V(\"v\"))", &root) != 0) return false;
  std::string text;
  if (api->writeString(root, &text, 1, 0) != 0 || text != "A(1 #V(\"v\"))") return false;
  // A variant of the system's variant client goes into the store and comes back as the same
  // service's value.
  metaTreePtrT node = nullptr;
  if (api->newEmptyNode(&node) != 0) return false;
  mzComVariantC mine(int32_t{12});
  if (api->setVariant(node, mine.handle()) != 0) return false;
  text.clear();
  if (api->writeString(node, &text, 1, 0) != 0 || text != "#V(12)") return false;
  metaVariantT got = nullptr;
  if (api->getVariant(node, &got) != 0 || !got) return false;
  mzComVariantC back(static_cast<mzVariantH>(got));
  int32_t value = 0;
  if (back.getExt(value) != 0 || value != 12 || !(back == mine)) return false;
  return api->releaseNode(node) == 0 && api->releaseNode(root) == 0;
}

TEST(getMetaTreeApi, LoadsTheStoreFromTheInstallationOnceAndKeepsIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("TAVORIN", QUIL_INST_DIR, 1);
  EXPECT_EXIT(std::exit(loadsTheStoreOnceAndSharesTheVariantService() ? 0 : 1), testing::ExitedWithCode(0),
              "");
  unsetenv("TAVORIN");
}

// After the module-wide cleanups have unloaded the installation's libraries (as at the end of a
// library's life), the store and the engine are not called through stale addresses: a late
// getMetaTreeApi loads the store afresh, and mzComGetEngine attaches afresh or answers 1.
bool lateCallsAfterTheCleanupsAreSafe() {
  win32::setMessageBoxCapture(true, true);
  const std::string store = std::string(QUIL_INST_DIR) + "/bin/x86/64/QuilMetaApi.so";
  IMetaTreeApi* before = getMetaTreeApi();
  if (!before) return false;
  {
    mzComPtrT<mzIComEngine> engine;
    if (mzComGetEngine(engine) != 0 || !engine.isValid()) return false;
  }
  mzRunGlobalCleanupAll();
  if (dlopen(store.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr) return false;  // really unloaded
  IMetaTreeApi* after = getMetaTreeApi();
  if (!after) return false;
  metaTreePtrT root = nullptr;
  if (after->parseString("B(2)", &root) != 0 || after->releaseNode(root) != 0) return false;
  mzComPtrT<mzIComEngine> engine;
  const unsigned status = mzComGetEngine(engine);
  if (status == 0 ? !engine.isValid() : status != 1) return false;
  return win32::takeShownMessageBoxes().empty();
}

TEST(getMetaTreeApi, ACallAfterTheCleanupsUnloadedTheLibrariesLoadsAfreshInsteadOfCrashing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("TAVORIN", QUIL_INST_DIR, 1);
  // _exit: the core stand-in's engine is never destroyed (modules release it from their own
  // unload), so once its library is unmapped the leak checker at exit would count it.
  EXPECT_EXIT(_exit(lateCallsAfterTheCleanupsAreSafe() ? 0 : 1), testing::ExitedWithCode(0), "");
  unsetenv("TAVORIN");
}
