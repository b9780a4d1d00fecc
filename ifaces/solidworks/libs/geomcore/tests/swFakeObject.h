// A stand-alone COM object for the SolidWorks link's tests: it answers IUnknown, IDispatch and the
// interface I (one of swInterfaces.h, or IDispatch itself), counts its references and is never
// freed by them. Its IDispatch members and I's own methods answer E_NOTIMPL.
#pragma once

#include "win32/comutil.h"

namespace swlinktest {

template <class I>
class fakeObjectC : public I {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !answers(iid))
      return E_NOINTERFACE;
    *out = this;
    this->AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  ULONG references = 1;

 private:
  static bool answers(REFIID iid) {
    if constexpr (requires { I::iid; }) {
      return IsEqualIID(iid, I::iid);
    } else {
      return false;
    }
  }
};

}  // namespace swlinktest
