// The expansion of feature patterns into plain items: the working set of one expansion and the
// resolving of every pattern of a document.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaObjContainer.h"

class m3dPartItemsC;

// The working set of one pattern expansion: the generated planes, sketches, features (drilling or
// body copies) and cosmetic sketches, each under a scratch node of its own that the set owns and
// releases with whatever is still under it. insertIntoItems and appendCosmeticSketches move the
// generated nodes into the part; the set is then empty of them. Used on one thread.
class patternExpansionSetC {
 public:
  explicit patternExpansionSetC(const mzComStringC& patternName);
  ~patternExpansionSetC() = default;
  patternExpansionSetC(const patternExpansionSetC&) = delete;
  patternExpansionSetC& operator=(const patternExpansionSetC&) = delete;

  // Deletes the generated planes, sketches and features (the cosmetic sketches stay).
  void clear();
  // Moves the generated features, then sketches, then planes into items: each directly after
  // anchor (so the planes, last first, then the sketches, last first, then the features, last
  // first, follow the anchor), or without anchor each as the last child. When items belongs to a
  // node, the last occurrence of the pattern's name in each exclude list of that node's detail
  // levels ("PARTLOD", created when missing) is replaced by the generated names in the order they
  // now stand after the anchor; when memory runs out, the detail levels stay as they were.
  void insertIntoItems(const m3dPartItemsC& items, metaTreePtrT anchor);
  // Moves the generated cosmetic sketches to the end of cosdraw; nothing without cosdraw.
  void appendCosmeticSketches(const metaObjectVirtualDataBaseC& cosdraw);

  mzComStringC name;
  metaObjKeyContainerTemplateC<m3dPlaneC> planes;
  metaObjKeyContainerTemplateC<m3dSketchC> sketches;
  metaObjListContainerC features;
  metaObjKeyContainerTemplateC<m3dCosSketchC> cosmeticSketches;
};

// Resolves every pattern of every part of the document (collectParts), each part's "ITEMS" walked
// first to last; answers the number of patterns whose resolve answered non-zero.
int32_t resolveDocumentPatterns(const m3dDocumentC& document);
