// The part build data of the generator: the registry of built features and the part's creation
// options.
#include "proe/ProEPartData.h"

#include <new>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/metaObject.h"
#include "QuilMetaApi/metaStoreOps.h"

namespace {

// Appends to a paged list; a page that cannot be had raises std::bad_alloc.
template <class T>
T& appended(blockListT<T>& list, const T& value) {
  // Throwing here spares the callers a check of their own: an append either stored the value or
  // never returns.
  if (!list.add(value)) throw std::bad_alloc();
  // Refers to the stored copy, not to the caller's value, which is often a local about to go.
  return list[list.count() - 1];
}

// The text of a child element of the view, read without creating it ("" when it is missing).
mzComStringC childText(const metaObjectC& view, const char* name) {
  // Entries made without a neutral node hold an empty view; the test lets a name lookup pass over
  // them with an empty text instead of searching below nothing.
  if (!view.isValidObj()) return mzComStringC();
  const metaTreePtrT child = view.findAttr(mzComStringC(name));
  return child ? metaObjStrC(child, false).getOrEmpty() : mzComStringC();
}

}  // namespace

// Does not look for duplicates, unlike addChildFeaturesOf: adding the same feature twice gives two
// children.
void ProEBuiltFeatureC::addChildFeature(const ProFeature& feature) {
  ProEFeatureRefC child;
  child.proFeature = feature;
  (void)appended(childFeatureIdList, child);
}

// With own children 5 and 7, and another entry of feature 12 with children 7 and 9, the result is
// 5, 7, 9, 12: the 7 is dropped, and 12 comes last without any comparison.
void ProEBuiltFeatureC::addChildFeaturesOf(const ProEBuiltFeatureC& other) {
  // Only the children this entry had before are compared: other's children are distinct already.
  const uint32_t before = childFeatureIdList.count();
  for (uint32_t k = 0; k < other.childFeatureIdList.count(); ++k) {
    const ProEFeatureRefC& candidate = other.childFeatureIdList[k];
    bool present = false;
    for (uint32_t own = 0; own < before && !present; ++own)
      present = childFeatureIdList[own].proFeature.id == candidate.proFeature.id;
    if (!present) (void)appended(childFeatureIdList, candidate);
  }
  (void)appended(childFeatureIdList, other.feature);
}

// Shares the part's node without owning it, so the node must outlive this record.
ProEPartDataC::ProEPartDataC(const m3dPartC& part) : m3dPartC(part.getThis(), false) {}

// Names are not checked for uniqueness; a second entry of the same name is stored, but
// findBuiltFeature keeps answering the first.
ProEBuiltFeatureC* ProEPartDataC::addBuiltFeature(metaTreePtrT node, const ProFeature& feature) {
  ProEBuiltFeatureC entry;
  entry.feature.proFeature = feature;
  if (node) entry.feature.metaFeature = m3dFeatGenC(node, false);
  return &appended(features, entry);
}

ProEBuiltFeatureC* ProEPartDataC::findBuiltFeature(const mzComStringC& name) {
  // The index is given the current count and a way to read the name of entry k, so names are taken
  // from the neutral nodes and not stored in the entries themselves.
  const int64_t found = featureNames_.find(features.count(), name, [this](uint32_t k) {
    return childText(features[k].feature.metaFeature, "NAME");
  });
  return found < 0 ? nullptr : &features[static_cast<uint32_t>(found)];
}

namespace {

// The value text of the part's creation-option setting; nothing is created.
mzComStringC optionText(metaTreePtrT part, const char* key) {
  return mDocumentCreationOptionsC::findSettingValue(part, mzComStringC(key));
}

// Only an empty text selects the default; a setting of "0" is converted and stays 0 even where the
// default is another number.
int32_t integerOption(metaTreePtrT part, const char* key, int32_t defaultValue) {
  const mzComStringC text = optionText(part, key);
  return text.isEmpty() ? defaultValue : text.toInt();
}

// The default is a text so that it goes through the same conversion as a configured value.
double numberOption(metaTreePtrT part, const char* key, const char* defaultText) {
  const mzComStringC text = optionText(part, key);
  return (text.isEmpty() ? mzComStringC(defaultText) : text).toDouble();
}

mzComStringC pathOption(metaTreePtrT part, const char* key) { return Resolve(optionText(part, key)); }

}  // namespace

