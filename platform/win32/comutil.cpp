/*
 * Turns UTF-8 and UTF-32 text into counted UTF-16 BSTRs and wraps the VARIANT calls so that their
 * failed HRESULTs are thrown as _com_error. A held value has one owner at a time: moves, Attach
 * and Detach copy the raw record and then reset the giver with VariantInit, which frees nothing,
 * while VariantClear releases a held text or object. Conversions to another type run in a
 * temporary variant, and a text or object is detached from it before its destructor would free it.
 */
#include "win32/comutil.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <utility>

#include "textcodec/utf8.h"
#include "win32/winbase.h"

namespace {

// The explicit length keeps zeros inside the text, and an empty container gives an empty BSTR, not
// a null one.
template <class Units>
BSTR bstrOfUnits(const Units& units) {
  return SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
}

BSTR fromWide(const wchar_t* text) {
  if (!text) return nullptr;
  std::u16string units;
  // One wchar_t may need two units: U+1F600 becomes D83D DE00, so the BSTR can be longer than the
  // input.
  textcodec::utf8::forEachCodePoint(text, std::wcslen(text),
                                    [&](uint32_t c) { textcodec::utf8::appendUtf16(units, c); });
  return bstrOfUnits(units);
}

BSTR fromLocal(const char* text) {
  if (!text) return nullptr;
  std::u16string units;
  textcodec::utf8::appendDecoded(units, text, std::strlen(text));
  return bstrOfUnits(units);
}

// Only failure codes throw; other success codes such as S_FALSE pass like S_OK.
void checked(HRESULT code) {
  if (FAILED(code)) _com_issue_error(code);
}

}  // namespace

_bstr_t::_bstr_t(const wchar_t* text) : text_(fromWide(text)) {}
_bstr_t::_bstr_t(const char* text) : text_(fromLocal(text)) {}

std::string _bstr_t::toUtf8() const {
  std::string out;
  if (text_) textcodec::utf8::appendEncoded(out, text_, length());
  return out;
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& other) {
  // Both texts are gathered here before Attach frees the old one, so a += a works. Two null
  // wrappers give an empty, non-null text.
  std::u16string units(text_ ? text_ : u"", length());
  units.append(other.text_ ? other.text_ : u"", other.length());
  Attach(bstrOfUnits(units));
  return *this;
}

bool _bstr_t::operator==(const _bstr_t& other) const noexcept {
  // length() counts units and memcmp bytes, hence the factor; two empty texts never reach memcmp,
  // whose pointers could be null.
  return length() == other.length() &&
         (length() == 0 || std::memcmp(text_, other.text_, length() * sizeof(OLECHAR)) == 0);
}

_bstr_t operator+(const _bstr_t& a, const _bstr_t& b) {
  _bstr_t out(a);
  out += b;
  return out;
}

_com_error::_com_error(HRESULT code, _bstr_t description, _bstr_t source, _bstr_t helpFile, DWORD helpContext)
    : code_(code),
      description_(std::move(description)),
      errorSource_(std::move(source)),
      helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {}

WORD _com_error::WCode() const noexcept {
  const uint32_t code = static_cast<uint32_t>(code_);
  // 0x80040203 gives 3. 0x80040200 gives 0, the same answer as a code outside the range.
  return code >= 0x80040200u && code <= 0x8004FFFFu ? static_cast<WORD>(code - 0x80040200u) : 0;
}

const char* _com_error::ErrorMessage() const noexcept {
  // Reading the text leaves the thread's last error as it was.
  const DWORD lastError = GetLastError();
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(code_), 0, message_, sizeof message_, nullptr);
  SetLastError(lastError);
  if (length > 0) {
    // The system's text without the line break it ends in.
    if (message_[length - 1] == '\n') {
      // A text ending in "\r\n" loses both characters; a '\r' is dropped only when it stood before
      // a '\n'.
      message_[--length] = '\0';
      if (length > 0 && message_[length - 1] == '\r') message_[--length] = '\0';
    }
    return message_;
  }
  // Reached when the system has no text: 0x80040203 reads "IDispatch error #3", while a WCode of 0
  // takes the other branch.
  if (const WORD dispatchCode = WCode())
    std::snprintf(message_, sizeof message_, "IDispatch error #%d", static_cast<int>(dispatchCode));
  else
    std::snprintf(message_, sizeof message_, "Unknown error 0x%0lX",
                  static_cast<unsigned long>(static_cast<uint32_t>(code_)));
  return message_;
}

void _com_issue_error(HRESULT code) { throw _com_error(code); }

void _com_issue_errorex(HRESULT code, IUnknown*, REFIID iid) { throw _com_error(code, iid); }

