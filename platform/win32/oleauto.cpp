#include "win32/oleauto.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The header before the text: the text's size in bytes, as on Windows.
using headerT = uint32_t;
constexpr UINT maxLength = (UINT32_MAX - sizeof(headerT)) / sizeof(OLECHAR) - 1;

headerT* headerOf(BSTR text) { return reinterpret_cast<headerT*>(text) - 1; }

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  const size_t length = std::wcslen(text);
  if (length > maxLength) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  if (length > maxLength) return nullptr;
  auto* header = static_cast<headerT*>(std::malloc(sizeof(headerT) + (size_t{length} + 1) * sizeof(OLECHAR)));
  if (!header) return nullptr;
  *header = static_cast<headerT>(length * sizeof(OLECHAR));
  BSTR out = reinterpret_cast<BSTR>(header + 1);
  if (text) {
    std::memcpy(out, text, length * sizeof(OLECHAR));
  } else {
    std::memset(out, 0, length * sizeof(OLECHAR));
  }
  out[length] = 0;
  return out;
}

void SysFreeString(BSTR text) {
  if (text) std::free(headerOf(text));
}

UINT SysStringLen(BSTR text) { return text ? *headerOf(text) / sizeof(OLECHAR) : 0; }
