// The engine's table of running objects: objects that the host and libraries make known under a
// class id or name (for example the host's services "iface.xchgservice").
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzIComEngineROT : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComEngineROT"};
    return id;
  }

  // The earliest registered running object of the class, queried for iid into out; 1 when there
  // is none, otherwise the status of the query.
  [[nodiscard]] virtual unsigned getActiveObject(const mzIIDS& classId, const mzIIDS& iid, uint32_t flags,
                                                 mzComPtrC& out) = 0;
  // Keeps one reference to the object until revoked; *cookie (never 0) names the registration.
  [[nodiscard]] virtual unsigned registerActiveObject(mzIUnknown* object, const mzIIDS& classId,
                                                      uint32_t flags, uint32_t* cookie) = 0;
  // Releases the registration; 1 for an unknown cookie.
  [[nodiscard]] virtual unsigned revokeActiveObject(uint32_t cookie) = 0;
  // Further operations of the table that the system only passes through.
  [[nodiscard]] virtual unsigned runningObjectOp3(uintptr_t value1, uintptr_t value2, uintptr_t value3,
                                                  uintptr_t value4) = 0;
  [[nodiscard]] virtual unsigned runningObjectOp4(uintptr_t value) = 0;
  [[nodiscard]] virtual unsigned runningObjectOp5() = 0;
};
