// Reads any text as a BSTR and converts it to every scalar type, and as a class identifier.
// Traps when a promise breaks: a failed conversion leaves its target empty, a number converted
// to text and back is the same number, and a class identifier read from text writes back to a
// text that reads as the same identifier.
#include <cstdint>
#include <cstring>

#include "win32/comutil.h"
#include "win32/objbase.h"
#include "win32/oleauto.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr VARTYPE scalarTypes[] = {VT_I1,   VT_UI1, VT_I2,  VT_UI2, VT_I4, VT_UI4,  VT_INT,
                                   VT_UINT, VT_I8,  VT_UI8, VT_R4,  VT_R8, VT_BOOL, VT_DATE};

bool sameValue(const VARIANT& a, const VARIANT& b) {
  if (a.vt != b.vt) return false;
  if (a.vt == VT_R4) return a.fltVal == b.fltVal || (a.fltVal != a.fltVal && b.fltVal != b.fltVal);
  if (a.vt == VT_R8 || a.vt == VT_DATE)
    return a.dblVal == b.dblVal || (a.dblVal != a.dblVal && b.dblVal != b.dblVal);
  return a.llVal == b.llVal || (a.vt != VT_I8 && a.vt != VT_UI8 && a.lVal == b.lVal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const UINT units = static_cast<UINT>(size / 2);
  BSTR text = SysAllocStringLen(nullptr, units);
  if (!text) return 0;
  std::memcpy(text, data, units * sizeof(OLECHAR));
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_BSTR;
  source.bstrVal = text;

  for (VARTYPE type : scalarTypes) {
    VARIANT value;
    VariantInit(&value);
    if (FAILED(VariantChangeType(&value, &source, 0, type))) {
      check(value.vt == VT_EMPTY);
      continue;
    }
    check(value.vt == type);
    if (type == VT_R4 || type == VT_R8 || type == VT_DATE) continue;  // text forms keep 7 / 15 digits
    VARIANT written;
    VariantInit(&written);
    check(SUCCEEDED(VariantChangeType(&written, &value, 0, VT_BSTR)));
    VARIANT again;
    VariantInit(&again);
    check(SUCCEEDED(VariantChangeType(&again, &written, 0, type)));
    check(sameValue(value, again));
    VariantClear(&written);
  }

  // Zeros inside end the text for the identifier readers, as for C strings.
  CLSID clsid{};
  if (SUCCEEDED(CLSIDFromString(text, &clsid))) {
    LPOLESTR form = nullptr;
    check(SUCCEEDED(StringFromCLSID(clsid, &form)));
    CLSID back{};
    check(SUCCEEDED(CLSIDFromString(form, &back)) && IsEqualCLSID(back, clsid));
    CoTaskMemFree(form);
  }
  VariantClear(&source);
  return 0;
}
