// Automation: BSTR texts, VARIANT values with their conversions, SAFEARRAY arrays and the
// IDispatch interface with its call arguments. Implemented in each module (static part of the
// stand-in); the memory of BSTRs and arrays comes from the C heap, so any module may free what
// another allocated.
#pragma once

#include <cstdint>

#include "win32/objbase.h"

using BSTR = OLECHAR*;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DISPID = LONG;
using MEMBERID = DISPID;
using DATE = double;
using USHORT = uint16_t;
using SHORT = int16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using INT = int;
using CHAR = char;
using FLOAT = float;
using DOUBLE = double;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// A new BSTR with the text up to its terminating zero; null for null text or when memory fails.
// The caller frees it with SysFreeString.
BSTR SysAllocString(const OLECHAR* text);
// A new BSTR of length characters copied from text (zeros kept), or left zero when text is null.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Frees a BSTR of SysAllocString*; null does nothing.
void SysFreeString(BSTR text);
// The number of UTF-16 units of the BSTR (0 for null).
UINT SysStringLen(BSTR text);

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct IDispatch;
struct SAFEARRAY;

// 16 bytes: the type, three reserved words and one 8-byte value.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    VARIANT* pvarVal;
    void* byref;
  };
};
using VARIANTARG = VARIANT;
static_assert(sizeof(VARIANT) == 16);

// Makes the variant empty without looking at what it held.
void VariantInit(VARIANT* value);
// Frees what the variant holds (BSTR, array, interface reference) and makes it empty.
HRESULT VariantClear(VARIANT* value);
// target (cleared first) holds a copy of source: a new BSTR, a copied array, one more reference.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// target holds source converted to type; target may be source. Numbers convert among themselves
// (doubles to integers rounded half to even; DISP_E_OVERFLOW out of range), to and from texts in
// the C locale (DISP_E_TYPEMISMATCH for a text that is no number), booleans as -1 / 0 and from
// "True" / "False" (any case); empty gives 0 or the empty text; objects convert through
// QueryInterface between VT_UNKNOWN and VT_DISPATCH. DISP_E_TYPEMISMATCH otherwise (also for
// arrays and VT_NULL); target is left unchanged on failure.
constexpr USHORT VARIANT_NOVALUEPROP = 0x1;
constexpr USHORT VARIANT_ALPHABOOL = 0x2;
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE type);

// Arrays. rgsabound holds the dimensions from the right-most (rgsabound[0]) to the left-most, as
// index vectors do; SafeArrayGetLBound and SafeArrayGetUBound count dimensions from 1, the
// left-most first. Elements of VT_BSTR, VT_VARIANT and interface arrays are owned by the array.
struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};
// Element types VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_I8, VT_UI8,
// VT_R4, VT_R8, VT_BOOL, VT_ERROR, VT_DATE, VT_BSTR, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH; null for
// another type, no dimension or when memory fails.
SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dims, SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG elements);
// DISP_E_ARRAYISLOCKED while locked.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type);
// DISP_E_BADINDEX for a dimension outside 1..cDims.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
// Copies the element out (a BSTR or variant as a new copy, an interface with one more reference);
// DISP_E_BADINDEX for an index outside the bounds.
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value);
// Copies value into the element, freeing what it held.
HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value);
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
// Changes the left-most dimension (its count and lower bound), keeping the elements that stay and
// making new ones empty. DISP_E_ARRAYISLOCKED while locked.
HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* bound);
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);

// Calls by name.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

// The arguments of a call: rgvarg holds them last argument first; the first cNamedArgs of them
// are named by rgdispidNamedArgs (a property put names its value DISPID_PROPERTYPUT).
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO* info);
  SCODE scode;
};

inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_ITypeInfo{0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The attributes of a type: its GUID, the locale of its names and the number of its members.
struct TYPEATTR {
  GUID guid;
  LCID lcid;
  WORD cFuncs;
};

// Type information of an automation object: only its attributes are read.
struct ITypeInfo : IUnknown {
  // *attributes: a new record, which the caller hands back with ReleaseTypeAttr.
  virtual HRESULT GetTypeAttr(TYPEATTR** attributes) = 0;
  virtual void ReleaseTypeAttr(TYPEATTR* attributes) = 0;
};

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
  // DISP_E_UNKNOWNNAME (and DISPID_UNKNOWN in the slot) for a name the object does not have.
  virtual HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* arguments,
                         VARIANT* result, EXCEPINFO* exception, UINT* argumentError) = 0;
};
