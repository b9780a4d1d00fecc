/*
 * Calls automation members by dispatch id and turns failures into _com_error. callById goes
 * through callByIdStatus, which reorders the arguments, calls Invoke and either leaves the value
 * in the result or raises. The typed reads and collection items in the header are built on
 * callById, and those that answer objects pass its result through dispatchOf. Object references
 * come back in a dispPtrT, which releases them.
 */
#include "QuilCadWin/lateBoundCalls.h"

#include "QuilCadWin/comWindows.h"

#include <utility>
#include <vector>

#include "win32/objbase.h"

namespace QuilCadWin {

_variant_t missing() {
  _variant_t value;
  // An error value with this code is the automation convention for an optional argument that was
  // not given.
  value.vt = VT_ERROR;
  value.scode = DISP_E_PARAMNOTFOUND;
  return value;
}

_variant_t vbool(bool value) { return _variant_t(value); }

_variant_t vsingle(float value) {
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_R4;
  argument.fltVal = value;
  return _variant_t(argument);
}

_variant_t callById(IDispatch* object, DISPID id, WORD kind, std::initializer_list<_variant_t> arguments) {
  _variant_t result;
  (void)callByIdStatus(object, id, kind, arguments, result);
  return result;
}

HRESULT callByIdStatus(IDispatch* object, DISPID id, WORD kind, std::initializer_list<_variant_t> arguments,
                       _variant_t& result) {
  if (!object) _com_issue_error(E_POINTER);
  // Invoke reads the arguments last first.
  std::vector<VARIANT> reversed(arguments.size());
  size_t at = arguments.size();
  // Three arguments a, b, c land at 2, 1 and 0. These are plain VARIANT copies that share strings
  // and objects with the originals, which keep ownership, so the array must not be cleared.
  for (const _variant_t& argument : arguments) reversed[--at] = argument;
  DISPID putId = DISPID_PROPERTYPUT;
  // In a put the named id belongs to element 0, which after the reversal is the last declared
  // argument: the new value.
  const bool put = kind & DISPATCH_PROPERTYPUT;
  DISPPARAMS parameters{reversed.data(), put ? &putId : nullptr, static_cast<UINT>(reversed.size()),
                        put ? 1u : 0u};
  // Frees what an earlier call left, since Invoke writes its result without clearing the old
  // content.
  result.Clear();
  EXCEPINFO exception{};
  UINT argumentError = 0;
  const HRESULT status = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters,
                                        result.GetAddress(), &exception, &argumentError);
  // Comes before the texts are freed because the raised error takes them over; this call does not
  // return.
  if (status == DISP_E_EXCEPTION) raiseReportedError(exception);
  freeExceptionTexts(exception);
  if (FAILED(status)) _com_issue_error(status);
  return status;
}

void freeExceptionTexts(EXCEPINFO& exception) {
  // Each pointer is emptied as it is freed, so freeing the same record again does nothing.
  SysFreeString(std::exchange(exception.bstrSource, nullptr));
  SysFreeString(std::exchange(exception.bstrDescription, nullptr));
  SysFreeString(std::exchange(exception.bstrHelpFile, nullptr));
}

void raiseReportedError(EXCEPINFO& exception) {
  // A server may postpone filling the record, so this has to run before the status and texts are
  // read.
  if (exception.pfnDeferredFillIn) (void)exception.pfnDeferredFillIn(&exception);
  // The failure is the record's status; a record with only a dispatch error number stands for
  // the status of that number, and one with neither for the exception itself.
  HRESULT status = exception.scode;
  // A status that is not a failure code gives way to the dispatch error number: 5 becomes
  // 0x80040205.
  if (!FAILED(status))
    status = exception.wCode ? static_cast<HRESULT>(0x80040200u + exception.wCode) : DISP_E_EXCEPTION;
  // The error takes the record's texts over.
  _com_error error(status, _bstr_t(std::exchange(exception.bstrDescription, nullptr), false),
                   _bstr_t(std::exchange(exception.bstrSource, nullptr), false),
                   _bstr_t(std::exchange(exception.bstrHelpFile, nullptr), false), exception.dwHelpContext);
  throw error;
}

dispPtrT dispatchOf(const _variant_t& result) {
  // Both kinds can be read through punkVal because IDispatch derives from IUnknown and the two
  // pointers share storage.
  if ((result.vt != VT_DISPATCH && result.vt != VT_UNKNOWN) || !result.punkVal) return dispPtrT();
  IDispatch* object = nullptr;
  // The query adds a reference for the returned pointer, so the object outlives the VARIANT it
  // came from.
  if (FAILED(result.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object))))
    return dispPtrT();
  return dispPtrT(object);
}

dispPtrT asInterface(IDispatch* object, REFIID iid) {
  if (!object) _com_issue_error(E_POINTER);
  void* out = nullptr;
  const HRESULT status = object->QueryInterface(iid, &out);
  if (status == E_NOINTERFACE) _com_issue_error(E_POINTER);
  if (FAILED(status)) _com_issue_error(status);
  // The cast holds only if iid names an interface derived from IDispatch; the caller has to see to
  // that.
  return dispPtrT(static_cast<IDispatch*>(out));
}

dispPtrT runningApplication(const char16_t* progId, REFIID iid) {
  // The reference from runningObjectOf passes straight to the returned pointer with no further
  // AddRef; here too iid must name an interface derived from IDispatch.
  return dispPtrT(static_cast<IDispatch*>(runningObjectOf(progId, iid)));
}

mzComStringC text(const _bstr_t& value) {
  // The length is passed along, so the text does not end at an embedded zero.
  return value.length() ? mzComStringC::fromUtf16(value.GetBSTR(), static_cast<int32_t>(value.length()))
                        : mzComStringC();
}

}  // namespace QuilCadWin
