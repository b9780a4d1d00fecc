#include "win32/winreg.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "win32/localtext.h"
#include "win32/regularFile.h"

namespace {

struct RegValue {
  std::wstring name;  // lower case; empty for the default value
  DWORD type = REG_SZ;
  std::vector<BYTE> data;
};

// An open key: the values and the names of the subkeys (in file order) found when it was opened,
// and where it lies, so keys can be opened below it.
struct OpenKey {
  HKEY root = nullptr;
  std::wstring path;  // as compared (keyOf)
  std::vector<RegValue> values;
  std::vector<std::wstring> subkeys;  // as written in the file
};

struct RegistryState {
  std::mutex mutex;
  std::string userOverride;
  std::string machineOverride;
  std::set<const void*> openKeys;  // the keys handed out and not closed yet
};

// A plain static: a module that carries this stand-in frees it when it is unloaded.
RegistryState& state() {
  static RegistryState s;
  return s;
}

bool isRoot(HKEY root) { return root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE; }

std::string settingOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

// Without a settings folder the current user has no registry file (every key is missing).
std::string defaultUserFile() {
  const std::string folder = win32::userConfigFolder();
  return folder.empty() ? std::string() : folder + "/quil/HKEY_CURRENT_USER.reg";
}

std::wstring lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// A key path as compared: lower case, "\" between parts, no leading or trailing "\".
std::wstring keyOf(std::wstring path) {
  path = lower(std::move(path));
  size_t begin = 0;
  while (begin < path.size() && path[begin] == L'\\') ++begin;
  size_t end = path.size();
  while (end > begin && path[end - 1] == L'\\') --end;
  return path.substr(begin, end - begin);
}

// Reads a quoted text starting at text[pos] == '"'; pos ends behind the closing quote.
bool readQuoted(const std::wstring& text, size_t& pos, std::wstring& out) {
  if (pos >= text.size() || text[pos] != L'"') return false;
  out.clear();
  for (++pos; pos < text.size(); ++pos) {
    wchar_t c = text[pos];
    if (c == L'"') {
      ++pos;
      return true;
    }
    if (c == L'\\' && pos + 1 < text.size() && (text[pos + 1] == L'"' || text[pos + 1] == L'\\'))
      c = text[++pos];
    out.push_back(c);
  }
  return false;
}

// UTF-16 with its NUL, as Windows stores REG_SZ data.
std::vector<BYTE> utf16Data(const std::wstring& text) {
  std::vector<BYTE> data;
  auto unit = [&data](uint32_t u) {
    data.push_back(static_cast<BYTE>(u & 0xFF));
    data.push_back(static_cast<BYTE>((u >> 8) & 0xFF));
  };
  for (wchar_t c : text) {
    uint32_t cp = static_cast<uint32_t>(c);
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp > 0x10FFFF ? 0xFFFD : cp);
    }
  }
  unit(0);
  return data;
}

// One value line: @=... or "name"=...; false for anything else.
bool parseValue(const std::wstring& line, RegValue& value) {
  size_t pos = 0;
  if (line[0] == L'@') {
    value.name.clear();
    pos = 1;
  } else {
    std::wstring name;
    if (!readQuoted(line, pos, name)) return false;
    value.name = lower(name);
  }
  while (pos < line.size() && (line[pos] == L' ' || line[pos] == L'\t')) ++pos;
  if (pos >= line.size() || line[pos] != L'=') return false;
  ++pos;
  while (pos < line.size() && (line[pos] == L' ' || line[pos] == L'\t')) ++pos;
  if (pos < line.size() && line[pos] == L'"') {
    std::wstring text;
    if (!readQuoted(line, pos, text)) return false;
    // Only blanks may follow the closing quote: a line with more fits none of the forms.
    while (pos < line.size() && (line[pos] == L' ' || line[pos] == L'\t')) ++pos;
    if (pos != line.size()) return false;
    value.type = REG_SZ;
    value.data = utf16Data(text);
    return true;
  }
  static const std::wstring dwordTag = L"dword:";
  if (lower(line.substr(pos, dwordTag.size())) == dwordTag) {
    const std::wstring digits = line.substr(pos + dwordTag.size());
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t number = 0;
    for (wchar_t c : digits) {
      const int digit = std::iswdigit(static_cast<wint_t>(c)) ? c - L'0'
                        : (c >= L'a' && c <= L'f')            ? c - L'a' + 10
                        : (c >= L'A' && c <= L'F')            ? c - L'A' + 10
                                                              : -1;
      if (digit < 0) return false;
      number = number * 16 + static_cast<uint32_t>(digit);
    }
    value.type = REG_DWORD;
    value.data.assign(reinterpret_cast<const BYTE*>(&number), reinterpret_cast<const BYTE*>(&number) + 4);
    return true;
  }
  return false;
}

