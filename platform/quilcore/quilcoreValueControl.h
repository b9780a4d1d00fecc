// Control interface of the core library stand-in's path, binary, data stream, file, text stream
// and environment services, for tests: the export quilcoreValueControl answers a table of
// functions.
#pragma once

#include <cstdint>

struct quilcoreValueControlS {
  // Whether the path service answers mzIPathService2 (it does from the start).
  void (*setOffersPathService2)(bool offers);
  // Handles of each service created and not yet released.
  int32_t (*livePaths)();
  int32_t (*liveBinaries)();
  int32_t (*liveDataStreams)();
  int32_t (*liveFiles)();
  int32_t (*liveTextStreams)();
  int32_t (*liveEnvs)();
};

// The export quilcoreValueControl.
using quilcoreValueControlF = const quilcoreValueControlS* (*)();
