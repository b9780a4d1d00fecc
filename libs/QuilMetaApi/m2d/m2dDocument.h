// 2D documents: a drawing ("DRAWING") holds figures in "DRAWINGITEMS"; a figure ("FIGURE") holds
// the shapes of one view or symbol in "FIGURITEMS", with its hatches, dimensions, insert point and
// connection points. Coordinates of a figure's content are figure-local; nothing here applies the
// insert point or its rotation.
//
// The seven virtual operations of m2dDocumentC dispatch by the node's element name through the 2D
// document registry (metaRegistry2dDocuments): the prototype registered for that name (the
// drawing's or the figure's) is pointed at the view's node, without owning it, for the one call
// and back at its own node afterwards, also when the call throws. A plain m2dDocumentC view on a
// "FIGURE" node therefore behaves as an m2dFigureC. Without a prototype the base answers
// neutrally (see each operation). Dispatch re-points a shared prototype, so a 2D document is used
// from one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/docattr/mDocument.h"
#include "QuilMetaApi/m2d/m2dBaseObj.h"
#include "QuilMetaApi/m2d/m2dConnPoint.h"
#include "QuilMetaApi/m2d/m2dDims.h"
#include "QuilMetaApi/m2d/m2dHatch.h"
#include "QuilMetaApi/m2d/m2dShape.h"
#include "QuilMetaApi/math/vectorC2d.h"
#include "QuilMetaApi/mbase/mBaseShapes2d.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaObjectRef.h"
#include "QuilMetaApi/metaView.h"
#include "QuilMetaApi/pageMem.h"

// The attribute blocks: "DRWATTR" of a drawing, "FGRATTR" of a figure.
class m2dDocAttrC : public metaViewT<m2dDocAttrC, mDocumentAttrC, m2dBaseObjC> {
 public:
  using metaViewT::metaViewT;
};

class m2dDrawingAttrC : public metaViewT<m2dDrawingAttrC, m2dDocAttrC> {
 public:
  static constexpr const char* classKey = "DRWATTR";
  using metaViewT::metaViewT;
};

class m2dFigureAttrC : public metaViewT<m2dFigureAttrC, m2dDocAttrC> {
 public:
  static constexpr const char* classKey = "FGRATTR";
  using metaViewT::metaViewT;
};

// The preference blocks with the unit factor "UNITBASE": "DRAWINGPREFS", "FIGUREPREFS".
class m2dDocPrefsC : public metaViewT<m2dDocPrefsC, mDocumentPrefsC> {
 public:
  using metaViewT::metaViewT;
};

class m2dDrawingDocPrefsC : public metaViewT<m2dDrawingDocPrefsC, m2dDocPrefsC> {
 public:
  static constexpr const char* classKey = "DRAWINGPREFS";
  using metaViewT::metaViewT;
};

class m2dFigureDocPrefsC : public metaViewT<m2dFigureDocPrefsC, m2dDocPrefsC> {
 public:
  static constexpr const char* classKey = "FIGUREPREFS";
  using metaViewT::metaViewT;
};

// "INSERTPOINT": where a figure sits, "POINT" (x, y) and "ROTATION" (degrees).
class m2dInsertPointC : public metaViewT<m2dInsertPointC, m2dBaseObjC> {
 public:
  static constexpr const char* classKey = "INSERTPOINT";
  using metaViewT::metaViewT;

  mObjPoint2dC getPoint() const;
  double getRotation(attrStateE& state = ATTRVALUEREF) const;
  // Both coordinates of "POINT" times factor; the rotation stays.
  void scale(double factor) const;
};

// "FIGURITEMS": shapes and "SHAPEATTR" elements in drawing order.
class m2dFigurItemsC : public metaViewT<m2dFigurItemsC, mBaseShapes2dC, m2dBaseObjC> {
 public:
  static constexpr const char* classKey = "FIGURITEMS";
  using metaViewT::metaViewT;
};

// The element names a caller accepts (acceptShapes).
using m2dNameListT = pageMemC<mzComStringC>;

class m2dDocumentC : public metaViewT<m2dDocumentC, m2dBaseObjC, mDocumentC> {
 public:
  using metaViewT::metaViewT;

  static int32_t getClassLevel() { return 3; }

  // Slot 1. Rebuilds the shape lists: in mode 0 the shapes whose element name is in names are
  // converted into lines, arcs and circles, in mode 1 those whose name is not (any other mode
  // converts nothing); the others are kept. Answers the number of elements the conversions made.
  // Base: 0.
  virtual int32_t acceptShapes(int32_t mode, const m2dNameListT& names) const;
  // Slot 2. Rescales the document from its "UNITBASE" (missing or 0: 1) to unit and writes unit;
  // nothing for a unit of 0 or the current one. Base: nothing.
  virtual void changeUnitBase(double unit) const;
  // Slot 3. The document nodes: this one, then those of its figures; the caller owns the list.
  // Base: empty. Empty also when memory runs out.
  virtual metaNodeListT collectDocuments() const;
  // Slot 4. The extent of the shapes in figure-local coordinates; 1 when at least one shape was
  // measured. Base: 0 with min and max untouched.
  virtual int32_t getExtents(vectorC2d<double>& min, vectorC2d<double>& max) const;
  // Slot 5. Every coordinate and length times factor. Base: nothing.
  virtual void scale(double factor) const;
  // Slot 6. The attribute block (created when missing). Base: a view without node.
  virtual m2dDocAttrC getDocAttr() const;
  // Slot 7. The preference block (created when missing). Base: a view without node.
  virtual m2dDocPrefsC getDocPrefs() const;

