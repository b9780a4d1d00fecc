// Helpers of the layer's requests to host services: the lookup of a running service and a call
// by name whose failure is shown to the user.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadComm {

// The running host service of that name as a dispatch object; when it is not running, logs
// "failed to retrieve " followed by the name, and the current exception, and answers empty.
mzIDispatchC hostService(const char* name);

// True when status is 0; otherwise shows the calling thread's last error to the user
// (reportLastError) and answers false.
bool succeededOrShown(int32_t status);

// A method call by name with the values in order as its arguments (callDispatchMethod; an empty
// object fails with "Call on NULL object"); a failure is shown to the user. True when the call
// succeeded; result (when given) holds its answer.
template <class... Values>
bool callReported(const mzIDispatchC& object, const char* name, mzComVariantC* result,
                  const Values&... values) {
  mzComVariantC dropped;
  return succeededOrShown(callDispatchMethod(object, name, result ? *result : dropped, values...));
}

}  // namespace QuilCadComm
