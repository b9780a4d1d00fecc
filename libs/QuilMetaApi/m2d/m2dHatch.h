// Hatched areas of a figure: "M2DHATCHES" holds one "M2DHATCH" per hatch, each with the spacing
// "DISTANCE", its boundary loops "M2DHATCHLOOPS" (one "M2DHATCHLOOP" per loop, each listing its
// boundary shapes as "MOREF" references into the figure's "FIGURITEMS" under
// "M2DHATCHLOOPSHREFS") and its pattern lines "M2DHATCHLINES".
//
// The keyed lists count and index only the children that carry their entry's element name.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m2d/m2dBaseObj.h"
#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjectRef.h"

// One boundary shape of a loop: a reference to a shape element of the same tree.
class m2dHatchLoopRefListEntryC : public m2dViewT<m2dBaseObjC, metaObjectRefC> {
 public:
  using m2dViewT::m2dViewT;
  m2dHatchLoopRefListEntryC() = default;

  static mzComStringC getClassKey() { return metaObjectRefC::getElementKey(); }
  // The referenced shape; a view without node when the target is gone or lies in another tree.
  m2dShapeBaseC getShape() const;
};

class m2dHatchLoopRefListC
    : public m2dViewT<m2dBaseObjC, metaObjKeyContainerTemplateC<m2dHatchLoopRefListEntryC>> {
 public:
  using m2dViewT::m2dViewT;
  m2dHatchLoopRefListC() = default;

  static mzComStringC getClassKey() { return mzComStringC("M2DHATCHLOOPSHREFS"); }
};

class m2dHatchLoopC : public m2dBaseObjC {
 public:
  using m2dBaseObjC::m2dBaseObjC;
  m2dHatchLoopC() = default;

  static mzComStringC getClassKey() { return mzComStringC("M2DHATCHLOOP"); }
  m2dHatchLoopRefListC getShapeRefs() const;
};

class m2dHatchLoopsC : public m2dViewT<m2dBaseObjC, metaObjKeyContainerTemplateC<m2dHatchLoopC>> {
 public:
  using m2dViewT::m2dViewT;
  m2dHatchLoopsC() = default;

  static mzComStringC getClassKey() { return mzComStringC("M2DHATCHLOOPS"); }
};

class m2dHatchLinesC : public m2dViewT<m2dBaseObjC, metaObjKeyContainerTemplateC<m2dLineC>> {
 public:
  using m2dViewT::m2dViewT;
  m2dHatchLinesC() = default;

  static mzComStringC getClassKey() { return mzComStringC("M2DHATCHLINES"); }
};

class m2dHatchC : public m2dBaseObjC {
 public:
  using m2dBaseObjC::m2dBaseObjC;
  m2dHatchC() = default;

  static mzComStringC getClassKey() { return mzComStringC("M2DHATCH"); }

  double getDistance(attrStateE& state = ATTRVALUEREF) const;
  void setDistance(double distance) const;
  m2dHatchLoopsC getHatchLoops() const;
  m2dHatchLinesC getHatchLines() const;

  // "DISTANCE" and every line of "M2DHATCHLINES" times factor; loops and references stay.
  void scale(double factor) const;
};

class m2dHatchesC : public m2dViewT<m2dBaseObjC, metaObjKeyContainerTemplateC<m2dHatchC>> {
 public:
  using m2dViewT::m2dViewT;
  m2dHatchesC() = default;

  static mzComStringC getClassKey() { return mzComStringC("M2DHATCHES"); }

  // Writes to "HATCHIDX" of every shape a loop refers to the position (from 0) of the hatch
  // among all children of the list; a shape referred to by several hatches keeps the last.
  // References that do not resolve write nothing, and no missing element is created.
  void assignHatchIndices() const;
  // scale of every "M2DHATCH" child.
  void scale(double factor) const;
};
