// A local server as the registry names one: started with "-Embedding", it registers its class for
// other processes and serves its objects until the last client process has gone. Its objects:
//   Echo(v)            v as it arrived
//   Bump(&n, &text)    n + 1 and text + "!" written back
//   Fill(&array)       a by-reference array of doubles replaced: each element times ten, one more
//                      element holding the old count
//   Swap(&v)           the variant referred to becomes the text "swapped"
//   Keep(object)       holds the object; Kept answers it
//   AskName(object)    the object's Name, asked back in the caller's process
//   Child              one object of this process, the same each time
//   Fail(code)         DISP_E_EXCEPTION with the code and the description "injected"
//   Status(code)       the code itself as the call's status
//   Register / Revoke  in the running object table for its class
//   Pid                this process's id
//   Stop               ends the serving loop after its answer
//   Hold / Unhold      the program's own hold on itself (CoAddRefServerProcess and its release)
// Its objects are also counters (IToyCounter, early-bound, whose proxy-stub class the program
// registers in process) and answer IToyHidden, which has no proxy-stub class.
// "--no-register" ends at once without registering. "--client <pid>" is a second client
// process instead: it creates its own server, registers it, and ends 0 when GetActiveObject in
// its own folder of running objects finds that one and never the server with that pid.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toyCounter.h"
#include "win32/comObjectHelp.h"
#include "win32/oleauto.h"

namespace {

constexpr CLSID toyClass{0x7E57AC71, 0x0010, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x10}};

const char16_t* const names[] = {u"Echo",    u"Bump",  u"Fill", u"Swap",   u"Keep",     u"Kept",
                                 u"AskName", u"Child", u"Fail", u"Status", u"Register", u"Revoke",
                                 u"Pid",     u"Stop",  u"Hold", u"Unhold"};
constexpr int memberCount = sizeof names / sizeof names[0];

