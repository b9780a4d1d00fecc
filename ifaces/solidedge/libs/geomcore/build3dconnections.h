// The connection points' handler: the 3D handler of "CONNECT" elements, which gives each
// connection point of the part under construction a coordinate system named after it.
#pragma once

#include "solidedge/seGen3dHandler.h"

// For each "CONNPOINT" in order: a coordinate system of the part's document at the point's matrix
// as the neutral model holds it, named the point's name followed by "_SYS" (equal names are not
// checked). A point for which no coordinate system is made ends the handler with
// _com_error(E_POINTER); the systems made before stay. data is the part under construction
// (gen3dPartC).
class meta3dComConnectionsC : public myMetaComC {
 public:
  meta3dComConnectionsC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// A new handler, for the 3D driver's table.
myMetaComC* makeConnectionsHandler();
