// Activation as Windows does it: program identifiers and in-process servers found in the
// registry stand-in of this module, after what was registered in process (quilwin32sys.so).

#include <string>

#include "win32/comutil.h"
#include "win32/libloader.h"
#include "win32/localtext.h"
#include "win32/objbase.h"
#include "win32/winreg.h"

namespace {

// The default value of the key (UTF-16, as the registry keeps texts), current user first; empty
// when neither root has it.
std::u16string defaultValue(const std::wstring& key) {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) continue;
    DWORD type = REG_NONE, bytes = 0;
    std::u16string value;
    if (RegQueryValueExW(opened, nullptr, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        type == REG_SZ && bytes >= sizeof(char16_t)) {
      value.resize(bytes / sizeof(char16_t));
      if (RegQueryValueExW(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) !=
          ERROR_SUCCESS)
        value.clear();
      while (!value.empty() && value.back() == u'\0') value.pop_back();
    }
    RegCloseKey(opened);
    if (!value.empty()) return value;
  }
  return {};
}

// Identifiers and class texts are ASCII.
std::wstring wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// A module path of the registry as the loader takes it.
std::wstring localPath(const std::u16string& text) {
  const std::string utf8 = _bstr_t(text.c_str()).toUtf8();
  return win32::wideFromLocal(utf8);
}

std::u16string braced(REFCLSID clsid) {
  LPOLESTR text = nullptr;
  if (FAILED(StringFromCLSID(clsid, &text))) return {};
  std::u16string out(text);
  CoTaskMemFree(text);
  return out;
}

}  // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
  const HRESULT found = QuilComFindProgID(progId, clsid);
  if (found != CO_E_CLASSSTRING) return found;
  const std::u16string value = defaultValue(L"Software\\Classes\\" + wide(progId) + L"\\CLSID");
  if (value.empty()) return CO_E_CLASSSTRING;
  return SUCCEEDED(CLSIDFromString(value.c_str(), clsid)) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, void*, REFIID iid, void** object) {
  const HRESULT found = QuilComFindClassObject(clsid, iid, object);
  if (found != REGDB_E_CLASSNOTREG) return found;
  LPFNGETCLASSOBJECT server = QuilComInprocServer(clsid, nullptr);
  if (!server) {
    const std::wstring path =
        localPath(defaultValue(L"Software\\Classes\\CLSID\\" + wide(braced(clsid)) + L"\\InprocServer32"));
    if (path.empty()) return REGDB_E_CLASSNOTREG;
    // Kept loaded for the life of the process, as COM keeps the servers it loaded.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return CO_E_DLLNOTFOUND;
    const auto exported = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    if (!exported) {
      FreeLibrary(module);
      return CO_E_ERRORINDLL;
    }
    server = QuilComInprocServer(clsid, exported);
    // Another thread loaded it first: the module is still loaded once.
    if (server != exported) FreeLibrary(module);
  }
  return server(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  const HRESULT found =
      CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(found)) return found;
  const HRESULT created = factory->CreateInstance(outer, iid, object);
  factory->Release();
  return created;
}
