// The builders of a drilling "DRILLING" and of its feature history "HISTORY".
#include "BuildItems.h"
#include "proe/ProE3dBuilders.h"

ProE3dDrillingHistoryBuilderC::ProE3dDrillingHistoryBuilderC() : ProE3dBuilderC(mzComStringC("HISTORY")) {}

void ProE3dDrillingHistoryBuilderC::execute(metaReaderC& reader, metaTreePtrT node, void* data) {
  tkTraceResult("execute(reader, node, data)", [&] { executeChildNodes(reader, node, data); });
}

ProE3dDrillingBuilderC::ProE3dDrillingBuilderC() : ProE3dBuilderC(mzComStringC("DRILLING")) {}

void ProE3dDrillingBuilderC::execute(metaReaderC&, metaTreePtrT, void*) {
  throwNotBuilt("ProE3dDrillingBuilderC");
}
