// The content views of a figure's "FIGURITEMS": the shape-attribute element that sets the line
// style of the shapes after it, the shape views of the 2D documents (lines, texts and the curved
// shapes, each also its base shape class) and the shape that a hatch refers to.
//
// A shape's geometry operations are those of its base shape class (mbase); a text replaces
// transf and scale. Its prototype is registered in the 2D shape registry under "TEXT", so a
// generic mBaseShape2dC view of a text element reaches these versions.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m2d/m2dBaseObj.h"
#include "QuilMetaApi/mbase/mBaseArc2d.h"
#include "QuilMetaApi/mbase/mBaseCircle2d.h"
#include "QuilMetaApi/mbase/mBaseEllipse2d.h"
#include "QuilMetaApi/mbase/mBaseIntCrv2d.h"
#include "QuilMetaApi/mbase/mBaseLine2d.h"
#include "QuilMetaApi/mbase/mBaseShape2d.h"
#include "QuilMetaApi/metaObjListVal.h"
#include "QuilMetaApi/metaView.h"

// A view of any shape element.
class m2dShapeBaseC : public metaViewT<m2dShapeBaseC, m2dBaseObjC> {
 public:
  using metaViewT::metaViewT;
};

// "SHAPEATTR": the line attributes of the shape elements that follow it, up to the next one.
class m2dShapeAttrC : public metaViewT<m2dShapeAttrC, m2dBaseObjC> {
 public:
  static constexpr const char* classKey = "SHAPEATTR";
  using metaViewT::metaViewT;

  // Line types of "SHAPETYP"; any other value is solid.
  static constexpr int32_t kHidden = 1;
  static constexpr int32_t kCenter = 2;

  // "SHAPETYP", "SHAPEWIDTH", "COSMETIC" (non-zero: the cosmetic line style).
  int32_t getType(attrStateE& state = ATTRVALUEREF) const;
  int32_t getWidth(attrStateE& state = ATTRVALUEREF) const;
  int32_t getCosmetic(attrStateE& state = ATTRVALUEREF) const;
  int32_t getShapeWidth(attrStateE& state = ATTRVALUEREF) const { return getWidth(state); }
};

// A shape element that hatch loops refer to.
class m2dHatchShapeC : public metaViewT<m2dHatchShapeC, m2dShapeBaseC> {
 public:
  using metaViewT::metaViewT;

  // "HATCHIDX": the position of the hatch whose loops refer to the shape.
  void setHatchIndex(int32_t index) const;
};

class m2dLineC : public metaViewT<m2dLineC, m2dShapeBaseC, mBaseLine2dC> {
 public:
  static constexpr const char* classKey = mBaseLine2dC::classKey;
  using metaViewT::metaViewT;
};

class m2dArcC : public metaViewT<m2dArcC, m2dShapeBaseC, mBaseArc2dC> {
 public:
  using metaViewT::metaViewT;
};

class m2dCircleC : public metaViewT<m2dCircleC, m2dShapeBaseC, mBaseCircle2dC> {
 public:
  using metaViewT::metaViewT;
};

class m2dEllipseC : public metaViewT<m2dEllipseC, m2dShapeBaseC, mBaseEllipse2dC> {
 public:
  using metaViewT::metaViewT;
};

class m2dEllipseArcC : public metaViewT<m2dEllipseArcC, m2dShapeBaseC, mBaseEllipseArc2dC> {
 public:
  using metaViewT::metaViewT;
};

class m2dIntCrvC : public metaViewT<m2dIntCrvC, m2dShapeBaseC, mBaseIntCrv2dC> {
 public:
  using metaViewT::metaViewT;
};

// "TEXT": a string placed at "POINT" with the height "HEIGHT", the box "TEXTBW" × "TEXTBH", the
// angle "TEXTANGLE" (degrees), the alignment "TEXTALIGN" and the relative position "TEXTRELPOS".
class m2dTextC : public metaViewT<m2dTextC, m2dShapeBaseC, mBaseShape2dC> {
 public:
  static constexpr const char* classKey = "TEXT";
  using metaViewT::metaViewT;

  static int32_t getClassLevel() { return 3; }

  double getHeight(attrStateE& state = ATTRVALUEREF) const;
  void setHeight(double height) const;
  double getTextBH(attrStateE& state = ATTRVALUEREF) const;
  void setTextBH(double height) const;
  double getTextBW(attrStateE& state = ATTRVALUEREF) const;
  void setTextBW(double width) const;
  // The position "POINT", borrowed; its coordinates ((0, 0) unless it holds two numbers).
  mObjPoint2dC getPosition() const;
  vectorC2d<double> getTextPoint() const;
  mzComStringC getText(attrStateE& state = ATTRVALUEREF) const;
  double getAngle(attrStateE& state = ATTRVALUEREF) const;
  int32_t getTextAlign(attrStateE& state = ATTRVALUEREF) const;
  int32_t getTextRelPos(attrStateE& state = ATTRVALUEREF) const;

  // The position becomes (x, y, 1)·matrix; height, box and angle stay. Answers 1.
  int32_t transf(const matrixC3x3<double>& matrix) const override;
  // "TEXTBH", "TEXTBW" (only when the text has one), "HEIGHT" and the position times factor, so
  // that the box keeps its proportions under a change of unit. Answers 1.
  int32_t scale(double factor) const override;
};
