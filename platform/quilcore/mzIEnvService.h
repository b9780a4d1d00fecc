// The core library's environment service, reached through the export getEnvService (client:
// mzComEnvC): named blocks of variables that can be put into effect for the process. Every
// operation answers an unsigned status, 0 for success; a released, never issued or foreign handle
// is refused with 1. Texts are the addresses of client strings (mzComStringC).
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;

// An environment block handle: owned by exactly one client object, released through the service.
using mzEnvH = struct mzEnvS*;

class mzIEnvService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIEnvService"};
    return id;
  }

  // An empty block under the name.
  [[nodiscard]] virtual unsigned create(const mzComStringC* name, mzEnvH* out) = 0;
  // Frees the block; when it was applied with restore, the process variables it changed get their
  // earlier values back (or are removed again).
  [[nodiscard]] virtual unsigned releaseEnv(mzEnvH h) = 0;
  // Sets a variable in the block (a later set of the same name replaces the value).
  [[nodiscard]] virtual unsigned set(mzEnvH h, const mzComStringC* name, const mzComStringC* value) = 0;
  // Puts the block's variables into the process environment, in the order they were set: with
  // overwrite 0 a variable the process already has is kept; with restore non-zero the release
  // puts the earlier values back. *done is 1 when every variable was set.
  [[nodiscard]] virtual unsigned apply(mzEnvH h, int32_t overwrite, int32_t restore, uint8_t* done) = 0;
};

// The export getEnvService: fills *service (not counted; lives as long as the core library).
using mzGetEnvServiceF = unsigned (*)(mzIEnvService** service);
