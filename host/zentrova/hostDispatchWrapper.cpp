/*
 * Carries calls by name from the host's scripts to a wrapped IDispatch object and brings the
 * answers back. invokeByName hands the work to call, which resolves the member, converts the
 * arguments with toVariant, invokes the object and converts its answer with fromVariant; failures
 * become an exception object, and the outcome is journaled either way. Objects coming back are
 * wrapped in turn, and toVariant unwraps them when they are passed on as arguments. The mutex
 * guards only the wrapped pointer and is not held while the object runs.
 */
#include "hostDispatchWrapper.h"

#include <cstdio>
#include <string>
#include <vector>

#include "hostError.h"
#include "hostSimulation.h"
#include "win32/comutil.h"

namespace {

// The cast to unsigned prints a negative HRESULT as eight hex digits, so E_POINTER reads
// 0x80004003.
std::string hexCode(HRESULT code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

// The true flag makes _bstr_t work on a copy, so the caller still owns text and must free it.
std::string utf8(BSTR text) { return _bstr_t(text, true).toUtf8(); }

// Clears the VARIANTs of a call's arguments on every way out.
struct clearOnExitS {
  std::vector<VARIANT>& values;
  ~clearOnExitS() {
    for (VARIANT& value : values) VariantClear(&value);
  }
};

}  // namespace

hostDispatchWrapperC::hostDispatchWrapperC(hostSimulationC& host, IDispatch* object) : host_(host) {
  (void)setWrappedObject(object);  // always 0
}

hostDispatchWrapperC::~hostDispatchWrapperC() {
  if (object_) object_->Release();
}

unsigned hostDispatchWrapperC::queryInterface(const mzIIDS& iid, mzComPtrC& out) {
  if (answerInterface<mzIComDispatchWrapper>(iid, this, out)) return 0;
  return hostDispatchC::queryInterface(iid, out);
}

unsigned hostDispatchWrapperC::reservedOperation3() { return 1; }

// The new reference is taken before the old one is dropped, so setting the object that is already
// wrapped cannot destroy it in between.
unsigned hostDispatchWrapperC::setWrappedObject(IDispatch* object) {
  if (object) object->AddRef();
  IDispatch* before = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    before = object_;
    object_ = object;
  }
  // Released outside the lock: a last release runs the object's own code, which could come back to
  // this wrapper and block on mutex_.
  if (before) before->Release();
  return 0;
}

// The reference is added under the lock, so a concurrent setWrappedObject cannot release the
// object between the read and the AddRef.
IDispatch* hostDispatchWrapperC::wrapped() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (object_) object_->AddRef();
  return object_;
}

unsigned hostDispatchWrapperC::invokeByName(const mzComStringC& nameText, unsigned flags,
                                            const mzComVariantArrayC& argumentList,
                                            mzComVariantC& resultValue, mzComPtrT<mzIException>& exception) {
  const hostStringC& name = hostStringC::of(nameText);
  const hostVariantListC& arguments = hostVariantListC::of(argumentList);
  hostVariantC& result = hostVariantC::of(resultValue);
  result.clear();
  std::string error;
  const unsigned status = call(name, flags, arguments, result, error);
  if (status != 0) {
    // A failed call hands back an empty result, whatever call had put there.
    result.clear();
    hostRaise(exception, className, error.c_str());
  }
  host_.journalCall(className, name.toStdString(), flags, arguments, status, result);
  return status;
}

