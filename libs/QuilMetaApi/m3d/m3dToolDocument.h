// Tool documents: further documents kept with a part ("TOOLDOCS" of "TOOLDOC" elements); they have
// no placement.
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

// A further document kept with a part; it has no placement.
class m3dToolDocumentC : public metaViewT<m3dToolDocumentC, m3dDocumentContainerC> {
 public:
  static constexpr const char* classKey = "TOOLDOC";
  using metaViewT::metaViewT;

  // The contained document's scale / transform and its result (0 without a document).
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};

class m3dToolDocumentsC
    : public metaViewT<m3dToolDocumentsC, m3dGeomOpBaseC, metaObjKeyContainerTemplateC<m3dToolDocumentC>> {
 public:
  static constexpr const char* classKey = "TOOLDOCS";
  using metaViewT::metaViewT;

  // The dispatched scale / transform of every "TOOLDOC" child. Answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;
};
