// Reads one input as the current user's registry file and opens every key it names, reading the
// default value and every value it names. Traps when a result breaks what the registry calls
// promise (sizes, terminators, status values).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "win32/winbase.h"
#include "win32/winreg.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::wstring wide(const std::string& bytes) {
  const int count = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(count > 0 ? count : 0), L'\0');
  if (count > 0)
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), count);
  return out;
}

// The bracketed keys and quoted names of the input, at most limit of each, as a reader of the
// syntax would pick them out; the stand-in may refuse any of them.
void namesOf(const std::string& text, std::vector<std::wstring>& keys, std::vector<std::wstring>& names) {
  constexpr size_t limit = 16;
  size_t at = 0;
  while (at < text.size() && (keys.size() < limit || names.size() < limit)) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    line.erase(0, first);
    const size_t close = line.find(']');
    if (line[0] == '[' && close != std::string::npos && keys.size() < limit)
      keys.push_back(wide(line.substr(1, close - 1)));
    const size_t quote = line.find('"', 1);
    if (line[0] == '"' && quote != std::string::npos && names.size() < limit)
      names.push_back(wide(line.substr(1, quote - 1)));
  }
}

void readValue(HKEY key, const wchar_t* name) {
  DWORD size = 0, type = REG_NONE;
  const LSTATUS sized = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
  if (sized != ERROR_SUCCESS) {
    check(sized == ERROR_FILE_NOT_FOUND);
    return;
  }
  check(type == REG_SZ || type == REG_DWORD);
  std::vector<BYTE> data(size + 1, 0xAB);
  if (size > 0) {
    DWORD small = size - 1, smallType = REG_NONE;
    check(RegQueryValueExW(key, name, nullptr, &smallType, data.data(), &small) == ERROR_MORE_DATA);
    check(small == size && data[0] == 0xAB);
  }
  DWORD got = size + 1;
  check(RegQueryValueExW(key, name, nullptr, &type, data.data(), &got) == ERROR_SUCCESS && got == size);
  if (type == REG_DWORD) check(size == 4);
  if (type == REG_SZ) check(size >= 2 && size % 2 == 0 && data[size - 1] == 0 && data[size - 2] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/quil-winreg-fuzz-" + std::to_string(getpid()) + ".reg";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  win32::setRegistryFile(HKEY_CURRENT_USER, path);

  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::wstring> keys, names;
  namesOf(text, keys, names);
  keys.push_back(L"no such key \x1F");
  for (const std::wstring& keyName : keys) {
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, &key);
    check(opened == ERROR_SUCCESS ? key != nullptr : (opened == ERROR_FILE_NOT_FOUND && key == nullptr));
    if (!key) continue;
    readValue(key, nullptr);
    for (const std::wstring& name : names) readValue(key, name.c_str());
    check(RegCloseKey(key) == ERROR_SUCCESS);
  }
  win32::setRegistryFile(HKEY_CURRENT_USER, "");
  std::remove(path.c_str());
  return 0;
}