unsigned hostDispatchWrapperC::call(const hostStringC& name, unsigned flags,
                                    const hostVariantListC& arguments, hostVariantC& result,
                                    std::string& error) {
  const std::string member = name.toStdString();
  // This reference keeps the object alive for the whole call, even when setWrappedObject replaces
  // it while Invoke is running.
  IDispatch* object = wrapped();
  if (!object) {
    error = "no object is wrapped";
    return static_cast<unsigned>(E_POINTER);
  }
  // The reference taken above goes on every way out.
  struct releaseS {
    IDispatch* object;
    ~releaseS() { object->Release(); }
  } release{object};

  // names points into this buffer, so it has to live until GetIDsOfNames returns.
  std::u16string text = name.toUtf16();
  LPOLESTR names[] = {text.data()};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT found = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(found)) {
    error = "unknown member '" + member + "'";
    return static_cast<unsigned>(found);
  }

  // COM takes the arguments last first; a write names its value, the last argument.
  const int32_t count = arguments.count();
  std::vector<VARIANT> values(static_cast<size_t>(count));
  // Every slot is initialised before the guard below exists, so a conversion that stops half way
  // still leaves only VARIANTs that VariantClear can take.
  for (VARIANT& value : values) VariantInit(&value);
  clearOnExitS clear{values};
  for (int32_t k = 0; k < count; ++k) {
    // With three arguments, argument 0 goes to slot 2 and argument 2 to slot 0. A written value
    // comes last in the list and therefore lands in slot 0.
    const HRESULT converted = toVariant(arguments.at(k), values[static_cast<size_t>(count - 1 - k)], error);
    if (FAILED(converted)) {
      error = "argument " + std::to_string(k) + " of '" + member + "': " + error;
      return static_cast<unsigned>(converted);
    }
  }
  DISPID putName = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{values.empty() ? nullptr : values.data(), nullptr, static_cast<UINT>(count), 0};
  // Automation expects a property write to name its value DISPID_PROPERTYPUT. Named arguments come
  // first in the array, so the single name applies to slot 0, the value.
  if (flags == DISPATCH_PROPERTYPUT && count > 0) {
    parameters.rgdispidNamedArgs = &putName;
    parameters.cNamedArgs = 1;
  }
  _variant_t answer;
  // Zeroed so that the three strings are null when the object fills in nothing; SysFreeString
  // accepts null.
  EXCEPINFO raised{};
  UINT argumentError = 0;
  HRESULT called = S_OK;
  try {
    // The host's flags 1, 2 and 4 equal DISPATCH_METHOD, DISPATCH_PROPERTYGET and
    // DISPATCH_PROPERTYPUT, so they pass through unchanged.
    called = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, static_cast<WORD>(flags), &parameters, &answer,
                            &raised, &argumentError);
  } catch (...) {
    // A faulty server's exception must not end the host.
    called = DISP_E_EXCEPTION;
    raised.bstrDescription = SysAllocString(u"the object raised an exception");
  }
  const std::string source = utf8(raised.bstrSource);
  const std::string description = utf8(raised.bstrDescription);
  // The caller of Invoke owns these strings. They are freed after the copies above and before the
  // status check, so success and failure both release them.
  SysFreeString(raised.bstrSource);
  SysFreeString(raised.bstrDescription);
  SysFreeString(raised.bstrHelpFile);
  if (FAILED(called)) {
    // Source "Sheet" with description "bad range" gives "Sheet: bad range"; without a description
    // the text names the member and the code, such as 0x80020003.
    error = !description.empty() ? (source.empty() ? description : source + ": " + description)
                                 : "the call of '" + member + "' failed with " + hexCode(called);
    return static_cast<unsigned>(called);
  }
  const HRESULT back = fromVariant(answer, result, error);
  if (FAILED(back)) {
    error = "the result of '" + member + "': " + error;
    return static_cast<unsigned>(back);
  }
  return 0;
}

// Builds a VARIANT that the caller owns and must clear. out is initialised first, so VariantClear
// is valid on it after a failure too. Lists convert by recursion, so a list within a list becomes
// an array within an array.
HRESULT hostDispatchWrapperC::toVariant(const hostVariantC& value, VARIANT& out, std::string& error) {
  VariantInit(&out);
  switch (value.type()) {
    case mzVariantEmpty:
      return S_OK;
    case mzVariantInt: {
      int32_t number = 0;
      (void)value.getExt(number);  // the kind was checked
      // Detach hands the content over without the temporary clearing it.
      out = _variant_t(static_cast<LONG>(number)).Detach();
      return S_OK;
    }
    case mzVariantDouble: {
      double number = 0;
      (void)value.getExt(number);  // the kind was checked
      out = _variant_t(number).Detach();
      return S_OK;
    }
    case mzVariantBool: {
      bool flag = false;
      (void)value.getExt(flag);  // the kind was checked
      out = _variant_t(flag).Detach();
      return S_OK;
    }
    case mzVariantString: {
      const std::u16string text = value.toString().toUtf16();
      out.vt = VT_BSTR;
      // The explicit length keeps characters after an embedded null.
      out.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      return out.bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    case mzVariantArray: {
      hostVariantListC list;
      (void)value.getExt(list);  // the kind was checked
      SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(list.count()));
      if (!array) return E_OUTOFMEMORY;
      for (LONG k = 0; k < list.count(); ++k) {
        VARIANT item;
        const HRESULT converted = toVariant(list.at(k), item, error);
        const HRESULT put = SUCCEEDED(converted) ? SafeArrayPutElement(array, &k, &item) : converted;
        // SafeArrayPutElement stores a copy, so the local item is cleared whether or not the put
        // succeeded.
        VariantClear(&item);
        if (FAILED(put)) {
          (void)SafeArrayDestroy(array);  // never locked
          return put;
        }
      }
      out.vt = VT_ARRAY | VT_VARIANT;
      out.parray = array;
      return S_OK;
    }
    case mzVariantObject: {
      // Only what came from the automation side goes back there: a wrapper gives its object.
      mzComPtrT<mzIUnknown> object;
      if (value.getExt(object) == 0) {
        const mzComPtrT<mzIComDispatchWrapper> wrapper = hostQuery<mzIComDispatchWrapper>(object.iface());
        // Another implementation of the interface has no wrapped() to ask, so it ends in the type
        // error below.
        if (auto* own = dynamic_cast<hostDispatchWrapperC*>(wrapper.iface())) {
          out.vt = VT_DISPATCH;
          // wrapped() already added a reference; it now belongs to the VARIANT, and VariantClear
          // gives it back.
          out.pdispVal = own->wrapped();
          return S_OK;
        }
      }
      error = "an object of the host has no automation form";
      return DISP_E_TYPEMISMATCH;
    }
    default:
      error = "a native value has no automation form";
      return DISP_E_TYPEMISMATCH;
  }
}

