// The arguments the Solid Edge class members build for their calls: places lent by reference,
// arrays of objects, integers and VARIANTs, arrays of doubles lent by reference and calls with a
// placement. (The long argument lists of the feature adds: seFeatureAdds.h.) A failing call raises
// _com_error.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "QuilCadWin/safeArrayConvert.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "solidedge/seLink.h"
#include "win32/oleauto.h"

namespace selink {

// An argument that refers to the caller's place, of the type (VT_BYREF added).
_variant_t byReference(VARTYPE type, void* place);
// An array of doubles by reference.
_variant_t arrayByReference(SAFEARRAY** place);

// The "Type" of a face's surface or an edge's curve, read by name; 0 when it cannot be read.
int32_t geometryType(IDispatch* geometry);

// A VARIANT that owns a new one-dimensional array of the type, element k taken from place(k) (for
// VT_DISPATCH the object itself, which the array adds a reference to; for VT_VARIANT a VARIANT,
// which the array copies).
template <class PlaceOf>
_variant_t arrayOf(VARTYPE type, ULONG count, PlaceOf place) {
  SAFEARRAY* array = SafeArrayCreateVector(type, 0, count);
  if (!array) _com_issue_error(E_OUTOFMEMORY);
  for (LONG index = 0; index < static_cast<LONG>(count); ++index) {
    const HRESULT status = SafeArrayPutElement(array, &index, place(index));
    if (FAILED(status)) {
      (void)SafeArrayDestroy(array);
      _com_issue_error(status);
    }
  }
  _variant_t result;
  result.vt = static_cast<VARTYPE>(VT_ARRAY | type);
  result.parray = array;
  return result;
}
// A VARIANT holding a new one-dimensional array of the objects (VT_DISPATCH), or of the integers
// (VT_I4); each object with a reference of the array's own.
_variant_t objectArray(std::initializer_list<IDispatch*> objects);
_variant_t objectArray(const std::vector<IDispatch*>& objects);
_variant_t integerArray(std::initializer_list<int32_t> values);

// A VARIANT that lends a method an array of doubles by reference; the answer's array replaces the
// one held and is destroyed with the holder.
class doubleArrayRefC {
 public:
  doubleArrayRefC() = default;
  template <size_t N>
  explicit doubleArrayRefC(const double (&values)[N]) {
    array_ = SafeArrayCreateVector(VT_R8, 0, N);
    if (!array_) _com_issue_error(E_OUTOFMEMORY);
    for (LONG k = 0; k < static_cast<LONG>(N); ++k) {
      double value = values[k];
      (void)SafeArrayPutElement(array_, &k, &value);
    }
  }
  // The given array, taken over (a placement as the array conversions give it).
  explicit doubleArrayRefC(CComSafeArray<double>& values) : array_(values.Detach()) {}
  doubleArrayRefC(const doubleArrayRefC&) = delete;
  doubleArrayRefC& operator=(const doubleArrayRefC&) = delete;
  ~doubleArrayRefC() {
    if (array_) (void)SafeArrayDestroy(array_);
  }
  _variant_t reference() {
    VARIANT held;
    VariantInit(&held);
    held.vt = VT_BYREF | VT_ARRAY | VT_R8;
    held.byref = &array_;
    return _variant_t(held);
  }
  // The answer's array, taken over by answer; E_UNEXPECTED when the method left none.
  void takeAnswer(CComSafeArray<double>& answer) {
    if (!array_ || FAILED(answer.Attach(array_))) _com_issue_error(E_UNEXPECTED);
    array_ = nullptr;
  }
  // The first N numbers of the answer; E_INVALIDARG when it holds fewer.
  template <size_t N>
  void copyTo(double (&values)[N]) const {
    if (!array_ || SafeArrayGetDim(array_) != 1) _com_issue_error(E_INVALIDARG);
    LONG lower = 0, upper = -1;
    (void)SafeArrayGetLBound(array_, 1, &lower);
    (void)SafeArrayGetUBound(array_, 1, &upper);
    if (upper - lower + 1 < static_cast<LONG>(N)) _com_issue_error(E_INVALIDARG);
    for (LONG k = 0; k < static_cast<LONG>(N); ++k) {
      LONG at = lower + k;
      const HRESULT read = SafeArrayGetElement(array_, &at, &values[k]);
      if (FAILED(read)) _com_issue_error(read);
    }
  }

 private:
  SAFEARRAY* array_ = nullptr;
};

// The method id of object called with leading (when not null) and then the placement as 16
// doubles by reference, row after row; the object the call answers.
dispPtrT callWithPlacement(IDispatch* object, DISPID id, const _variant_t* leading,
                           const matrixC4x4<double>& placement);

}  // namespace selink