  // "DIMS" and "EXPLDIMS", created when missing.
  m2dDimsC getDims() const;
  m2dExplodedDimsC getExplodedDimensions() const;

  // The prototype registered under name in the 2D document registry, or null.
  static m2dDocumentC* findPrototype(const mzComStringC& name);

 protected:
  // The body of changeUnitBase over the given preference block.
  void changeUnitBaseOf(const mDocumentPrefsC& prefs, double unit) const;
};

class m2dFigureC : public metaViewT<m2dFigureC, m2dDocumentC> {
 public:
  static constexpr const char* classKey = "FIGURE";
  using metaViewT::metaViewT;

  static int32_t getClassLevel() { return 4; }

  m2dFigurItemsC getFigurItems() const;
  // A view on a new unattached "FIGURITEMS" element, owning it when owns is 1.
  static m2dFigurItemsC createFigurItems(int32_t owns);
  static m2dFigurItemsC newFigureItems(int32_t owns) { return createFigurItems(owns); }
  m2dFigureAttrC getFigureAttr() const;
  m2dFigureDocPrefsC getFigurePrefs() const;
  m2dInsertPointC getInsertPoint() const;
  m2dHatchesC getHatches() const;
  m2dConnectionsC getConnections() const;
  // Whether "M2DHATCHES" exists; creates nothing.
  bool hasHatches() const;

  // "GROUP": "YES" marks the figure as a group.
  mzComStringC getGroup(attrStateE& state = ATTRVALUEREF) const;
  void setGroup(const mzComStringC& group) const;
  void setGroup(const char* group) const { setGroup(mzComStringC(group)); }
  // "YES" for true, "NO" for false.
  void setGroup(bool group) const;
  // Only an exact "YES" is a group.
  bool isGroup() const;

  // "MOREF": a reference to a shape of the tree.
  metaObjectRefC getShapeRef() const;
  // The referenced shape; a view without node when the reference does not resolve.
  m2dShapeBaseC getRefShape() const;
  void setRefShape(metaTreePtrT shape) const;

  // Converts the shapes of "FIGURITEMS" selected by mode and names (see m2dDocumentC) with the
  // tolerances 0.01 and 0.00001. When anything was converted, the hatches lose their loops (their
  // references would point at replaced shapes) and the new "FIGURITEMS" becomes the last child.
  int32_t acceptShapes(int32_t mode, const m2dNameListT& names) const override;
  void changeUnitBase(double unit) const override;
  metaNodeListT collectDocuments() const override;
  int32_t getExtents(vectorC2d<double>& min, vectorC2d<double>& max) const override;
  // In order: the exploded dimensions, the dimensions, the shapes, the connection points, the
  // insert point, the hatches' spacing and pattern lines.
  void scale(double factor) const override;
  m2dDocAttrC getDocAttr() const override;
  m2dDocPrefsC getDocPrefs() const override;
};

// "DRAWINGITEMS": the figures of a drawing, counted and indexed among the "FIGURE" children.
class m2dDrawingItemsC : public metaViewT<m2dDrawingItemsC, metaObjKeyContainerTemplateC<m2dFigureC>> {
 public:
  static constexpr const char* classKey = "DRAWINGITEMS";
  using metaViewT::metaViewT;

  // The figure at index (from 0) among the "FIGURE" children.
  m2dFigureC getFigure(int32_t index) const { return getItem(index); }
};

class m2dDrawingC : public metaViewT<m2dDrawingC, m2dDocumentC> {
 public:
  static constexpr const char* classKey = "DRAWING";
  using metaViewT::metaViewT;

  static int32_t getClassLevel() { return 4; }

  m2dDrawingItemsC getDrawItems() const;
  m2dDrawingItemsC getDrawingItems() const { return getDrawItems(); }
  m2dDrawingAttrC getDrawingAttr() const;
  m2dDrawingDocPrefsC getDrawingPrefs() const;

  // Reduces the centre lines of each figure that lie on one infinite line (within 1e-8) and
  // overlap or touch to one "LINE" spanning them; the merged elements are deleted. A centre line
  // is a "LINE" in a run of "FIGURITEMS" opened by a "SHAPEATTR" of type 2 (a second type-2
  // attribute in a row closes the run, any other type too). Lines of different figures are never
  // merged: their coordinates are figure-local. A line of length 0 has no direction and takes in
  // no other line.
  void mergeCenterLines() const;

  // Every child of "DRAWINGITEMS" through its registered class; the sum of their answers.
  int32_t acceptShapes(int32_t mode, const m2dNameListT& names) const override;
  void changeUnitBase(double unit) const override;
  metaNodeListT collectDocuments() const override;
  // Every child of "DRAWINGITEMS" measured as a figure; min and max start at (1e10, 1e10) and
  // (-1e10, -1e10) even when nothing is measured.
  int32_t getExtents(vectorC2d<double>& min, vectorC2d<double>& max) const override;
  // Every child of "DRAWINGITEMS" scaled as a figure, then the drawing's own exploded dimensions
  // and dimensions. The "UNITBASE" values stay.
  void scale(double factor) const override;
  m2dDocAttrC getDocAttr() const override;
  m2dDocPrefsC getDocPrefs() const override;
};
