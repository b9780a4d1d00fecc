// The static registration of a library's compiled resource table (its translation catalogs) with
// the engine's resource registry: a server-state listener of priority 100. Server init registers
// the table, server done unregisters it; without an engine or registry nothing happens.
#pragma once

#include "QuilCore/loader/mzComServerState.h"
#include "quilcore/mzIResourceRegistry.h"

class mzComAutoResource : public mzComServerStateEventC {
 public:
  static constexpr int32_t listenerPriority = 100;

  // table: the library's table, valid while the library is loaded.
  explicit mzComAutoResource(const mzComResourceTableS* table);
  mzComAutoResource(const mzComAutoResource&) = delete;
  mzComAutoResource& operator=(const mzComAutoResource&) = delete;

  int serverInit() override;
  int serverDone() override;

  const mzComResourceTableS* table;
};
