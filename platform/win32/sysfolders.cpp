// System and shell folders.
#include <cstdlib>
#include <cwchar>
#include <string>

#include "win32/localtext.h"
#include "win32/shlobj.h"
#include "win32/sysinfoapi.h"

// Answers folder queries as wide text, either copied straight into the caller's buffer or held in
// a heap-allocated list that the caller reads and then hands to ILFree.
struct ITEMIDLIST {
  std::wstring path;
};

namespace {

DWORD copyOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  // For "/" a size of 1 answers 2 and a size of 2 answers 1, so an answer below size means copied.
  if (!buffer || size < needed) return needed;
  std::wmemcpy(buffer, text.c_str(), needed);
  return needed - 1;
}

}  // namespace

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return copyOut(L"/", buffer, size); }

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, since back() below needs a character.
  std::wstring folder = tmp && *tmp ? win32::wideFromLocal(tmp) : std::wstring(L"/tmp/");
  if (folder.back() != L'/') folder.push_back(L'/');
  return copyOut(folder, buffer, size);
}

HRESULT SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  if (folder != CSIDL_APPDATA) return E_INVALIDARG;
  const std::string settings = win32::userConfigFolder();
  if (settings.empty()) return E_FAIL;
  *list = new ITEMIDLIST{win32::wideFromLocal(settings)};
  return S_OK;
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path) {
  if (!list || !path) return FALSE;
  // No size is passed, so path must hold MAX_PATH characters: 259 and the NUL.
  if (list->path.size() + 1 > MAX_PATH) {
    path[0] = L'\0';
    return FALSE;
  }
  std::wmemcpy(path, list->path.c_str(), list->path.size() + 1);
  return TRUE;
}

void ILFree(LPITEMIDLIST list) { delete list; }
