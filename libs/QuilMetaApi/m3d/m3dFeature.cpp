/*
 * Reads and edits the elements of a feature node, and passes questions that depend on the
 * feature's class to a prototype from the feature registry. Most getters reach their element
 * through getSafeAttr, which creates a missing one, so reading can change the tree; the has...
 * tests look without creating. Features refer to each other by name: "USED" is looked up in the
 * parent list, and getReferencingBody follows the same link backwards. Sketch profiles come from
 * the part's cosmetic sketch by way of the analysis interface. "PARAM" holds a value and two
 * direction flags that are rewritten together.
 */
#include "QuilMetaApi/m3d/m3dFeature.h"

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dDocument.h"
#include "QuilMetaApi/m3d/m3dFeatBody.h"
#include "QuilMetaApi/m3d/m3dFeatForeign.h"
#include "QuilMetaApi/m3d/m3dFeatSweep.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "QuilMetaApi/metaClassRegistry.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// Found or created. The views built on the node pass false for ownership, so it stays with the
// tree when they go.
metaTreePtrT elementOf(const metaObjectVirtualDataBaseC& view, const char* key) {
  return view.getSafeAttr(mzComStringC(key));
}

mzComStringC stringOf(const metaObjectVirtualDataBaseC& view, const char* key,
                      metaObjectVirtualDataBaseC::attrStateE& state) {
  return metaObjStrC(elementOf(view, key), false).get(state);
}

void setStringOf(const metaObjectVirtualDataBaseC& view, const char* key, const mzComStringC& text) {
  metaObjStrC(elementOf(view, key), false).set(text);
}

}  // namespace

// Slots ------------------------------------------------------------------------------------------

int32_t m3dFeatGenC::scale(double factor) const {
  // Tested first because getAnnotationSets would add an empty element to a feature that has none;
  // having nothing to scale counts as success.
  if (!hasAnnotationSets()) return 1;
  return getAnnotationSets().scale(factor);
}

int32_t m3dFeatGenC::transform(const matrixC4x4<double>& matrix) const {
  if (!hasAnnotationSets()) return 1;
  return getAnnotationSets().transform(matrix);
}

int32_t m3dFeatGenC::collectDrillings(drillingRecordList& records) const {
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 0, [&](const m3dFeatGenC& prototype) {
    return prototype.collectDrillings(records);
  });
}

int32_t m3dFeatGenC::getBooleanType() const {
  // The default handed over, 2, cannot be mistaken for the 0 of an added body or the 1 of a
  // removed one.
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 2,
                                [](const m3dFeatGenC& prototype) { return prototype.getBooleanType(); });
}

int32_t m3dFeatGenC::resolve() const {
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 1,
                                [](const m3dFeatGenC& prototype) { return prototype.resolve(); });
}

int32_t m3dFeatGenC::collectReferences(m3dNameListT& names) const {
  return metaForwardToPrototype(metaRegistry3dFeatures, *this, 1, [&](const m3dFeatGenC& prototype) {
    return prototype.collectReferences(names);
  });
}

m3dFeatGenC* m3dFeatGenC::findPrototype(const mzComStringC& name) {
  // The leading :: picks the free function, which this member's name would otherwise hide. The
  // cast gives null when the registry's entry is not a feature.
  return dynamic_cast<m3dFeatGenC*>(::findPrototype(metaRegistry3dFeatures, name));
}

// Elements ---------------------------------------------------------------------------------------

mzComStringC m3dFeatGenC::getType(attrStateE& state) const {
  return metaObjKeyC(elementOf(*this, "TYP"), false).get(state);
}

bool m3dFeatGenC::isRotate() const { return getType() == mzComStringC("ROTATE"); }

bool m3dFeatGenC::isExtrude() const { return getType() == mzComStringC("EXTRUDE"); }

mzComStringC m3dFeatGenC::getUsed(attrStateE& state) const { return stringOf(*this, "USED", state); }

