#include "QuilCore/loader/mzResolveText.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

// The control interface of the core's resolver; null without the core.
const quilcoreResolverControlS* coreResolverControl() {
  void* control = nullptr;
  if (!getCoreProcAddress("quilcoreResolverControl", &control)) return nullptr;
  return reinterpret_cast<quilcoreResolverControlF>(control)();
}

// The core's resolver and the local one answer every case of the table alike. In a fresh process
// started for the installation tree, both resolvers are pointed at the fixture.
bool coreAndLocalResolverAgree() {
  const quilcoreResolverControlS* core = coreResolverControl();
  if (!core) return false;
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

// Which start.env the core reads: the one of the climb from its own folder, else the nearest one
// it may trust from the module a test names, with either separator, and from a network name no
// higher than its share. A line over the bound inside a section read is reported on standard error.
bool coreClimbsToTheStartEnvItMayTrust() {
  const quilcoreResolverControlS* core = coreResolverControl();
  if (!core) return false;
  bool ok = true;
  auto check = [&ok](const char* what, const std::wstring& got, const std::wstring& expected) {
    if (got == expected) return;
    std::fprintf(stderr, "%s: \"%ls\", expected \"%ls\"\n", what, got.c_str(), expected.c_str());
    ok = false;
  };
  auto found = [] {
    return mzResolveText(mzComStringC(L"$WHERE|$DirOfThisFile"), mzEnvSourceStartEnv).toStdWString();
  };

  core->reset();
  check("own folder", mzResolveText(mzComStringC(L"$TAVORIN"), mzEnvSourceStartEnv).toStdWString(),
        envFixture::wide(QUIL_INST_DIR));

  const fs::path root = fs::temp_directory_path() / ("mzResolveTextClimb-" + std::to_string(getpid()));
  fs::remove_all(root);
  envFixture::writeFile(root / "a/start.env", "[ENVIRONS]\nWHERE=a\n");
  const fs::path near = root / "a/b/start.env";
  const fs::path module = root / "a/b/c/lib.so";
  fs::create_directories(module.parent_path());
  std::wstring backslashed = module.wstring();
  std::replace(backslashed.begin(), backslashed.end(), L'/', L'\\');
  const std::wstring inA = L"a|" + (root / "a").wstring(), inB = L"b|" + (root / "a/b").wstring();
  struct climbCaseS {
    const char* what;
    fs::perms perms;
    bool otherOwner;
    bool backslashes;
    std::wstring expected;
  } cases[] = {
      {"own file", fs::perms(0644), false, false, inB},
      {"read-only", fs::perms(0400), false, false, inB},
      {"group can write", fs::perms(0664), false, false, inA},
      {"others can write", fs::perms(0646), false, false, inA},
      {"other owner", fs::perms(0644), true, false, inA},
      {"backslashes", fs::perms(0644), false, true, inB},
  };
  for (const climbCaseS& c : cases) {
    if (c.otherOwner && geteuid() != 0) continue;  // only root can give a file away
    envFixture::writeFile(near, "[ENVIRONS]\nWHERE=b\n", c.perms);
    if (c.otherOwner && chown(near.c_str(), 65534, 65534) != 0) return false;
    core->reloadStartEnvFrom(c.backslashes ? backslashed.c_str() : module.wstring().c_str());
    check(c.what, found(), c.expected);
    fs::remove(near);
  }
  fs::create_directories(near);
  core->reloadStartEnvFrom(module.wstring().c_str());
  check("a folder named start.env", found(), inA);

  const fs::path server = root / "\\\\server";
  envFixture::writeFile(server / "start.env", "[ENVIRONS]\nWHERE=server\n");
  envFixture::writeFile(server / "share/start.env", "[ENVIRONS]\nWHERE=share\n");
  fs::create_directories(server / "share/dir/sub");
  const fs::path saved = fs::current_path();
  fs::current_path(root);
  core->reloadStartEnvFrom(L"\\\\server\\share\\dir\\sub\\lib.so");
  check("network name", found(), L"share|\\\\server/share");
  fs::remove(server / "share/start.env");
  core->reloadStartEnvFrom(L"\\\\server\\share\\dir\\sub\\lib.so");
  check("network name without a file in the share", found(), L"$WHERE|$DirOfThisFile");
  fs::current_path(saved);

  const std::string huge(70000, 'h');
  envFixture::writeFile(root / "long/start.env",
                        "[ENVIRONS]\nHUGE=" + huge + "\nWHERE=long\n[OTHER]\nOTHER=" + huge + "\n");
  testing::internal::CaptureStderr();
  core->reloadStartEnvFrom((root / "long/lib.so").wstring().c_str());
  const std::string said = testing::internal::GetCapturedStderr();
  check("long lines", found(), L"long|" + (root / "long").wstring());
  check("long line report", envFixture::wide(said),
        L"start.env: line 2 is longer than 65536 bytes and is skipped\n");

  core->reset();
  fs::remove_all(root);
  return ok;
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

TEST(mzResolveText, TheCoreClimbsToTheStartEnvItMayTrust) {
  expectInFreshProcess(QUIL_INST_DIR, &coreClimbsToTheStartEnvItMayTrust);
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
