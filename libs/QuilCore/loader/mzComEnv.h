// Environment blocks of the core's environment service: mzComEnvC holds one named block, sets
// variables in it and puts them into effect for the process (programs started afterwards see
// them). Without the service ("Error Load Service:getEnvService") a block holds no handle and
// apply answers false. A block is used by one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "quilcore/mzIEnvService.h"

class mzComEnvC {
 public:
  explicit mzComEnvC(const mzComStringC& name);
  mzComEnvC(const mzComEnvC&) = delete;
  mzComEnvC& operator=(const mzComEnvC&) = delete;
  // Releases the block (see mzIEnvService::releaseEnv for what that restores).
  ~mzComEnvC();

  // Sets a variable in the block; 0 on success.
  unsigned set(const mzComStringC& variable, const mzComStringC& value);
  // Puts the block into effect (overwrite: replace variables the process has; restore: give them
  // back at release); true when every variable was set.
  bool apply(int32_t overwrite, int32_t restore);

  // The handle (null for none); borrowed.
  mzEnvH handle() const noexcept { return handle_; }

 private:
  mzEnvH handle_ = nullptr;
};
