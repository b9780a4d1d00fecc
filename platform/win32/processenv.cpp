/*
 * Reads the process's UTF-8 environment, either as one wide block or one variable at a time. The
 * wide functions convert through textcodec, while the 8-bit lookup copies bytes directly.
 */
#include "win32/processenv.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "textcodec/utf8.h"

extern char** environ;

LPWSTR GetEnvironmentStringsW() {
  std::wstring block;
  // environ itself can be null, for instance after clearenv; the block is then just the closing
  // NUL.
  for (char** entry = environ; entry && *entry; ++entry) {
    textcodec::utf8::appendDecoded(block, *entry, std::strlen(*entry));
    block.push_back(L'\0');
  }
  block.push_back(L'\0');
  auto* copy = new (std::nothrow) wchar_t[block.size()];
  if (!copy) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::wmemcpy(copy, block.data(), block.size());
  return copy;
}

BOOL FreeEnvironmentStringsW(LPWSTR block) {
  delete[] block;
  return TRUE;
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  // A null buffer is accepted only with size 0, which asks for the size needed.
  if (!name || (!buffer && size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string local;
  textcodec::utf8::appendEncoded(local, name, std::wcslen(name));
  const char* value = std::getenv(local.c_str());
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::wstring wide;
  textcodec::utf8::appendDecoded(wide, value, std::strlen(value));
  // For "abc", size 3 answers 4 and leaves the buffer untouched; size 4 copies and answers 3. An
  // empty value that fits answers 0 without setting an error.
  if (wide.size() + 1 > size) return static_cast<DWORD>(wide.size() + 1);
  std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
  return static_cast<DWORD>(wide.size());
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  if (!name || (!buffer && size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* value = std::getenv(name);
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  const size_t length = std::strlen(value);
  if (length + 1 > size) return static_cast<DWORD>(length + 1);
  std::memcpy(buffer, value, length + 1);
  return static_cast<DWORD>(length);
}
