/*
 * Finds the sketch under a feature's profile sub-feature, reads its name and first point, moves
 * that point or relates it to an entity, and measures between entities and a component's origin.
 * The profile functions start from firstProfileFeature, so they agree on which sketch is meant.
 * Changes to a sketch go through the document's shared state: a sketch is selected by name, opened
 * for editing, and its point is then selected and read back from the selection. That order
 * matters, because each step works on what the one before left selected or active. The two
 * measuring functions leave the sketches alone and differ in the document that measures and in the
 * order of the entities.
 */
#include "solidworks/swProfileSketch.h"

#include "QuilCadWin/lateBoundCalls.h"
#include "QuilMetaApi/math/matrixC4x4.h"
#include "QuilMetaApi/pageMem.h"
#include "solidworks/swComponentOps.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swRecords.h"

namespace {

using swcom::answerOf;
using swcom::swPtrC;

bool hasType(ISwFeature* feature, const char16_t* typeName) {
  _bstr_t type;
  (void)swcom::call(feature, &ISwFeature::GetTypeName, type.GetAddress());
  return swcom::sameComString(type, _bstr_t(typeName));
}

// The sketch a profile feature holds as its specific object.
swPtrC<ISwSketch> sketchOf(ISwFeature* profile) {
  const swPtrC<IDispatch> specific = answerOf<IDispatch>(profile, &ISwFeature::GetSpecificFeature);
  return swcom::queryAs<ISwSketch>(specific.get());
}

// The first sketch point of the sketch, or none.
swPtrC<ISwSketchPoint> firstPoint(ISwSketch* sketch) {
  _variant_t points;
  (void)swcom::call(sketch, &ISwSketch::GetSketchPoints, points.GetAddress());
  // Only the first element counts: when it is null or no sketch point, later points are not tried.
  const std::vector<swPtrC<IDispatch>> all = swcom::arrayObjects(points);
  if (all.empty() || !all.front()) return swPtrC<ISwSketchPoint>();
  return swcom::queryAs<ISwSketchPoint>(all.front().get());
}

// The first object of the document's selection, or none when it holds nothing.
swPtrC<IDispatch> firstSelected(ISwModelDoc* model) {
  const swPtrC<ISwSelectionManager> selection =
      answerOf<ISwSelectionManager>(model, &ISwModelDoc::SelectionManager);
  LONG count = 0;
  (void)swcom::call(selection, &ISwSelectionManager::GetSelectedObjectCount, &count);
  // Selection indices start at 1, so a count of 1 means the object at index 1; with a count of 0
  // there is nothing to ask for.
  if (count < 1) return swPtrC<IDispatch>();
  return answerOf<IDispatch>(selection, &ISwSelectionManager::GetSelectedObject, 1L);
}

// The component's first feature of type "OriginProfileFeature" (its features walked from the
// first), or none.
swPtrC<ISwFeature> originOf(ISwComponent* component) {
  for (swPtrC<ISwFeature> at = answerOf<ISwFeature>(component, &ISwComponent::FirstFeature); at;
       at = answerOf<ISwFeature>(at, &ISwFeature::GetNextFeature))
    if (hasType(at.get(), u"OriginProfileFeature")) return at;
  return swPtrC<ISwFeature>();
}

// The measure of the document over the two entities, in order; 0 when it refuses them.
double measureBetween(ISwModelDoc* model, IDispatch* first, IDispatch* second) {
  // The list holds exactly the two entities, first then second, and the 2 passed to
  // listToDispatchArray has to match it.
  pageMemC<QuilCadWin::dispPtrT, 8> list;
  swcom::appendRecord(list) = QuilCadWin::referenceTo(first);
  swcom::appendRecord(list) = QuilCadWin::referenceTo(second);
  _variant_t entities;
  swcom::listToDispatchArray(list, 2, entities);
  const swPtrC<ISwModelDocExtension> extension =
      answerOf<ISwModelDocExtension>(model, &ISwModelDoc::Extension);
  const swPtrC<ISwMeasure> measure = answerOf<ISwMeasure>(extension, &ISwModelDocExtension::CreateMeasure);
  VARIANT_BOOL done = VARIANT_FALSE;
  (void)swcom::call(measure, &ISwMeasure::Calculate, static_cast<VARIANT>(entities), &done);
  // 0 is also the distance of touching entities, so a caller cannot tell the two cases apart from
  // the result.
  if (!swcom::isTrue(done)) return 0;
  double value = 0;
  (void)swcom::call(measure, &ISwMeasure::GetDistance, &value);
  return value;
}

}  // namespace

