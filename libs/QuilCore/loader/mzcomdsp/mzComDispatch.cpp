/*
 * Calls methods and properties of objects by name through mzIDispatch, creates or finds such
 * objects, and reads the script symbols they may stand for. A call by name from a member first
 * runs validForCall, which detaches the calling thread's last error and rejects an empty object,
 * and then reaches invokeByName. Errors go to that thread's last-error slot, to a holder the
 * caller gives, or to a local one that is dropped. Forms that return a value log or swallow a
 * failure, whereas status forms answer non-zero.
 */
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

#include <utility>

#include "QuilCore/loader/mzComEngine.h"
#include "QuilCore/loader/mzComException.h"
#include "QuilCore/loader/mzComLastError.h"
#include "QuilCore/loader/mzComLog.h"

namespace {

// The chain text of the calling thread's last error.
mzComStringC lastErrorChainText() {
  const mzComPtrT<mzIException> error = mzComGetLastError();
  return mzComExceptionText(error.iface(), mzComStringC("\n"));
}

// Stores a new exception into the calling thread's last error.
void setLastError(const char* source, const mzComStringC& description) {
  *mzComGetLastErrorSlot() = mzComMakeException(mzComStringC(source), description);
}

}  // namespace

mzIDispatchC& mzIDispatchC::operator=(const mzComPtrC& object) noexcept {
  // Asked into a new holder first, so that assigning the object already held cannot free it.
  mzComPtrT<mzIDispatch> asked(object);
  mzComPtrT<mzIDispatch>::operator=(std::move(asked));
  return *this;
}

mzIDispatchC& mzIDispatchC::operator=(mzIUnknown* object) noexcept { return *this = mzComPtrC(object); }

mzIDispatchC& mzIDispatchC::operator=(mzIDispatch* object) noexcept { return *this = mzComPtrC(object); }

mzIDispatchC mzIDispatchC::createObject(const char* className) {
  mzIDispatchC created;
  (void)createObject(className, created);
  return created;
}

// out is assigned only on status 0, so a failed creation leaves the caller's old object in place.
unsigned mzIDispatchC::createObject(const char* className, mzComPtrC& out) {
  mzComPtrC object;
  const unsigned status = mzComCreateObject(className, mzIDispatch::iid(), object);
  if (status == 0) out = mzComPtrT<mzIDispatch>(object);
  return status;
}

mzIDispatchC mzIDispatchC::getActiveObject(const char* name, uint32_t flags) {
  mzIDispatchC found;
  (void)getActiveObject(name, flags, found);
  return found;
}

unsigned mzIDispatchC::getActiveObject(const char* name, uint32_t flags, mzComPtrC& out) {
  return mzComGetActiveDispatch(name, mzIDispatch::iid(), flags, out);
}

// The running object is looked up with iid but then asked for mzIDispatch, so out receives the
// dispatch interface even when iid names another one. A lookup that answers 0 with an empty
// pointer becomes 1, because the last line dereferences it.
unsigned mzComGetActiveDispatch(const char* name, const mzIIDS& iid, uint32_t flags, mzComPtrC& out) {
  mzComPtrC running;
  const unsigned status = mzComGetActiveObjectByName(name, iid, flags, running);
  if (status != 0) return status;
  if (!running.isValid()) return 1;
  return running->queryInterface(mzIDispatch::iid(), out);
}

// The slot is detached before the test, so an error found there after a call does not stem from an
// earlier one. An empty object leaves "Empty Object" in the slot.
bool mzIDispatchC::validForCall() const {
  mzComPtrT<mzIException>* slot = mzComGetLastErrorSlot();
  slot->detach();
  if (isValid()) return true;
  *slot = mzComMakeException(mzComStringC("Dispatch Call"), mzComStringC("Empty Object"));
  return false;
}

// Does not test the object itself: iface() is dereferenced at once, so validForCall must have
// answered true first. That call also prepares the slot which receives the error here.
unsigned mzIDispatchC::call(const mzComStringC& name, unsigned flags, const mzComVariantArrayC& arguments,
                            mzComVariantC& result) {
  return iface()->invokeByName(name, flags, arguments, result, *mzComGetLastErrorSlot());
}

mzComVariantC mzIDispatchC::invoke(const mzComStringC& name) { return invoke(name, mzComVariantArrayC()); }

// A failed call is logged and still returns whatever it left in result. An empty object returns an
// empty variant without a log entry; its error is only in the last-error slot.
mzComVariantC mzIDispatchC::invoke(const mzComStringC& name, const mzComVariantArrayC& arguments) {
  mzComVariantC result;
  if (!validForCall()) return result;
  if (call(name, mzDispatchMethod, arguments, result) != 0)
    mzLogMessage(mzComStringC("mzIDispatchC::invoke ->") + lastErrorChainText());
  return result;
}