// Reads value without taking it over. out is cleared first and assigned only on success, so a
// failure leaves it empty. VT_EMPTY and VT_NULL both become the empty value.
HRESULT hostDispatchWrapperC::fromVariant(const VARIANT& value, hostVariantC& out, std::string& error) {
  out.clear();
  const VARTYPE type = value.vt;
  if (type == VT_EMPTY || type == VT_NULL) return S_OK;
  if (type & VT_ARRAY) {
    SAFEARRAY* array = value.parray;
    VARTYPE element = VT_EMPTY;
    LONG lower = 0;
    LONG upper = -1;
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &element)) ||
        FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) {
      error = "only arrays of one dimension have a host form";
      return DISP_E_TYPEMISMATCH;
    }
    hostVariantListC list;
    // The array's own bounds are used and not kept: bounds 1 to 3 give a list of three items
    // starting at 0. An empty array has its upper bound below its lower one, and the loop does not
    // run.
    for (LONG k = lower; k <= upper; ++k) {
      // An element read as the value part of a VARIANT of the element's type (copied, or one
      // more reference); a VARIANT element is read whole.
      _variant_t item;
      const HRESULT read = element == VT_VARIANT ? SafeArrayGetElement(array, &k, &item)
                                                 : SafeArrayGetElement(array, &k, &item.llVal);
      // The type is set only after a successful read; until then item counts as empty, and its
      // destructor does not try to free a value that never arrived.
      if (element != VT_VARIANT && SUCCEEDED(read)) item.vt = element;
      hostVariantC converted;
      const HRESULT back = SUCCEEDED(read) ? fromVariant(item, converted, error) : read;
      if (FAILED(back)) return back;
      list.append(converted);
    }
    out = list;
    return S_OK;
  }
  switch (type) {
    case VT_BOOL:
      out = hostVariantC(value.boolVal != VARIANT_FALSE);
      return S_OK;
    case VT_BSTR:
      // SysStringLen gives 0 for a null BSTR, which therefore becomes an empty text.
      out = hostVariantC(hostStringC::fromUtf16(value.bstrVal ? value.bstrVal : u"",
                                                static_cast<int32_t>(SysStringLen(value.bstrVal))));
      return S_OK;
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_CY: {
      VARIANT number;
      VariantInit(&number);
      const HRESULT changed = VariantChangeType(&number, &value, 0, VT_R8);
      // Leaves the switch for the shared type error at the end.
      if (FAILED(changed)) break;
      out = hostVariantC(number.dblVal);
      return S_OK;
    }
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8: {
      VARIANT number;
      VariantInit(&number);
      // Wider and unsigned integers are range-checked here: 2147483647 passes, while a VT_UI4 of
      // 3000000000 fails instead of turning negative.
      const HRESULT changed = VariantChangeType(&number, &value, 0, VT_I4);
      if (FAILED(changed)) {
        error = "the integer does not fit 32 bits";
        return changed;
      }
      out = hostVariantC(static_cast<int32_t>(number.lVal));
      return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      // An object of the automation side reaches the host wrapped in turn.
      IDispatch* object = nullptr;
      // A null pointer skips the query and becomes the empty value; an object without IDispatch
      // ends in the type error.
      if (value.punkVal &&
          FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object))))
        break;
      if (!object) return S_OK;
      auto* inner = new hostDispatchWrapperC(host_, object);
      // The wrapper holds its own reference, so the one from QueryInterface goes back.
      object->Release();
      out = hostVariantC(mzComPtrT<mzIUnknown>(inner->getIUnknown()));
      return S_OK;
    }
    default:
      break;
  }
  error = "a value of the automation type " + std::to_string(type) + " has no host form";
  return DISP_E_TYPEMISMATCH;
}

// The cast is unchecked: context must point to a hostSimulationC, and that object must outlive the
// wrapper, which keeps a plain reference to it.
unsigned hostCreateDispatchWrapper(void* context, mzComPtrC& out) {
  out.attach(mzComPtrT<mzIUnknown>(
                 (new hostDispatchWrapperC(*static_cast<hostSimulationC*>(context)))->getIUnknown())
                 .iface());
  return 0;
}
