// The lists of feature items: the common collection view, a part's feature list ("ITEMS") and its
// construction geometry ("PARTCONSTITEMS").
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/m3d/m3dBaseObj.h"
#include "QuilMetaApi/m3d/m3dFeature.h"
#include "QuilMetaApi/metaObjContainer.h"
#include "QuilMetaApi/metaView.h"

class drillingRecordList;
class m3dPartC;
class m3dShapeBaseC;

// A list whose children are feature items, in document order.
//
// Lookups by name and by reference (findFeatureByName, findReferencingNames) answer from an index
// of the list that is built at the first lookup and kept per thread while the store's change
// stamp stays, so a walk that asks once per item costs one pass over the list, not one per item.
// The index reads "NAME" without creating it: an item without a string "NAME" counts as named ""
// and keeps its node as it is.
class m3dFeatureBaseCollectionC
    : public metaViewT<m3dFeatureBaseCollectionC, metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>,
                       m3dGeomOpBaseC> {
 public:
  using metaViewT::metaViewT;

  using metaObjListObjectCommonBaseTemplateC<m3dFeatGenC>::appendItem;

  // The dispatched scale / transform of every child (m3dGeomOpBaseC); answer 1.
  int32_t scale(double factor) const override;
  int32_t transform(const matrixC4x4<double>& matrix) const override;

  // A borrowing view of the index-th child (0-based); a view without node past the end.
  m3dFeatGenC getFeature(int32_t index) const;
  // The first child of that element name; a view without node when there is none.
  m3dFeatGenC findChild(const mzComStringC& key) const;
  // The first child whose "NAME" equals name exactly; a view without node when none does.
  m3dFeatGenC findFeatureByName(const mzComStringC& name) const;
  // Links node into the list directly before `before` when given, else directly after `after`
  // when given, else as the last child; a view on it.
  m3dFeatGenC insertFeature(metaTreePtrT node, metaTreePtrT before, metaTreePtrT after) const;
  // A new empty child element of that class key, appended; a view on it.
  m3dFeatGenC appendItem(const mzComStringC& key) const;
  // The part that holds the list (its parent node).
  m3dPartC getParentPart() const;
  // Walks the list from the last item to the first and resolves every item whose class key is in
  // classKeys (mode 0) or is not (mode 1); any other mode resolves nothing. After a resolve the
  // walk goes on at the item now before the one that followed the resolved item (the last item
  // when none did), so inserted items and a replacement are met; an item that still stands there
  // is passed. Answers 0 at the first resolve that answers 0 (what was resolved before stays),
  // else 1. The walk's lookups by name (findFeatureByName) answer from an index of the list that
  // is built once and follows the items its resolves insert with insertFeature.
  int32_t resolveByClass(int32_t mode, const m3dNameListT& classKeys) const;
  // For every child in order, the child's "NAME" once for each of its references
  // (collectReferences, dispatched) equal to name. Empty when memory runs out.
  m3dNameListT findReferencingNames(const mzComStringC& name) const;
  // The drilling records of every child in order (collectDrillings, dispatched) appended; answers
  // the list's count.
  int32_t collectDrillings(drillingRecordList& records) const;
};

// The feature list of a part.
class m3dPartItemsC : public metaViewT<m3dPartItemsC, m3dFeatureBaseCollectionC> {
 public:
  static constexpr const char* classKey = "ITEMS";
  // The name the CAD builders use for resolveByClass.
  int32_t resolveItems(int32_t mode, const m3dNameListT& classKeys) const {
    return resolveByClass(mode, classKeys);
  }
  using metaViewT::metaViewT;

  // The shortest shape over the loops of every "SKETCH" item (the first of equal ones), with
  // shortest pointed at it: 0 for a list without items, 1e8 (shortest as it was) when no shape
  // is shorter.
  double getShortestSketchShape(m3dShapeBaseC& shortest) const;
  // The loop simplification of every "SKETCH" item (m3dSketchBaseC::simplifyLoops); the sum of
  // the counts.
  int32_t simplifySketchLoops(double length) const;

  // resolveSymmetricBody of the items, in list order, that are "EXTRUDE" or "ROTATE" bodies and
  // selected by flags: 1 every such body, 2 extrusions with a draft, 4 every extrusion, 8 every
  // revolution. True when at least one was rewritten.
  bool resolveBodies(int32_t flags) const;
  // resolveSweep of every "SWEEP" item, from the last to the first; true when one was split.
  bool resolveSweeps() const;
  // The feature operation resolve of every "FEATPATTERN" item (dispatched through the feature
  // registry), from the last item to the first; results are ignored.
  void resolvePatterns() const;
  // A view that owns a new "ITEMS" node linked into no tree.
  static m3dPartItemsC createDetached();
};

class m3dPartConstructionItemsC : public metaViewT<m3dPartConstructionItemsC, m3dFeatureBaseCollectionC> {
 public:
  static constexpr const char* classKey = "PARTCONSTITEMS";
  using metaViewT::metaViewT;
};
