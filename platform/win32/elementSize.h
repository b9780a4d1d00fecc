// Internal: the bytes one value of a VARTYPE takes in an array element or behind a by-reference
// VARIANT, for the stand-in's arrays and the automation objects of other stand-ins.
#pragma once

#include "win32/oleauto.h"

namespace win32 {

// 0 for a type that is no element type.
inline ULONG elementSize(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
      return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(void*);
    case VT_VARIANT:
      return sizeof(VARIANT);
  }
  return 0;
}

}  // namespace win32
