// A class factory: creates objects by class identifier and reports the classes it serves to
// the engine's receiver.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComPtr.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzIClassFactory : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIClassFactory"};
    return id;
  }

  // The object of classId into out; 0 on success. Unknown classes answer 1 (out unchanged).
  [[nodiscard]] virtual unsigned CreateInstance(uint32_t context, const mzIIDS& classId, mzComPtrC& out) = 0;
  // Reports each class to the receiver (an mzIComClassReceiver of the engine): this factory's
  // mzIClassFactory part, the class id and the file name of the module with its creation code.
  // A factory whose classes change later may keep changeCounter and add 1 to it atomically at
  // each change; the counter lives as long as the factory's registration.
  [[nodiscard]] virtual unsigned enumClasses(const mzComPtrC& receiver, int32_t* changeCounter) = 0;

 protected:
  ~mzIClassFactory() = default;
};
