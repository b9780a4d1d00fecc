// The host's engine services, registered as running objects while the engine runs.
#pragma once

#include "hostComObject.h"

// "iface.xchgservice", the exchange service. It answers mzIDispatch; it has no members yet, so
// every call by name answers 1.
class xchgServiceC final : public hostDispatchC {
 public:
  static constexpr const char* runningName = "iface.xchgservice";

  [[nodiscard]] unsigned invokeByName(const mzComStringC& name, unsigned flags,
                                      const mzComVariantArrayC& arguments, mzComVariantC& result,
                                      mzComPtrT<mzIException>& exception) override;
};