// Walks the direct sub-features in order and stops at the first match; sub-features of
// sub-features are not visited.
swPtrC<ISwFeature> firstProfileFeature(ISwFeature* feature) {
  for (swPtrC<ISwFeature> sub = answerOf<ISwFeature>(feature, &ISwFeature::GetFirstSubFeature); sub;
       sub = answerOf<ISwFeature>(sub, &ISwFeature::GetNextSubFeature))
    if (hasType(sub.get(), u"ProfileFeature")) return sub;
  return swPtrC<ISwFeature>();
}

bool selectThroughExtension(ISwModelDoc* model, const _bstr_t& name, const _bstr_t& type, double x, double y,
                            double z) {
  const swPtrC<ISwModelDocExtension> extension =
      answerOf<ISwModelDocExtension>(model, &ISwModelDoc::Extension);
  // The selection's further arguments: no append, mark 0, no callout, options 0.
  VARIANT_BOOL selected = VARIANT_FALSE;
  (void)swcom::call(extension, &ISwModelDocExtension::SelectByID2, name.GetBSTR(), type.GetBSTR(), x, y, z,
                    VARIANT_FALSE, 0L, static_cast<VARIANT>(_variant_t(static_cast<IDispatch*>(nullptr))), 0L,
                    &selected);
  return swcom::isTrue(selected);
}

// Without a profile feature both outputs keep what they held. With one, sketch is set even when
// the answer is 0 because it has no first point.
int32_t findProfileSketchPoint(ISwFeature* feature, swPtrC<ISwSketch>& sketch,
                               swPtrC<ISwSketchPoint>& point) {
  const swPtrC<ISwFeature> profile = firstProfileFeature(feature);
  if (!profile) return 0;
  sketch = sketchOf(profile.get());
  point = firstPoint(sketch.get());
  return point ? 1 : 0;
}

// The name is overwritten before the search, so a feature without a profile does not leave the
// caller's earlier text in it.
void getProfileSketchName(ISwFeature* feature, _bstr_t& name) {
  name = _bstr_t(u"");
  const swPtrC<ISwFeature> profile = firstProfileFeature(feature);
  if (profile) (void)swcom::call(profile, &ISwFeature::GetName, name.GetAddress());
}

// Moves the first point of the feature's profile sketch to a point given in model space, by
// editing the sketch and setting the point's coordinates there.
void placeProfileSketchPoint(ISwModelDoc* model, ISwFeature* feature, const vectorC3d<double>& point,
                             const _bstr_t& documentName) {
  const swPtrC<ISwFeature> profile = firstProfileFeature(feature);
  if (!profile) return;
  const swPtrC<ISwSketch> sketch = sketchOf(profile.get());
  LONG status = 0;
  (void)swcom::call(sketch, &ISwSketch::SketchCall47, &status);
  // Leaving here comes before any selection or edit, so the document is still untouched.
  if (status != 1) return;

  // The sketch is addressed as name@document: Sketch1 in a document named Part1 becomes
  // Sketch1@Part1.
  _bstr_t sketchName;
  (void)swcom::call(profile, &ISwFeature::GetName, sketchName.GetAddress());
  (void)selectThroughExtension(model, sketchName + _bstr_t(u"@") + documentName, _bstr_t(u"SKETCH"));
  (void)swcom::call(model, &ISwModelDoc::EditSketch);

  // The active sketch is the one EditSketch has just opened, so this has to follow it; its
  // transform takes model coordinates into the sketch's own.
  const swPtrC<ISwSketch> active = answerOf<ISwSketch>(model, &ISwModelDoc::GetActiveSketch2);
  const swPtrC<ISwMathTransform> transform =
      answerOf<ISwMathTransform>(active, &ISwSketch::ModelToSketchTransform);
  VARIANT values;
  VariantInit(&values);
  (void)swcom::call(transform, &ISwMathTransform::ArrayData, &values);
  matrixC4x4<double> matrix = matrixC4x4<double>::identity();
  swTransformToMatrix(matrix, values);
  // SetCoords expects sketch coordinates. For a sketch with unturned axes and its origin at (0, 0,
  // 0.02), the model point (0.01, 0, 0.02) becomes (0.01, 0, 0).
  const vectorC3d<double> mapped = matrix.transformPoint(point);

  const swPtrC<ISwSketchPoint> first = firstPoint(sketch.get());
  double at[3] = {0, 0, 0};
  (void)swcom::call(first, &ISwSketchPoint::GetX, &at[0]);
  (void)swcom::call(first, &ISwSketchPoint::GetY, &at[1]);
  (void)swcom::call(first, &ISwSketchPoint::GetZ, &at[2]);
  (void)selectThroughExtension(model, _bstr_t(u"Point1"), _bstr_t(u"SKETCHPOINT"), at[0], at[1], at[2]);
  // The selection was made without appending, so the picked point is its first object; the move is
  // applied to that object, not to first.
  const swPtrC<IDispatch> selected = firstSelected(model);
  const swPtrC<ISwSketchPoint> moved = swcom::queryAs<ISwSketchPoint>(selected.get());
  (void)swcom::call(moved, &ISwSketchPoint::SetCoords, mapped.x, mapped.y, mapped.z);

  (void)swcom::call(model, &ISwModelDoc::DocumentCall410, 1L);
  (void)swcom::call(model, &ISwModelDoc::DocumentCall655, VARIANT_TRUE);
}

