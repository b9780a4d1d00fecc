// Getters of the value services that the stand-in does not offer yet: each answers 1 (not
// available) and leaves the caller's pointer null, which the base library reports as a missing
// service.
#include "quilcore/mzIBinaryService.h"
#include "quilcore/mzIDataStreamService.h"
#include "quilcore/mzIEnvService.h"
#include "quilcore/mzIFileService.h"
#include "quilcore/mzIPathService.h"
#include "quilcore/mzITextStreamService.h"
#include "quilcore/quilcoreExport.h"

namespace {

template <class I>
unsigned notAvailable(I** service) {
  if (service) *service = nullptr;
  return 1;
}

}  // namespace

QUILCORE_EXPORT unsigned getBinaryService(mzIBinaryService** service) { return notAvailable(service); }
QUILCORE_EXPORT unsigned getDataStreamService(mzIDataStreamService** service) { return notAvailable(service); }
QUILCORE_EXPORT unsigned getFileService(mzIFileService** service) { return notAvailable(service); }
QUILCORE_EXPORT unsigned getTextStreamService(mzITextStreamService** service) { return notAvailable(service); }
QUILCORE_EXPORT unsigned getPathService(mzIPathService** service) { return notAvailable(service); }
QUILCORE_EXPORT unsigned getEnvService(mzIEnvService** service) { return notAvailable(service); }
