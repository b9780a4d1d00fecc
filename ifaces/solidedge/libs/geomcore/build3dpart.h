// The part builder: the 3D handler of "PART" elements, which turns one neutral part into one saved
// Solid Edge part document and records the document's full name in the generation context.
#pragma once

#include "solidedge/seGen3dHandler.h"

// Builds the part unless Solid Edge has its document open or its file exists (then only the name
// is recorded, an open document closed without events or save): the document from the part's
// foreign feature or from the template, the host's creation events, the colour, the items,
// connection points and annotation sets handed back to the reader with the part under
// construction (gen3dPartC) as data, the reference geometry hidden, the model's finishing steps,
// the document attributes, the save and the close. A failing build leaves its document open and
// records no name.
class meta3dComPartC : public myMetaComC {
 public:
  meta3dComPartC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};
