// What the document-management connectors of the Solid Edge link (Insight, Teamcenter) share:
// the automation values their calls pass (texts, by-reference places to be filled) and the step
// that turns an automation failure into the script error of the member.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <utility>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"
#include "QuilCore/loader/proxyobj/proxyObject.h"
#include "solidedge/seLink.h"
#include "win32/oleauto.h"

namespace sepdm {

// An automation array of one element, the text: of texts (element VT_BSTR) or of variants
// (VT_VARIANT).
_variant_t textArray(const mzComStringC& text, VARTYPE element);

// A by-reference boolean the call fills.
_variant_t outFlag(VARIANT_BOOL& flag);
// A by-reference variant the call fills.
_variant_t outValue(_variant_t& value);

// A by-reference text, in and out; the slot owns what it holds.
class textSlotC {
 public:
  explicit textSlotC(const mzComStringC& text = mzComStringC());
  ~textSlotC();
  textSlotC(const textSlotC&) = delete;
  textSlotC& operator=(const textSlotC&) = delete;
  _variant_t reference();
  // What the slot holds now.
  mzComStringC text() const;

 private:
  BSTR text_;
};

// An automation method call with the arguments in declared order; a failure raises _com_error.
void call(const secomtools::dispPtrT& object, DISPID id, std::initializer_list<_variant_t> arguments);
// The same, answering its success status (S_OK, or another such as S_FALSE).
HRESULT callStatus(const secomtools::dispPtrT& object, DISPID id,
                   std::initializer_list<_variant_t> arguments);

// Runs a member's body; an automation failure leaving it fails the script call as the member's
// error with the failure's text. With code 0 the report is the member's error alone: the proxy
// machinery adds none naming the call's arguments (credentials).
template <class Body>
auto reported(const char* member, int32_t code, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (const _com_error& error) {
    proxyThrowExecuteException(mzComStringC(member), mzComStringC(error.ErrorMessage()), code);
  }
}

// A new connector of the class on the application (borrowed, may be null) into object: its
// mzIDispatch; object is cleared when the connector cannot be made.
template <class Connector>
void createConnector(IDispatch* application, mzComPtrC& object) {
  object.detach();
  try {
    const mzComPtrC held((new Connector(application))->getControllingObject());
    mzComPtrC dispatch;
    if (held->queryInterface(mzIDispatch::iid(), dispatch) == 0) object = std::move(dispatch);
  } catch (const std::bad_alloc&) {
    object.detach();
  }
}

}  // namespace sepdm