void m3dFeatGenC::setUsed(const mzComStringC& name) const { setStringOf(*this, "USED", name); }

bool m3dFeatGenC::hasUsed() const { return hasAttr(mzComStringC("USED")); }

m3dFeatParamFieldC m3dFeatGenC::getParamField() const {
  return m3dFeatParamFieldC(getSafeAttr(m3dFeatParamFieldC::getClassKey()), false);
}

metaObjDoubleNodeC m3dFeatGenC::getParamValue() const {
  return metaObjDoubleNodeC(getParamField().getFirstItemNode(), false);
}

// Goes through the field rather than the first item, so that the value and its two flags are
// written back as a full triple.
void m3dFeatGenC::setParamValue(double value) const { getParamField().setValue(value); }

int32_t m3dFeatGenC::getParamAxisKind() const { return getParamField().getAxisKind(); }

void m3dFeatGenC::setParamKind(int32_t kind) const { getParamField().setKind(kind); }

double m3dFeatGenC::getExtrudeDraftAngle(attrStateE& state) const {
  return metaObjDoubleC(elementOf(*this, "EXTDFTANGLE"), false).get(state);
}

m3dAnnotationSetsC m3dFeatGenC::getAnnotationSets() const {
  return m3dAnnotationSetsC(getSafeAttr(m3dAnnotationSetsC::getClassKey()), false);
}

bool m3dFeatGenC::hasAnnotationSets() const { return hasAttr(m3dAnnotationSetsC::getClassKey()); }

m3dAnnotationSetThreadC m3dFeatGenC::getThreadAnnotationSet() const {
  // Answers an empty view here, since asking for the sets would create them.
  if (!hasAnnotationSets()) return m3dAnnotationSetThreadC();
  return m3dAnnotationSetThreadC(
      getAnnotationSets().getAnnotationSet(m3dAnnotationSetThreadC::getClassKey()).getThis(), false);
}

m3dFeatSweepSketchListC m3dFeatGenC::getSweepSketchList() const {
  return m3dFeatSweepSketchListC(getSafeAttr(m3dFeatSweepSketchListC::getClassKey()), false);
}

int32_t m3dFeatSweepC::getSolidOp(attrStateE& state) const {
  return metaObjIntC(elementOf(*this, "SOLIDOP"), false).get(state);
}

m3dFeatForeignInfoC m3dFeatGenC::getInfo() const {
  return m3dFeatForeignInfoC(getSafeAttr(m3dFeatForeignInfoC::getClassKey()), false);
}

m3dFeatForeignDataC m3dFeatGenC::getData() const {
  return m3dFeatForeignDataC(getSafeAttr(m3dFeatForeignDataC::getClassKey()), false);
}

// Asking for the size also creates an empty "FEATDATA" in a feature without one.
int32_t m3dFeatGenC::getSize(attrStateE& state) const { return getData().getSize(state); }

mzComStringC m3dFeatGenC::getMirrorPlaneName(attrStateE& state) const {
  return stringOf(*this, "MIRRORPLANENAME", state);
}

m3dFeatMirrorBaseFeatsC m3dFeatGenC::getMirrorBaseFeats() const {
  return m3dFeatMirrorBaseFeatsC(getSafeAttr(m3dFeatMirrorBaseFeatsC::getClassKey()), false);
}

// Neighbours in the list ---------------------------------------------------------------------------

m3dPartItemsC m3dFeatGenC::getPartItems() const {
  // The parent is taken as the item list without a class test, so callers that depend on it check
  // isValidClass themselves, as getReferencingBody does.
  if (!isValidObj()) return m3dPartItemsC();
  return m3dPartItemsC(getParent(), false);
}

m3dSketchC m3dFeatGenC::getUsedSketch() const { return getUsedSketch(getPartItems()); }
m3dSketchC m3dFeatGenC::getSketch() const { return getUsedSketch(); }
m3dSketchC m3dFeatGenC::getRefSketch() const { return getUsedSketch(); }