bool sameName(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

class toyC final : public IToyCounter, public IToyHidden {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IToyHidden::iid))
      *object = static_cast<IToyHidden*>(this);
    else if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
             IsEqualIID(iid, IToyCounter::iid))
      *object = static_cast<IToyCounter*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(win32::addReference(count_)); }
  ULONG Release() override {
    const LONG left = win32::dropReference(count_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* asked, UINT count, LCID, DISPID* ids) override {
    HRESULT answer = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      for (int m = 0; m < memberCount; ++m)
        if (sameName(asked[i], names[m])) ids[i] = m + 1;
      if (ids[i] == DISPID_UNKNOWN) answer = DISP_E_UNKNOWNNAME;
    }
    return answer;
  }
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO* exception,
                 UINT*) override {
    VARIANT scratch;
    VariantInit(&scratch);
    if (!result) result = &scratch;
    VariantInit(result);
    auto arg = [&](UINT i) -> VARIANT& { return p->rgvarg[p->cArgs - 1 - i]; };
    auto needs = [&](UINT n) { return p && p->cArgs == n; };
    switch (member) {
      case 1:
        if (!needs(1)) return DISP_E_BADPARAMCOUNT;
        return VariantCopy(result, &arg(0));
      case 2: {
        if (!needs(2)) return DISP_E_BADPARAMCOUNT;
        if (arg(0).vt != (VT_BYREF | VT_I4) || arg(1).vt != (VT_BYREF | VT_BSTR)) return DISP_E_TYPEMISMATCH;
        ++*static_cast<LONG*>(arg(0).byref);
        BSTR& text = *static_cast<BSTR*>(arg(1).byref);
        std::u16string grown(text ? text : u"");
        grown += u"!";
        SysFreeString(text);
        text = SysAllocString(grown.c_str());
        return S_OK;
      }
      case 3: {
        if (!needs(1)) return DISP_E_BADPARAMCOUNT;
        if (arg(0).vt != (VT_BYREF | VT_ARRAY | VT_R8)) return DISP_E_TYPEMISMATCH;
        SAFEARRAY*& array = *static_cast<SAFEARRAY**>(arg(0).byref);
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(array, 1, &lower);
        SafeArrayGetUBound(array, 1, &upper);
        const ULONG count = static_cast<ULONG>(upper - lower + 1);
        SAFEARRAY* filled = SafeArrayCreateVector(VT_R8, lower, count + 1);
        for (LONG i = lower; i <= upper; ++i) {
          double value = 0;
          SafeArrayGetElement(array, &i, &value);
          value *= 10;
          SafeArrayPutElement(filled, &i, &value);
        }
        LONG last = lower + static_cast<LONG>(count);
        double old = count;
        SafeArrayPutElement(filled, &last, &old);
        SafeArrayDestroy(array);
        array = filled;
        return S_OK;
      }
      case 4: {
        if (!needs(1)) return DISP_E_BADPARAMCOUNT;
        if (arg(0).vt != (VT_BYREF | VT_VARIANT)) return DISP_E_TYPEMISMATCH;
        VARIANT* target = arg(0).pvarVal;
        VariantClear(target);
        target->vt = VT_BSTR;
        target->bstrVal = SysAllocString(u"swapped");
        return S_OK;
      }
      case 5:
        if (!needs(1)) return DISP_E_BADPARAMCOUNT;
        return VariantCopy(&kept_, &arg(0));
      case 6:
        return VariantCopy(result, &kept_);
      case 7: {
        if (!needs(1) || arg(0).vt != VT_DISPATCH || !arg(0).pdispVal) return DISP_E_TYPEMISMATCH;
        IDispatch* other = arg(0).pdispVal;
        LPOLESTR name = const_cast<LPOLESTR>(u"Name");
        DISPID id = 0;
        HRESULT hr = other->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) return hr;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        return other->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, result, nullptr,
                             nullptr);
      }
      case 8: {
        IToyCounter* twin = nullptr;
        Twin(&twin);
        result->vt = VT_DISPATCH;
        result->pdispVal = twin;
        return S_OK;
      }
      case 9:
      case 10: {
        if (!needs(1) || arg(0).vt != VT_I4) return DISP_E_TYPEMISMATCH;
        if (member == 10) return arg(0).lVal;
        if (exception) {
          *exception = EXCEPINFO{};
          exception->scode = arg(0).lVal;
          exception->bstrDescription = SysAllocString(u"injected");
        }
        return DISP_E_EXCEPTION;
      }
      case 11:
        return RegisterActiveObject(static_cast<IToyCounter*>(this), toyClass, ACTIVEOBJECT_STRONG, &cookie_);
      case 12:
        return RevokeActiveObject(cookie_, nullptr);
      case 13:
        result->vt = VT_I4;
        result->lVal = static_cast<LONG>(getpid());
        return S_OK;
      case 14:
        QuilComStopLocalServer();
        return S_OK;
      case 15:
        CoAddRefServerProcess();
        return S_OK;
      case 16:
        CoReleaseServerProcess();
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  // The counter. A label "refuse" fails with 0x80040999 and changes nothing.
  HRESULT Add(LONG step, BSTR label, double scale, LONG* calls, LONG* total) override {
    if (!calls || !total) return E_POINTER;
    if (label && std::u16string(label, SysStringLen(label)) == u"refuse")
      return static_cast<HRESULT>(0x80040999u);
    total_ += step;
    ++*calls;
    *total = static_cast<LONG>(total_ * scale);
    return S_OK;
  }
  // "<vt>:<text of a BSTR>" of the value, upper-cased when asked.
  HRESULT Describe(VARIANT value, VARIANT_BOOL upper, BSTR* text) override {
    if (!text) return E_POINTER;
    std::u16string out;
    for (char c : std::to_string(value.vt)) out += static_cast<char16_t>(c);
    out += u":";
    if (value.vt == VT_BSTR && value.bstrVal) out.append(value.bstrVal, SysStringLen(value.bstrVal));
    if (upper)
      for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    *text = SysAllocStringLen(out.data(), static_cast<UINT>(out.size()));
    return S_OK;
  }
  HRESULT Twin(IToyCounter** twin) override {
    if (!twin) return E_POINTER;
    if (!child_) child_ = new toyC;
    child_->AddRef();
    *twin = child_;
    return S_OK;
  }
  // The total, 2.5 and the text "three" in an array of variants.
  HRESULT Values(VARIANT* values) override {
    if (!values) return E_POINTER;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    VARIANT items[3];
    for (VARIANT& item : items) VariantInit(&item);
    items[0].vt = VT_I4;
    items[0].lVal = total_;
    items[1].vt = VT_R8;
    items[1].dblVal = 2.5;
    items[2].vt = VT_BSTR;
    items[2].bstrVal = SysAllocString(u"three");
    for (LONG k = 0; k < 3; ++k) SafeArrayPutElement(array, &k, &items[k]);
    for (VARIANT& item : items) VariantClear(&item);
    VariantInit(values);
    values->vt = VT_ARRAY | VT_VARIANT;
    values->parray = array;
    return S_OK;
  }
  HRESULT Join(IToyCounter* other, IToyCounter** self, IToyCounter** partner, LONG* sum) override {
    if (!self || !partner || !sum) return E_POINTER;
    *self = *partner = nullptr;
    *sum = 0;
    if (!other) return E_INVALIDARG;
    LONG calls = 0, theirs = 0;
    const HRESULT asked = other->Add(0, nullptr, 1.0, &calls, &theirs);
    if (FAILED(asked)) return asked;
    AddRef();
    other->AddRef();
    *self = this;
    *partner = other;
    *sum = total_ + theirs;
    return S_OK;
  }
  HRESULT Secret(LONG* value) override {
    *value = 42;
    return S_OK;
  }

 private:
  ~toyC() {
    VariantClear(&kept_);
    if (child_) child_->Release();
  }
  LONG count_ = 1;
  VARIANT kept_{};
  toyC* child_ = nullptr;
  DWORD cookie_ = 0;
  LONG total_ = 0;
};

