// The headless desktop (window table, foreground, synthesised keys), the ATL array wrapper and the
// type information of automation objects.

#include <gtest/gtest.h>

#include <vector>

#include "cad/automation/automationObject.h"
#include "win32/atlsafe.h"
#include "win32/winuser.h"

namespace {

// The EnumThreadWindows callback. The parameter carries the address of the vector that gathers the
// handles, and a FALSE result ends the walk. The vector's whole size is what counts, so the walk
// stops at the second handle held, including handles left from an earlier run.
BOOL collect(HWND window, LPARAM parameter) {
  auto* seen = reinterpret_cast<std::vector<HWND>*>(parameter);
  seen->push_back(window);
  return seen->size() < 2;
}

TEST(EnumThreadWindows, WalksTheThreadsWindowsInOrderUntilTheCallbackStops) {
  std::vector<HWND> seen;
  EXPECT_EQ(EnumThreadWindows(GetCurrentThreadId(), &collect, reinterpret_cast<LPARAM>(&seen)), FALSE)
      << "no window";
  const HWND first = QuilWinCreateWindow(WS_VISIBLE, nullptr);
  // One window brings the vector to size 1, so the callback never stops the walk and the call
  // answers TRUE.
  EXPECT_EQ(EnumThreadWindows(GetCurrentThreadId(), &collect, reinterpret_cast<LPARAM>(&seen)), TRUE);
  const HWND owned = QuilWinCreateWindow(0, first);
  const HWND third = QuilWinCreateWindow(WS_VISIBLE, nullptr);
  // Without this the vector would still hold the handle of the run before, and the walk would stop
  // at its first window.
  seen.clear();
  EXPECT_EQ(EnumThreadWindows(GetCurrentThreadId(), &collect, reinterpret_cast<LPARAM>(&seen)), FALSE)
      << "stopped at the second";
  // The owned window is listed although it lacks WS_VISIBLE and has an owner; the third is never
  // reached.
  EXPECT_EQ(seen, (std::vector<HWND>{first, owned}));
  EXPECT_EQ(GetWindowLongW(owned, GWL_STYLE), 0);
  EXPECT_EQ(GetWindowLongW(third, GWL_STYLE), WS_VISIBLE);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), first);
  EXPECT_EQ(GetWindow(first, GW_OWNER), nullptr);
  // The owner goes first and the owned window can still be destroyed by its own call, so
  // destroying an owner does not take its windows along.
  for (HWND window : {first, owned, third}) EXPECT_EQ(QuilWinDestroyWindow(window), TRUE);
  EXPECT_EQ(IsWindow(first), FALSE);
  EXPECT_EQ(QuilWinDestroyWindow(first), FALSE);
  EXPECT_EQ(GetWindowLongW(third, GWL_STYLE), 0) << "a window that is gone";
}

TEST(SetForegroundWindow, NeedsAWindowAndInputWhileTheLockIsOn) {
  const HWND window = QuilWinCreateWindow(WS_VISIBLE, nullptr);
  QuilWinSetForegroundLock(TRUE);
  EXPECT_EQ(SetForegroundWindow(window), FALSE);
  // Nothing here turns the lock off; this one key event is what lets the next call succeed.
  keybd_event(VK_SHIFT, 0, 0, 0);
  EXPECT_EQ(SetForegroundWindow(window), TRUE) << "input lifted the lock";
  EXPECT_EQ(GetForegroundWindow(), window);
  // A null buffer of size 0 still answers the count and empties the record.
  EXPECT_EQ(QuilWinTakeKeyEvents(nullptr, 0), 1u);
  EXPECT_EQ(QuilWinTakeKeyEvents(nullptr, 0), 0u) << "the record was emptied";
  QuilWinDestroyWindow(window);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(SetForegroundWindow(window), FALSE);
}

TEST(keybd_event, TheRecordKeepsTheLatestEvents) {
  (void)QuilWinTakeKeyEvents(nullptr, 0);
  // 1030 events meet a record of 1024, so events 0 to 5 fall out; the first one kept is 6 and the
  // last is 1029 % 200 = 29.
  for (DWORD k = 0; k < 1030; ++k) keybd_event(static_cast<BYTE>(k % 200), 0, 0, 0);
  std::vector<DWORD> events(2000);
  ASSERT_EQ(QuilWinTakeKeyEvents(events.data(), 2000), 1024u);
  EXPECT_EQ(events[0], 6u) << "the six oldest were dropped";
  EXPECT_EQ(events[1023], 1029u % 200);
}

TEST(CComSafeArray, KeepsItsArrayLockedAndItsLowerBoundWhileItGrows) {
  // Two elements from index 3 occupy 3 and 4, so the one added lands at 5.
  CComSafeArray<double> array(2, 3);
  EXPECT_EQ(array.GetLowerBound(), 3);
  EXPECT_EQ(array.Add(7.5), S_OK);
  EXPECT_EQ(array.GetCount(), 3u);
  EXPECT_EQ(array.GetUpperBound(), 5);
  EXPECT_EQ(array.GetAt(5), 7.5);
  EXPECT_EQ(array.SetAt(6, 1.0), E_INVALIDARG);
  EXPECT_EQ(array.Create(1, 0), E_UNEXPECTED) << "one array at a time";
  // The missing bound is reported ahead of the lock, which would refuse this call too.
  EXPECT_EQ(SafeArrayRedim(array, nullptr), E_INVALIDARG);
  SAFEARRAYBOUND bound{1, 0};
  EXPECT_EQ(SafeArrayRedim(array, &bound), DISP_E_ARRAYISLOCKED) << "locked while the wrapper holds it";
  try {
    (void)array.GetAt(2);
    FAIL() << "below the lower bound";
  } catch (const CAtlException& error) {
    EXPECT_EQ(static_cast<HRESULT>(error), E_INVALIDARG);
  }
  SAFEARRAY* taken = array.Detach();
  EXPECT_EQ(array.GetCount(), 0u);
  EXPECT_EQ(SafeArrayRedim(taken, &bound), S_OK) << "unlocked when handed out";
  CComSafeArray<LONG> integers;
  // The refused Attach leaves the array with the caller, so the next wrapper can still take it.
  EXPECT_EQ(integers.Attach(taken), E_INVALIDARG) << "doubles are no integers";
  CComSafeArray<double> again;
  EXPECT_EQ(again.Attach(taken), S_OK);
  EXPECT_EQ(again.GetLowerBound(), 0);
}

TEST(automationObjectC, HandsOutTypeInformationWithItsGuid) {
  constexpr GUID type{0x11112222, 0x3333, 0x4444, {1, 2, 3, 4, 5, 6, 7, 8}};
  win32::automationObjectC* object = win32::automationObjectC::create();
  // Preset to a value no call here answers, so the 0 below must have been written.
  UINT count = 9;
  ASSERT_EQ(object->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(object->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  object->setTypeGuid(type);
  ASSERT_EQ(object->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(object->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
  ASSERT_EQ(object->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, type));
  // Both the ITypeInfo and its TYPEATTR count as live, and giving back the two brings the count to
  // 0. The object's second reference belongs to the type information, the first to this test.
  EXPECT_EQ(object->liveTypeInformation(), 2);
  EXPECT_EQ(object->references(), 2) << "the type information holds its object";
  info->ReleaseTypeAttr(attributes);
  info->Release();
  EXPECT_EQ(object->liveTypeInformation(), 0);
  EXPECT_EQ(object->references(), 1);
  object->Release();
}

}  // namespace