// The feature found is viewed as a sketch whatever its class; a caller that needs a real sketch
// tests isValidClass on the answer. This overload spares a caller that already holds the list a
// second lookup.
m3dSketchC m3dFeatGenC::getUsedSketch(const m3dPartItemsC& items) const {
  return m3dSketchC(items.findFeatureByName(getUsed()).getThis(), false);
}

m3dFeatBodyC m3dFeatGenC::getReferencingBody() const {
  const m3dPartItemsC items = getPartItems();
  if (!m3dPartItemsC::isValidClass(items)) return m3dFeatBodyC();
  const m3dNameListT names = items.findReferencingNames(getName(ATTRVALUEREF));
  // The answer must be unambiguous: with no referencing name, or with two or more, it is an empty
  // view rather than the first match.
  if (names.count() != 1) return m3dFeatBodyC();
  return m3dFeatBodyC(items.findFeatureByName(names[0]).getThis(), false);
}

void m3dFeatGenC::evaluateUsedSketch(m3dSketchProfileListT& profiles) const {
  // Cleared before the checks, so that each early return leaves an empty list and not the profiles
  // of an earlier call.
  profiles.removeAll();
  const m3dPartItemsC items = getPartItems();
  const m3dPartC part = items.getParentPart();
  // hasUsed comes before getUsed, which would create "USED" in a feature that has none.
  if (!m3dPartC::isValidClass(part) || !hasUsed()) return;
  const m3dFeatGenC sketch = items.findFeatureByName(getUsed());
  if (!m3dSketchC::isValidClass(sketch)) return;
  const m3dCosSketchC cosmetic = part.getCosmeticSketch(sketch);
  if (m3dCosSketchC::isValidClass(cosmetic)) evaluateCosmeticSketch(cosmetic, profiles);
}

void m3dFeatGenC::evaluateCosmeticSketch(const m3dCosSketchC& sketch, m3dSketchProfileListT& profiles) const {
  // The analysis may be null; profiles is then left as it came in, because this method does not
  // clear it.
  m3dSketchAnalysisI* analysis = m3dGetSketchAnalysis();
  if (analysis && m3dCosSketchC::isValidClass(sketch)) analysis->evaluateSketch(sketch, profiles);
}

vectorC3d<double> m3dFeatParamFieldC::getVector() const {
  const vectorC<double> values = getItems();
  // Only a field of exactly three numbers is read as value and flags; any other count gives a
  // default vector.
  if (values.count() != 3) return vectorC3d<double>();
  return vectorC3d<double>(values[0], values[1], values[2]);
}

// Exact comparison works because setKind writes the flags as literal 0.0 and 1.0. The third number
// is tested first, so (5, 1, 1) answers 2.
int32_t m3dFeatParamFieldC::getAxisKind() const {
  const vectorC3d<double> v = getVector();
  if (v.z == 1.0) return 2;
  if (v.y == 1.0) return 1;
  return 0;
}

// Keeps the value and replaces both flags: (12.5, 0, 1) with kind 1 becomes (12.5, 1, 0), which
// getAxisKind reads back as 1. Kinds other than 1 and 2 are written like 0.
void m3dFeatParamFieldC::setKind(int32_t kind) const {
  const double value = getVector().x;
  const double both[3] = {value, 0.0, 1.0};
  const double reverse[3] = {value, 1.0, 0.0};
  const double along[3] = {value, 0.0, 0.0};
  setValues(kind == 2 ? both : kind == 1 ? reverse : along, 3);
}

// Keeps the direction: (10, 0, 1) set to 25 becomes (25, 0, 1), still kind 2. The flags are read
// before the write because setValues replaces all three numbers.
void m3dFeatParamFieldC::setValue(double value) const {
  const vectorC3d<double> v = getVector();
  const double values[3] = {value, v.y, v.z};
  setValues(values, 3);
}