// The whole root's file; false when it cannot be read or is no regular file (a FIFO would block
// every lookup).
bool readRootFile(const std::string& file, std::string& bytes) {
  int error = 0;
  const int fd = win32::openRegularFile(file.c_str(), O_RDONLY, 0, error);
  if (fd < 0) return false;
  char chunk[16 * 1024];
  bool ok = true;
  while (true) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// The open key behind a handle, or null for anything that is not one handed out and still open
// (a root, another predefined key, a closed or foreign handle), so such a handle is never followed.
const OpenKey* openKeyOf(HKEY key) {
  RegistryState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  return s.openKeys.count(key) ? reinterpret_cast<const OpenKey*>(key) : nullptr;
}

HKEY handOut(std::unique_ptr<OpenKey> key) {
  RegistryState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  s.openKeys.insert(key.get());
  return reinterpret_cast<HKEY>(key.release());
}

// The name of the key's direct subkey that the written key path lies in, or empty when the path
// does not lie below the key.
std::wstring subkeyName(const std::wstring& written, const std::wstring& key) {
  const std::wstring path = keyOf(written);
  if (!key.empty() &&
      (path.size() <= key.size() + 1 || path.compare(0, key.size(), key) != 0 || path[key.size()] != L'\\'))
    return {};
  if (key.empty() && path.empty()) return {};
  size_t begin = 0;
  while (begin < written.size() && written[begin] == L'\\') ++begin;
  // Skip as many parts of the written path as the key has.
  for (size_t parts = key.empty() ? 0 : std::count(key.begin(), key.end(), L'\\') + 1; parts > 0; --parts) {
    begin = written.find(L'\\', begin);
    // A written path with fewer parts than its normal form counts (odd separators) names no key
    // below this one.
    if (begin == std::wstring::npos) return {};
    while (begin < written.size() && written[begin] == L'\\') ++begin;
  }
  if (begin >= written.size()) return {};
  const size_t end = written.find(L'\\', begin);
  return written.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
}

// The values and subkeys of the key in the root's file; false when the key is not there. A key
// exists when it or a key below it is written, as every key of a path exists on Windows.
bool readKey(const std::string& file, const std::wstring& key, std::vector<RegValue>& values,
             std::vector<std::wstring>& subkeys) {
  std::string bytes;
  if (!readRootFile(file, bytes)) return false;
  std::istringstream in(std::move(bytes));
  bool found = false;
  bool inKey = false;
  std::string raw;
  while (std::getline(in, raw)) {
    std::wstring line = win32::wideFromLocal(raw);
    size_t begin = 0;
    while (begin < line.size() && (line[begin] == L' ' || line[begin] == L'\t')) ++begin;
    size_t end = line.size();
    while (end > begin && (line[end - 1] == L'\r' || line[end - 1] == L' ' || line[end - 1] == L'\t')) --end;
    line = line.substr(begin, end - begin);
    if (line.empty() || line[0] == L';' || line[0] == L'#') continue;
    if (line[0] == L'[') {
      const std::wstring written = line.back() == L']' ? line.substr(1, line.size() - 2) : std::wstring();
      inKey = line.back() == L']' && keyOf(written) == key;
      found = found || inKey;
      if (line.back() != L']') continue;
      const std::wstring below = subkeyName(written, key);
      if (below.empty()) continue;
      found = true;
      bool known = false;
      for (const std::wstring& name : subkeys) known = known || lower(name) == lower(below);
      if (!known) subkeys.push_back(below);
      continue;
    }
    if (!inKey) continue;
    RegValue value;
    if (!parseValue(line, value)) continue;
    bool replaced = false;
    for (RegValue& existing : values) {
      if (existing.name == value.name) {
        existing = value;
        replaced = true;
      }
    }
    if (!replaced) values.push_back(std::move(value));
  }
  return found;
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!root) return ERROR_INVALID_HANDLE;
  // Below an open key: its root, its path and the sub key's.
  HKEY base = root;
  std::wstring path = keyOf(subKey ? subKey : L"");
  if (!isRoot(root)) {
    const OpenKey* parent = openKeyOf(root);
    if (!parent) return ERROR_INVALID_HANDLE;
    base = parent->root;
    path = parent->path.empty() ? path : path.empty() ? parent->path : parent->path + L"\\" + path;
  }
  auto key = std::make_unique<OpenKey>();
  key->root = base;
  key->path = path;
  if (!readKey(win32::registryFile(base), path, key->values, key->subkeys)) return ERROR_FILE_NOT_FOUND;
  *result = handOut(std::move(key));
  return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameChars, DWORD* reserved, LPWSTR keyClass,
                      DWORD* keyClassChars, PFILETIME lastWriteTime) {
  const OpenKey* open = openKeyOf(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (reserved || !name || !nameChars) return ERROR_INVALID_PARAMETER;
  if (index >= open->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  const std::wstring& found = open->subkeys[index];
  if (found.size() + 1 > *nameChars) return ERROR_MORE_DATA;
  std::wmemcpy(name, found.c_str(), found.size() + 1);
  *nameChars = static_cast<DWORD>(found.size());
  if (keyClass && keyClassChars && *keyClassChars > 0) keyClass[0] = 0;
  if (keyClassChars) *keyClassChars = 0;
  if (lastWriteTime) *lastWriteTime = {};
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataBytes) {
  const OpenKey* open = openKeyOf(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (reserved || (data && !dataBytes)) return ERROR_INVALID_PARAMETER;
  const std::wstring name = lower(valueName ? valueName : L"");
  for (const RegValue& value : open->values) {
    if (value.name != name) continue;
    const DWORD size = static_cast<DWORD>(value.data.size());
    if (type) *type = value.type;
    if (data && *dataBytes < size) {
      *dataBytes = size;
      return ERROR_MORE_DATA;
    }
    if (data) std::memcpy(data, value.data.data(), size);
    if (dataBytes) *dataBytes = size;
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegCloseKey(HKEY key) {
  {
    RegistryState& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!s.openKeys.erase(key)) return ERROR_INVALID_HANDLE;
  }
  delete reinterpret_cast<OpenKey*>(key);
  return ERROR_SUCCESS;
}

namespace win32 {

void setRegistryFile(HKEY root, const std::string& path) {
  RegistryState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  if (root == HKEY_CURRENT_USER) s.userOverride = path;
  if (root == HKEY_LOCAL_MACHINE) s.machineOverride = path;
}

std::string registryFile(HKEY root) {
  RegistryState& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  if (root == HKEY_CURRENT_USER) {
    return !s.userOverride.empty() ? s.userOverride : settingOr("QUIL_REGISTRY_USER", defaultUserFile());
  }
  if (root == HKEY_LOCAL_MACHINE) {
    return !s.machineOverride.empty()
               ? s.machineOverride
               : settingOr("QUIL_REGISTRY_MACHINE", "/etc/quil/HKEY_LOCAL_MACHINE.reg");
  }
  return {};
}

}  // namespace win32