class toyFactoryC final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    return win32::queryOneInterface<IClassFactory>(this, iid, IID_IClassFactory, object);
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    toyC* made = new toyC;
    const HRESULT answer = made->QueryInterface(iid, object);
    made->Release();
    return answer;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

// Calls a member by name with one argument (or none); the result in out.
HRESULT callByName(IDispatch* object, const char16_t* member, VARIANT* argument, VARIANT& out) {
  LPOLESTR name = const_cast<LPOLESTR>(member);
  DISPID id = 0;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS parameters{argument, nullptr, argument ? 1u : 0u, 0};
  VariantInit(&out);
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, &out, nullptr,
                        nullptr);
}

// The second client process of the two-folders case.
int runClient(long otherServer) {
  IDispatch* own = nullptr;
  if (FAILED(CoCreateInstance(toyClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&own))))
    return 2;
  VARIANT pid, ignored;
  if (FAILED(callByName(own, u"Pid", nullptr, pid)) || FAILED(callByName(own, u"Register", nullptr, ignored)))
    return 3;
  IUnknown* found = nullptr;
  int code = 0;
  if (FAILED(GetActiveObject(toyClass, nullptr, &found)) || !found) {
    code = 4;
  } else {
    IDispatch* dispatch = nullptr;
    VARIANT foundPid;
    VariantInit(&foundPid);
    if (FAILED(found->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) ||
        FAILED(callByName(dispatch, u"Pid", nullptr, foundPid)))
      code = 5;
    else if (foundPid.lVal != pid.lVal || foundPid.lVal == otherServer)
      code = 6;
    if (dispatch) dispatch->Release();
    found->Release();
  }
  callByName(own, u"Revoke", nullptr, ignored);
  own->Release();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (FAILED(CoInitialize(nullptr))) return 1;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--no-register") return 0;
    if (arguments[i] == "--client" && i + 1 < arguments.size()) {
      const int code = runClient(std::strtol(arguments[i + 1].c_str(), nullptr, 10));
      CoUninitialize();
      return code;
    }
  }
  // The counter's proxy and stub, for this process (the registry of the run is the clients').
  DWORD proxyStubCookie = 0;
  if (FAILED(CoRegisterClassObject(toyCounterProxyStubClass, &toy::counterFactory(), CLSCTX_INPROC_SERVER,
                                   REGCLS_MULTIPLEUSE, &proxyStubCookie)) ||
      FAILED(CoRegisterPSClsid(IToyCounter::iid, toyCounterProxyStubClass)))
    return 1;
  static toyFactoryC factory;
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(toyClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie))) {
    std::fprintf(stderr, "toy server: cannot register its class\n");
    return 1;
  }
  const HRESULT served = QuilComServeLocalServer();
  CoRevokeClassObject(cookie);
  CoRevokeClassObject(proxyStubCookie);
  CoUninitialize();
  return SUCCEEDED(served) ? 0 : 1;
}