mzComVariantC mzIDispatchC::invokeWithArgs(const mzComStringC& name, const mzComVariantArrayC& arguments) {
  return invoke(name, arguments);
}

unsigned mzIDispatchC::invokeExt(const mzComStringC& name, const mzComVariantArrayC& arguments,
                                 mzComPtrT<mzIException>& exception) {
  mzComVariantC dropped;
  return invoke(name, arguments, dropped, exception);
}

// On an empty object the caller's exception is not touched, since the error then lies in the
// last-error slot. Otherwise the call's own error goes to exception and not to the slot.
unsigned mzIDispatchC::invoke(const mzComStringC& name, const mzComVariantArrayC& arguments,
                              mzComVariantC& result, mzComPtrT<mzIException>& exception) {
  if (!validForCall()) return 1;
  exception.detach();
  return iface()->invokeByName(name, mzDispatchMethod, arguments, result, exception);
}

unsigned mzIDispatchC::invoke(const mzComStringC& name, const mzComVariantArrayC& arguments,
                              mzComVariantC& result) {
  if (!validForCall()) return 1;
  return call(name, mzDispatchMethod, arguments, result);
}

// text is assigned only after both the call and the conversion succeed, so a failure leaves it as
// it was. The plain text reading also takes numbers: a result of 42 gives "42".
unsigned mzIDispatchC::callString(const mzComStringC& name, const mzComVariantArrayC& arguments,
                                  mzComStringC& text) {
  mzComVariantC result;
  if (const unsigned status = invoke(name, arguments, result)) return status;
  mzComStringC converted;
  if (result.getExt(converted) != 0) return 1;
  text = converted;
  return 0;
}

unsigned mzIDispatchC::callInt(mzIDispatchC object, const mzComStringC& name, unsigned flags,
                               const mzComVariantArrayC& arguments, int32_t& value) {
  if (!object.validForCall()) return 1;
  mzComVariantC result;
  if (const unsigned status = object.call(name, flags, arguments, result)) return status;
  // The converting reading also accepts integral doubles and decimal texts, so an answer of "12"
  // gives 12.
  int32_t converted = 0;
  if (result.getExtConverted(converted) != 0) {
    // The answer came but is no integer: the call's type error, as the callers of callInt read it.
    (void)callDispatchIRetValueError(object, name, static_cast<int32_t>(flags), arguments, nullptr);
    // The error builder above answers 0 once it has stored the error, so the failure status has to
    // be given here.
    return 1;
  }
  value = converted;
  return 0;
}

mzComVariantC mzIDispatchC::getProperty(const mzComStringC& name) {
  mzComVariantC result;
  if (!validForCall()) return result;
  if (call(name, mzDispatchPropertyGet, mzComVariantArrayC(), result) != 0)
    mzLogMessage(mzComStringC("error:") + name + mzComStringC("::getProperty ->") + lastErrorChainText());
  return result;
}

unsigned mzIDispatchC::getProperty(const mzComStringC& name, mzComVariantC& result) {
  if (!validForCall()) return 1;
  return call(name, mzDispatchPropertyGet, mzComVariantArrayC(), result);
}

// The empty name addresses the default member, here and in the other default methods.
mzComVariantC mzIDispatchC::getDefaultProperty() { return getProperty(mzComStringC()); }

unsigned mzIDispatchC::getDefaultProperty(mzComVariantC& result) {
  return getProperty(mzComStringC(), result);
}

// The new value travels as the single argument of a property-put call; result exists only because
// invokeByName needs a place for an answer.
unsigned mzIDispatchC::setProperty(const mzComStringC& name, const mzComVariantC& value) {
  if (!validForCall()) return 1;
  mzComVariantC result;
  return call(name, mzDispatchPropertyPut, mzComArguments(value), result);
}

unsigned mzIDispatchC::setDefaultProperty(const mzComVariantC& value) {
  return setProperty(mzComStringC(), value);
}

// The call's error goes into a local holder and is dropped, so a caller learns of the failure from
// the status alone. Only an empty object is reported through the last-error slot.
unsigned mzIDispatchC::defaultCall(mzComVariantC& result) {
  if (!validForCall()) return 1;
  mzComPtrT<mzIException> discarded;
  return iface()->invokeByName(mzComStringC(), mzDispatchMethod, mzComVariantArrayC(), result, discarded);
}

// Unlike invoke, a failure returns a fresh empty variant instead of what the failed call left in
// result.
mzComVariantC mzIDispatchC::defaultValue() {
  mzComVariantC result;
  if (defaultCall(result) != 0) return mzComVariantC();
  return result;
}

