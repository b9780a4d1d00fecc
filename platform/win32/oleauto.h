// COM strings: BSTR and its wrapper _bstr_t. A BSTR points at wide text (wchar_t, as WCHAR here)
// with its length in a header before the text and a terminating zero; it may hold zeros inside.
#pragma once

#include <cstdint>

#include "win32/winbase.h"

using OLECHAR = WCHAR;
using BSTR = OLECHAR*;

// A new BSTR with the text up to its terminating zero; null for null text or when memory fails.
// The caller frees it with SysFreeString.
BSTR SysAllocString(const OLECHAR* text);
// A new BSTR of length characters copied from text (zeros kept), or left zero when text is null.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Frees a BSTR of SysAllocString*; null does nothing.
void SysFreeString(BSTR text);
// The number of characters of the BSTR (0 for null).
UINT SysStringLen(BSTR text);

// Owns one BSTR (or none: the null wrapper). Copies copy the text.
class _bstr_t {
 public:
  _bstr_t() noexcept = default;
  // A copy of the wide text; null text makes the null wrapper.
  _bstr_t(const wchar_t* text) : text_(SysAllocString(text)) {}
  // copy: a copy of text; otherwise the wrapper takes ownership of text.
  _bstr_t(BSTR text, bool copy) : text_(copy ? SysAllocStringLen(text, SysStringLen(text)) : text) {}
  _bstr_t(const _bstr_t& other) : text_(SysAllocStringLen(other.text_, SysStringLen(other.text_))) {}
  _bstr_t(_bstr_t&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  ~_bstr_t() { SysFreeString(text_); }
  _bstr_t& operator=(_bstr_t other) noexcept {
    BSTR kept = text_;
    text_ = other.text_;
    other.text_ = kept;
    return *this;
  }

  // The text (null for the null wrapper); valid while the wrapper lives unchanged.
  operator const wchar_t*() const noexcept { return text_; }
  // The number of characters, zeros inside included.
  UINT length() const noexcept { return SysStringLen(text_); }

 private:
  BSTR text_ = nullptr;
};
