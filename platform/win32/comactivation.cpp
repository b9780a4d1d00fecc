// Activation as Windows does it: program identifiers and in-process servers found in the
// registry stand-in of this module, after what was registered in process (quilwin32sys.so).

#include <string>
#include <vector>

#include "win32/childProcess.h"
#include "win32/comutil.h"
#include "win32/libloader.h"
#include "win32/localtext.h"
#include "win32/objbase.h"
#include "win32/proxystub.h"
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

namespace {

HRESULT inprocClassObject(REFCLSID clsid, const std::u16string& entry, REFIID iid, void** object) {
  LPFNGETCLASSOBJECT server = QuilComInprocServer(clsid, nullptr);
  if (!server) {
    const std::wstring path = localPath(entry);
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

// Starts the program of the class's LocalServer32 entry (a command line) with "-Embedding" and
// waits for its class object.
HRESULT localServerClassObject(REFCLSID clsid, const std::u16string& entry, REFIID iid, void** object) {
  if (QuilComRunningClassObject(clsid, iid, object) != REGDB_E_CLASSNOTREG)
    return *object ? S_OK : E_NOINTERFACE;
  std::vector<std::string> arguments = win32::splitCommandLine(_bstr_t(entry.c_str()).toUtf8());
  if (arguments.empty()) return CO_E_SERVER_EXEC_FAILURE;
  arguments.push_back("-Embedding");
  pid_t pid = 0;
  if (win32::startProgram(arguments, pid) != 0) return CO_E_SERVER_EXEC_FAILURE;
  BOOL ended = FALSE;
  const HRESULT found = QuilComLocalServerClassObject(static_cast<DWORD>(pid), clsid, iid, object,
                                                      QUIL_LOCAL_SERVER_LIMIT_MS, &ended);
  if (!ended) win32::reapProgramLater(pid);
  return found;
}

// The proxy and stub of an early-bound interface from this module's registry; installed for the
// process while the module is loaded.
HRESULT registryProxyStub(REFIID iid, IQuilProxyStubFactory** factory) {
  CLSID clsid{};
  if (FAILED(CoGetPSClsid(iid, &clsid))) return E_NOINTERFACE;
  return CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IQuilProxyStubFactory,
                          reinterpret_cast<void**>(factory));
}

struct proxyStubFinderC {
  proxyStubFinderC() { QuilComAddProxyStubFinder(registryProxyStub); }
  ~proxyStubFinderC() { QuilComRemoveProxyStubFinder(registryProxyStub); }
};
const proxyStubFinderC proxyStubFinder;

}  // namespace

HRESULT CoGetPSClsid(REFIID iid, CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  if (SUCCEEDED(QuilComFindPSClsid(iid, clsid))) return S_OK;
  const std::u16string value =
      defaultValue(L"Software\\Classes\\Interface\\" + wide(braced(iid)) + L"\\ProxyStubClsid32");
  if (value.empty() || FAILED(CLSIDFromString(value.c_str(), clsid))) return REGDB_E_IIDNOTREG;
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
  const HRESULT found = QuilComFindClassObject(clsid, iid, object);
  if (found != REGDB_E_CLASSNOTREG) return found;
  const std::wstring key = L"Software\\Classes\\CLSID\\" + wide(braced(clsid));
  if (context & CLSCTX_INPROC_SERVER) {
    if (QuilComInprocServer(clsid, nullptr)) return inprocClassObject(clsid, {}, iid, object);
    const std::u16string entry = defaultValue(key + L"\\InprocServer32");
    if (!entry.empty()) return inprocClassObject(clsid, entry, iid, object);
  }
  if (context & CLSCTX_LOCAL_SERVER) {
    const std::u16string entry = defaultValue(key + L"\\LocalServer32");
    if (!entry.empty()) return localServerClassObject(clsid, entry, iid, object);
  }
  return REGDB_E_CLASSNOTREG;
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
