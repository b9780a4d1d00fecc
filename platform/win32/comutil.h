// The compiler's COM support classes: _bstr_t (owns a BSTR), _variant_t (a VARIANT that frees
// what it holds) and _com_error (the exception of a failed COM call, with its HRESULT and the
// error information the server reported, if any).
#pragma once

#include <cstdint>
#include <string>

#include "win32/oleauto.h"

// Owns one BSTR (or none: the null wrapper). Copies copy the text.
class _bstr_t {
 public:
  _bstr_t() noexcept = default;
  // A copy of the text; null text makes the null wrapper.
  _bstr_t(const OLECHAR* text) : text_(SysAllocString(text)) {}
  // Wide text (UTF-32 here) as UTF-16; null text makes the null wrapper.
  _bstr_t(const wchar_t* text);
  // 8-bit text in the local form (UTF-8); null text makes the null wrapper.
  _bstr_t(const char* text);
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
  operator const OLECHAR*() const noexcept { return text_; }
  BSTR GetBSTR() const noexcept { return text_; }
  // A new BSTR with a copy of the text, owned by the caller.
  BSTR copy() const { return text_ ? SysAllocStringLen(text_, SysStringLen(text_)) : nullptr; }
  // Gives the held BSTR to the caller; the wrapper is null afterwards.
  BSTR Detach() noexcept {
    BSTR out = text_;
    text_ = nullptr;
    return out;
  }
  // Frees the held text and takes ownership of text.
  void Attach(BSTR text) noexcept {
    SysFreeString(text_);
    text_ = text;
  }
  // Frees the held text and answers the slot, for calls that fill a BSTR.
  BSTR* GetAddress() noexcept {
    Attach(nullptr);
    return &text_;
  }
  // The number of UTF-16 units, zeros inside included.
  UINT length() const noexcept { return SysStringLen(text_); }
  // The text as UTF-8.
  std::string toUtf8() const;

  _bstr_t& operator+=(const _bstr_t& other);
  // Equal texts (the null wrapper equals the empty text).
  bool operator==(const _bstr_t& other) const noexcept;
  bool operator!=(const _bstr_t& other) const noexcept { return !(*this == other); }
  bool operator!() const noexcept { return text_ == nullptr; }

 private:
  BSTR text_ = nullptr;
};

_bstr_t operator+(const _bstr_t& a, const _bstr_t& b);

// The exception of a failed COM call.
class _com_error {
 public:
  explicit _com_error(HRESULT code) noexcept : code_(code) {}
  // An error of a call on an interface, which it names.
  _com_error(HRESULT code, const IID& source) noexcept : code_(code), source_(source) {}
  // An error with the error information the server reported (as a failed IDispatch::Invoke
  // reports it in its EXCEPINFO record): its description, the name of its source, a help file
  // and the context in it.
  _com_error(HRESULT code, _bstr_t description, _bstr_t source, _bstr_t helpFile = {}, DWORD helpContext = 0);
  HRESULT Error() const noexcept { return code_; }
  // The reported error information; empty texts (and context 0) when the server reported none.
  _bstr_t Description() const { return description_; }
  _bstr_t Source() const { return errorSource_; }
  _bstr_t HelpFile() const { return helpFile_; }
  DWORD HelpContext() const noexcept { return helpContext_; }
  // The identifier of the interface whose call failed; the null identifier (all zero) when none
  // is named.
  ::GUID GUID() const noexcept { return source_; }
  // The dispatch error number of an HRESULT in 0x80040200..0x8004FFFF, else 0.
  WORD WCode() const noexcept;
  // The system's text of the code (FormatMessageA) without its closing line break; for a code the
  // system has no text of, "IDispatch error #%d" with the dispatch error number, else "Unknown
  // error 0x%0lX". Valid while the error lives.
  const char* ErrorMessage() const noexcept;

 private:
  HRESULT code_;
  ::GUID source_{};
  _bstr_t description_;
  _bstr_t errorSource_;
  _bstr_t helpFile_;
  DWORD helpContext_ = 0;
  mutable char message_[128] = {};
};

// Throws _com_error(code).
[[noreturn]] void _com_issue_error(HRESULT code);
// Throws the _com_error of a failed call on the object's interface iid: the status and the
// interface's identifier (the object is not asked for error information).
[[noreturn]] void _com_issue_errorex(HRESULT code, IUnknown* object, REFIID iid);

// A VARIANT that frees what it holds. Conversions that VariantChangeType refuses throw _com_error.
class _variant_t : public VARIANT {
 public:
  _variant_t() noexcept { VariantInit(this); }
  _variant_t(const VARIANT& value);
  _variant_t(const _variant_t& other) : _variant_t(static_cast<const VARIANT&>(other)) {}
  _variant_t(_variant_t&& other) noexcept;
  // Integers: VT_I4 (or VT_I2 for a short, VT_I8 for 64 bits); bool: VT_BOOL; double: VT_R8.
  _variant_t(int value) noexcept;
  _variant_t(long value) noexcept;
  _variant_t(short value) noexcept;
  _variant_t(int64_t value, VARTYPE type) noexcept;
  _variant_t(bool value) noexcept;
  _variant_t(double value) noexcept;
  // Texts: VT_BSTR with a copy.
  _variant_t(const _bstr_t& text);
  _variant_t(const OLECHAR* text);
  _variant_t(const wchar_t* text);
  _variant_t(const char* text);
  // Objects: VT_DISPATCH or VT_UNKNOWN holding one more reference (addRef false: takes the
  // caller's reference).
  _variant_t(IDispatch* object, bool addRef = true) noexcept;
  _variant_t(IUnknown* object, bool addRef = true) noexcept;
  ~_variant_t() { VariantClear(this); }

  _variant_t& operator=(const _variant_t& other);
  _variant_t& operator=(_variant_t&& other) noexcept;

  // Conversions through VariantChangeType.
  operator LONG() const;
  operator double() const;
  operator bool() const;
  operator _bstr_t() const;
  // The object's dispatch interface with one reference for the caller.
  operator IDispatch*() const;

  // Converts in place (or from source into this).
  void ChangeType(VARTYPE type, const _variant_t* source = nullptr);
  void Clear();
  // Takes source over without copying; source is empty afterwards.
  void Attach(VARIANT& source);
  // Hands the value to the caller; this is empty afterwards.
  VARIANT Detach() noexcept;
  VARIANT& GetVARIANT() noexcept { return *this; }
  // Clears and answers the address, for calls that fill a VARIANT.
  VARIANT* GetAddress();
};