// Converts the text even when it is empty, whereas adjustAccuracyOnFailFlag answers 0 for an empty
// text without converting it.
int32_t ProEPartDataC::adjustAccuracyOnFail() const {
  return optionText(getThis(), "AdjustAccuracyOnFail").toInt();
}
int32_t ProEPartDataC::adjustAccuracyOnFailFlag() const {
  return integerOption(getThis(), "AdjustAccuracyOnFail", 0);
}
mzComStringC ProEPartDataC::tempAxisLayer() const { return optionText(getThis(), "TempAxisLayer"); }
mzComStringC ProEPartDataC::threadUdfFile() const { return pathOption(getThis(), "ThreadUDFFile"); }
mzComStringC ProEPartDataC::sweepAddUdfFile() const { return pathOption(getThis(), "SweepAddUdfFile"); }
mzComStringC ProEPartDataC::sweepSubUdfFile() const { return pathOption(getThis(), "SweepSubUdfFile"); }
int32_t ProEPartDataC::createMassFeature() const { return integerOption(getThis(), "CreateMassFeature", 0); }
mzComStringC ProEPartDataC::massUdfFile() const { return pathOption(getThis(), "MassUdfFile"); }
mzComStringC ProEPartDataC::massUdfPDM() const { return pathOption(getThis(), "MassUdfPDM"); }
int32_t ProEPartDataC::forceCompressedTree() const {
  return integerOption(getThis(), "ForceCompressedTree", 0);
}
int32_t ProEPartDataC::forceSketchesStay() const { return integerOption(getThis(), "ForceSketchesStay", 0); }
// Without settings this start value of 0.0001 lies between the bounds 0.000001 and 0.01. The three
// options are read independently, so configured values need not keep that order.
double ProEPartDataC::defaultSketchAccuracy() const {
  return numberOption(getThis(), "DefaultSketchAccuracy", "0.0001");
}
double ProEPartDataC::accuracyUpperBound() const {
  return numberOption(getThis(), "AccuracyUpperBound", "0.01");
}
double ProEPartDataC::accuracyLowerBound() const {
  return numberOption(getThis(), "AccuracyLowerBound", "0.000001");
}

bool ProEPartDataC::hasExactMass() const {
  // Each lookup depends on the one before, so every step that finds nothing ends in false and the
  // later ones are not tried.
  const metaTreePtrT attributes = isValidObj() ? findAttr(mzComStringC("PARTATTR")) : nullptr;
  const mzComStringC classification =
      attributes ? childText(metaObjectC(attributes, false), "CLASSIFICATIONINFO") : mzComStringC();
  if (classification.isEmpty()) return false;
  // The classification is stored as a text inside the attribute and has to be parsed into a tree
  // of its own before it can be viewed as a list.
  const metaObjectC tree = metaObjectC::createFromString(classification, true, 0);
  if (!tree.isValidObj()) return false;
  // Only the first tree of the text is the list.
  metaops::releaseChain(metaops::nextSibling(tree.getThis()));
  // The list is a view that does not own its nodes; tree has to stay alive until the value has
  // been read.
  const mDocClassifyIdInfoC exact = mDocClassifyListC(tree.getThis(), false).getExactPhysicalProperties();
  if (!exact.isValidObj()) return false;
  // The empty default makes a missing value and an empty one give the same answer.
  return !exact.getVarValue(mzComStringC("ZKTMASSEXACT"), mzComStringC()).isEmpty();
}
