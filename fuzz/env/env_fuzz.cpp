// Feeds one input both to the reference parser (as a text) and to the start.env readers (as a
// file). Traps when a result breaks what the readers promise.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "QuilCadSystem/mzEnv.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool isNameChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || (c >= L'0' && c <= L'8');
}

void parseReferences(const uint8_t* data, size_t size) {
  const int count = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(data), static_cast<int>(size),
                                        nullptr, 0);
  std::wstring text(static_cast<size_t>(count > 0 ? count : 0), L'\0');
  if (count > 0) {
    MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(data), static_cast<int>(size), text.data(), count);
  }
  size_t from = 0;
  for (const mzEnvReferenceC& ref : mzEnvParseReferences(text)) {
    // References stand in the text in order, each begins with "$" or "%" and holds its name.
    const size_t at = text.find(ref.text, from);
    check(at != std::wstring::npos);
    from = at + ref.text.size();
    check(!ref.text.empty() && (ref.text[0] == L'$' || ref.text[0] == L'%'));
    check(ref.text.find(ref.name) != std::wstring::npos);
    for (wchar_t c : ref.name) check(isNameChar(c));
  }
  // Without sources nothing is found, so every reference stays as written.
  check(mzEnvResolveText(text, 0) == text);
  mzEnvResolveText(text, mzEnvSourceOs);
}

void readStartEnv(const uint8_t* data, size_t size) {
  if (size == 0) return;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (!file) return;
  char buffer[1024];
  while (mzReadTextLine(file, buffer, sizeof(buffer))) {
    const size_t length = std::strlen(buffer);
    check(length < sizeof(buffer));
    check(!std::memchr(buffer, '\n', length) && !std::memchr(buffer, '\r', length));
  }
  mzEnvVariableListC list;
  check(mzEnvReadSection(file, list, L"[ENVIRONS]"));
  check(mzEnvReadSection(file, list, L"[ENVIRONS_x86]"));
  std::fclose(file);
  for (const auto& [name, value] : list.pairs()) {
    check(name.find(L'=') == std::wstring::npos);
    check(name.empty() || (name[0] != L';' && name[0] != L'#' && name[0] != L'['));
    // Each name is there once, and the index finds its value.
    std::wstring found;
    check(list.get(name, found) && found == value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  parseReferences(data, size);
  readStartEnv(data, size);
  return 0;
}
