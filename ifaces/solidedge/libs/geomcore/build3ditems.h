// The item containers and drillings of a part: the 3D handlers of "ITEMS" (the part's item list),
// "HISTORY" (the features that describe a drilling step by step) and "DRILLING" (one drilling as a
// Solid Edge hole feature). Their data is the part under construction (gen3dPartC).
#pragma once

#include "solidedge/seGen3dHandler.h"

// Hands every item of the list to the reader, in order; an item without handler is skipped.
class meta3dComItemsC : public myMetaComC {
 public:
  meta3dComItemsC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// Hands every feature of a drilling's history to the reader, in order.
class meta3dComFeatDrillingHistoryC : public myMetaComC {
 public:
  meta3dComFeatDrillingHistoryC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};

// Builds the drilling as a hole feature and records it in a feature record of the part. A drilling
// Solid Edge cannot build as a hole is named to the user in the application's status text and
// built from its history instead, with no record of its own.
class meta3dComFeatDrillingC : public myMetaComC {
 public:
  meta3dComFeatDrillingC();
  void execute(metaReaderC& reader, metaTreePtrT content, void* data) override;
};
