// The handler of a part's datum plane items "PLANE": datum planes of the neutral description
// become no features of the part (the sketches make the planes they need), so the handler only
// takes the nodes.
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "proe/ProE3dBuilders.h"

ProE3dPlaneBuilderC::ProE3dPlaneBuilderC() : ProE3dBuilderC(mzComStringC(m3dPlaneC::getClassKey())) {
  tkTraceScope("ProE3dPlaneBuilder::ctor", [] {});
}

void ProE3dPlaneBuilderC::execute(metaReaderC&, metaTreePtrT, void*) {
  tkTraceScope("execute(reader, node ,data)", [] {});
}
