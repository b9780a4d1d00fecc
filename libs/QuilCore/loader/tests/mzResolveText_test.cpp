#include "QuilCore/loader/mzResolveText.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "QuilCadSystem/coreLoader.h"
#include "QuilCadSystem/mzEnv.h"
#include "QuilCadSystem/tests/envFixture.h"
#include "QuilCadSystem/tests/freshProcess.h"
#include "QuilCore/loader/mzComString.h"
#include "quilcore/mzIResolverService.h"
#include "quilcore/quilcoreResolverControl.h"
#include "win32/winuser.h"

namespace fs = std::filesystem;

namespace {

const fs::path instBin = fs::path(QUIL_INST_DIR) / "bin/x86/64";
const fs::path renamedTree = fs::path(QUIL_TEST_BIN_DIR) / "renamedCore";

// The core's resolver and the local one answer every case of the table alike. In a fresh process
// started for the installation tree, both resolvers are pointed at the fixture.
bool coreAndLocalResolverAgree() {
  void* control = nullptr;
  if (!getCoreProcAddress("quilcoreResolverControl", &control)) return false;
  const quilcoreResolverControlS* core = reinterpret_cast<quilcoreResolverControlF>(control)();
  const fs::path root = fs::temp_directory_path() / ("mzResolveText-" + std::to_string(getpid()));
  const fs::path module = envFixture::create(root);
  envFixture::setExplicitValues(&mzEnvSetExplicit);
  envFixture::setExplicitValues(
      [core](const wchar_t* name, const wchar_t* value) { core->setExplicit(name, value); });
  mzEnvReloadStartEnvFrom(module.wstring());
  core->reloadStartEnvFrom(module.wstring().c_str());
  win32::setMessageBoxCapture(true, true);
  bool agree = true;
  for (const envFixture::resolveCaseS& c : envFixture::cases(root)) {
    const std::wstring text = envFixture::wide(c.text);
    const std::wstring byCore = mzResolveText(mzComStringC(text.c_str()), c.sources).toStdWString();
    const std::wstring local = mzEnvResolve(text, c.sources);
    if (byCore != local || local != envFixture::wide(c.expected)) {
      std::fprintf(stderr, "%s with sources %u: core \"%ls\", local \"%ls\"\n", c.text.c_str(), c.sources,
                   byCore.c_str(), local.c_str());
      agree = false;
    }
  }
  core->reset();
  envFixture::remove(root);
  return agree && win32::takeShownMessageBoxes().empty();
}

// Without the core the text comes back unchanged and the missing service is reported each time.
bool withoutTheCoreTheTextStays() {
  win32::setMessageBoxCapture(true, true);
  // Without the core the built-in string service holds the text; it converts to code units.
  const bool same = mzResolveText(mzComStringC(L"$TAVORIN/x"), 63).toUtf16() == u"$TAVORIN/x" &&
                    mzResolveText(mzComStringC(L"$OSNAME"), 63).toUtf16() == u"$OSNAME";
  const auto boxes = win32::takeShownMessageBoxes();
  size_t reported = 0;
  for (const auto& box : boxes) reported += box.text == L"Error Load Service:getResolverService";
  return same && reported == 2;
}

// The slot finds the core missing each time it is asked, the core loader tries to load it once,
// and each miss is reported in the start-up box, which answers at once.
bool aMissingCoreIsTriedOnceAndReportedWithoutBlocking() {
  win32::setMessageBoxCapture(true, true);
  if (getResolverServiceInstance() != nullptr || getResolverServiceInstance() != nullptr) return false;
  if (loadsOf(renamedTree / "bin/x86/64/QuilCore.so") != 1) return false;
  size_t reported = 0;
  for (const auto& box : win32::takeShownMessageBoxes()) {
    if (box.text != L"Error Load Service:getResolverService") continue;
    if (box.caption != L"Fatal QUIL Startup Error" || box.answer != IDOK) return false;
    ++reported;
  }
  return reported == 2;
}

// Resolved once, the slot keeps the service.
bool theResolverServiceIsResolvedOnceAndKept() {
  mzIResolverService* service = getResolverServiceInstance();
  return service != nullptr && getResolverServiceInstance() == service;
}

TEST(mzResolveText, GivesTheSameResultsAsTheLocalResolver) {
  expectInFreshProcess(QUIL_INST_DIR, &coreAndLocalResolverAgree);
}

TEST(mzResolveText, WithoutTheCoreAnswersTheTextUnchanged) {
  expectInFreshProcess("/nonexistent-installation", &withoutTheCoreTheTextStays);
}

TEST(getResolverServiceInstance, AMissingCoreIsTriedOnceAndReportedWithoutBlocking) {
  // A copy of the installation whose core library was renamed.
  fs::create_directories(renamedTree / "bin/x86/64");
  fs::copy_file(instBin / "QuilCore.so", renamedTree / "bin/x86/64/QuilCore.so.renamed",
                fs::copy_options::overwrite_existing);
  expectInFreshProcess(renamedTree, &aMissingCoreIsTriedOnceAndReportedWithoutBlocking);
}

TEST(getResolverServiceInstance, TheResolverServiceIsResolvedOnceAndKept) {
  expectInFreshProcess(QUIL_INST_DIR, &theResolverServiceIsResolvedOnceAndKept);
}

}  // namespace