_variant_t::_variant_t(const VARIANT& value) {
  // VariantCopy first clears its destination, so the raw memory must already be a valid empty
  // variant.
  VariantInit(this);
  checked(VariantCopy(this, &value));
}

_variant_t::_variant_t(_variant_t&& other) noexcept : VARIANT(other) { VariantInit(&other); }

_variant_t::_variant_t(int value) noexcept : _variant_t(static_cast<long>(value)) {}

_variant_t::_variant_t(long value) noexcept {
  VariantInit(this);
  vt = VT_I4;
  lVal = static_cast<LONG>(value);
}

_variant_t::_variant_t(short value) noexcept {
  VariantInit(this);
  vt = VT_I2;
  iVal = value;
}

_variant_t::_variant_t(int64_t value, VARTYPE type) noexcept {
  VariantInit(this);
  // Any type but VT_UI8 is stored as VT_I8; the 64 bits are the same either way.
  vt = type == VT_UI8 ? VT_UI8 : VT_I8;
  llVal = value;
}

_variant_t::_variant_t(bool value) noexcept {
  VariantInit(this);
  vt = VT_BOOL;
  // VARIANT_TRUE is -1 (all bits set), not 1.
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

_variant_t::_variant_t(double value) noexcept {
  VariantInit(this);
  vt = VT_R8;
  dblVal = value;
}

_variant_t::_variant_t(const _bstr_t& text) {
  VariantInit(this);
  vt = VT_BSTR;
  // A null wrapper still makes a VT_BSTR, with a null bstrVal.
  bstrVal = text.copy();
}

_variant_t::_variant_t(const OLECHAR* text) : _variant_t(_bstr_t(text)) {}
_variant_t::_variant_t(const wchar_t* text) : _variant_t(_bstr_t(text)) {}
_variant_t::_variant_t(const char* text) : _variant_t(_bstr_t(text)) {}

_variant_t::_variant_t(IDispatch* object, bool addRef) noexcept {
  VariantInit(this);
  vt = VT_DISPATCH;
  pdispVal = object;
  if (object && addRef) object->AddRef();
}

_variant_t::_variant_t(IUnknown* object, bool addRef) noexcept {
  VariantInit(this);
  vt = VT_UNKNOWN;
  punkVal = object;
  if (object && addRef) object->AddRef();
}

_variant_t& _variant_t::operator=(const _variant_t& other) {
  if (this != &other) checked(VariantCopy(this, &other));
  return *this;
}

_variant_t& _variant_t::operator=(_variant_t&& other) noexcept {
  if (this != &other) {
    // The old value must be released before the raw copy overwrites it; on a self-move this would
    // destroy the value, hence the test above.
    VariantClear(this);
    static_cast<VARIANT&>(*this) = other;
    VariantInit(&other);
  }
  return *this;
}

namespace {

_variant_t convertedCopy(const VARIANT& value, VARTYPE type) {
  _variant_t out;
  checked(VariantChangeType(&out, &value, 0, type));
  return out;
}

}  // namespace

_variant_t::operator LONG() const {
  if (vt == VT_I4) return lVal;
  return convertedCopy(*this, VT_I4).lVal;
}

_variant_t::operator double() const {
  if (vt == VT_R8) return dblVal;
  return convertedCopy(*this, VT_R8).dblVal;
}

_variant_t::operator bool() const {
  if (vt == VT_BOOL) return boolVal != VARIANT_FALSE;
  return convertedCopy(*this, VT_BOOL).boolVal != VARIANT_FALSE;
}

_variant_t::operator _bstr_t() const {
  if (vt == VT_BSTR) return _bstr_t(bstrVal, true);
  _variant_t text = convertedCopy(*this, VT_BSTR);
  // The detached BSTR passes to the wrapper without a copy; left in the temporary, it would be
  // freed twice.
  return _bstr_t(text.Detach().bstrVal, false);
}

_variant_t::operator IDispatch*() const {
  // Converts even a value that is already VT_DISPATCH, so that the temporary holds a reference of
  // its own to hand to the caller.
  _variant_t object = convertedCopy(*this, VT_DISPATCH);
  return object.Detach().pdispVal;
}

void _variant_t::ChangeType(VARTYPE type, const _variant_t* source) {
  checked(VariantChangeType(this, source ? source : this, 0, type));
}

void _variant_t::Clear() { checked(VariantClear(this)); }

void _variant_t::Attach(VARIANT& source) {
  checked(VariantClear(this));
  static_cast<VARIANT&>(*this) = source;
  // Resets source without releasing anything, since this variant now owns the value.
  VariantInit(&source);
}

VARIANT _variant_t::Detach() noexcept {
  VARIANT out = *this;
  VariantInit(this);
  return out;
}

VARIANT* _variant_t::GetAddress() {
  // The callee overwrites the record without freeing it, so an old value left here would leak.
  Clear();
  return this;
}
