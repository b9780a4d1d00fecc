#include "QuilCadXchg/placement/placementCall.h"

#include "QuilCore/loader/mzComVariantArray.h"

namespace QuilCadXchg {

mzComVariantC placementCall(const mzIDispatchC& object, const char* name,
                            std::initializer_list<mzComVariantC> arguments) {
  mzComVariantArrayC list;
  for (const mzComVariantC& argument : arguments) list.append(argument);
  mzComVariantC result;
  // Host calls of the placement framework fail quietly: the empty result is the answer.
  (void)callDispatchI(object, mzComStringC(name), mzDispatchMethod, list, &result, nullptr);
  return result;
}

}  // namespace QuilCadXchg
