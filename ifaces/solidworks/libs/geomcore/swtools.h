// The SolidWorks link's calls into SolidWorks: early-bound calls through the interfaces of
// swInterfaces.h. An empty interface reference raises _com_error(E_POINTER) before the call; a
// failed status raises _com_error with the status and the interface's identifier. Interface
// pointers are QuilCadWin's comPtrC; a query the object does not answer raises E_NOINTERFACE.
// COM strings compare by UTF-16 code unit, a missing string equal to an empty one.
#pragma once

#include <utility>

#include "QuilCadWin/lateBoundCalls.h"
#include "swInterfaces.h"
#include "win32/comutil.h"

namespace QuilCadWin {

// A SolidWorks interface's identifier is its own `iid`.
template <class I>
requires requires { I::iid; }
struct interfaceIdOf<I> {
  static constexpr IID value = I::iid;
};

}  // namespace QuilCadWin

namespace swcom {

template <class I>
using swPtrC = QuilCadWin::comPtrC<I>;

// One call of the method of I on object with the arguments; answers the call's status (a success,
// such as S_FALSE). A null object raises E_POINTER without a call; a failed status raises the
// status with I's identifier.
template <class I, class... P, class... A>
HRESULT call(I* object, HRESULT (I::*method)(P...), A&&... arguments) {
  if (!object) _com_issue_error(E_POINTER);
  const HRESULT status = (object->*method)(std::forward<A>(arguments)...);
  if (FAILED(status)) _com_issue_errorex(status, object, I::iid);
  return status;
}
template <class I, class... P, class... A>
HRESULT call(const swPtrC<I>& object, HRESULT (I::*method)(P...), A&&... arguments) {
  return call(object.get(), method, std::forward<A>(arguments)...);
}

// The object a call answers as its last (out) argument, held as O; null when it answers none.
template <class O, class T, class M, class... A>
swPtrC<O> answerOf(const T& object, M method, A&&... arguments) {
  O* answer = nullptr;
  (void)call(object, method, std::forward<A>(arguments)..., &answer);
  return swPtrC<O>(answer);
}

// The object as interface I (a reference of its own): a null object raises E_POINTER, one that
// does not answer I raises E_NOINTERFACE.
template <class I>
swPtrC<I> queryAs(IUnknown* object) {
  if (!object) _com_issue_error(E_POINTER);
  I* typed = nullptr;
  const HRESULT status = object->QueryInterface(I::iid, reinterpret_cast<void**>(&typed));
  if (FAILED(status) || !typed) _com_issue_errorex(E_NOINTERFACE, object, I::iid);
  return swPtrC<I>(typed);
}

// A boolean answer of SolidWorks (-1 true, 0 false) as the link reads it: any answer but 0 is
// true.
constexpr bool isTrue(VARIANT_BOOL answer) { return answer != VARIANT_FALSE; }

// COM strings compared code unit by code unit; a null (missing) string equals an empty one.
bool sameComString(BSTR a, BSTR b);
bool sameComString(const _bstr_t& a, const _bstr_t& b);

}  // namespace swcom
