// ATL as the system uses it: the exception ATL's helpers raise when a COM call they make fails,
// and the object wrappers of COM classes.
#pragma once

#include <atomic>
#include <new>

#include "win32/objbase.h"
#include "win32/winerror.h"

class CAtlException {
 public:
  explicit CAtlException(HRESULT code) noexcept : m_hr(code) {}
  operator HRESULT() const noexcept { return m_hr; }

  HRESULT m_hr;
};

// Raises CAtlException with the code.
[[noreturn]] inline void AtlThrow(HRESULT code) { throw CAtlException(code); }

// ATL's object wrappers, as the system uses them: a class derives from
// CComObjectRootEx<CComSingleThreadModel> and from its COM interfaces and answers
// InternalQueryInterface (AtlQueryInterfaceOf serves a class with one interface);
// CComObject<Class>::CreateInstance makes an object with the count 0, which the first AddRef
// raises. While an object lives it holds a lock of its module (AtlModuleLockCount).
// Reference counting for objects used by one thread at a time.
class CComSingleThreadModel {
 public:
  static ULONG Increment(LONG* count) { return static_cast<ULONG>(++*count); }
  static ULONG Decrement(LONG* count) { return static_cast<ULONG>(--*count); }
};

template <class ThreadModel>
class CComObjectRootEx {
 public:
  ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
  ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }

 protected:
  LONG m_dwRef = 0;
};

// The module's lock count: the objects of its ATL wrappers alive now (one count per module).
inline std::atomic<LONG>& AtlModuleLocks() {
  static std::atomic<LONG> locks{0};
  return locks;
}
inline LONG AtlModuleLockCount() { return AtlModuleLocks().load(); }

// The object itself, with one more reference, for IUnknown and own; E_NOINTERFACE (out null)
// otherwise, E_POINTER for a null out.
template <class I>
HRESULT AtlQueryInterfaceOf(I* self, REFIID iid, REFIID own, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, own)) {
    *out = self;
    self->AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

template <class Base>
class CComObject final : public Base {
 public:
  CComObject() { ++AtlModuleLocks(); }
  ~CComObject() { --AtlModuleLocks(); }
  CComObject(const CComObject&) = delete;
  CComObject& operator=(const CComObject&) = delete;

  // A new object with the count 0 into *out; E_OUTOFMEMORY (out null) when it cannot be made.
  static HRESULT CreateInstance(CComObject** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) CComObject;
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT QueryInterface(REFIID iid, void** out) override { return this->InternalQueryInterface(iid, out); }
  ULONG AddRef() override { return this->InternalAddRef(); }
  ULONG Release() override {
    const ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
};
