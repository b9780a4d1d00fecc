/*
 * Reads and writes the values of shape attributes, hatch marks and texts, each held in a named
 * child element that is fetched as a typed view on every call, so the views keep no copy. Only the
 * text has geometry of its own here, and both of its operations go through the same position view.
 */
#include "QuilMetaApi/m2d/m2dShape.h"

#include "QuilMetaApi/m2d/m2dChild.h"
#include "QuilMetaApi/metaObjValue.h"

int32_t m2dShapeAttrC::getType(attrStateE& state) const {
  // The stored number is passed on unchecked, so callers compare it with the constants and take
  // the rest as solid.
  return m2dChild<metaObjIntC>(*this, "SHAPETYP").get(state);
}

int32_t m2dShapeAttrC::getWidth(attrStateE& state) const {
  return m2dChild<metaObjIntC>(*this, "SHAPEWIDTH").get(state);
}

int32_t m2dShapeAttrC::getCosmetic(attrStateE& state) const {
  return m2dChild<metaObjIntC>(*this, "COSMETIC").get(state);
}

void m2dHatchShapeC::setHatchIndex(int32_t index) const {
  m2dChild<metaObjIntC>(*this, "HATCHIDX").set(index);
}

double m2dTextC::getHeight(attrStateE& state) const {
  return m2dChild<metaObjDoubleC>(*this, "HEIGHT").get(state);
}

void m2dTextC::setHeight(double height) const { m2dChild<metaObjDoubleC>(*this, "HEIGHT").set(height); }

double m2dTextC::getTextBH(attrStateE& state) const {
  return m2dChild<metaObjDoubleC>(*this, "TEXTBH").get(state);
}

void m2dTextC::setTextBH(double height) const { m2dChild<metaObjDoubleC>(*this, "TEXTBH").set(height); }

double m2dTextC::getTextBW(attrStateE& state) const {
  return m2dChild<metaObjDoubleC>(*this, "TEXTBW").get(state);
}

void m2dTextC::setTextBW(double width) const { m2dChild<metaObjDoubleC>(*this, "TEXTBW").set(width); }

mObjPoint2dC m2dTextC::getPosition() const { return m2dChild<mObjPoint2dC>(*this); }

// The result alone does not tell a text at the origin from one without a readable point.
vectorC2d<double> m2dTextC::getTextPoint() const { return getPosition().get(ATTRVALUEREF); }

mzComStringC m2dTextC::getText(attrStateE& state) const {
  return m2dChild<metaObjStrC>(*this, "TEXT").get(state);
}

double m2dTextC::getAngle(attrStateE& state) const {
  return m2dChild<metaObjDoubleC>(*this, "TEXTANGLE").get(state);
}

int32_t m2dTextC::getTextAlign(attrStateE& state) const {
  return m2dChild<metaObjIntC>(*this, "TEXTALIGN").get(state);
}

int32_t m2dTextC::getTextRelPos(attrStateE& state) const {
  return m2dChild<metaObjIntC>(*this, "TEXTRELPOS").get(state);
}

// The matrix's translation counts as well, since the point enters with a third coordinate of 1: a
// pure move by (5, 0) takes (1, 2) to (6, 2).
int32_t m2dTextC::transf(const matrixC3x3<double>& matrix) const {
  const mObjPoint2dC position = getPosition();
  position.set(matrix.transformPoint(position.get(ATTRVALUEREF)));
  return 1;
}

// Each value is read, multiplied and written back, so calls compound: two calls with factor 2 take
// a height of 3 to 6 and then 12. The angle and the alignment are not lengths and stay.
int32_t m2dTextC::scale(double factor) const {
  setTextBH(getTextBH() * factor);
  // The box width is scaled with the height, so the box keeps its shape; a text without a width
  // does not gain one.
  if (hasAttr(mzComStringC("TEXTBW"))) setTextBW(getTextBW() * factor);
  setHeight(getHeight() * factor);
  getPosition().scale(factor);
  return 1;
}
