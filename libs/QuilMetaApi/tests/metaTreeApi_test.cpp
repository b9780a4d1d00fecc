// getMetaTreeApi: finds the store in the installation tree, or reports the missing export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "QuilCadSystem/coreLoader.h"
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
    if (box.text != L"Error Load Service:getIMetaTreeApi" || box.caption != L"Fatal QUIL Startup Error") return false;
  }
  return true;
}

}  // namespace

TEST(getMetaTreeApi, WithoutTheLibraryAnswersNullAndShowsTheErrorEachTime) {
  EXPECT_EXIT(std::exit(reportsMissingStoreOnEveryCall() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(getMetaTreeApi, LoadsTheStoreFromTheInstallationOnceAndKeepsIt) {
  setenv("TAVORIN", QUIL_INST_DIR, 1);
  if (coreLoaderC::instance()->binFolder().find(L'$') != std::wstring::npos) {
    GTEST_SKIP() << "the installation variables are not resolved yet";
  }
  win32::setMessageBoxCapture(true, true);
  IMetaTreeApi* api = getMetaTreeApi();
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(getMetaTreeApi(), api);
  EXPECT_TRUE(win32::takeShownMessageBoxes().empty());
  metaTreePtrT root = nullptr;
  ASSERT_EQ(api->parseString("A(1)", &root), 0u);
  std::string text;
  ASSERT_EQ(api->writeString(root, &text, 1, 0), 0u);
  EXPECT_EQ(text, "A(1)");
  EXPECT_EQ(api->releaseNode(root), 0u);
}
