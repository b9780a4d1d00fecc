// A one-dimensional array lent to an Inventor method by reference, shared by the link's geometry
// code (the tools and the thread builder).
#pragma once

#include <vector>

#include "win32/comutil.h"
#include "win32/oleauto.h"

namespace invarrays {

// A one-dimensional array of the element type lent to a method by reference: filled with the
// given values, or empty for the method to answer; the array the method leaves is destroyed with
// the holder.
class arrayPlaceC {
 public:
  explicit arrayPlaceC(VARTYPE type) : type_(type) {}
  arrayPlaceC(VARTYPE type, const std::vector<double>& values) : type_(type) {
    array_ = SafeArrayCreateVector(type, 0, static_cast<ULONG>(values.size()));
    if (!array_) _com_issue_error(E_OUTOFMEMORY);
    for (LONG k = 0; k < static_cast<LONG>(values.size()); ++k) {
      double value = values[static_cast<size_t>(k)];
      const HRESULT put = SafeArrayPutElement(array_, &k, &value);
      if (FAILED(put)) _com_issue_error(put);
    }
  }
  arrayPlaceC(const arrayPlaceC&) = delete;
  arrayPlaceC& operator=(const arrayPlaceC&) = delete;
  ~arrayPlaceC() {
    if (array_) (void)SafeArrayDestroy(array_);
  }
  _variant_t reference() {
    VARIANT held;
    VariantInit(&held);
    held.vt = static_cast<VARTYPE>(VT_BYREF | VT_ARRAY | type_);
    held.byref = &array_;
    return _variant_t(held);
  }
  // Element k of the answer, read as its type; E_INVALIDARG when the answer holds no such element.
  template <class T>
  T at(LONG k) const {
    LONG lower = 0, upper = -1;
    if (!array_ || SafeArrayGetDim(array_) != 1 || FAILED(SafeArrayGetLBound(array_, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array_, 1, &upper)) || k > upper - lower)
      _com_issue_error(E_INVALIDARG);
    LONG index = lower + k;
    T value{};
    const HRESULT read = SafeArrayGetElement(array_, &index, &value);
    if (FAILED(read)) _com_issue_error(read);
    return value;
  }
  double number(LONG k) const { return at<double>(k); }

 private:
  VARTYPE type_;
  SAFEARRAY* array_ = nullptr;
};

}  // namespace invarrays
