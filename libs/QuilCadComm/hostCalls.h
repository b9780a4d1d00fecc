// Helpers of the layer's requests to host services: the lookup of a running service and a call
// by name whose failure is shown to the user.
#pragma once

#include <initializer_list>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadComm {

// The running host service of that name as a dispatch object; when it is not running, logs
// "failed to retrieve " followed by the name, and the current exception, and answers empty.
mzIDispatchC hostService(const char* name);

// A method call by name (an empty object fails with "Call on NULL object"); a failure is shown to
// the user (reportLastError). True when the call succeeded; result (when given) holds its answer.
bool callReported(const mzIDispatchC& object, const char* name, const mzComVariantArrayC& arguments,
                  mzComVariantC* result = nullptr);

// An argument list of the values in order.
mzComVariantArrayC argumentsOf(std::initializer_list<mzComVariantC> values);

}  // namespace QuilCadComm
