// Resolution of installation variables by the core library's resolver service, once the core is
// loaded. Before that (and for the core's own folder) the base library resolves with mzEnvResolve.
#pragma once

#include <cstdint>

class mzComStringC;
class mzIResolverService;

// The text with its variable references resolved by the core's resolver, asking the sources
// whose bits are set (see mzEnv.h). Without a resolver service: "Error Load Service:
// getResolverService" is shown and the text comes back unchanged. Any thread; takes no lock.
mzComStringC mzResolveText(const mzComStringC& text, uint32_t sources);

// The core's resolver service, resolved through the export getResolverService on the first call
// and kept (borrowed; valid until the core is unloaded). Null, after showing "Error Load Service:
// getResolverService", when the export cannot be had; the next call tries again.
mzIResolverService* getResolverServiceInstance();
