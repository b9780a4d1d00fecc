/*
 * Calls automation members by name, keeping arguments and result in VARIANTs that the invoker
 * owns. Arguments are collected first and stay in place after a call, so the next call passes them
 * again unless clearArguments runs in between. invoke looks up the dispatch id, passes copies of
 * the arguments and leaves the answer in the shared result, which the property reads then convert
 * in place and hand out.
 */
#include "QuilCadWin/dispatchInvoker.h"

#include <exception>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"

namespace QuilCadWin {

namespace {

// Converts the invoker's result in place; a refused conversion throws _com_error.
void convertResult(dispatchInvokerC& invoker, VARTYPE type) {
  // Source and target are the same VARIANT, which VariantChangeType allows; the value as the call
  // returned it is gone after a successful conversion.
  const HRESULT converted = VariantChangeType(&invoker.result(), &invoker.result(), 0, type);
  if (FAILED(converted)) _com_issue_error(converted);
}

}  // namespace

dispatchInvokerC::dispatchInvokerC() { VariantInit(&result_); }

dispatchInvokerC::~dispatchInvokerC() {
  VariantClear(&result_);
  clearArguments();
}

void dispatchInvokerC::addArgument(const VARIANT& value) {
  VARIANT copy;
  // VariantCopy clears its target first, so the target must be a valid empty VARIANT rather than
  // uninitialised memory.
  VariantInit(&copy);
  if (FAILED(VariantCopy(&copy, &value))) _com_issue_error(E_OUTOFMEMORY);
  // The element takes over what the copy holds; a VARIANT has no destructor, so the local one is
  // not cleared here.
  arguments_.push_back(copy);
}

void dispatchInvokerC::clearArguments() {
  // Dropping the elements alone would not free their strings or release their objects.
  for (VARIANT& argument : arguments_) VariantClear(&argument);
  arguments_.clear();
}

HRESULT dispatchInvokerC::invoke(IDispatch* object, const OLECHAR* name, WORD kind) {
  return mzComTraceCall("invoke(obj,fncName,fncType)", [&]() -> HRESULT {
    mzLogMessage("Function Name:" + mzComStringC::fromUtf16(name ? name : u""));
    if (!object || !name) return E_POINTER;
    DISPID member = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    const HRESULT found = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
    if (FAILED(found)) return found;

    // The call gets its own copy of the list, freed on every way out.
    std::vector<VARIANT> copied(arguments_.size());
    for (size_t i = 0; i < arguments_.size(); ++i) {
      VariantInit(&copied[i]);
      VariantCopy(&copied[i], &arguments_[i]);
    }
    struct releaseT {
      std::vector<VARIANT>& list;
      ~releaseT() {
        for (VARIANT& v : list) VariantClear(&v);
      }
    } release{copied};

    DISPID putName = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{copied.empty() ? nullptr : copied.data(), nullptr, static_cast<UINT>(copied.size()),
                          0};
    // A property put must name its value. The one named id applies to element 0, and the others
    // stay positional: for setting item 3 to 7 the list is 7, 3, where 7 is the value and 3 the
    // index.
    if (kind == DISPATCH_PROPERTYPUT && !copied.empty()) {
      parameters.rgdispidNamedArgs = &putName;
      parameters.cNamedArgs = 1;
    }
    EXCEPINFO exception{};
    UINT argumentError = 0;
    HRESULT answer;
    try {
      answer = object->Invoke(member, IID_NULL, LOCALE_SYSTEM_DEFAULT, kind, &parameters, &result_,
                              &exception, &argumentError);
    } catch (...) {
      mzLogMessage("exception");
      // A call that raised has not answered: a failure, whatever the name look-up said.
      answer = DISP_E_EXCEPTION;
    }
    // The record started zeroed, and SysFreeString ignores null, so this holds for calls that
    // filled in no texts.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return answer;
  });
}

unsigned dispatchInvokerC::getPropertyInt(IDispatch* object, const OLECHAR* name, int32_t& value) {
  // Only S_OK counts here: another success code such as S_FALSE also answers 1.
  if (invoke(object, name, DISPATCH_PROPERTYGET) != S_OK) return 1;
  convertResult(*this, VT_I4);
  value = result().lVal;
  return 0;
}

unsigned dispatchInvokerC::getPropertyString(IDispatch* object, const OLECHAR* name, _bstr_t& text) {
  if (invoke(object, name, DISPATCH_PROPERTYGET) != S_OK) return 1;
  convertResult(*this, VT_BSTR);
  // The true asks for a copy of the string, so the result keeps its own and both can be freed
  // independently.
  text = _bstr_t(result().bstrVal, true);
  return 0;
}

}  // namespace QuilCadWin
