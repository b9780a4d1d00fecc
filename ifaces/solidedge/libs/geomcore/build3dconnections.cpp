// The connection points' handler.
#include "solidedge/build3dconnections.h"
#include "solidedge/sePlacements.h"

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dConnPoint.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "solidedge/seBuildData.h"

using namespace selink;

namespace {

// The coordinate system's name (5).
void putSystemName(IDispatch* system, const mzComStringC& name) {
  (void)callById(system, 5, DISPATCH_PROPERTYPUT, {_variant_t(name.toBSTR())});
}

}  // namespace

meta3dComConnectionsC::meta3dComConnectionsC() : myMetaComC(mzComStringC(m3dConnectionsC::classKey)) {}

void meta3dComConnectionsC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  traced("execute(reader,node,data)", [&] {
    // The cast is unchecked: data must really point to a gen3dPartC, and only a null pointer is
    // caught.
    const auto* part = static_cast<const gen3dPartC*>(data);
    if (!part) _com_issue_error(E_POINTER);
    const m3dConnectionsC connections(content ? metaTreeApiC::seek_par(content) : nullptr, false);
    const int32_t count = connections.getConnPointCount();
    // Connection points are numbered from 0 in the neutral model, and the systems are made in that
    // order.
    for (int32_t index = 0; index < count; ++index) {
      const m3dConnPointC point = connections.getConnPoint(index);
      metaObjectVirtualDataBaseC::attrStateE state = metaObjectVirtualDataBaseC::attrNotFound;
      const mzComStringC name = point.getName(state);
      mzLogMessage("Connection Point: " + name);
      const dispPtrT system = createCoordinateSystemFromMatrix(part->document.get(), point.getMatrix());
      // Tested before the name is set, because naming is a call on the new object.
      if (!system) _com_issue_error(E_POINTER);
      // A point named P1 gives the system P1_SYS.
      putSystemName(system.get(), name + "_SYS");
    }
  });
}

// Allocated with new and not kept here, so whoever takes the pointer is responsible for deleting
// it.
myMetaComC* makeConnectionsHandler() { return new meta3dComConnectionsC(); }
