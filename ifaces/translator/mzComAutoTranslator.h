// The static registration of a library's translation domain, its module name, with the engine's
// translation registry: a server-state listener of priority 90. Server init registers the name, so
// that texts translated in that context find the module's catalogs; server done does nothing.
#pragma once

#include "QuilCore/loader/mzComServerState.h"

class mzComAutoTranslator : public mzComServerStateEventC {
 public:
  static constexpr int32_t listenerPriority = 90;

  // module: the module name, a static text (for example "selink103").
  explicit mzComAutoTranslator(const char* module);
  mzComAutoTranslator(const mzComAutoTranslator&) = delete;
  mzComAutoTranslator& operator=(const mzComAutoTranslator&) = delete;

  int serverInit() override;
  int serverDone() override { return 0; }

  const char* module;
};
