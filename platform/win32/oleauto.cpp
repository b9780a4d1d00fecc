/*
 * Allocates counted UTF-16 texts, manages what a tagged value owns, and converts such values from
 * one type to another. A text pointer points just past a hidden size field, so measuring and
 * freeing step back to it. A conversion runs from VariantChangeType into convert, which builds its
 * result in a separate variant: numbers pass through a numberS and a range check, while texts and
 * objects take their own routes. The caller's target is replaced only once that has succeeded.
 * Array work is handed to the SafeArray functions.
 */
#include "win32/oleauto.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The header before the text: the text's size in bytes, as on Windows.
using headerT = uint32_t;
// The largest length for which header, text and terminator together still fit in 32 bits, so the
// byte size in the header cannot wrap.
constexpr UINT maxLength = (UINT32_MAX - sizeof(headerT)) / sizeof(OLECHAR) - 1;

// Valid only for a non-null pointer that SysAllocStringLen returned; a plain string or a pointer
// into the middle of a text has no header there.
headerT* headerOf(BSTR text) { return reinterpret_cast<headerT*>(text) - 1; }

}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  const size_t length = std::char_traits<OLECHAR>::length(text);
  // Checked on the size_t, before the cast to UINT could cut a huge length down to a small one.
  if (length > maxLength) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

// One block holds header, text and terminator, and the caller gets the address of the text. For
// u"abc" the header says 6 and the block takes 4 + 8 = 12 bytes. Length 0 still allocates, giving
// an empty text and not null.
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

// Uses the stored size and does not scan, so zeros inside the text count: a header of 6 gives 3.
UINT SysStringLen(BSTR text) { return text ? *headerOf(text) / sizeof(OLECHAR) : 0; }

// ---- VARIANT ----

void VariantInit(VARIANT* value) {
  if (!value) return;
  std::memset(value, 0, sizeof(VARIANT));
  value->vt = VT_EMPTY;
}

// A VT_BYREF value owns nothing and is just emptied. When the array cannot be destroyed, the
// return comes before VariantInit, so the variant still holds it.
HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  if (value->vt & VT_BYREF) {
  } else if (value->vt & VT_ARRAY) {
    if (value->parray) {
      const HRESULT destroyed = SafeArrayDestroy(value->parray);
      if (FAILED(destroyed)) return destroyed;
    }
  } else {
    switch (value->vt) {
      case VT_BSTR:
        SysFreeString(value->bstrVal);
        break;
      case VT_UNKNOWN:
      case VT_DISPATCH:
        if (value->punkVal) value->punkVal->Release();
        break;
    }
  }
  VariantInit(value);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
  if (!target || !source) return E_INVALIDARG;
  if (target == source) return S_OK;
  // The bitwise copy is enough for plain values and borrowed pointers; owned kinds are then
  // duplicated or referenced below. Everything that can fail happens before target is touched, so
  // a failed copy leaves target as it was.
  VARIANT copy = *source;
  if (!(source->vt & VT_BYREF)) {
    if (source->vt & VT_ARRAY) {
      copy.parray = nullptr;
      if (source->parray) {
        const HRESULT copied = SafeArrayCopy(source->parray, &copy.parray);
        if (FAILED(copied)) return copied;
      }
    } else if (source->vt == VT_BSTR) {
      copy.bstrVal =
          source->bstrVal ? SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal)) : nullptr;
      // A null source text stays null, so a null copy means failure only when the source had a
      // text.
      if (source->bstrVal && !copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
      source->punkVal->AddRef();
    }
  }
  VariantClear(target);
  *target = copy;
  return S_OK;
}

