// ATL's wrapper of a one-dimensional SAFEARRAY of a plain element type (double, LONG). The
// wrapper owns the array and keeps it locked while it holds it, as ATL does: resizing unlocks it,
// redimensions it and locks it again.
//
// Bound queries raise CAtlException with the failing code (E_INVALIDARG when no array is held);
// GetAt raises it with E_INVALIDARG for an index outside the bounds. Create, Resize, Add, SetAt,
// Attach and Destroy answer their status instead.
#pragma once

#include "win32/atlbase.h"
#include "win32/oleauto.h"

template <class T>
struct atlSafeArrayTypeT;
template <>
struct atlSafeArrayTypeT<double> {
  static constexpr VARTYPE type = VT_R8;
};
template <>
struct atlSafeArrayTypeT<LONG> {
  static constexpr VARTYPE type = VT_I4;
};

template <class T>
class CComSafeArray {
 public:
  CComSafeArray() noexcept = default;
  // An array of count elements (zero) from lowerBound; raises CAtlException when it cannot be made.
  explicit CComSafeArray(ULONG count, LONG lowerBound = 0) {
    const HRESULT made = Create(count, lowerBound);
    if (FAILED(made)) AtlThrow(made);
  }
  ~CComSafeArray() { (void)Destroy(); }
  CComSafeArray(const CComSafeArray&) = delete;
  CComSafeArray& operator=(const CComSafeArray&) = delete;

  // A new array (E_UNEXPECTED while one is held, E_OUTOFMEMORY when it cannot be made).
  HRESULT Create(ULONG count = 0, LONG lowerBound = 0) {
    if (m_psa) return E_UNEXPECTED;
    SAFEARRAY* made = SafeArrayCreateVector(atlSafeArrayTypeT<T>::type, lowerBound, count);
    if (!made) return E_OUTOFMEMORY;
    m_psa = made;
    return SafeArrayLock(m_psa);
  }
  // Unlocks and destroys the held array; S_OK when none is held.
  HRESULT Destroy() {
    if (!m_psa) return S_OK;
    const HRESULT unlocked = SafeArrayUnlock(m_psa);
    if (FAILED(unlocked)) return unlocked;
    const HRESULT destroyed = SafeArrayDestroy(m_psa);
    if (FAILED(destroyed)) {
      (void)SafeArrayLock(m_psa);  // still held, so still locked
      return destroyed;
    }
    m_psa = nullptr;
    return S_OK;
  }
  // Takes over a one-dimensional array of the element type (E_INVALIDARG otherwise), destroying
  // the one held before.
  HRESULT Attach(SAFEARRAY* array) {
    VARTYPE type = VT_EMPTY;
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) ||
        type != atlSafeArrayTypeT<T>::type)
      return E_INVALIDARG;
    const HRESULT destroyed = Destroy();
    if (FAILED(destroyed)) return destroyed;
    m_psa = array;
    return SafeArrayLock(m_psa);
  }
  // Hands the array (unlocked) to the caller; the wrapper holds none afterwards.
  SAFEARRAY* Detach() {
    SAFEARRAY* out = m_psa;
    if (out) (void)SafeArrayUnlock(out);
    m_psa = nullptr;
    return out;
  }

  LONG GetLowerBound() const {
    LONG bound = 0;
    const HRESULT found = SafeArrayGetLBound(m_psa, 1, &bound);
    if (FAILED(found)) AtlThrow(found);
    return bound;
  }
  LONG GetUpperBound() const {
    LONG bound = 0;
    const HRESULT found = SafeArrayGetUBound(m_psa, 1, &bound);
    if (FAILED(found)) AtlThrow(found);
    return bound;
  }
  ULONG GetCount() const { return m_psa ? m_psa->rgsabound[0].cElements : 0; }

  // The element at index (counted from the lower bound, as COM counts).
  const T& GetAt(LONG index) const { return element(index); }
  T& GetAt(LONG index) { return element(index); }
  HRESULT SetAt(LONG index, const T& value) {
    if (!m_psa || index < GetLowerBound() || index > GetUpperBound()) return E_INVALIDARG;
    element(index) = value;
    return S_OK;
  }
  // count elements from the held lower bound (new ones zero); E_INVALIDARG when none is held.
  HRESULT Resize(ULONG count) {
    if (!m_psa) return E_INVALIDARG;
    SAFEARRAYBOUND bound{count, GetLowerBound()};
    const HRESULT unlocked = SafeArrayUnlock(m_psa);
    if (FAILED(unlocked)) return unlocked;
    const HRESULT resized = SafeArrayRedim(m_psa, &bound);
    const HRESULT locked = SafeArrayLock(m_psa);
    return FAILED(resized) ? resized : locked;
  }
  // Appends the value: the first append makes an array of one element from lower bound 0, each
  // further one grows it by one.
  HRESULT Add(const T& value) {
    const HRESULT grown = m_psa ? Resize(GetCount() + 1) : Create(1, 0);
    if (FAILED(grown)) return grown;
    return SetAt(GetUpperBound(), value);
  }

  operator SAFEARRAY*() const noexcept { return m_psa; }

  SAFEARRAY* m_psa = nullptr;

 private:
  T& element(LONG index) const {
    const LONG lower = GetLowerBound();
    if (index < lower || index > GetUpperBound()) AtlThrow(E_INVALIDARG);
    return static_cast<T*>(m_psa->pvData)[index - lower];
  }
};
