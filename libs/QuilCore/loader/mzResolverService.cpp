// The client of the core's resolver service: a core service slot like every other, so it is
// resolved once, reported when missing and emptied with the other slots before the core library
// is unloaded.
#include "QuilCore/loader/mzComServices.h"
#include "QuilCore/loader/mzResolveText.h"
#include "quilcore/mzIResolverService.h"

namespace {

constinit mzComServiceSlotT<mzIResolverService> resolverServiceSlot{"getResolverService"};

}  // namespace

mzIResolverService* getResolverServiceInstance() { return resolverServiceSlot.get(); }
