// Calls by name on the catalog host's objects, shared by the exchange requests: argument lists,
// running services and answers read as integers or truth values. Failures stay in the calling
// thread's last error; nothing here shows or logs them.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadXchg {

// The values in order, the first one first.
mzComVariantArrayC argumentsOf(std::initializer_list<mzComVariantC> values);

// The running engine service of that name as a dispatch object into out; false (out empty) when
// it is not running.
bool runningService(const char* name, mzIDispatchC& out);

// A method call with its answer into result; false when the call failed.
bool callMethod(const mzIDispatchC& object, const char* name, const mzComVariantArrayC& arguments,
                mzComVariantC& result);
// A method call whose answer is read as an integer into value; false when the call failed or the
// answer is no integer (then the last error holds the conversion error of the call).
bool callInt(const mzIDispatchC& object, const char* name, const mzComVariantArrayC& arguments,
             int32_t& value);
// A method call whose answer is read as a truth value into value (false when it is none); false
// when the call failed.
bool callBool(const mzIDispatchC& object, const char* name, const mzComVariantArrayC& arguments, bool& value);

// The text of a truth value for log lines: "1" or "0".
inline const char* flagText(bool value) { return value ? "1" : "0"; }

}  // namespace QuilCadXchg
