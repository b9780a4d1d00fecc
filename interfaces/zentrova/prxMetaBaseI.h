// Host interfaces that objects of the simulated host answer besides mzIDispatch. Slots are
// counted from 0 over the whole table (0 to 2: mzIUnknown); the operation that takes the node or
// the object to wrap is slot 4. Slot 3 the system does not use.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"
#include "QuilMetaApi/IMetaTreeApi.h"

struct IDispatch;

// Objects that the meta-object factory's "Create" hands out: a neutral-model node is attached to
// them.
class prxMetaBaseI : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"prxMetaBaseI"};
    return id;
  }
  // Slot 3: not used by the system; answers 1.
  [[nodiscard]] virtual unsigned reservedOperation3() = 0;
  // Slot 4: attaches the node (the system passes mode 0).
  [[nodiscard]] virtual unsigned attachNode(metaTreePtrT node, int32_t mode) = 0;

 protected:
  ~prxMetaBaseI() = default;
};

// Objects of "comadapter.dspwrapper": wrap a Windows automation object for the host's scripts.
class mzIComDispatchWrapper : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComDispatchWrapper"};
    return id;
  }
  // Slot 3: not used by the system; answers 1.
  [[nodiscard]] virtual unsigned reservedOperation3() = 0;
  // Slot 4: the object to wrap (one reference kept by the wrapper).
  [[nodiscard]] virtual unsigned setWrappedObject(IDispatch* object) = 0;

 protected:
  ~mzIComDispatchWrapper() = default;
};
