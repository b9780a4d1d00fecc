// Calls of the placement code on the host's placement objects: a call by name with the method
// flag whose status is not looked at (a failed call, also on an empty object, gives an empty
// result and leaves its error in the calling thread's last-error slot), and the trace of a
// public operation with its signature text and integer result.
#pragma once

#include <cstdint>
#include <utility>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadXchg {

// The result of the method name called on object with the values in order as its arguments
// (callDispatchMethod); empty when the call fails.
template <class... Values>
mzComVariantC placementCall(const mzIDispatchC& object, const char* name, const Values&... values) {
  mzComVariantC result;
  (void)callDispatchMethod(object, name, result, values...);
  return result;
}

// Runs body (answering a status) as a traced operation: while tracing is on, an entry line with
// the signature text and an exit line with the status; an exception is logged and passes on.
template <class Body>
unsigned placementTraced(const char* signature, Body&& body,
                         mzSourceLocation where = mzSourceLocation::current()) {
  return static_cast<unsigned>(mzComTraceCall(
      signature, [&]() -> int32_t { return static_cast<int32_t>(std::forward<Body>(body)()); }, where));
}

}  // namespace QuilCadXchg
