// Window, type, running-object-table and debugger helpers against the Windows stand-in.

#include "QuilCadWin/comWindows.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "cad/automation/automationObject.h"
#include "cadWinTestSupport.h"

namespace {

using namespace QuilCadWin;

// The windows a test creates on its thread, destroyed at its end.
class windowsTest : public ::testing::Test {
 protected:
  // The foreground lock and the recorded key events are not tied to a window, so they are reset
  // here for the next test. A test that destroys a window itself must also take it out of
  // windows_, or it is destroyed twice.
  void TearDown() override {
    for (HWND window : windows_) QuilWinDestroyWindow(window);
    QuilWinSetForegroundLock(FALSE);
    (void)QuilWinTakeKeyEvents(nullptr, 0);
  }
  HWND window(LONG style, HWND owner = nullptr) {
    windows_.push_back(QuilWinCreateWindow(style, owner));
    return windows_.back();
  }
  std::vector<HWND> windows_;
};

TEST_F(windowsTest, TheMainWindowIsTheFirstVisibleOneWithoutOwner) {
  EXPECT_EQ(getApplicationMainWindow(), nullptr) << "a thread without windows";
  const HWND hidden = window(0);
  EXPECT_EQ(getApplicationMainWindow(), nullptr) << "hidden windows are never chosen";
  const HWND main = window(WS_VISIBLE);
  (void)window(WS_VISIBLE, main);
  const HWND second = window(WS_VISIBLE);
  // Creation order is hidden, main, the window owned by main, second. The first fails on
  // visibility, so main is the first to pass both conditions.
  EXPECT_EQ(getApplicationMainWindow(), main);
  QuilWinDestroyWindow(main);
  // Index 1 is main, behind hidden at index 0; TearDown must not destroy it again.
  windows_.erase(windows_.begin() + 1);
  EXPECT_EQ(getApplicationMainWindow(), second) << "the owned window before it is passed over";
  (void)hidden;
  // second is still visible on the test's thread, but the new thread has created no window of its
  // own.
  std::thread([] {
    EXPECT_EQ(getApplicationMainWindow(), nullptr) << "only the calling thread's windows";
  }).join();
}

TEST_F(windowsTest, TakingTheForegroundSendsShiftFirst) {
  const HWND main = window(WS_VISIBLE);
  QuilWinSetForegroundLock(TRUE);
  // Proves that the lock is in force: the plain call fails, so the success further down must come
  // from the key input sent before it.
  EXPECT_EQ(SetForegroundWindow(main), FALSE) << "the stand-in's foreground lock holds without input";
  EXPECT_FALSE(setApplicationForegroundWindow(nullptr));
  EXPECT_EQ(QuilWinTakeKeyEvents(nullptr, 0), 0u) << "nothing is sent for a null window";
  EXPECT_TRUE(setApplicationForegroundWindow(main));
  EXPECT_EQ(GetForegroundWindow(), main);
  DWORD events[4] = {};
  ASSERT_EQ(QuilWinTakeKeyEvents(events, 4), 2u);
  EXPECT_EQ(events[0], DWORD{VK_SHIFT}) << "Shift down";
  // An entry holds the key in its low byte and the flags from bit 8 up: VK_SHIFT 0x10 with
  // KEYEVENTF_KEYUP 0x2 gives 0x210.
  EXPECT_EQ(events[1], VK_SHIFT | (KEYEVENTF_KEYUP << 8)) << "Shift up";
  QuilWinDestroyWindow(main);
  windows_.clear();
  EXPECT_FALSE(setApplicationForegroundWindow(main)) << "a window that is gone";
}

constexpr GUID assemblyType{0x00C6BF00, 0x483B, 0x11CE, {0x95, 0x1A, 0x08, 0x00, 0x36, 0x01, 0xBE, 0x52}};
constexpr GUID partType{0x213A04B0, 0x815B, 0x4ADE, {0x97, 0xD6, 0x85, 0x9B, 0xDA, 0x68, 0x34, 0x13}};

TEST(TestObjectGUIDCOM, ComparesTheGuidOfTheTypeInformationAndReleasesIt) {
  EXPECT_FALSE(TestObjectGUIDCOM(nullptr, assemblyType));
  // No setTypeGuid call is made on this object, so there is no type information to compare and the
  // answer is false, not an error.
  win32::automationObjectC* untyped = win32::automationObjectC::create();
  EXPECT_FALSE(TestObjectGUIDCOM(untyped, assemblyType)) << "no type information";
  untyped->Release();

  win32::automationObjectC* document = win32::automationObjectC::create();
  document->setTypeGuid(assemblyType);
  EXPECT_TRUE(TestObjectGUIDCOM(document, assemblyType));
  EXPECT_FALSE(TestObjectGUIDCOM(document, partType));
  GUID lastByte = assemblyType;
  // Flips the lowest bit of the last byte, 0x52 to 0x53, so a comparison that stopped one byte
  // early would still match.
  lastByte.Data4[7] ^= 1;
  EXPECT_FALSE(TestObjectGUIDCOM(document, lastByte)) << "all 16 bytes count";
  // Checked after one match and two mismatches, so neither outcome may leave type information or a
  // reference behind.
  EXPECT_EQ(document->liveTypeInformation(), 0) << "type information and attributes released";
  EXPECT_EQ(document->references(), 1);
  document->Release();
}

constexpr CLSID linkClass{0x6A3C1F20, 0x7B41, 0x4C59, {0x8E, 0x01, 0x2F, 0x33, 0x44, 0x55, 0x66, 0x77}};

TEST(RegisterWithROT, PublishesUnderTheClassMonikerAndRevokes) {
  logCaptureC log;
  DWORD cookie = 0;
  win32::automationObjectC* link = win32::automationObjectC::create();
  // Must come before CoInitialize. This failure writes the first of the two messages expected at
  // the end.
  EXPECT_FALSE(RegisterWithROT(link, ROTFLAGS_REGISTRATIONKEEPSALIVE, linkClass, cookie))
      << "no table without COM on the thread";
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  ASSERT_TRUE(RegisterWithROT(link, ROTFLAGS_REGISTRATIONKEEPSALIVE, linkClass, cookie));
  IUnknown* found = nullptr;
  ASSERT_EQ(GetActiveObject(linkClass, nullptr, &found), S_OK) << "found as an object of its class";
  EXPECT_EQ(found, static_cast<IUnknown*>(link));
  found->Release();
  // The cookie of the successful registration is passed in again. The refused call must leave it
  // unchanged, because the next line revokes with it.
  EXPECT_FALSE(RegisterWithROT(nullptr, 0, linkClass, cookie)) << "the table refuses a null object";
  EXPECT_TRUE(revokeFromROT(cookie));
  EXPECT_FALSE(revokeFromROT(cookie)) << "revoked already";
  EXPECT_EQ(GetActiveObject(linkClass, nullptr, &found), MK_E_UNAVAILABLE);
  // ROTFLAGS_REGISTRATIONKEEPSALIVE makes the table hold a reference of its own; a count of 1
  // shows that the revocation gave it back.
  EXPECT_EQ(link->references(), 1);
  CoUninitialize();
  EXPECT_FALSE(revokeFromROT(cookie)) << "no table without COM";
  link->Release();
  // Just the two failed registrations leave a message; the failed revocations answer false
  // silently.
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"RegisterWithROT: Error, cant get ROT",
                                                      "RegisterWithROT: Error, cannot register"}));
}