// sketchName has to name the same sketch as the pointer: the name drives the selection and
// editing, the pointer supplies the relation manager.
void relateSketchPointToEntity(IDispatch* entity, ISwSketch* sketch, ISwModelDoc* model,
                               const _bstr_t& sketchName) {
  // Stays empty without a sketch, which skips the relation below; the calls after it still run.
  swPtrC<IDispatch> point;
  if (sketch) {
    (void)selectThroughExtension(model, sketchName, _bstr_t(u"SKETCH"));
    (void)swcom::call(model, &ISwModelDoc::EditSketch);
    (void)selectThroughExtension(model, _bstr_t(u"Point1@") + sketchName, _bstr_t(u"SKETCHPOINT"));
    // Taken before the selection is cleared; the smart pointer keeps the point for the relation.
    point = firstSelected(model);
    (void)swcom::call(model, &ISwModelDoc::ClearSelection, VARIANT_TRUE);
  }
  if (entity && point) {
    pageMemC<QuilCadWin::dispPtrT, 8> list;
    // The sketch point goes first, the entity second.
    swcom::appendRecord(list) = point;
    swcom::appendRecord(list) = QuilCadWin::referenceTo(entity);
    _variant_t pair;
    swcom::listToDispatchArray(list, 2, pair);
    const swPtrC<ISwSketchRelationManager> relations =
        answerOf<ISwSketchRelationManager>(sketch, &ISwSketch::RelationManager);
    (void)answerOf<IDispatch>(relations, &ISwSketchRelationManager::AddRelation, static_cast<VARIANT>(pair),
                              9L);
  }
  (void)swcom::call(model, &ISwModelDoc::DocumentCall655, VARIANT_TRUE);
  // Type 2 is an assembly; there editing is handed back to the assembly after the sketch work.
  LONG type = 0;
  (void)swcom::call(model, &ISwModelDoc::GetType, &type);
  if (type == 2) (void)swcom::call(swcom::queryAs<ISwAssemblyDoc>(model), &ISwAssemblyDoc::EditAssembly);
}

// Measures in the given model, from the entity to the component's origin feature.
double measureToComponentOrigin(ISwModelDoc* model, ISwComponent* component, IDispatch* entity) {
  const swPtrC<ISwFeature> origin = originOf(component);
  return measureBetween(model, entity, origin.get());
}

// Measures in the component's own document instead, with the origin first and the entity second.
double measureComponentOriginTo(ISwComponent* component, IDispatch* entity) {
  const swPtrC<ISwFeature> origin = originOf(component);
  const swPtrC<ISwModelDoc> document = answerOf<ISwModelDoc>(component, &ISwComponent::GetModelDoc);
  return measureBetween(document.get(), origin.get(), entity);
}
