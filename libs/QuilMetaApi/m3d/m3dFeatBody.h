// The body features: extrusions and revolutions that add ("BASE") or remove ("CUT") material, and
// the two views of an added extrusion or revolution with both feature branches.
#pragma once

#include <cstdint>

#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/math/vectorC3d.h"
#include "QuilMetaApi/metaView.h"

class drillingRecordList;

// A body feature: a "BASE" or "CUT" item.
class m3dFeatBodyC : public metaViewT<m3dFeatBodyC, m3dFeatGenC> {
 public:
  using metaViewT::metaViewT;

  // The feature's scale (annotations), then, for an extrusion, the "PARAM" value times factor with
  // its flags kept (a revolution's angle stays); answers 1.
  int32_t scale(double factor) const override;
  // Appends "USED" (created empty when missing, so an empty name may be appended); answers 1, 0
  // when memory ran out.
  int32_t collectReferences(m3dNameListT& names) const override;
  // A revolution's one record (getDrillingAxis), an extrusion's circle records
  // (collectCircleDrillings); answers the list's count.
  int32_t collectDrillings(drillingRecordList& records) const override;
};

// A body whose "TYP" is "EXTRUDE".
class m3dFeatExtrudeC : public metaViewT<m3dFeatExtrudeC, m3dFeatBodyC> {
 public:
  using metaViewT::metaViewT;

  // One record per loop of the "USED" sketch that is one "CIRCLE" (of a "CUT" with several loops,
  // loop 0, the outline, does not count): the centre in the part, the other end the "PARAM" value
  // along the sketch normal (against it for kind 1, both ways for kind 2), twice the radius.
  // Answers the list's count.
  int32_t collectCircleDrillings(drillingRecordList& records) const;
};

// A body whose "TYP" is "ROTATE".
class m3dFeatRotateC : public metaViewT<m3dFeatRotateC, m3dFeatBodyC> {
 public:
  using metaViewT::metaViewT;

  // The cylinder the "USED" sketch sweeps about its centre line: the ends of the loops' extent
  // projected on the line, in the part, and twice the farthest corner's distance from it. False
  // for no "SKETCH", no centre line or one of length 0, no loop extent, and a ball (one loop of two
  // shapes whose arc has its ends and centre within 1e-6 of the line).
  bool getDrillingAxis(vectorC3d<double>& start, vectorC3d<double>& end, double& diameter) const;
};

// An added body.
class m3dFeatBaseC : public metaViewT<m3dFeatBaseC, m3dFeatBodyC> {
 public:
  static constexpr const char* classKey = "BASE";
  using metaViewT::metaViewT;
  int32_t getBooleanType() const override { return 0; }
};

// A removed body.
class m3dFeatCutC : public metaViewT<m3dFeatCutC, m3dFeatBodyC> {
 public:
  static constexpr const char* classKey = "CUT";
  using metaViewT::metaViewT;
  int32_t getBooleanType() const override { return 1; }
};

// A "BASE" item with "TYP" "EXTRUDE". Each branch keeps its own feature operations, so callers
// name the branch: as m3dFeatExtrudeC the body operations (getBooleanType dispatched through
// the feature registry), as m3dFeatBaseC those of an added body. The one geometric base
// answers through the first branch.
class m3dFeatBaseExtrudeC : public m3dFeatExtrudeC, public m3dFeatBaseC {
 public:
  m3dFeatBaseExtrudeC() = default;
  m3dFeatBaseExtrudeC(metaTreePtrT node, bool owns)
      : m3dFeatExtrudeC(node, owns), m3dFeatBaseC(node, false) {}
  m3dFeatBaseExtrudeC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dFeatExtrudeC(other, ownership), m3dFeatBaseC(other, ownership) {}
  using m3dFeatBaseC::getClassKey;
  using m3dFeatBaseC::isValidClass;

  int32_t scale(double factor) const override { return m3dFeatExtrudeC::scale(factor); }
  int32_t transform(const matrixC4x4<double>& matrix) const override {
    return m3dFeatExtrudeC::transform(matrix);
  }
};

// A "BASE" item with "TYP" "ROTATE". Each branch keeps its own feature operations, so callers
// name the branch: as m3dFeatRotateC the body operations (getBooleanType dispatched through
// the feature registry), as m3dFeatBaseC those of an added body. The one geometric base
// answers through the first branch.
class m3dFeatBaseRotateC : public m3dFeatRotateC, public m3dFeatBaseC {
 public:
  m3dFeatBaseRotateC() = default;
  m3dFeatBaseRotateC(metaTreePtrT node, bool owns) : m3dFeatRotateC(node, owns), m3dFeatBaseC(node, false) {}
  m3dFeatBaseRotateC(const metaObjectVirtualDataBaseC& other, int32_t ownership)
      : m3dFeatRotateC(other, ownership), m3dFeatBaseC(other, ownership) {}
  using m3dFeatBaseC::getClassKey;
  using m3dFeatBaseC::isValidClass;

  int32_t scale(double factor) const override { return m3dFeatRotateC::scale(factor); }
  int32_t transform(const matrixC4x4<double>& matrix) const override {
    return m3dFeatRotateC::transform(matrix);
  }
};
