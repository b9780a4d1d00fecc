// Calls by name on the catalog host's objects, shared by the exchange requests: running services
// and method calls (callDispatchMethod: the values in order are the arguments) whose answers are
// read as variants, integers or truth values. Failures stay in the calling thread's last error;
// nothing here shows or logs them.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilCore/loader/mzComVariant.h"
#include "QuilCore/loader/mzComVariantArray.h"
#include "QuilCore/loader/mzcomdsp/mzComDispatch.h"

namespace QuilCadXchg {

// The running engine service of that name as a dispatch object into out; false (out empty) when
// it is not running.
bool runningService(const char* name, mzIDispatchC& out);

// A method call with its answer into result; false when the call failed.
template <class... Values>
bool callMethod(const mzIDispatchC& object, const char* name, mzComVariantC& result,
                const Values&... values) {
  return callDispatchMethod(object, name, result, values...) == 0;
}
// A method call whose answer is read as an integer into value; false when the call failed or the
// answer is no integer (then the last error holds the conversion error of the call).
template <class... Values>
bool callInt(const mzIDispatchC& object, const char* name, int32_t& value, const Values&... values) {
  return callDispatchMethod(object, name, value, values...) == 0;
}
// A method call whose answer is read as a truth value into value (false when it is none); false
// when the call failed.
template <class... Values>
bool callBool(const mzIDispatchC& object, const char* name, bool& value, const Values&... values) {
  mzComVariantC answer;
  value = false;
  if (!callMethod(object, name, answer, values...)) return false;
  if (answer.getExt(value) != 0) value = false;
  return true;
}

// The text of a truth value for log lines: "1" or "0".
inline const char* flagText(bool value) { return value ? "1" : "0"; }

}  // namespace QuilCadXchg
