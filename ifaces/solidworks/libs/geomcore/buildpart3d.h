// The SolidWorks part builder: the command of the neutral element "PART". It turns one part
// description into a saved part file in the target folder, or finds that the part is already
// open or built and only reports its path, and adds that path to the build context's produced
// paths. The host's document events are raised around the creation and the save.
#pragma once

#include "QuilMetaApi/metaread/reader/metaCom.h"
#include "QuilMetaApi/metaread/reader/metaReader.h"
#include "solidworks/swtools.h"

class swMeta3dPartC : public metaComC {
 public:
  swMeta3dPartC();
  // node is the "PART" node's content; data is not read. Returns when the part was built and
  // saved, was found open or built, or failed after its file had been written (its path is then
  // not added); any other failure leaves as swlink::errorC with the translated text "Beim
  // Erzeugen eines Bauteils ist ein Fehler aufgetreten.".
  void execute(metaReaderC& reader, metaTreePtrT node, void* data) override;
};

// With more than one configuration: each configuration in the order of their names activated and
// rebuilt (the rebuild that answers a flag, then the forced one), then the configuration that was
// active at the start activated again. Nothing with one configuration or none.
void rebuildAllConfigs(ISwModelDoc* document);
// The steps before a builder's save: the document call 240 (true), every configuration rebuilt,
// the isometric view, zoom and the rebuilds, then "Save document" logged.
void rebuildBeforeSave(ISwModelDoc* document);
