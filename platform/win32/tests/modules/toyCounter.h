// The toy server's early-bound interface, its proxy and stub (made from its declarations), and an
// interface its objects answer that has neither, for the tests across processes.
#pragma once

#include "win32/proxystub.h"

// A counter: Add adds step to the object's total and answers it, with what the caller's *calls
// held plus one written back; Describe answers a text naming the kind of value; Twin the object's
// child as a counter; Join asks other for its total (Add of 0) and answers the object itself, other
// and the sum of both totals (E_INVALIDARG for a null other, nothing answered).
struct IToyCounter : IDispatch {
  static constexpr IID iid{0x7E57AC71, 0x0020, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x20}};
  virtual HRESULT Add(LONG step, BSTR label, double scale, LONG* calls, LONG* total) = 0;              // 7
  virtual HRESULT Describe(VARIANT value, VARIANT_BOOL upper, BSTR* text) = 0;                         // 8
  virtual HRESULT Twin(IToyCounter** twin) = 0;                                                        // 9
  virtual HRESULT Values(VARIANT* values) = 0;                                                         // 10
  virtual HRESULT Join(IToyCounter* other, IToyCounter** self, IToyCounter** partner, LONG* sum) = 0;  // 11
};

// Answered by the toy's objects, but no proxy-stub class is registered for it.
struct IToyHidden : IUnknown {
  static constexpr IID iid{0x7E57AC71, 0x0021, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x21}};
  virtual HRESULT Secret(LONG* value) = 0;
};

// The proxy-stub class of IToyCounter, registered as its ProxyStubClsid32.
inline constexpr CLSID toyCounterProxyStubClass{0x7E57AC71, 0x0022, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x22}};

namespace toy {

class counterProxyC final : public win32::proxyBaseC<IToyCounter> {
 public:
  using proxyBaseC::proxyBaseC;
  HRESULT Add(LONG step, BSTR label, double scale, LONG* calls, LONG* total) override {
    return call(7, step, label, scale, calls, total);
  }
  HRESULT Describe(VARIANT value, VARIANT_BOOL upper, BSTR* text) override {
    return call(8, value, upper, text);
  }
  HRESULT Twin(IToyCounter** twin) override { return call(9, twin); }
  HRESULT Values(VARIANT* values) override { return call(10, values); }
  HRESULT Join(IToyCounter* other, IToyCounter** self, IToyCounter** partner, LONG* sum) override {
    return call(11, other, self, partner, sum);
  }
};

inline HRESULT counterStub(void* server, ULONG slot, DISPPARAMS* arguments) {
  auto* target = static_cast<IToyCounter*>(server);
  switch (slot) {
    case 7:
      return win32::callStub(target, &IToyCounter::Add, arguments);
    case 8:
      return win32::callStub(target, &IToyCounter::Describe, arguments);
    case 9:
      return win32::callStub(target, &IToyCounter::Twin, arguments);
    case 10:
      return win32::callStub(target, &IToyCounter::Values, arguments);
    case 11:
      return win32::callStub(target, &IToyCounter::Join, arguments);
    default:
      return E_NOTIMPL;
  }
}

inline const win32::proxyStubEntryS counterEntries[] = {
    {IToyCounter::iid, win32::makeProxy<counterProxyC>, counterStub}};

inline win32::proxyStubFactoryC& counterFactory() {
  static win32::proxyStubFactoryC factory(counterEntries, 1);
  return factory;
}

}  // namespace toy
