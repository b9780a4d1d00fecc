#include "QuilCadXchg/xchgCalls.h"

#include "QuilCore/loader/mzIDispatch.h"

namespace QuilCadXchg {

bool runningService(const char* name, mzIDispatchC& out) {
  mzComPtrC found;
  (void)out.detach();  // what it held is replaced
  if (mzComGetActiveDispatch(name, mzIDispatch::iid(), 0, found) == 0) out = found;
  return out.isValid();
}

}  // namespace QuilCadXchg
