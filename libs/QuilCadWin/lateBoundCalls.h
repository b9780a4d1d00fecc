// Late-bound calls by dispatch id on the automation objects of the CAD systems, as every CAD link
// makes them: a counted reference of an interface, one call by id with the arguments in the
// member's declared order, property reads with typed results, indexed reads and collection items,
// and the VARIANT arguments the members declare. A failing call raises _com_error with its status
// and the error information the server reported (a call answering DISP_E_EXCEPTION: the status,
// description, source and help of its EXCEPINFO record); a null object raises
// _com_error(E_POINTER). Calls by name go through dispatchInvokerC.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "QuilCore/loader/mzComString.h"
#include "win32/comutil.h"
#include "win32/oleauto.h"

namespace QuilCadWin {

// A counted reference of one interface: releases what it holds.
template <class I>
class comPtrC {
 public:
  comPtrC() = default;
  // Takes over the caller's reference.
  explicit comPtrC(I* object) : object_(object) {}
  comPtrC(const comPtrC& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  comPtrC(comPtrC&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  comPtrC& operator=(comPtrC other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~comPtrC() { reset(); }
  void reset(I* object = nullptr) {
    if (object_) object_->Release();
    object_ = object;
  }
  I* get() const { return object_; }
  // Gives up the reference without releasing it; empty afterwards.
  I* detach() { return std::exchange(object_, nullptr); }
  I* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  I* object_ = nullptr;
};
using dispPtrT = comPtrC<IDispatch>;

// A reference of its own to a borrowed object (empty for null).
inline dispPtrT referenceTo(IDispatch* object) {
  if (object) object->AddRef();
  return dispPtrT(object);
}

// The interface id of an interface type, for the calls that answer a comPtrC<I>: specialised once
// per interface a link holds (value: its IID); an interface without one does not compile.
template <class I>
struct interfaceIdOf;
template <>
struct interfaceIdOf<IUnknown> {
  static constexpr IID value = IID_IUnknown;
};
template <>
struct interfaceIdOf<IDispatch> {
  static constexpr IID value = IID_IDispatch;
};

// ---- Arguments ----

// A left-out optional argument: a missing VARIANT.
_variant_t missing();
// A VARIANT boolean (true is -1).
_variant_t vbool(bool value);
// A VARIANT single-precision number (VT_R4).
_variant_t vsingle(float value);
// A VARIANT 4-byte integer (VT_I4), as the members declare their integers and indices.
inline _variant_t integer(int32_t value) { return _variant_t(static_cast<long>(value)); }
// A null object argument.
inline _variant_t noObject() { return _variant_t(static_cast<IDispatch*>(nullptr)); }

// ---- Calls by id ----

// One call by dispatch id: kind DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT;
// the arguments in the member's declared order (by reference where the caller made them so).
_variant_t callById(IDispatch* object, DISPID id, WORD kind,
                    std::initializer_list<_variant_t> arguments = {});
// The same call into result, answering its success status (S_OK, or another such as S_FALSE).
HRESULT callByIdStatus(IDispatch* object, DISPID id, WORD kind, std::initializer_list<_variant_t> arguments,
                       _variant_t& result);
// Raises the _com_error of a call that answered DISP_E_EXCEPTION with the record: its status (the
// record's scode; else the status of its dispatch error number wCode; else DISP_E_EXCEPTION) and
// its texts, which the error takes over (a deferred fill-in runs first).
[[noreturn]] void raiseReportedError(EXCEPINFO& exception);
// Frees the texts of a record and empties them.
void freeExceptionTexts(EXCEPINFO& exception);
// The object a result holds, with one reference (empty when it holds none).
dispPtrT dispatchOf(const _variant_t& result);
// The object's interface iid, with one reference; an object without it raises E_POINTER (its use
// is the use of an empty pointer), and so does a null object.
dispPtrT asInterface(IDispatch* object, REFIID iid);

// ---- Typed property reads and writes ----

// The property id of object, as the call leaves it.
inline _variant_t getProperty(IDispatch* object, DISPID id) {
  return callById(object, id, DISPATCH_PROPERTYGET);
}
// The indexed property id of object at the 4-byte index.
inline _variant_t getPropertyAt(IDispatch* object, DISPID id, int32_t index) {
  return callById(object, id, DISPATCH_PROPERTYGET, {integer(index)});
}
// The property converted: an object (empty when the property holds none), a 4-byte integer, a
// double or a text. A value that does not convert raises _com_error.
inline dispPtrT getObject(IDispatch* object, DISPID id) { return dispatchOf(getProperty(object, id)); }
inline int32_t getLong(IDispatch* object, DISPID id) { return static_cast<LONG>(getProperty(object, id)); }
inline double getDouble(IDispatch* object, DISPID id) { return static_cast<double>(getProperty(object, id)); }
inline _bstr_t getText(IDispatch* object, DISPID id) { return static_cast<_bstr_t>(getProperty(object, id)); }
// The object of the indexed property at the 4-byte index.
inline dispPtrT getObjectAt(IDispatch* object, DISPID id, int32_t index) {
  return dispatchOf(getPropertyAt(object, id, index));
}
// Writes the property id of object.
inline void putProperty(IDispatch* object, DISPID id, const _variant_t& value) {
  (void)callById(object, id, DISPATCH_PROPERTYPUT, {value});
}

// ---- Collections ----

// The item of a collection by its method id (0 for "Item") with the 4-byte index (from 1 unless
// the collection says otherwise).
inline dispPtrT itemAt(IDispatch* collection, DISPID id, int32_t index) {
  return dispatchOf(callById(collection, id, DISPATCH_METHOD, {integer(index)}));
}

// ---- Binding ----

// The running application of the program identifier as a dispatch pointer: runningObjectOf
// (comWindows.h) for the interface iid, with one reference; empty when none runs or it lacks the
// interface.
dispPtrT runningApplication(const char16_t* progId, REFIID iid);

// ---- Texts ----

// The text of a BSTR (empty for an empty or null one).
mzComStringC text(const _bstr_t& value);

}  // namespace QuilCadWin