namespace {

// A value read from a variant for conversion.
struct numberS {
  enum { none, signedInt, unsignedInt, real } kind = none;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
};

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Gives an empty string for a blank text and also when a non-ASCII character remains after
// trimming; parseNumber rejects both.
std::string asciiNumberText(BSTR text) {
  std::string out;
  const UINT n = SysStringLen(text);
  UINT begin = 0, end = n;
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  for (UINT k = begin; k < end; ++k) {
    if (text[k] >= 0x80) return {};
    out += static_cast<char>(text[k]);
  }
  return out;
}

bool sameAsciiNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

// The number a text holds; false when it holds none.
bool parseNumber(BSTR text, numberS& out) {
  const std::string s = asciiNumberText(text);
  if (s.empty()) return false;
  if (sameAsciiNoCase(s, "true") || sameAsciiNoCase(s, "false")) {
    out.kind = numberS::signedInt;
    // -1 is what readNumber gives for a true VT_BOOL, so the word and the boolean convert alike.
    out.i = sameAsciiNoCase(s, "true") ? -1 : 0;
    return true;
  }
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // from_chars takes no leading plus, so it is skipped here. The sign after it must then be
  // refused, or "+-5" would be read as -5.
  if (*first == '+') {
    ++first;
    if (first == last || *first == '-') return false;
  }
  // Each of the three tries must consume the whole text. "42" is signed; "9223372036854775808",
  // one past the int64_t maximum, is unsigned; "1e3" stops both integer tries at the e and becomes
  // the real 1000. Trying integers first keeps digits that a double would lose.
  int64_t i = 0;
  auto [iend, ierr] = std::from_chars(first, last, i);
  if (ierr == std::errc() && iend == last) {
    out.kind = numberS::signedInt;
    out.i = i;
    return true;
  }
  uint64_t u = 0;
  auto [uend, uerr] = std::from_chars(first, last, u);
  if (uerr == std::errc() && uend == last) {
    out.kind = numberS::unsignedInt;
    out.u = u;
    return true;
  }
  double d = 0;
  auto [dend, derr] = std::from_chars(first, last, d);
  if (derr != std::errc() || dend != last) return false;
  out.kind = numberS::real;
  out.d = d;
  return true;
}

// Reads a scalar source; false for types that are no number (texts are parsed by the caller).
bool readNumber(const VARIANT& v, numberS& out) {
  switch (v.vt) {
    case VT_EMPTY:
      out = {numberS::signedInt, 0, 0, 0};
      return true;
    case VT_I1:
      out = {numberS::signedInt, v.cVal, 0, 0};
      return true;
    case VT_UI1:
      out = {numberS::signedInt, v.bVal, 0, 0};
      return true;
    case VT_I2:
      out = {numberS::signedInt, v.iVal, 0, 0};
      return true;
    case VT_UI2:
      out = {numberS::signedInt, v.uiVal, 0, 0};
      return true;
    case VT_I4:
      out = {numberS::signedInt, v.lVal, 0, 0};
      return true;
    case VT_INT:
      out = {numberS::signedInt, v.intVal, 0, 0};
      return true;
    // Every 32-bit unsigned value fits in int64_t, so only VT_UI8 needs the unsigned kind.
    case VT_UI4:
      out = {numberS::signedInt, v.ulVal, 0, 0};
      return true;
    case VT_UINT:
      out = {numberS::signedInt, v.uintVal, 0, 0};
      return true;
    case VT_I8:
      out = {numberS::signedInt, v.llVal, 0, 0};
      return true;
    case VT_UI8:
      out = {numberS::unsignedInt, 0, v.ullVal, 0};
      return true;
    case VT_BOOL:
      out = {numberS::signedInt, v.boolVal ? -1 : 0, 0, 0};
      return true;
    case VT_R4:
      out = {numberS::real, 0, 0, v.fltVal};
      return true;
    case VT_R8:
    case VT_DATE:
      out = {numberS::real, 0, 0, v.dblVal};
      return true;
    case VT_BSTR:
      return parseNumber(v.bstrVal, out);
  }
  return false;
}

// The number as an integer in [low, high]: doubles rounded half to even.
HRESULT toInteger(const numberS& n, long double low, long double high, int64_t& outSigned,
                  uint64_t& outUnsigned) {
  if (n.kind == numberS::real) {
    if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
    // The range is tested after rounding: for a byte, 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and overflows.
    const double rounded = std::nearbyint(n.d);
    if (rounded < low || rounded > high) return DISP_E_OVERFLOW;
    // Casting a negative double to unsigned is undefined, so negatives go straight to the signed
    // output. The others go through uint64_t, as they may exceed the int64_t maximum. -0.4 rounds
    // to negative zero, which is not below 0, and gives 0 in both outputs.
    if (rounded < 0)
      outSigned = static_cast<int64_t>(rounded);
    else
      outUnsigned = static_cast<uint64_t>(rounded), outSigned = static_cast<int64_t>(outUnsigned);
    return S_OK;
  }
  if (n.kind == numberS::unsignedInt) {
    // low needs no test, since callers pass zero or less. outSigned can wrap only for VT_UI8,
    // where convert reads the unsigned output.
    if (static_cast<long double>(n.u) > high) return DISP_E_OVERFLOW;
    outUnsigned = n.u;
    outSigned = static_cast<int64_t>(n.u);
    return S_OK;
  }
  if (n.i < low || n.i > high) return DISP_E_OVERFLOW;
  outSigned = n.i;
  outUnsigned = static_cast<uint64_t>(n.i);
  return S_OK;
}

double toReal(const numberS& n) {
  if (n.kind == numberS::real) return n.d;
  if (n.kind == numberS::unsignedInt) return static_cast<double>(n.u);
  return static_cast<double>(n.i);
}

BSTR asciiBstr(const char* text, size_t length) {
  BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (out)
    for (size_t k = 0; k < length; ++k) out[k] = static_cast<OLECHAR>(text[k]);
  return out;
}

HRESULT textOf(const VARIANT& v, USHORT flags, BSTR& out) {
  if (v.vt == VT_BSTR) {
    out = SysAllocStringLen(v.bstrVal, SysStringLen(v.bstrVal));
    return out ? S_OK : E_OUTOFMEMORY;
  }
  if (v.vt == VT_BOOL && (flags & VARIANT_ALPHABOOL)) {
    out = asciiBstr(v.boolVal ? "True" : "False", v.boolVal ? 4 : 5);
    return out ? S_OK : E_OUTOFMEMORY;
  }
  if (v.vt == VT_EMPTY) {
    out = SysAllocStringLen(nullptr, 0);
    return out ? S_OK : E_OUTOFMEMORY;
  }
  // A boolean without VARIANT_ALPHABOOL also comes here and prints as "-1" or "0".
  numberS n;
  if (!readNumber(v, n)) return DISP_E_TYPEMISMATCH;
  char buffer[64];
  std::to_chars_result r{};
  if (n.kind == numberS::real) {
    // A float 0.1 widened to double is about 0.10000000149; seven digits bring back "0.1". Fifteen
    // digits likewise print the double sum 0.1 + 0.2 as "0.3".
    const int precision = v.vt == VT_R4 ? 7 : 15;
    r = std::to_chars(buffer, buffer + sizeof buffer, n.d, std::chars_format::general, precision);
  } else if (n.kind == numberS::unsignedInt) {
    r = std::to_chars(buffer, buffer + sizeof buffer, n.u);
  } else {
    r = std::to_chars(buffer, buffer + sizeof buffer, n.i);
  }
  // to_chars writes no terminator, so the length comes from its end pointer.
  out = asciiBstr(buffer, static_cast<size_t>(r.ptr - buffer));
  return out ? S_OK : E_OUTOFMEMORY;
}

HRESULT objectOf(const VARIANT& v, VARTYPE type, IUnknown*& out) {
  if (v.vt == VT_EMPTY && type == VT_UNKNOWN) {
    out = nullptr;
    return S_OK;
  }
  if (v.vt != VT_UNKNOWN && v.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  if (!v.punkVal) {
    out = nullptr;
    return S_OK;
  }
  void* found = nullptr;
  const HRESULT answer =
      v.punkVal->QueryInterface(type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &found);
  if (FAILED(answer)) return answer == E_NOINTERFACE ? DISP_E_TYPEMISMATCH : answer;
  // The reference that QueryInterface added passes to out, so no AddRef follows.
  out = static_cast<IUnknown*>(found);
  return S_OK;
}

template <class T>
constexpr long double lowOf() {
  return static_cast<long double>(std::numeric_limits<T>::min());
}
template <class T>
constexpr long double highOf() {
  return static_cast<long double>(std::numeric_limits<T>::max());
}

HRESULT convert(const VARIANT& source, USHORT flags, VARTYPE type, VARIANT& out) {
  // The zeroing matters on failure: vt may already say VT_BSTR or VT_UNKNOWN when the caller
  // clears out, and a null pointer then frees nothing.
  VariantInit(&out);
  // Tested before the refusals below, so an array, a reference or VT_NULL can still be copied to
  // its own type.
  if (type == source.vt) return VariantCopy(&out, &source);
  if ((source.vt & (VT_ARRAY | VT_BYREF)) || (type & (VT_ARRAY | VT_BYREF)) || source.vt == VT_NULL ||
      source.vt == VT_ERROR)
    return DISP_E_TYPEMISMATCH;
  out.vt = type;
  if (type == VT_BSTR) return textOf(source, flags, out.bstrVal);
  if (type == VT_UNKNOWN || type == VT_DISPATCH) return objectOf(source, type, out.punkVal);
  if (type == VT_EMPTY) return S_OK;
  numberS n;
  if (!readNumber(source, n)) return DISP_E_TYPEMISMATCH;
  int64_t s = 0;
  uint64_t u = 0;
  HRESULT fits = S_OK;
  // The narrowed value is stored even when it does not fit; VariantChangeType drops it when fits
  // reports the failure.
  switch (type) {
    case VT_I1:
      fits = toInteger(n, lowOf<int8_t>(), highOf<int8_t>(), s, u);
      out.cVal = static_cast<CHAR>(s);
      break;
    case VT_UI1:
      fits = toInteger(n, 0, highOf<uint8_t>(), s, u);
      out.bVal = static_cast<BYTE>(u);
      break;
    case VT_I2:
      fits = toInteger(n, lowOf<int16_t>(), highOf<int16_t>(), s, u);
      out.iVal = static_cast<SHORT>(s);
      break;
    case VT_UI2:
      fits = toInteger(n, 0, highOf<uint16_t>(), s, u);
      out.uiVal = static_cast<USHORT>(u);
      break;
    case VT_I4:
      fits = toInteger(n, lowOf<int32_t>(), highOf<int32_t>(), s, u);
      out.lVal = static_cast<LONG>(s);
      break;
    case VT_INT:
      fits = toInteger(n, lowOf<int32_t>(), highOf<int32_t>(), s, u);
      out.intVal = static_cast<INT>(s);
      break;
    case VT_UI4:
      fits = toInteger(n, 0, highOf<uint32_t>(), s, u);
      out.ulVal = static_cast<ULONG>(u);
      break;
    case VT_UINT:
      fits = toInteger(n, 0, highOf<uint32_t>(), s, u);
      out.uintVal = static_cast<UINT>(u);
      break;
    case VT_I8:
      fits = toInteger(n, lowOf<int64_t>(), highOf<int64_t>(), s, u);
      out.llVal = s;
      break;
    case VT_UI8:
      fits = toInteger(n, 0, highOf<uint64_t>(), s, u);
      out.ullVal = u;
      break;
    case VT_R8:
    case VT_DATE:
      out.dblVal = toReal(n);
      break;
    case VT_R4: {
      const double d = toReal(n);
      // Only finite values can overflow here; infinities and NaN carry over to the float.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
      out.fltVal = static_cast<float>(d);
      break;
    }
    case VT_BOOL:
      // Tested without rounding, so 0.5 is true although it would become 0 as an integer.
      out.boolVal = toReal(n) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    default:
      return DISP_E_BADVARTYPE;
  }
  return fits;
}

}  // namespace

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE type) {
  if (!target || !source) return E_INVALIDARG;
  VARIANT converted;
  const HRESULT answer = convert(*source, flags, type, converted);
  if (FAILED(answer)) {
    VariantClear(&converted);
    return answer;
  }
  if (target == source) {
    // The new value is in place before the old one is released. In both branches the plain
    // assignment moves ownership, so converted must not be cleared afterwards.
    VARIANT old = *target;
    *target = converted;
    VariantClear(&old);
  } else {
    VariantClear(target);
    *target = converted;
  }
  return S_OK;
}
