// The SolidWorks assembly builder: the command of the neutral element "ASSEMBLY". It builds every
// member's document through the reader first (parts by the part builder, sub-assemblies by this
// builder), then one assembly document holding them all as fixed components in one insertion, and
// saves it in the target folder; or it finds the assembly open or built and only reports its
// path. The path is added to the build context's produced paths; the host's document events are
// raised around the creation and the save.
#pragma once

#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "solidworks/swtools.h"

class swMeta3dAsmC : public metaComC {
 public:
  swMeta3dAsmC();
  // node is the "ASSEMBLY" node's content; data (the enclosing assembly's wrapper, or the
  // driver's) is not read. Returns when the assembly was built and saved, or was found open or
  // built; every failure leaves as swlink::errorC with its text.
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};
