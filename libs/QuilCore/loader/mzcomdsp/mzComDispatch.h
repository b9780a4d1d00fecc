// The client of objects called by name: mzIDispatchC wraps an mzIDispatch, creates or finds
// objects by name through the engine, calls methods and reads and writes properties.
//
// Every call first clears the calling thread's last error (mzComLastError.h). A call on an empty
// object leaves "Dispatch Call" / "Empty Object" there and answers an empty variant or 1; a
// failed call leaves the callee's exception there (or in the slot the caller passes). None of the
// calls throws. An mzIDispatchC is used by one thread at a time.
#pragma once

#include <cstdint>
#include <type_traits>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzIDispatch.h"
#include "QuilCore/loader/mzIException.h"
#include "QuilCore/loader/mzcomdsp/mzScriptSymbolRefI.h"

// Call flags of invokeByName.
inline constexpr unsigned mzDispatchMethod = 1;
inline constexpr unsigned mzDispatchPropertyGet = 2;
inline constexpr unsigned mzDispatchPropertyPut = 4;

class mzIDispatchC : public mzComPtrT<mzIDispatch> {
 public:
  mzIDispatchC() noexcept = default;
  mzIDispatchC(const mzIDispatchC& other) noexcept = default;
  mzIDispatchC(mzIDispatchC&& other) noexcept = default;
  ~mzIDispatchC() = default;
  mzIDispatchC& operator=(const mzIDispatchC& other) noexcept = default;
  mzIDispatchC& operator=(mzIDispatchC&& other) noexcept = default;

  // The object's mzIDispatch (its queryInterface); a null object, or one without the interface,
  // leaves this empty.
  explicit mzIDispatchC(const mzComPtrC& object) noexcept { *this = object; }
  mzIDispatchC& operator=(const mzComPtrC& object) noexcept;
  mzIDispatchC& operator=(mzIUnknown* object) noexcept;
  mzIDispatchC& operator=(mzIDispatch* object) noexcept;

  // A new object of the class through the engine; empty when it cannot be created.
  static mzIDispatchC createObject(const char* className);
  // The same into out; the creation's status.
  [[nodiscard]] static unsigned createObject(const char* className, mzComPtrC& out);
  // The first form into out (empty when the object cannot be created).
  static void createObject(mzIDispatchC& out, const char* className) { out = createObject(className); }
  // The engine's running object of that name; empty when there is none.
  static mzIDispatchC getActiveObject(const char* name, uint32_t flags);
  // The same into out; the status of mzComGetActiveDispatch.
  [[nodiscard]] static unsigned getActiveObject(const char* name, uint32_t flags, mzComPtrC& out);

  // Method calls (flags 1). The value forms answer the result (empty on failure, which is logged).
  mzComVariantC invoke(const mzComStringC& name);
  mzComVariantC invoke(const mzComStringC& name, const mzComVariantArrayC& arguments);
  mzComVariantC invokeWithArgs(const mzComStringC& name, const mzComVariantArrayC& arguments);
  // The result is dropped; a failure's exception goes to exception (emptied first).
  [[nodiscard]] unsigned invokeExt(const mzComStringC& name, const mzComVariantArrayC& arguments,
                                   mzComPtrT<mzIException>& exception);
  [[nodiscard]] unsigned invoke(const mzComStringC& name, const mzComVariantArrayC& arguments,
                                mzComVariantC& result, mzComPtrT<mzIException>& exception);
  [[nodiscard]] unsigned invoke(const mzComStringC& name, const mzComVariantArrayC& arguments,
                                mzComVariantC& result);

  // A method call whose answer is taken as text: 0 and the text, or nonzero (text unchanged) when
  // the call fails or its answer does not convert to text.
  [[nodiscard]] unsigned callString(const mzComStringC& name, const mzComVariantArrayC& arguments,
                                    mzComStringC& text);

  // A call by name of object with the call flags whose answer is taken as an integer (the
  // converting reading): 0 and the integer, or nonzero (value unchanged) when object is empty, the
  // call fails or its answer does not convert; an answer that does not convert leaves the call's
  // type error in the last error ("Typeconversion" / "Error convert return value in method
  // '<name>'", as callDispatchIRetValueError reports it).
  [[nodiscard]] static unsigned callInt(mzIDispatchC object, const mzComStringC& name, unsigned flags,
                                        const mzComVariantArrayC& arguments, int32_t& value);

  // Property reads (flags 2, no arguments). The value forms log a failure.
  mzComVariantC getProperty(const mzComStringC& name);
  [[nodiscard]] unsigned getProperty(const mzComStringC& name, mzComVariantC& result);
  // The default member read as a property.
  mzComVariantC getDefaultProperty();
  [[nodiscard]] unsigned getDefaultProperty(mzComVariantC& result);
  // Property writes (flags 4, the value the only argument); 1 when the object is empty.
  [[nodiscard]] unsigned setProperty(const mzComStringC& name, const mzComVariantC& value);
  [[nodiscard]] unsigned setDefaultProperty(const mzComVariantC& value);

