// The base of the Solid Edge link: the exception of its builders and drivers, traced operations
// and the late-bound call object for members reached by name (a failure answers 1). The class
// facades, called by dispatch id, are the se<Class>.h headers; COM and the message pump of the
// calling thread are seThread.h.
#pragma once

#include <cstdint>
#include <utility>

#include "QuilCadWin/dispatchInvoker.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComString.h"
#include "solidedge/seLateBound.h"
#include "win32/comutil.h"
#include "win32/oleauto.h"

namespace selink {

// The link's helpers call the class facades by their class names.
using namespace secomtools;

// The exception of the Solid Edge builders and drivers, thrown by value with one message text.
class errorC {
 public:
  explicit errorC(mzComStringC text) : text_(std::move(text)) {}
  const mzComStringC& text() const { return text_; }

 private:
  mzComStringC text_;
};

// A traced operation of this link: the signature and the caller's source name and line go to the
// trace; an exception passing through is logged and thrown on.
template <class Body>
decltype(auto) traced(const char* signature, Body&& body,
                      mzSourceLocation where = mzSourceLocation::current()) {
  return mzComTraceOperation(signature, std::forward<Body>(body), where);
}

// The late-bound call object: one call by name on one object, arguments added in reverse order,
// call type 1 (method), 2 (property read) or 4 (property write). A call answers 0, or 1 when the
// name is unknown, the call failed or the target is null (the result place is then untouched). A
// result that does not convert raises _com_error.
class dispatchCallC : public QuilCadWin::dispatchInvokerC {
 public:
  void add(const VARIANT& value);
  void add(const _bstr_t& text);
  void add(IDispatch* object);
  void add(int value);
  void add(long value);
  void add(short value);
  void add(double value);
  void add(bool value);

  int32_t callMethod(IDispatch* object, const _bstr_t& name, VARIANT& result);
  int32_t getVariantProperty(IDispatch* object, const _bstr_t& name, VARIANT& result);
  int32_t getDispatchProperty(IDispatch* object, const _bstr_t& name, dispPtrT& result);
  int32_t getLongProperty(IDispatch* object, const _bstr_t& name, long& result);
  int32_t getStringProperty(IDispatch* object, const _bstr_t& name, _bstr_t& result);
  // The result queried for I (its interfaceIdOf); E_NOINTERFACE leaves result empty and answers 0.
  // What result held before is released.
  template <class I>
  int32_t getInterfaceProperty(IDispatch* object, const _bstr_t& name, comPtrC<I>& result) {
    if (call(object, name, DISPATCH_PROPERTYGET)) return 1;
    result.reset(static_cast<I*>(queryResult(this->result(), QuilCadWin::interfaceIdOf<I>::value)));
    return 0;
  }
  int32_t callMethodGetDispatch(IDispatch* object, const _bstr_t& name, long index, dispPtrT& result);
  // A method call with the VARIANT index (as "Item" of a face collection takes it) whose result is
  // queried for Solid Edge's face interface {09FCA063-DFBF-11D0-A275-080036C5ED02}, held through
  // its IDispatch.
  int32_t callFaceItem(IDispatch* object, const _bstr_t& name, const VARIANT& index, dispPtrT& result);
  int32_t callMethod2(IDispatch* object, const _bstr_t& name, const VARIANT& first, const VARIANT& second,
                      VARIANT& result);
  int32_t putProperty(IDispatch* object, const _bstr_t& name, const VARIANT& value);

 private:
  int32_t call(IDispatch* object, const _bstr_t& name, WORD kind);
  // The interface iid of a call's result, with one reference: an object is queried directly,
  // another value converted to an object, then to an unknown, and queried. E_NOINTERFACE gives
  // null; another failure raises _com_error.
  static void* queryResult(const VARIANT& value, REFIID iid);
};

// A call by name that must answer: 1 raises _com_error(E_FAIL).
inline void required(int32_t answer) {
  if (answer) _com_issue_error(E_FAIL);
}
// A property read by name that must answer (a failing read raises _com_error(E_FAIL)).
dispPtrT objectNamed(IDispatch* object, const char16_t* name);

}  // namespace selink
