// How the engine runs the broadcasts of an attached module's listener list: the module's
// runtime registers, before it hands its list to attachModule, a class object that runs its own
// server-init and server-done broadcasts, under the class id that names the list's address.
// The list's lock and cursors stay the module's own.
#pragma once

#include <cstdint>
#include <cstring>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

struct mzComServerStateListS;

class mzIComModuleBroadcast : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIComModuleBroadcast"};
    return id;
  }
  // The module's server-init broadcast on its list (nothing when it already runs).
  virtual unsigned moduleServerInit() = 0;
  // The module's server-done broadcast on its list (nothing when it is stopped).
  virtual unsigned moduleServerDone() = 0;
  // The server-init broadcast, with step told the priority of the listeners the walk comes to, on
  // the calling thread, whenever it changes (the engine journals the steps).
  virtual unsigned moduleServerInitSteps(void (*step)(void* context, int32_t priority), void* context) = 0;
};

// The class id of the broadcaster of a list: a byte identifier "lst:" followed by the address.
inline mzIIDS mzComModuleBroadcastId(const mzComServerStateListS* list) {
  mzIIDS id;
  const uintptr_t address = reinterpret_cast<uintptr_t>(list);
  std::memcpy(id.text, "lst:", 4);
  std::memcpy(id.text + 4, &address, sizeof address);
  id.length = static_cast<uint32_t>(4 + sizeof address);
  return id;
}
