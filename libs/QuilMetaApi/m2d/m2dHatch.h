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
#include "QuilMetaApi/metaView.h"

// One boundary shape of a loop: a reference to a shape element of the same tree.
class m2dHatchLoopRefListEntryC : public metaViewT<m2dHatchLoopRefListEntryC, m2dBaseObjC, metaObjectRefC> {
 public:
  static constexpr const char* classKey = metaObjectRefC::elementKey;
  using metaViewT::metaViewT;

  // The referenced shape; a view without node when the target is gone or lies in another tree.
  m2dShapeBaseC getShape() const;
};

class m2dHatchLoopRefListC : public metaViewT<m2dHatchLoopRefListC, m2dBaseObjC,
                                              metaObjKeyContainerTemplateC<m2dHatchLoopRefListEntryC>> {
 public:
  static constexpr const char* classKey = "M2DHATCHLOOPSHREFS";
  using metaViewT::metaViewT;
};

class m2dHatchLoopC : public metaViewT<m2dHatchLoopC, m2dBaseObjC> {
 public:
  static constexpr const char* classKey = "M2DHATCHLOOP";
  using metaViewT::metaViewT;

  m2dHatchLoopRefListC getShapeRefs() const;
};

class m2dHatchLoopsC
    : public metaViewT<m2dHatchLoopsC, m2dBaseObjC, metaObjKeyContainerTemplateC<m2dHatchLoopC>> {
 public:
  static constexpr const char* classKey = "M2DHATCHLOOPS";
  using metaViewT::metaViewT;
};

class m2dHatchLinesC : public metaViewT<m2dHatchLinesC, m2dBaseObjC, metaObjKeyContainerTemplateC<m2dLineC>> {
 public:
  static constexpr const char* classKey = "M2DHATCHLINES";
  using metaViewT::metaViewT;
};

class m2dHatchC : public metaViewT<m2dHatchC, m2dBaseObjC> {
 public:
  static constexpr const char* classKey = "M2DHATCH";
  using metaViewT::metaViewT;

  double getDistance(attrStateE& state = ATTRVALUEREF) const;
  void setDistance(double distance) const;
  m2dHatchLoopsC getHatchLoops() const;
  m2dHatchLinesC getHatchLines() const;

  // "DISTANCE" and every line of "M2DHATCHLINES" times factor; loops and references stay.
  void scale(double factor) const;
};

class m2dHatchesC : public metaViewT<m2dHatchesC, m2dBaseObjC, metaObjKeyContainerTemplateC<m2dHatchC>> {
 public:
  static constexpr const char* classKey = "M2DHATCHES";
  using metaViewT::metaViewT;

  // Writes to "HATCHIDX" of every shape a loop refers to the position (from 0) of the hatch
  // among all children of the list; a shape referred to by several hatches keeps the last.
  // References that do not resolve write nothing, and no missing element is created.
  void assignHatchIndices() const;
  // scale of every "M2DHATCH" child.
  void scale(double factor) const;
};
