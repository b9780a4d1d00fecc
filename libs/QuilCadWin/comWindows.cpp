/*
 * Wraps Win32 window calls, the running object table and VARIANT conversion for the CAD links.
 * RegisterWithROT and revokeFromROT form a pair joined by the cookie, which the caller keeps in
 * between. runningObjectOf goes the other way, from a program identifier to a class id to a
 * running object. Plain refusals come back as false or null, while runningObjectOf and
 * variantToString raise _com_error for the failures they do not treat as an ordinary answer.
 */
#include "QuilCadWin/comWindows.h"

#include <cstring>
#include <string>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"
#include "win32/objbase.h"

namespace QuilCadWin {

namespace {

// EnumThreadWindows callback: TRUE asks for the next window and FALSE ends the enumeration, so the
// first match is the one stored and later windows cannot overwrite it.
BOOL takeMainWindow(HWND window, LPARAM parameter) {
  if ((GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) == 0 || GetWindow(window, GW_OWNER)) return TRUE;
  *reinterpret_cast<HWND*>(parameter) = window;
  return FALSE;
}

// Releases a COM interface pointer on every way out.
template <class I>
struct releaseOnExitT {
  // A reference to the caller's variable, not a copy: the guard is set up while the pointer is
  // still null and sees the value that a later call stores there.
  I*& pointer;
  ~releaseOnExitT() {
    if (pointer) pointer->Release();
  }
};

}  // namespace

bool setApplicationForegroundWindow(HWND window) {
  return mzComTraceOperation("setApplicationForegroundWindow(hwnd)", [&] {
    if (!window) return false;
    keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    return SetForegroundWindow(window) != FALSE;
  });
}

HWND getApplicationMainWindow() {
  return mzComTraceOperation("getApplicationMainWindow()", [] {
    // Stays null when no window matches. The enumeration's own answer is ignored because it is
    // also FALSE when the callback stops at a match.
    HWND found = nullptr;
    (void)EnumThreadWindows(GetCurrentThreadId(), &takeMainWindow, reinterpret_cast<LPARAM>(&found));
    return found;
  });
}

bool TestObjectGUIDCOM(IDispatch* object, REFGUID guid) {
  return mzComTraceOperation("TestObjectGUIDCOM", [&] {
    if (!object) return false;
    ITypeInfo* info = nullptr;
    releaseOnExitT<ITypeInfo> releaseInfo{info};
    if (FAILED(object->GetTypeInfo(0, 0, &info)) || !info) return false;
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes)) || !attributes) return false;
    // Compared before ReleaseTypeAttr, since the attributes belong to the type information and may
    // not be read afterwards.
    const bool same = std::memcmp(&attributes->guid, &guid, sizeof(GUID)) == 0;
    info->ReleaseTypeAttr(attributes);
    return same;
  });
}

bool RegisterWithROT(IUnknown* object, DWORD flags, REFCLSID classId, DWORD& cookie) {
  return mzComTraceOperation("RegisterWithROT", [&] {
    IRunningObjectTable* table = nullptr;
    releaseOnExitT<IRunningObjectTable> releaseTable{table};
    if (FAILED(GetRunningObjectTable(0, &table)) || !table) {
      mzLogMessage("RegisterWithROT: Error, cant get ROT");
      return false;
    }
    IMoniker* moniker = nullptr;
    releaseOnExitT<IMoniker> releaseMoniker{moniker};
    LPOLESTR classText = nullptr;
    HRESULT made = StringFromCLSID(classId, &classText);
    if (SUCCEEDED(made)) made = CreateItemMoniker(u"!", classText, &moniker);
    // Runs whether or not the moniker was made; CoTaskMemFree accepts the null left by a failed
    // StringFromCLSID.
    CoTaskMemFree(classText);
    if (FAILED(made) || !moniker) {
      mzLogMessage("RegisterWithROT: Error, cannot create moniker");
      return false;
    }
    if (FAILED(table->Register(flags, object, moniker, &cookie))) {
      mzLogMessage("RegisterWithROT: Error, cannot register");
      return false;
    }
    return true;
  });
}

bool revokeFromROT(DWORD cookie) {
  IRunningObjectTable* table = nullptr;
  if (FAILED(GetRunningObjectTable(0, &table)) || !table) return false;
  const bool revoked = table->Revoke(cookie) == S_OK;
  table->Release();
  return revoked;
}

void* runningObjectOf(const char16_t* progId, REFIID iid) {
  CLSID classId{};
  if (FAILED(CLSIDFromProgID(progId, &classId))) return nullptr;
  IUnknown* running = nullptr;
  if (FAILED(GetActiveObject(classId, nullptr, &running)) || !running) return nullptr;
  void* object = nullptr;
  const HRESULT status = running->QueryInterface(iid, &object);
  // The queried interface carries its own reference, so the first one is dropped before the status
  // is looked at, and no outcome leaks it.
  running->Release();
  if (status == E_NOINTERFACE) return nullptr;
  if (FAILED(status)) _com_issue_error(status);
  return object;
}

void debugOutput(const wchar_t* text) {
  if (!text) return;
  const std::string local = mzComStringC(text).toLocal8Bit();
  OutputDebugStringA(local.c_str());
}

mzComStringC variantToString(const VARIANT& value) {
  _variant_t text;
  const HRESULT converted = VariantChangeType(&text, &value, 0, VT_BSTR);
  if (FAILED(converted)) _com_issue_error(converted);
  // A VT_BSTR may hold a null pointer, which stands for the empty text.
  if (!text.bstrVal) return mzComStringC();
  return mzComStringC::fromUtf16(text.bstrVal, static_cast<int32_t>(SysStringLen(text.bstrVal)));
}

}  // namespace QuilCadWin