  // The default member without error report: the callee's exception is discarded.
  [[nodiscard]] unsigned defaultCall(mzComVariantC& result);
  // defaultCall's result, or an empty variant when the call fails.
  mzComVariantC defaultValue();
  // Writes the default member (flags 4); the callee's exception is discarded.
  [[nodiscard]] unsigned defaultPut(const mzComVariantC& value);

  // The dispatch object held by the property; empty when it holds none.
  mzIDispatchC getObject(const mzComStringC& name);

  // Script symbol references.
  bool isSymbolRef() const;
  // The object's mzScriptSymbolRefI; empty when it has none.
  mzComPtrT<mzScriptSymbolRefI> toSymbolRef() const;
  // The referenced value; empty when this holds no symbol reference.
  mzComVariantC symbolValue() const;
  // The flag word; 0 when this holds no symbol reference.
  int32_t symbolFlags() const;

 private:
  // The first step of every call: clears the last error; false with "Dispatch Call" / "Empty
  // Object" stored there when no object is held.
  bool validForCall() const;
  // invokeByName with the calling thread's last-error slot.
  unsigned call(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                mzComVariantC& result);
};

// The running object of that name (looked up with iid) asked for mzIDispatch into out: the
// lookup's status (non-zero when there is none), or that of the query.
[[nodiscard]] unsigned mzComGetActiveDispatch(const char* name, const mzIIDS& iid, uint32_t flags,
                                              mzComPtrC& out);

// The call by name as a function: clears the last error, then answers the object's invokeByName
// with the calling thread's last-error slot; a null object answers 1 with "Invoke" / "Call on
// NULL object" there. result may be null (the value is dropped). exception is never written:
// failures are found in the last-error slot.
[[nodiscard]] int32_t callDispatchI(const mzComPtrT<mzIDispatch>& object, const mzComStringC& name,
                                    int32_t flags, const mzComVariantArrayC& arguments, mzComVariantC* result,
                                    mzIException** exception);
// Reports a result that does not convert: "Typeconversion" / "Error convert return value in
// method '<name>'" into *exception (the caller owns the reference) when exception is given,
// otherwise into the last error (cleared first). Answers 0.
int32_t callDispatchIRetValueError(const mzComPtrT<mzIDispatch>& object, const mzComStringC& name,
                                   int32_t flags, const mzComVariantArrayC& arguments,
                                   mzIException** exception);

// The values in order as an argument list, the first one first; each is made into an
// mzComVariantC, so a variant is taken as it is.
template <class... Values>
mzComVariantArrayC mzComArguments(const Values&... values) {
  mzComVariantArrayC arguments;
  (arguments.append(mzComVariantC(values)), ...);
  return arguments;
}

// The method name of object called with the values in order as its arguments (mzComArguments):
// callDispatchI with the method flag, whose status it answers; a failure is in the calling
// thread's last error. The answer goes to result: an mzComVariantC takes it as it is; a result of
// another type gets the converting read of the answer (mzComVariantC::getExt), and an answer that
// does not convert is reported with callDispatchIRetValueError and answers the read's status.
//   int32_t count = 0;
//   if (callDispatchMethod(list, "Count", count) != 0) ...
//   (void)callDispatchMethod(host, "connectsignal", answer, signal, proxy, method);
template <class Result, class... Values>
[[nodiscard]] int32_t callDispatchMethod(const mzComPtrT<mzIDispatch>& object, const char* name,
                                         Result& result, const Values&... values) {
  const mzComStringC method(name);
  const mzComVariantArrayC arguments = mzComArguments(values...);
  if constexpr (std::is_same_v<Result, mzComVariantC>) {
    return callDispatchI(object, method, mzDispatchMethod, arguments, &result, nullptr);
  } else {
    mzComVariantC answer;
    if (const int32_t status = callDispatchI(object, method, mzDispatchMethod, arguments, &answer, nullptr);
        status != 0)
      return status;
    const unsigned read = answer.getExt(result);
    if (read == 0) return 0;
    (void)callDispatchIRetValueError(object, method, mzDispatchMethod, arguments, nullptr);
    return static_cast<int32_t>(read);
  }
}

// Script symbols: a new "MZSCR.Symbol" of the engine; empty when it cannot be created.
mzComPtrT<mzScriptSymbolRefI> mzComSymbolCreate();
// The same, holding value (written with a default put).
mzComPtrT<mzScriptSymbolRefI> mzComSymbolCreate(const mzComVariantC& value);
// An object of any class, asked for mzScriptSymbolRefI.
mzComPtrT<mzScriptSymbolRefI> mzComSymbolCreateByName(const char* className);
