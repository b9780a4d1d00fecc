// The pattern command of the SolidWorks 3D build: linear, circular and sketch-driven patterns of a
// built base feature, with their auxiliary sketch and axis, the instances to skip, and the
// resolution of the neutral pattern when SolidWorks makes none.
#include "solidworks/buildsw3dPattern.h"

#include <cstdint>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dFeatureCollection.h"
#include "QuilMetaApi/m3d/m3dPattern.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3dgeom/featPatternGeom.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "solidworks/buildsw3d.h"
#include "solidworks/swPart.h"
#include "solidworks/swSketch.h"

using swcom::swPtrC;

namespace {

// Shared by the whole process: set2007Form writes it and buildSketchDriven reads it when selecting
// its inputs, so a change takes effect with the next sketch-driven pattern and leaves linear and
// circular ones as they are.
bool selects2007Form = false;

metaTreePtrT handedNode(metaTreePtrT content) { return content ? metaops::parentOf(content) : nullptr; }

VARIANT_BOOL flag(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// The model document's selection by name, type and point: in place of the selection (the plain
// form) or added to it.
void selectNamed(ISwModelDoc* model, const _bstr_t& name, const char16_t* type, const vectorC3d<double>& at,
                 bool add) {
  VARIANT_BOOL selected = VARIANT_FALSE;
  // SelectByName is given no append flag, so clearing first is what makes the plain form replace
  // the selection; with add the earlier entries stay.
  if (!add) (void)swcom::call(model, &ISwModelDoc::ClearSelection2);
  (void)swcom::call(model, &ISwModelDoc::SelectByName, name.GetBSTR(), _bstr_t(type).GetBSTR(), at.x, at.y,
                    at.z, &selected);
}

void deleteSelection(ISwModelDoc* model) {
  VARIANT_BOOL deleted = VARIANT_FALSE;
  (void)swcom::call(model, &ISwModelDoc::DeleteSelection, &deleted);
}

void rebuild(ISwModelDoc* model) { (void)swcom::call(model, &ISwModelDoc::Rebuild, 2L); }

// The indices as one array of integers in a VARIANT: of LONG (asVariants false) or of VARIANTs each
// holding a LONG.
_variant_t integerArray(const std::vector<LONG>& indices, bool asVariants) {
  SAFEARRAY* array =
      SafeArrayCreateVector(asVariants ? VT_VARIANT : VT_I4, 0, static_cast<ULONG>(indices.size()));
  if (!array) _com_issue_error(E_OUTOFMEMORY);
  for (LONG k = 0; k < static_cast<LONG>(indices.size()); ++k) {
    _variant_t element(indices[static_cast<size_t>(k)]);
    // SafeArrayPutElement wants the address of a value of the array's own type: the whole VARIANT
    // for VT_VARIANT, the bare LONG inside it for VT_I4. It copies the value, so element may end
    // with each turn.
    void* value = asVariants ? static_cast<void*>(&element) : static_cast<void*>(&element.lVal);
    (void)SafeArrayPutElement(array, &k, value);
  }
  _variant_t held;
  // Setting vt and parray by hand passes the array to held, whose destructor frees it. The element
  // type combined with VT_ARRAY must be the one the array was created with.
  held.vt = static_cast<VARTYPE>(VT_ARRAY | (asVariants ? VT_VARIANT : VT_I4));
  held.parray = array;
  return held;
}

// True when an entry of the list plus 1 equals value: the recognisers' 0-based instance numbers
// asked for a 1-based position.
bool containsIdPlusOne(const patternIndexListT& list, int64_t value) {
  // Each entry is widened to 64 bits before 1 is added, so a large index cannot wrap round. An
  // empty list answers false.
  for (uint32_t k = 0; k < list.count(); ++k)
    if (static_cast<int64_t>(list[k]) + 1 == value) return true;
  return false;
}

// One run of the command over one pattern node.
class patternRunC {
 public:
  // The run keeps references to the part and the pattern and a borrowed pointer to the part's
  // document, so all of them must outlive it. A part without a document is refused with E_POINTER,
  // because the later steps go through model_.
  patternRunC(swPartC& part, const m3dFeatPatternC& pattern, const _bstr_t& baseName)
      : part_(part), pattern_(pattern), baseName_(baseName) {
    if (!part.modelDoc) _com_issue_error(E_POINTER);
    model_ = part.modelDoc.get();
    name_ = pattern.getName(metaObjectVirtualDataBaseC::ATTRVALUEREF);
  }

  // True when a native pattern stands; false when the neutral pattern is to be resolved.
  bool build() {
    const m3dFeatPatternSketchC sketch = pattern_.getPatternSketch();
    if (!selectSupport(sketch)) return false;
    if (swcom::call(model_, &ISwModelDoc::SketchEditingSwitch, VARIANT_FALSE) != S_OK) return false;
    sketchOpen_ = true;
    const swPtrC<ISwSketch> active = swcom::answerOf<ISwSketch>(model_, &ISwModelDoc::GetActiveSketch2);
    toSketch_ = getSwObjectTransform(active.get());
    // toSketch_ takes model points into the open sketch. combined_ applies the pattern sketch's
    // placement first, so it takes the pattern's 2D points, with z 0, to the same coordinates.
    combined_ = matrixC4x4<double>::applyThen(sketch.getPlaneMatrix(), toSketch_);
    featPatternGeomLinearC linear(pattern_, 1);
    featPatternGeomCircleC circle(pattern_, 1, 0.5);
    // The first recogniser that accepts decides: if buildLinear or buildCircular then gives up,
    // build returns false without trying another native form. The sketch-driven form is reached
    // only when both recognisers decline.
    if (linear.evaluate()) return buildLinear(linear);
    if (circle.evaluate()) return buildCircular(circle);
    return buildSketchDriven();
  }

  // The sketch this run opened and left open, closed before the node is resolved.
  void closeOpenSketch() {
    // The same call opens and closes sketches, so the flag keeps it from being made again when
    // closeSketch has already run or no sketch was opened.
    if (sketchOpen_) (void)swcom::call(model_, &ISwModelDoc::SketchEditingSwitch, VARIANT_TRUE);
    sketchOpen_ = false;
  }

 private:
  // Step 3: the plane by placement, then by name; the face of the ray; or nothing. False when a
  // plane or face is named and cannot be selected.
  bool selectSupport(const m3dFeatPatternSketchC& sketch) {
    const m3dSketchOnC on = sketch.getSketchOn();
    if (on.hasPlane()) {
      const mzComStringC planeKey = on.getPlaneName();
      const m3dPlaneC plane(part_.getItems().findFeatureByName(planeKey).getThis(), false);
      // Cleared first because an empty name is the sign of failure below; buildCircular also tests
      // it when it selects the support again.
      planeName_ = _bstr_t(u"");
      if (!(plane.isValidObj() && part_.findStoredPlane(planeName_, plane.getPlaneMatrix())))
        (void)part_.findStoredPlaneByName(planeKey, planeName_);
      if (planeName_.length() == 0) return false;
      selectNamed(model_, planeName_, u"PLANE", {}, false);
      return true;
    }
    if (on.isOnFace()) {
      // Remembered because buildCircular has to hit the same face again after its sketch is
      // closed.
      onFace_ = true;
      return selectFace(on);
    }
    // With neither plane nor face the current selection serves as support. planeName_ stays empty
    // and onFace_ false, so a circular pattern later finds nothing to put its axis on and falls
    // back, while the other two forms can go on.
    return true;
  }

  bool selectFace(const m3dSketchOnC& on) {
    const vectorC3d<double> p = on.getFacePoint(), n = on.getFaceDirection();
    VARIANT_BOOL hit = VARIANT_FALSE;
    (void)swcom::call(model_, &ISwModelDoc::SelectByRay, p.x, p.y, p.z, n.x, n.y, n.z, 1e-6, 2L, &hit);
    return swcom::isTrue(hit);
  }

  // The active sketch remembered under the pattern's name; its SolidWorks name.
  void rememberSketch() {
    // To be called before closeSketch, since afterwards there is no active sketch to ask. The name
    // read here is what the later selections, the hiding and the deletion use to reach the sketch.
    const swPtrC<ISwSketch> active = swcom::answerOf<ISwSketch>(model_, &ISwModelDoc::GetActiveSketch2);
    swFeatureEntry entry;
    entry.feature = swcom::queryAs<ISwFeature>(active.get());
    entry.key = name_;
    BSTR featureName = nullptr;
    (void)swcom::call(entry.feature, &ISwFeature::GetName, &featureName);
    // The false argument makes _bstr_t take over the string SolidWorks allocated instead of
    // copying it, so it is freed exactly once.
    entry.name = _bstr_t(featureName, false);
    sketchName_ = entry.name;
    part_.storeFeature(entry);
  }

  void closeSketch() {
    (void)swcom::call(model_, &ISwModelDoc::SketchEditingSwitch, VARIANT_TRUE);
    sketchOpen_ = false;
  }

  // The auxiliary sketch (and the axis, when one was made) selected and deleted.
  void deleteAuxiliary(bool withAxis) {
    // The sketch replaces the selection and the axis is added to it, so one deletion takes both
    // and nothing selected earlier goes with them.
    selectNamed(model_, sketchName_, u"SKETCH", {}, false);
    if (withAxis) selectNamed(model_, axisName_, u"AXIS", {}, true);
    deleteSelection(model_);
  }

  void hideSketch() {
    selectNamed(model_, sketchName_, u"SKETCH", {}, false);
    (void)swcom::call(model_, &ISwModelDoc::BlankSketch);
  }

  // The pattern feature SolidWorks makes, once with the last flag false and once more with it
  // true; an exception counts as no feature.
  template <class Create>
  swPtrC<ISwFeature> createTwice(Create create) {
    const swPtrC<ISwFeatureManager> manager =
        swcom::answerOf<ISwFeatureManager>(model_, &ISwModelDoc::FeatureManager);
    for (bool last : {false, true}) {
      // The try stands inside the loop so that a throw in the first turn still lets the second one
      // run. The manager is fetched outside it, so an error there is not taken for a missing
      // feature.
      try {
        swPtrC<ISwFeature> made = create(manager.get(), flag(last));
        if (made) return made;
      } catch (...) {
        // A creation that throws makes no feature.
      }
    }
    return swPtrC<ISwFeature>();
  }

  // The sketch-driven pattern SolidWorks makes; an exception counts as no feature.
  template <class Create>
  swPtrC<ISwFeature> createOnce(Create create) {
    const swPtrC<ISwFeatureManager> manager =
        swcom::answerOf<ISwFeatureManager>(model_, &ISwModelDoc::FeatureManager);
    try {
      return create(manager.get());
    } catch (...) {
      return swPtrC<ISwFeature>();
    }
  }

  // The new feature named after the pattern; false when the name stays empty. What the wrapper
  // remembered before is kept for forgetPattern.
  bool nameFeature() {
    // Both values must be taken before assignNameToNewFeature runs, since forgetPattern goes back
    // to them.
    namedBefore_ = part_.namedFeatures.count();
    lastBefore_ = part_.lastFeature;
    _bstr_t assigned = name_.toBSTR();
    (void)part_.assignNameToNewFeature(name_, assigned, 1);
    featureName_ = assigned;
    return featureName_.length() > 0;
  }

  // The deleted pattern leaves the wrapper's named features, and the feature walks start again
  // where they started before it was named: the copies of the resolved node are then found and
  // named after it.
  void forgetPattern() {
    // Entries go from the end, so the kept ones do not shift: with 7 named before and 8 now, index
    // 7 is removed and the loop stops.
    while (part_.namedFeatures.count() > namedBefore_) {
      const uint32_t last = part_.namedFeatures.count() - 1;
      // name refers into the entry, so its text must be erased from featureNames before the entry
      // itself is removed.
      const _bstr_t& name = part_.namedFeatures[last].name;
      (void)part_.featureNames.erase(std::u16string(name.GetBSTR() ? name.GetBSTR() : u"", name.length()));
      (void)part_.namedFeatures.remove(last);
    }
    part_.lastFeature = lastBefore_;
  }

  swPtrC<IDispatch> definitionOf(const swPtrC<ISwFeature>& feature) {
    return swcom::answerOf<IDispatch>(feature, &ISwFeature::GetDefinition);
  }

  void applyDefinition(const swPtrC<ISwFeature>& feature, IDispatch* definition) {
    VARIANT_BOOL done = VARIANT_FALSE;
    (void)swcom::call(feature, &ISwFeature::ModifyDefinition, definition, static_cast<IDispatch*>(model_),
                      &done);
  }

  LONG skippedCount(const swPtrC<ISwPatternData>& data) {
    LONG count = 0;
    (void)swcom::call(data, &ISwPatternData::GetSkippedItemCount, &count);
    return count;
  }

  // The linear definition written (access, 31, the indices in the form, applied, released); the
  // number SolidWorks then reads back from a fresh definition.
  LONG writeLinearSkips(const swPtrC<ISwFeature>& feature, const std::vector<LONG>& indices, bool asVariant) {
    // definition and data are two interfaces of one definition: the changes go in through data and
    // are applied through definition.
    const swPtrC<IDispatch> definition = definitionOf(feature);
    const swPtrC<ISwPatternData> data = swcom::queryAs<ISwPatternData>(definition.get());
    VARIANT_BOOL access = VARIANT_FALSE;
    (void)swcom::call(data, &ISwPatternData::AccessSelections, static_cast<IDispatch*>(model_),
                      static_cast<IDispatch*>(nullptr), &access);
    (void)swcom::call(data, &ISwPatternData::DefinitionCall31, static_cast<VARIANT>(_variant_t()));
    // The LONG form is told the count separately, while the VARIANT form passes only the array. In
    // both, the temporary from integerArray lives until the call returns and then frees its array.
    if (asVariant)
      (void)swcom::call(data, &ISwPatternData::SetSkippedItems,
                        static_cast<VARIANT>(integerArray(indices, true)));
    else
      (void)swcom::call(data, &ISwPatternData::SetSkippedItemArray, static_cast<LONG>(indices.size()),
                        static_cast<VARIANT>(integerArray(indices, false)));
    applyDefinition(feature, definition.get());
    (void)swcom::call(data, &ISwPatternData::ReleaseSelectionAccess);
    const swPtrC<IDispatch> fresh = definitionOf(feature);
    return skippedCount(swcom::queryAs<ISwPatternData>(fresh.get()));
  }

  bool buildLinear(const featPatternGeomLinearC& linear) {
    patternIndexListT found;
    (void)linear.detectWithReference(found);
    const int64_t count1 = linear.firstCount, count2 = linear.secondCount;
    const int64_t positions = count1 * count2;
    // The test for 0 guards the division. A grid with less than a twentieth of its positions
    // found, such as 4 of 100, is refused, while 5 of 100 passes. The sketch is still open at this
    // return, and execute closes it.
    if (positions == 0 || static_cast<double>(found.count()) / static_cast<double>(positions) < 0.05)
      return false;
    const vectorC3d<double> origin =
        combined_.transformPoint(vectorC3d<double>(linear.getFirstPoint().x, linear.getFirstPoint().y, 0.0));
    // origin already carries the translation of combined_, so only the turned direction is added;
    // mapping the direction as a point would count the translation twice.
    const vectorC3d<double> ends[2] = {origin + vectorFromOrigin2d(combined_, linear.firstDirection),
                                       origin + vectorFromOrigin2d(combined_, linear.secondDirection)};
    for (const vectorC3d<double>& end : ends) {
      ISwSketchSegment* line = nullptr;
      (void)swcom::call(model_, &ISwModelDoc::CreateSketchLine, origin.x, origin.y, origin.z, end.x, end.y,
                        end.z, &line);
      const swPtrC<ISwSketchSegment> held(line);
    }
    rememberSketch();
    closeSketch();
    // The names follow the drawing order above, so Line1 runs along the first direction and Line2
    // along the second. Drawing them the other way round would swap the counts and spacings.
    const char16_t* lineNames[2] = {u"Line1@", u"Line2@"};
    for (int k = 0; k < 2; ++k) {
      // The middle lies on one line only, while the lines share their origin: from (10, 0) to (30,
      // 0) it is (20, 0, 0).
      const vectorC3d<double> middle((origin.x + ends[k].x) / 2, (origin.y + ends[k].y) / 2, 0.0);
      selectMarked(model_, _bstr_t(lineNames[k]) + sketchName_, u"EXTSKETCHSEGMENT", middle, k == 1,
                   k == 0 ? 1 : 2);
    }
    // Marks 1 and 2 stand for the two directions and 4 for the feature to repeat. The creation
    // call names none of them, so the marks are what tells the selected items apart.
    selectMarked(model_, baseName_, u"BODYFEATURE", {}, true, 4);
    const swPtrC<ISwFeature> feature = createTwice([&](ISwFeatureManager* manager, VARIANT_BOOL last) {
      return swcom::answerOf<ISwFeature>(manager, &ISwFeatureManager::FeatureLinearPattern,
                                         static_cast<LONG>(count1), linear.firstSpacing,
                                         static_cast<LONG>(count2), linear.secondSpacing, VARIANT_FALSE,
                                         VARIANT_FALSE, _bstr_t(u"").GetBSTR(), _bstr_t(u"").GetBSTR(), last);
    });
    if (!feature || !nameFeature()) {
      deleteAuxiliary(false);
      return false;
    }
    rebuild(model_);
    bool fallback = false;
    if (!linear.isOrdered(&found) && found.count() < positions) {
      std::vector<LONG> skipped;
      const int64_t most = positions - found.count();
      // found counts along the first direction first, a * count1 + b, the skipped list along the
      // second, a + b * count2. In a 3 by 2 grid without index 4, a and b are both 1: the search
      // asks for 5, no entry 4 answers, and 1 + 1 * 2 = 3 is written.
      for (int64_t a = 0; a < count2; ++a)
        for (int64_t b = 0; b < count1; ++b)
          if (!containsIdPlusOne(found, a * count1 + b + 1) && static_cast<int64_t>(skipped.size()) < most)
            skipped.push_back(static_cast<LONG>(a + b * count2));
      const LONG written = static_cast<LONG>(skipped.size());
      // The array of VARIANTs is written only when the count read back after the plain LONG array
      // differs from the number of skips. The native pattern is given up only if both forms miss.
      if (writeLinearSkips(feature, skipped, false) != written &&
          writeLinearSkips(feature, skipped, true) != written) {
        // Deletion has to be done here as well as forgetPattern, which takes back the wrapper's
        // records and leaves the model alone.
        selectNamed(model_, sketchName_, u"SKETCH", {}, false);
        selectNamed(model_, featureName_, u"BODYFEATURE", {}, true);
        deleteSelection(model_);
        forgetPattern();
        fallback = true;
      }
    }
    if (!fallback) hideSketch();
    rebuild(model_);
    return !fallback;
  }

  bool buildCircular(const featPatternGeomCircleC& circle) {
    patternIndexListT found;
    (void)circle.detect(found);
    const int32_t count = circle.getInstanceCount();
    // The same floor of a twentieth as in buildLinear, with a count of 0 turned away before it
    // becomes a divisor.
    if (count == 0 || static_cast<double>(found.count()) / count < 0.05) return false;
    // The pitch is in degrees and the call takes radians: 45 becomes about 0.785.
    const double angle = circle.getPitch() * 3.141592653589793 / 180.0;
    const vectorC3d<double> centre =
        combined_.transformPoint(vectorC3d<double>(circle.getCentre().x, circle.getCentre().y, 0.0));
    (void)swcom::answerOf<IDispatch>(model_, &ISwModelDoc::CreatePoint2, centre.x, centre.y, centre.z);
    rememberSketch();
    closeSketch();
    // The support is selected once more after the sketch is closed, because the axis is made from
    // it together with the centre point. Without a support no axis is made, and the sketch is
    // deleted again.
    bool selected = true;
    if (onFace_)
      selected = selectFace(pattern_.getPatternSketch().getSketchOn());
    else if (planeName_.length() == 0)
      selected = false;
    else
      selectNamed(model_, planeName_, u"PLANE", {}, false);
    VARIANT_BOOL axis = VARIANT_FALSE;
    if (selected) {
      selectNamed(model_, _bstr_t(u"Point1@") + sketchName_, u"EXTSKETCHPOINT", centre, true);
      (void)swcom::call(model_, &ISwModelDoc::InsertAxisFromSelection, &axis);
    }
    if (!swcom::isTrue(axis)) {
      deleteAuxiliary(false);
      return false;
    }
    // The pattern's name goes into findRefAxis, and what axisName_ holds afterwards is used to
    // select, hide or delete the axis.
    axisName_ = name_.toBSTR();
    part_.findRefAxis(axisName_);
    selectMarked(model_, axisName_, u"AXIS", {}, false, 1);
    selectMarked(model_, baseName_, u"BODYFEATURE", {}, true, 4);
    const VARIANT_BOOL reverse = flag(circle.isClockwise() != 0);
    const swPtrC<ISwFeature> feature = createTwice([&](ISwFeatureManager* manager, VARIANT_BOOL last) {
      return swcom::answerOf<ISwFeature>(manager, &ISwFeatureManager::FeatureCircularPattern,
                                         static_cast<LONG>(count), angle, reverse, _bstr_t(u"").GetBSTR(),
                                         last);
    });
    if (!feature || !nameFeature()) {
      deleteAuxiliary(true);
      return false;
    }
    bool fallback = false;
    if (!circle.isOrdered(&found)) {
      std::vector<LONG> skipped;
      // k is a 1-based position, k - 1 the index written: with count 6 and found holding 0, 1, 2,
      // 4 and 5, only k = 4 is unmatched, so 3 is skipped.
      for (int32_t k = 1; k <= count; ++k)
        if (!containsIdPlusOne(found, k)) skipped.push_back(k - 1);
      const swPtrC<IDispatch> definition = definitionOf(feature);
      const swPtrC<ISwPatternData> data = swcom::queryAs<ISwPatternData>(definition.get());
      (void)swcom::call(data, &ISwPatternData::SetSkippedItemArray, static_cast<LONG>(skipped.size()),
                        static_cast<VARIANT>(integerArray(skipped, false)));
      // Unlike in writeLinearSkips, the count comes from the definition being edited, before it is
      // applied.
      if (skippedCount(data) != static_cast<LONG>(skipped.size())) {
        (void)swcom::call(model_, &ISwModelDoc::DocumentCall169);
        fallback = true;
      }
      applyDefinition(feature, definition.get());
      (void)swcom::call(data, &ISwPatternData::ReleaseSelectionAccess);
    }
    selectNamed(model_, axisName_, u"AXIS", {}, false);
    (void)swcom::call(model_, &ISwModelDoc::BlankRefGeom);
    return !fallback;
  }

  bool buildSketchDriven() {
    const _bstr_t openName = openSketchName();
    selectNamed(model_, openName, u"SKETCH", {}, false);
    const vectorC3d<double> reference = pattern_.getBaseFeature().getPoint3d().getValue();
    // The base feature's own point comes first, so it is the Point1 selected below as reference.
    // It is a model point already and needs toSketch_ alone, while the pattern's 2D points go
    // through combined_.
    std::vector<vectorC3d<double>> points{toSketch_.transformPoint(reference)};
    const pageMemC<vectorC2d<double>> positions = pattern_.getPatternSketch().getSketchPoints().getPoints();
    for (uint32_t k = 0; k < positions.count(); ++k)
      points.push_back(combined_.transformPoint(vectorC3d<double>(positions[k].x, positions[k].y, 0.0)));
    for (const vectorC3d<double>& p : points)
      (void)swcom::answerOf<IDispatch>(model_, &ISwModelDoc::CreatePoint2, p.x, p.y, p.z);
    rememberSketch();
    closeSketch();
    selectMarked(model_, sketchName_, u"SKETCH", {}, false, 64);
    selectMarked(model_, baseName_, u"BODYFEATURE", {}, true, 4);
    if (!selects2007Form)
      selectMarked(model_, _bstr_t(u"Point1@") + sketchName_, u"EXTSKETCHPOINT", reference, true, 32);
    const swPtrC<ISwFeature> feature = createOnce([](ISwFeatureManager* manager) {
      return swcom::answerOf<ISwFeature>(manager, &ISwFeatureManager::FeatureSketchDrivenPattern);
    });
    if (!feature) {
      deleteAuxiliary(false);
      return false;
    }
    const bool named = nameFeature();
    hideSketch();
    rebuild(model_);
    return named;
  }

  // The SolidWorks name of the open sketch.
  _bstr_t openSketchName() {
    const swPtrC<ISwSketch> active = swcom::answerOf<ISwSketch>(model_, &ISwModelDoc::GetActiveSketch2);
    BSTR name = nullptr;
    (void)swcom::call(swcom::queryAs<ISwFeature>(active.get()), &ISwFeature::GetName, &name);
    return _bstr_t(name, false);
  }

  swPartC& part_;
  const m3dFeatPatternC& pattern_;
  _bstr_t baseName_;
  ISwModelDoc* model_ = nullptr;
  mzComStringC name_;
  // Stays empty when the support is a face or the current selection.
  _bstr_t planeName_{u""};
  _bstr_t sketchName_{u""};
  _bstr_t axisName_{u""};
  _bstr_t featureName_{u""};
  uint32_t namedBefore_ = 0;
  swPtrC<ISwFeature> lastBefore_;
  bool onFace_ = false;
  bool sketchOpen_ = false;
  matrixC4x4<double> toSketch_ = matrixC4x4<double>::identity();
  matrixC4x4<double> combined_ = matrixC4x4<double>::identity();
};

}  // namespace

// The marks needed by the creation calls are why this goes through SelectByID2, since SelectByName
// is given none. The temporary holding the null callout lives until the call returns.
void selectMarked(ISwModelDoc* model, const _bstr_t& name, const char16_t* type, const vectorC3d<double>& at,
                  bool append, LONG mark) {
  const swPtrC<ISwModelDocExtension> extension =
      swcom::answerOf<ISwModelDocExtension>(model, &ISwModelDoc::Extension);
  VARIANT_BOOL selected = VARIANT_FALSE;
  (void)swcom::call(extension, &ISwModelDocExtension::SelectByID2, name.GetBSTR(), _bstr_t(type).GetBSTR(),
                    at.x, at.y, at.z, flag(append), mark,
                    static_cast<VARIANT>(_variant_t(static_cast<IDispatch*>(nullptr))), 0L, &selected);
}

// With a matrix that only moves by (5, 0, 0), the direction (20, 0) maps to (25, 0, 0), and taking
// off the translation leaves (20, 0, 0).
vectorC3d<double> vectorFromOrigin2d(const matrixC4x4<double>& matrix, const vec2dT& direction) {
  return matrix.transformPoint(vectorC3d<double>(direction.x, direction.y, 0.0)) - matrix.getTranslation();
}

void swMeta3dPatternC::set2007Form(bool is2007) { selects2007Form = is2007; }

bool swMeta3dPatternC::is2007Form() { return selects2007Form; }

swMeta3dPatternC::swMeta3dPatternC() : metaComC(mzComStringC(m3dFeatPatternC::classKey)) {}

void swMeta3dPatternC::execute(metaReaderC& reader, metaTreePtrT content, void* data) {
  mzComTraceOperation("swMeta3dPatternC::execute", [&] {
    if (!data) _com_issue_error(E_POINTER);
    // The caller must pass a swPartC here; the cast itself cannot tell, and the test above catches
    // only null.
    swPartC& part = *static_cast<swPartC*>(data);
    const m3dFeatPatternC pattern(handedNode(content), false);
    const mzComStringC baseKey = pattern.getBaseFeature().getName();
    mzLogMessage(mzComStringC("Create pattern: ") + baseKey);
    _bstr_t baseName(u"");
    if (!part.findStoredEntityByName(baseKey, baseName)) return;
    patternRunC run(part, pattern, baseName);
    if (run.build()) return;
    run.closeOpenSketch();
    swBuildDataS* build = swReader3dC::buildDataOf(reader);
    // The mark stands while resolve runs and is cleared when it returns. Without build data the
    // node is resolved all the same.
    if (build) build->patternFallback = 1;
    (void)pattern.resolve();
    if (build) build->patternFallback = 0;
  });
}
