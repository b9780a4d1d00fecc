// The item containers and drillings of a part.
#include "solidedge/build3ditems.h"

#include "QuilCadComm/userMessages.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dDrilling.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "QuilMetaApi/metaread/reader/metaChildWalk.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "solidedge/seApplication.h"
#include "solidedge/seBuildData.h"
#include "solidedge/seHoleFeature.h"

using namespace selink;

// Passes the elements of item lists and drilling histories on to the reader, and turns a drilling
// into a hole feature of the part under construction. A drilling goes one of two ways, decided by
// whether a hole plane can be made for it: with a plane, the hole is built and recorded; without
// one, the user is told and the reader gets the drilling's history, whose elements then come back
// through the history handler here.
meta3dComItemsC::meta3dComItemsC() : myMetaComC(mzComStringC(m3dPartItemsC::classKey)) {}

void meta3dComItemsC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  executeChildrenOf(reader, handedNode(content), data);
}

meta3dComFeatDrillingHistoryC::meta3dComFeatDrillingHistoryC()
    : myMetaComC(mzComStringC(m3dFeatDrillingHistoryC::classKey)) {}

void meta3dComFeatDrillingHistoryC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  traced("execute(reader,node,data)", [&] { executeChildrenOf(reader, handedNode(content), data); });
}

meta3dComFeatDrillingC::meta3dComFeatDrillingC() : myMetaComC(mzComStringC(m3dFeatDrillingC::classKey)) {}

void meta3dComFeatDrillingC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  traced("execute(reader,node,data)", [&] {
    gen3dPartC* part = &partUnderConstruction(data);
    // A drilling without elements describes no hole.
    if (!content) return;
    const m3dFeatDrillingC drilling(handedNode(content), false);
    IDispatch* document = part->document.get();
    dispPtrT system;
    const dispPtrT plane = createHolePlane(drilling, document, system);
    system.reset();
    if (plane) {
      // createHolePlane decides the way: an empty plane means the drilling cannot be built as a
      // hole.
      dispPtrT hole;
      (void)createHoleFeature(hole, drilling, document, plane.get());
      // The record is appended after the hole call, so an exception from that call leaves the part
      // without a record for this drilling.
      part->appendFeature(drilling)->feature = hole;
      return;
    }
    mzLogMessage("Drilling is not constructable in SE");
    const mzComStringC message =
        QuilCadComm::translateModuleText("Die Bohrung %1 ist in Solid Edge nicht als Bohrung konstruierbar")
            .arg(drilling.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF), 0, u' ');
    const dispPtrT application = dispatchOf(callById(document, 3, DISPATCH_PROPERTYGET));
    application::putStatusText(application.get(), message.toBSTR());
    // The same data goes along, so what the history builds lands in the same part.
    reader.exeNode(drilling.getHistory().getThis(), data, 0);
  });
}
