// What the protrusion and cut builders share (BuildBase.cpp, BuildCut.cpp): the views of a cut's
// extrusion and revolution, and the steps both builders take for a body feature on its sketch.
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "proe/ProE3dBuilder.h"
#include "proe/ProEPartData.h"

// A "CUT" item with "TYP" "EXTRUDE": the extrusion's values on a removed body. Each branch keeps its
// own feature operations; the one geometric base answers through the first branch.
class m3dFeatCutExtrudeC : public m3dFeatExtrudeC, public m3dFeatCutC {
 public:
  m3dFeatCutExtrudeC() = default;
  m3dFeatCutExtrudeC(metaTreePtrT node, bool owns) : m3dFeatExtrudeC(node, owns), m3dFeatCutC(node, false) {}
  m3dFeatCutExtrudeC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dFeatExtrudeC(other, ownership), m3dFeatCutC(other, ownership) {}
  using m3dFeatCutC::getClassKey;
  using m3dFeatCutC::isValidClass;

  int32_t scale(double factor) const override { return m3dFeatExtrudeC::scale(factor); }
  int32_t transform(const matrixC4x4<double>& matrix) const override {
    return m3dFeatExtrudeC::transform(matrix);
  }
};

// A "CUT" item with "TYP" "ROTATE".
class m3dFeatCutRotateC : public m3dFeatRotateC, public m3dFeatCutC {
 public:
  m3dFeatCutRotateC() = default;
  m3dFeatCutRotateC(metaTreePtrT node, bool owns) : m3dFeatRotateC(node, owns), m3dFeatCutC(node, false) {}
  m3dFeatCutRotateC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dFeatRotateC(other, ownership), m3dFeatCutC(other, ownership) {}
  using m3dFeatCutC::getClassKey;
  using m3dFeatCutC::isValidClass;

  int32_t scale(double factor) const override { return m3dFeatRotateC::scale(factor); }
  int32_t transform(const matrixC4x4<double>& matrix) const override {
    return m3dFeatRotateC::transform(matrix);
  }
};

namespace bodybuild {

// The extent of a body: its first "PARAM" value (length or angle), the side (the value's axis
// kind) and the expression of the part's expression reference that points at the value ("" when
// none does; nothing is created in the part).
struct extentS {
  double value = 0;
  int32_t side = 0;
  mzComStringC expression;
};
extentS extentOf(const ProEPartDataC& partData, const m3dFeatGenC& body);

// The call texts of one extrusion or revolution: the tolerance form's and the plain form's.
struct callTextsS {
  const char* tolerance;
  const char* plain;
};

// The extrusion (axis null) or revolution about axis of the sketch feature: the tolerance form
// between "AccuracyUpperBound" and "AccuracyLowerBound" when "AdjustAccuracyOnFail" is not 0,
// else the plain form; positive adds material. The status; *made filled on success.
ProError createBody(const ProEPartDataC& partData, bool positive, const extentS& extent,
                    const ProFeature& sketch, const ProFeature* axis, const callTextsS& texts,
                    ProFeature* made);

// The normal of the sketch the record was made for: the third row of its matrix.
void sketchNormal(const ProEBuiltFeatureC& sketch, ProVector normal);

// The body feature made on the sketch registered under the body's node, the sketch's features and
// the sketch feature as its children; appended to resulting. Answers the new entry.
ProEBuiltFeatureC* registerBody(ProEPartDataC& partData, metaTreePtrT node, const ProFeature& made,
                                const ProEBuiltFeatureC& sketch, blockListT<ProFeature>& resulting);
// The draft (or chamfer) of an extrusion registered under the body's node and as the extrusion's
// last child; appended to resulting.
void registerDraft(ProEPartDataC& partData, metaTreePtrT node, const ProFeature& draft,
                   ProEBuiltFeatureC& extrusion, blockListT<ProFeature>& resulting);
// A revolution about the sketch's centre axis registered (registerBody, then the axis's helper and
// the axis as children), moved to the part's "TempAxisLayer" when that names a layer of the part
// (the move's result is not checked), then given the body's cosmetic threads.
void registerRevolution(metaReaderC& reader, ProEPartDataC& partData, const m3dFeatGenC& body,
                        const ProFeature& made, const ProEBuiltFeatureC& sketch, const ProFeature& axisHelper,
                        const ProFeature& axis, blockListT<ProFeature>& resulting);

}  // namespace bodybuild
