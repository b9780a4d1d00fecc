// The control interface of the stand-in's path, binary, data stream, file, text stream and
// environment services (quilcore/quilcoreValueControl.h).

#include "quilcore/quilcoreExport.h"
#include "quilcore/quilcoreValueControl.h"
#include "valueHandles.h"

namespace {

const quilcoreValueControlS controlTable = {
    [](bool offers) { quilcore::offersPathService2.store(offers, std::memory_order_release); },
    [] { return quilcore::pathTable().live(); },
    [] { return quilcore::binaryTable().live(); },
    [] { return quilcore::dataStreamTable().live(); },
    [] { return quilcore::fileTable().live(); },
    [] { return quilcore::textStreamTable().live(); },
    [] { return quilcore::envTable().live(); },
};

}  // namespace

QUILCORE_EXPORT const quilcoreValueControlS* quilcoreValueControl() { return &controlTable; }
