#include "QuilCadXchg/xchgCalls.h"

#include "QuilCore/loader/mzIDispatch.h"

namespace QuilCadXchg {

mzComVariantArrayC argumentsOf(std::initializer_list<mzComVariantC> values) {
  mzComVariantArrayC list;
  for (const mzComVariantC& value : values) list.append(value);
  return list;
}

bool runningService(const char* name, mzIDispatchC& out) {
  mzComPtrC found;
  (void)out.detach();  // what it held is replaced
  if (mzComGetActiveDispatch(name, mzIDispatch::iid(), 0, found) == 0) out = found;
  return out.isValid();
}

bool callMethod(const mzIDispatchC& object, const char* name, const mzComVariantArrayC& arguments,
                mzComVariantC& result) {
  return callDispatchI(object, mzComStringC(name), mzDispatchMethod, arguments, &result, nullptr) == 0;
}

bool callInt(const mzIDispatchC& object, const char* name, const mzComVariantArrayC& arguments,
             int32_t& value) {
  mzComVariantC answer;
  if (!callMethod(object, name, arguments, answer)) return false;
  if (answer.getExt(value) == 0) return true;
  (void)callDispatchIRetValueError(object, mzComStringC(name), mzDispatchMethod, arguments, nullptr);
  return false;
}

bool callBool(const mzIDispatchC& object, const char* name, const mzComVariantArrayC& arguments,
              bool& value) {
  mzComVariantC answer;
  value = false;
  if (!callMethod(object, name, arguments, answer)) return false;
  if (answer.getExt(value) != 0) value = false;
  return true;
}

}  // namespace QuilCadXchg