TEST(debugOutput, WritesTheTextToStandardError) {
  ::testing::internal::CaptureStderr();
  // A null text adds nothing: the captured output is exactly the text of the second call.
  debugOutput(nullptr);
  debugOutput(L"part \u00e4 placed\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "part \u00e4 placed\n");
}

TEST(variantToString, ConvertsScalarsAndRaisesTheConversionErrorForOthers) {
  struct caseS {
    const char* why;
    _variant_t value;
    const char* text;
  };
  const caseS cases[] = {
      {"a text as it is", _variant_t(_bstr_t(u"Steel \u00e4")), "Steel \u00e4"},
      {"an integer", _variant_t(42L), "42"},
      {"a number", _variant_t(2.5), "2.5"},
      {"empty", _variant_t(), ""},
  };
  for (const caseS& c : cases) EXPECT_EQ(variantToString(c.value).toUtf8(), c.text) << c.why;
  // An object without a value does not convert: the status of the conversion leaves.
  win32::automationObjectC* object = win32::automationObjectC::create();
  // The false takes over the reference from create() without adding one, so the destructor of held
  // releases the object and no Release follows here.
  _variant_t held(static_cast<IDispatch*>(object), false);
  // Starts as success, so the final check holds only if a _com_error was caught.
  HRESULT raised = S_OK;
  try {
    (void)variantToString(held);
  } catch (const _com_error& error) {
    raised = error.Error();
  }
  EXPECT_TRUE(FAILED(raised));
}

}  // namespace
