// Base of the private part of a class: allocated through the core allocator (PMemManager) and
// deleted through its virtual destructor by the owner, whom it points back to.
#pragma once

#include "QuilCore/loader/mzComBase.h"

template <class Owner>
class PPrivateData : public PMemManager {
 public:
  explicit PPrivateData(Owner* owner) noexcept : owner_(owner) {}
  PPrivateData(const PPrivateData&) = delete;
  PPrivateData& operator=(const PPrivateData&) = delete;
  virtual ~PPrivateData() = default;

  // The owning object; not counted.
  Owner* owner() const noexcept { return owner_; }

 private:
  Owner* owner_;
};
