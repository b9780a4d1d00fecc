// Late-bound calls on Windows automation objects (IDispatch) of the CAD systems: a
// dispatchInvokerC holds the argument list of a call and its result, and calls a member by name.
//
// The argument list is kept as COM reads it: element 0 is the last argument (for a property put,
// the value). A dispatchInvokerC belongs to one call sequence on one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "win32/comutil.h"
#include "win32/oleauto.h"

namespace QuilCadWin {

class dispatchInvokerC {
 public:
  // An empty argument list and an empty result.
  dispatchInvokerC();
  // Clears the result, then each argument.
  ~dispatchInvokerC();
  dispatchInvokerC(const dispatchInvokerC&) = delete;
  dispatchInvokerC& operator=(const dispatchInvokerC&) = delete;

  // Appends a copy of the value to the argument list.
  void addArgument(const VARIANT& value);
  // Clears and removes every argument.
  void clearArguments();
  size_t argumentCount() const { return arguments_.size(); }

  // The result of the last call, as the call left it; owned by the invoker.
  VARIANT& result() { return result_; }
  const VARIANT& result() const { return result_; }

  // Calls the member of that name with the argument list (kind: DISPATCH_METHOD,
  // DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT, which passes the list as the named property-put
  // argument). Answers the failing code of the name look-up or of the call, DISP_E_EXCEPTION when
  // Invoke raised an exception instead of answering, E_POINTER for a null object, else the call's
  // code; the result holds what the call left in it.
  HRESULT invoke(IDispatch* object, const OLECHAR* name, WORD kind);

  // Property reads: 0 and the value converted to a 32-bit integer (a text), or 1 with value left
  // alone when the call fails. A value the automation runtime cannot convert throws _com_error.
  unsigned getPropertyInt(IDispatch* object, const OLECHAR* name, int32_t& value);
  unsigned getPropertyString(IDispatch* object, const OLECHAR* name, _bstr_t& text);

 private:
  std::vector<VARIANT> arguments_;
  VARIANT result_;
};

}  // namespace QuilCadWin