unsigned mzIDispatchC::defaultPut(const mzComVariantC& value) {
  if (!validForCall()) return 1;
  mzComPtrT<mzIException> discarded;
  mzComVariantC result;
  return iface()->invokeByName(mzComStringC(), mzDispatchPropertyPut, mzComArguments(value), result,
                               discarded);
}

// A failed read, or a property that holds no object, gives an empty object, because
// getExtConverted leaves its out-parameter alone on failure.
mzIDispatchC mzIDispatchC::getObject(const mzComStringC& name) {
  mzIDispatchC object;
  (void)getProperty(name).getExtConverted(object);
  return object;
}

bool mzIDispatchC::isSymbolRef() const { return toSymbolRef().isValid(); }

mzComPtrT<mzScriptSymbolRefI> mzIDispatchC::toSymbolRef() const {
  return mzComPtrT<mzScriptSymbolRefI>(static_cast<const mzComPtrC&>(*this));
}

mzComVariantC mzIDispatchC::symbolValue() const {
  mzComVariantC value;
  if (const mzComPtrT<mzScriptSymbolRefI> ref = toSymbolRef(); ref.isValid()) (void)ref->getValue(value);
  return value;
}

// A failed getFlags may already have written to flags, so they are set back to 0. The answer 0
// therefore also stands for an object that is no symbol reference.
int32_t mzIDispatchC::symbolFlags() const {
  uint32_t flags = 0;
  if (const mzComPtrT<mzScriptSymbolRefI> ref = toSymbolRef(); ref.isValid() && ref->getFlags(flags) != 0)
    flags = 0;
  return static_cast<int32_t>(flags);
}

// Makes the same checks as validForCall for a plain pointer, with its own error text. Errors are
// left in the thread's last-error slot, and the exception parameter is not written. A null result
// is allowed: the answer then goes to a local variant.
int32_t callDispatchI(const mzComPtrT<mzIDispatch>& object, const mzComStringC& name, int32_t flags,
                      const mzComVariantArrayC& arguments, mzComVariantC* result,
                      mzIException** /*exception*/) {
  mzComPtrT<mzIException>* slot = mzComGetLastErrorSlot();
  slot->detach();
  if (!object.isValid()) {
    setLastError("Invoke", mzComStringC("Call on NULL object"));
    return 1;
  }
  mzComVariantC dropped;
  return static_cast<int32_t>(
      object->invokeByName(name, static_cast<unsigned>(flags), arguments, result ? *result : dropped, *slot));
}

// Builds the error for an answer of the wrong type; for the name Count it reads "Error convert
// return value in method 'Count'". The return value 0 says that the error was delivered, not that
// the call succeeded.
int32_t callDispatchIRetValueError(const mzComPtrT<mzIDispatch>& /*object*/, const mzComStringC& name,
                                   int32_t /*flags*/, const mzComVariantArrayC& /*arguments*/,
                                   mzIException** exception) {
  const mzComPtrT<mzIException> error =
      mzComMakeException(mzComStringC("Typeconversion"),
                         mzComStringC("Error convert return value in method '") + name + mzComStringC("'"));
  if (exception) {
    // The caller receives a reference of its own; without it the pointer could dangle once the
    // local holder gives up its reference on return.
    error->addRef();
    *exception = error.iface();
  } else {
    mzComPtrT<mzIException>* slot = mzComGetLastErrorSlot();
    slot->detach();
    *slot = error;
  }
  return 0;
}

mzComPtrT<mzScriptSymbolRefI> mzComSymbolCreate() { return mzComSymbolCreateByName("MZSCR.Symbol"); }

// The value is stored through the symbol's default property. The status of that put is ignored, so
// a valid symbol does not prove that the value was taken; an empty pointer means the symbol could
// not be created.
mzComPtrT<mzScriptSymbolRefI> mzComSymbolCreate(const mzComVariantC& value) {
  mzComPtrT<mzScriptSymbolRefI> symbol = mzComSymbolCreate();
  if (symbol.isValid()) {
    mzComPtrT<mzIException> discarded;
    mzComVariantC result;
    (void)symbol->invokeByName(mzComStringC(), mzDispatchPropertyPut, mzComArguments(value), result,
                               discarded);
  }
  return symbol;
}

mzComPtrT<mzScriptSymbolRefI> mzComSymbolCreateByName(const char* className) {
  mzComPtrC object;
  if (mzComCreateObject(className, mzScriptSymbolRefI::iid(), object) != 0) return {};
  return mzComPtrT<mzScriptSymbolRefI>(object);
}
