// Implements one interface I on a shared count, for small objects such as exceptions. Impl is
// the implementation class (derived from this template); it supplies queryInterface and I's
// operations. The count lives in a shared (virtual) mzComRefObjectC, so one count serves the
// whole object however many such bases it has; objects are allocated through the core allocator.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComBase.h"

template <class Impl, class I>
class defMZCOMWrapperNewT : public I, public virtual mzComRefObjectC {
 public:
  // Answers the new count. Any thread.
  unsigned addRef() override { return static_cast<unsigned>(incrementRef()); }
  // The release that brings the count to 0 deletes the object at once (no before-delete hook).
  // Answers the new count.
  unsigned release() override {
    const int32_t count = decrementRef();
    if (count == 0) delete this;
    return static_cast<unsigned>(count);
  }
  virtual ~defMZCOMWrapperNewT() = default;

 protected:
  defMZCOMWrapperNewT() noexcept = default;
};
