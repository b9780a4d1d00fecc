/*
 * Builds SolidWorks features from neutral bodies, drillings and thread annotations. Extrusions and
 * revolutions turn a body's value, direction kind and draft into the arguments of one creation
 * call and answer 0 with the new feature, or a nonzero result. A drilling is reduced to a kind
 * number and a row of fourteen values for the hole wizard, and gives an empty pointer when it is
 * refused. Cosmetic threads find their edge through the searches of swFaceTools.cpp, select it and
 * insert on that selection. The creation calls are given no sketch, face or edge, so they depend
 * on what the model has selected.
 */
#include "solidworks/swFeatures.h"

#include <cmath>
#include <utility>

#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/metaObjValue.h"
#include "solidworks/swFaceTools.h"
#include "solidworks/swPart.h"

namespace {

using swcom::answerOf;
using swcom::swPtrC;
using stateE = metaObjectVirtualDataBaseC::attrStateE;

// The extrusions and revolutions convert with the full constant.
constexpr double kPi = 3.141592653589793;
// The drilling's degrees convert with pi to seven decimals: the value the hole sizes were made
// with, so that SolidWorks gets the same radians as before.
constexpr double kDrillingPi = 3.1415926;

constexpr VARIANT_BOOL flag(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// What a body's creation calls take from it: the first "PARAM" value, the direction kind of its
// three values (2 both ways, 1 reversed, 0 along) and the draft in degrees.
struct bodyValuesS {
  double value = 0;
  int32_t kind = 0;
  double draft = 0;
};

bodyValuesS valuesOf(const m3dFeatBodyC& body, bool extrusion) {
  stateE state = metaObjectVirtualDataBaseC::attrNotFound;
  bodyValuesS values;
  values.value = body.getParamValue().get(state);
  values.kind = body.getParamField().getAxisKind();
  if (extrusion) values.draft = body.getExtrudeDraftAngle(state);
  return values;
}

// The merge flag of a boss: false where the multibody setting is 1 (bodies are kept apart).
VARIANT_BOOL mergeOf(const int32_t* multibody) { return flag(!(multibody && *multibody == 1)); }

swPtrC<ISwFeatureManager> creationObjectOf(const swPtrC<ISwModelDoc>& model) {
  swPtrC<ISwFeatureManager> creation = answerOf<ISwFeatureManager>(model, &ISwModelDoc::FeatureManager);
  if (!creation) _com_issue_error(E_POINTER);
  return creation;
}

}  // namespace

_bstr_t& findLastFeatureOfType(_bstr_t& name, ISwModelDoc* model, const _bstr_t& typeName,
                               swPtrC<ISwFeature>& feature) {
  name = _bstr_t(u"");
  swPtrC<ISwFeature> at = answerOf<ISwFeature>(model, &ISwModelDoc::FirstFeature);
  // The walk goes on to the end of the tree and each match replaces the one before, so the last
  // match wins. Without a match feature keeps what the caller passed in, while name is empty.
  while (at) {
    _bstr_t type;
    (void)swcom::call(at, &ISwFeature::GetTypeName, type.GetAddress());
    if (swcom::sameComString(type, typeName)) {
      _bstr_t own;
      (void)swcom::call(at, &ISwFeature::GetName, own.GetAddress());
      name = own;
      feature = at;
    }
    at = answerOf<ISwFeature>(at, &ISwFeature::GetNextFeature);
  }
  return name;
}

int32_t createExtrusionFeature(const m3dFeatBodyC& body, const int32_t* isCut, const int32_t* firstFeature,
                               swPtrC<ISwModelDoc> model, _bstr_t& typeName, swPtrC<ISwFeature>& feature,
                               const int32_t* multibody) {
  const bodyValuesS b = valuesOf(body, true);
  // The same depth goes out for both directions, so with kind 2 a value of 0.03 is 0.03 for each
  // of them and not their sum.
  const double v = b.value;
  const VARIANT_BOOL single = flag(b.kind != 2);
  const VARIANT_BOOL draftOn = flag(std::fabs(b.draft) > 0.0001);
  // The sign of the draft goes into this flag and its size into angle: -5 degrees gives draft on,
  // outward true and 0.0873 radians, +5 the same angle with outward false. Within 0.0001 degrees
  // of 0 the draft is off.
  const VARIANT_BOOL outward = flag(!(b.draft > 0.0001));
  const double angle = std::fabs(b.draft * kPi / 180);
  int32_t result = 0;
  if (isCut && *isCut != 0) {
    typeName = _bstr_t(u"Cut");
    const swPtrC<ISwFeatureManager> creation = creationObjectOf(model);
    // The third argument is true here for kinds 0 and 2, but for kinds 1 and 2 in the two added
    // branches. This matches readExtrusionFeature in swFeatureReader.cpp, which stores a reversed
    // cut as 0 and a reversed added body as 1.
    const swPtrC<ISwFeature> made = answerOf<ISwFeature>(
        creation, &ISwFeatureManager::FeatureCut, single, VARIANT_FALSE, flag(b.kind != 1), 0L, 0L, v, v,
        draftOn, draftOn, outward, outward, angle, angle, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE,
        VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE);
    feature = made;
    result = made ? 0 : 1;
  } else if (firstFeature && *firstFeature != 0) {
    typeName = _bstr_t(u"Extrusion");
    // This call answers a status and no feature, so result is that status and the feature is
    // looked up by type name afterwards. The lookup runs only while feature is empty, so a caller
    // has to pass it in empty for this branch.
    result =
        swcom::call(model, &ISwModelDoc::FeatureExtrusionBase, single, VARIANT_FALSE, flag(b.kind != 0), 0L,
                    0L, v, v, draftOn, draftOn, outward, outward, angle, angle, VARIANT_FALSE, VARIANT_FALSE);
  } else {
    typeName = _bstr_t(u"Boss");
    const swPtrC<ISwFeatureManager> creation = creationObjectOf(model);
    const swPtrC<ISwFeature> made = answerOf<ISwFeature>(
        creation, &ISwFeatureManager::FeatureExtrusion, single, VARIANT_FALSE, flag(b.kind != 0), 0L, 0L, v,
        v, draftOn, draftOn, outward, outward, angle, angle, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE,
        VARIANT_FALSE, mergeOf(multibody), VARIANT_FALSE, VARIANT_TRUE);
    feature = made;
    result = made ? 0 : 1;
  }
  if (result == 0 && !feature) {
    _bstr_t name;
    (void)findLastFeatureOfType(name, model.get(), typeName, feature);
  }
  // The base extrusion's feature is found only by its type name: without one the extrusion
  // failed, whatever its status said.
  if (result == 0 && !feature) result = 1;
  return result;
}

int32_t createRevolutionFeature(const m3dFeatBodyC& body, const int32_t* isCut,
                                const int32_t* /*firstFeature*/, swPtrC<ISwModelDoc> model, _bstr_t& typeName,
                                swPtrC<ISwFeature>& feature, const int32_t* multibody) {
  const bodyValuesS b = valuesOf(body, false);
  // Degrees to radians: 90 becomes 1.5708. The angle goes out twice below, so a kind 2 body of 90
  // degrees has 90 for each of its two angles, which is how readRevolutionFeature stores a type 1
  // angle of 180.
  const double angle = b.value / 180 * kPi;
  const VARIANT_BOOL reverse = flag(b.kind != 0);
  const LONG kind = b.kind == 2 ? 2 : 0;
  const swPtrC<ISwFeatureManager> creation = creationObjectOf(model);
  swPtrC<ISwFeature> made;
  // isCut alone picks the call; the first-feature flag is not read, so a first revolution is made
  // like any later one.
  if (isCut && *isCut != 0) {
    typeName = _bstr_t(u"RevCut");
    made = answerOf<ISwFeature>(creation, &ISwFeatureManager::FeatureRevolveCut, angle, reverse, angle, kind,
                                1L, VARIANT_FALSE, VARIANT_TRUE);
  } else {
    typeName = _bstr_t(u"Revolution");
    made = answerOf<ISwFeature>(creation, &ISwFeatureManager::FeatureRevolve, angle, reverse, angle, kind, 1L,
                                mergeOf(multibody), VARIANT_TRUE, VARIANT_TRUE);
  }
  feature = made;
  const int32_t result = made ? 0 : 1;
  if (result == 0 && !feature) {
    _bstr_t name;
    (void)findLastFeatureOfType(name, model.get(), typeName, feature);
  }
  return result;
}

// ---- holes ----

namespace {

double radians(double degrees) { return degrees * kDrillingPi / 180; }

// The drilling's values (a missing value reads as 0) and what the hole is made of.
struct holeS {
  int32_t conic = 0;
  double sink = 0, countersinkDepth = 0, countersinkAngle = 0, counterboreDepth = 0, counterboreDiameter = 0,
         depth = 0, diameter = 0, endCounterboreDiameter = 0, endCountersinkDepth = 0;
};

holeS holeOf(const m3dFeatDrillingC& drilling) {
  stateE state = metaObjectVirtualDataBaseC::attrNotFound;
  holeS h;
  h.conic = drilling.getConic(state);
  h.sink = drilling.getSinkAngle(state);
  h.countersinkDepth = drilling.getCountersinkDepth(state);
  h.countersinkAngle = drilling.getCountersinkAngle(state);
  h.counterboreDepth = drilling.getCounterboreDepth(state);
  h.counterboreDiameter = drilling.getCounterboreDiameter(state);
  h.depth = drilling.getDepth(state);
  h.diameter = drilling.getDiameter(state);
  h.endCounterboreDiameter = drilling.getEndCounterboreDiameter(state);
  h.endCountersinkDepth = drilling.getEndCountersinkDepth(state);
  return h;
}

// The hole's kind: 0 to 4 with a flat bottom (plain, conic, counterbore, countersink, both), 5 to
// 9 the same with a pointed one, -1 for an exit counterbore or countersink.
int32_t kindOf(const holeS& h) {
  if (h.endCounterboreDiameter > 0 || h.endCountersinkDepth > 0) return -1;
  const bool pointed = h.sink > 0;
  // Conic is tested before the other shapes, so an entry counterbore or countersink on a conic
  // hole does not show in its kind.
  if (h.conic != 0) return pointed ? 6 : 1;
  // A pointed bottom adds 5 to the flat kinds: a pointed hole with both a countersink and a
  // counterbore depth is 5 + 4 = 9, a flat one with only a counterbore depth is 0 + 2 = 2.
  const int32_t base = pointed ? 5 : 0;
  if (h.countersinkDepth == 0) return base + (h.counterboreDepth == 0 ? 0 : 2);
  return base + (h.counterboreDepth == 0 ? 3 : 4);
}

}  // namespace

swPtrC<ISwFeature> createDrillingHole(swPtrC<ISwModelDoc> model, m3dFeatDrillingC drilling) {
  const holeS h = holeOf(drilling);
  const double sinkRad = radians(h.sink), countersinkRad = radians(h.countersinkAngle);
  const bool pointed = h.sink > 0;
  double depth = h.depth;
  if (pointed) {
    const double half = h.sink / 2;
    // The drilling's depth includes the tip, whose height, radius / tan(half), is taken off here;
    // the sine of 90 - half serves as the cosine. With diameter 10, depth 30 and a tip of 118
    // degrees, half is 59, the tip is 3.00 high and 27.00 remains.
    depth = h.depth - (h.diameter / 2) * std::sin(radians(90 - half)) / std::sin(radians(half));
  }
  const int32_t kind = kindOf(h);

  // The call before the selection; its status is not looked at.
  if (!model) _com_issue_error(E_POINTER);
  (void)model->ClearSelection2();
  const vectorC3d<double> start = drilling.getStartPoint(), direction = drilling.getDirection();
  VARIANT_BOOL selected = VARIANT_FALSE;
  (void)swcom::call(model, &ISwModelDoc::SelectByRay, start.x, start.y, start.z, direction.x, direction.y,
                    direction.z, 1e-6, 2L, &selected);
  // The kind is tested only after the ray has been cast, so a drilling with an exit counterbore or
  // countersink still changes the model's selection before the empty answer.
  if (!swcom::isTrue(selected) || kind < 0) return swPtrC<ISwFeature>();

  // The hole's diameter widened by depth times tan(angle / 2) on each side: diameter 6, depth 2
  // and angle 90 give 6 + 2 x 2 x 1 = 10. Without a countersink depth it is the hole's own
  // diameter.
  const double countersinkDiameter = h.diameter + 2 * h.countersinkDepth *
                                                      std::sin(radians(h.countersinkAngle / 2)) /
                                                      std::sin(radians(90 - h.countersinkAngle / 2));
  double bottomDiameter = -1;
  const bool conic = kind == 1 || kind == 6;
  if (conic) {
    if (countersinkDiameter != 0 && h.counterboreDiameter != 0) return swPtrC<ISwFeature>();
    stateE state = metaObjectVirtualDataBaseC::attrNotFound;
    const double cone = drilling.getConeAngle(state);
    // A cone of 180 degrees or more has no bottom diameter.
    if (cone >= 180) return swPtrC<ISwFeature>();
    const double halfCone = cone / 2;
    // The cone narrows by depth times tan(halfCone) on each side: diameter 10, depth 20 and a cone
    // of 10 degrees give 10 - 2 x 20 x 0.0875 = 6.50. For a pointed hole depth is already the one
    // without the tip.
    bottomDiameter =
        h.diameter - 2 * std::sin(radians(halfCone)) * (depth / std::sin(radians(90 - halfCone)));
  }
  // A drill tip of 360 degrees or more has no depth, a countersink of 180 or more no diameter.
  if (pointed && h.sink >= 360) return swPtrC<ISwFeature>();
  const bool countersink = kind == 3 || kind == 4 || kind == 8 || kind == 9;
  // An angle that is not a number passes this test; it is stopped by the check of the finished
  // values below.
  if (countersink && h.countersinkAngle >= 180) return swPtrC<ISwFeature>();

  // Places 0 to 2 mean the same for every kind. From place 3 on the meaning depends on the kind,
  // and places a kind does not use stay -1.
  double values[14] = {h.diameter, depth, static_cast<double>(kind), -1, -1, -1, -1, -1, -1, -1, -1, -1,
                       -1,         -1};
  double* const v = values + 3;
  // The order within v differs between kinds: kind 3 takes the countersink angle before the
  // diameter, while kinds 4, 8 and 9 take the diameter first. Angles go in as radians.
  switch (kind) {
    case 1:
      v[0] = bottomDiameter;
      break;
    case 2:
      v[0] = h.counterboreDiameter, v[1] = h.counterboreDepth;
      break;
    case 3:
      v[0] = countersinkRad, v[1] = countersinkDiameter;
      break;
    case 4:
      v[0] = countersinkDiameter, v[1] = h.counterboreDepth, v[2] = countersinkRad;
      break;
    case 5:
      v[0] = sinkRad;
      break;
    case 6:
      v[0] = bottomDiameter, v[1] = sinkRad;
      break;
    case 7:
      v[0] = h.counterboreDiameter, v[1] = h.counterboreDepth, v[2] = sinkRad;
      break;
    case 8:
      v[0] = countersinkDiameter, v[1] = countersinkRad, v[2] = sinkRad;
      break;
    case 9:
      v[0] = countersinkDiameter, v[1] = h.counterboreDepth, v[2] = sinkRad, v[3] = countersinkRad;
      break;
    default:
      break;
  }
  // Whatever else the drilling holds: SolidWorks gets no value that is not finite.
  for (const double value : values)
    if (!std::isfinite(value)) return swPtrC<ISwFeature>();

  const swPtrC<ISwFeatureManager> creation = creationObjectOf(model);
  // The values go out one by one in the order of the array, so a place filled in the switch is a
  // place in this argument list.
  return answerOf<ISwFeature>(creation, &ISwFeatureManager::HoleWizard, 5L, -1L, -1L, _bstr_t(u"").GetBSTR(),
                              0L, values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                              values[7], values[8], values[9], values[10], values[11], values[12], values[13],
                              _bstr_t(u"").GetBSTR(), 0L, -1L, -1L, -1L, -1L, 0L);
}

void createDrillingHole(swPtrC<ISwFeature>& feature, swPtrC<ISwModelDoc> model,
                        const m3dFeatDrillingC& drilling) {
  // The caller's pointer is replaced even when no hole was made, so an empty one afterwards tells
  // of the refusal.
  feature = createDrillingHole(std::move(model), drilling);
}

// ---- cosmetic threads ----

int32_t swPartC::addCosmeticThreads(const m3dAnnotationSetThreadC& threads, swPtrC<ISwFeature> feature) {
  const int32_t count = threads.isValidObj() ? threads.countItems() : 0;
  if (count == 0) return 0;
  for (int32_t index = 0; index < count; ++index) {
    bool found = false;
    const m3dAnnotationThreadC thread(threads.getAnnotation(index, found).getThis(), false);
    const m3dAnnotationThreadSpecificationC threadData = thread.getThreadSpecification();
    stateE state = metaObjectVirtualDataBaseC::attrNotFound;
    mzComStringC description = metaObjStrC(thread.getSafeAttr(mzComStringC("THDESC")), false).get(state);
    // Any nonzero direction adds the suffix, so "M10" becomes "M10 LH".
    if (threadData.getThreadDir(state) != 0) description += mzComStringC(" LH");
    const double diameter = threadData.getThreadDiameter(state);
    const double length = threadData.getThreadLength(state);
    const vectorC3d<double> startPoint = threadData.getFeatureDiameterStartPoint();
    const vectorC3d<double> endPoint = threadData.getFeatureDiameterEndPoint();
    const double start[3] = {startPoint.x, startPoint.y, startPoint.z};
    const double end[3] = {endPoint.x, endPoint.y, endPoint.z};

    if (!modelDoc) _com_issue_error(E_POINTER);
    const swPtrC<ISwFeatureManager> creation = creationObjectOf(modelDoc);
    swPtrC<ISwEdge> edge;
    if (feature) {
      // The search takes the feature by value and releases its own copy, so feature is still held
      // for the end point and for the next thread.
      edge = findFeatureEdgeAtPoint(feature, start);
      if (!edge) edge = findFeatureEdgeAtPoint(feature, end);
    } else {
      // Without a feature the whole part is searched, within 1e-7 instead of 1e-6, and a document
      // that is no part yields no edge.
      getEdgeThroughPoint(edge, modelDoc.get(), start);
      if (!edge) getEdgeThroughPoint(edge, modelDoc.get(), end);
    }
    if (!edge) continue;
    // The edge is selected as an entity (the feature's edge as well: the selection is the
    // entity's).
    const swPtrC<ISwEntity> entity = swcom::queryAs<ISwEntity>(edge.get());

    (void)swcom::call(modelDoc, &ISwModelDoc::InsertionFlag, VARIANT_TRUE);
    // The insertion call below is not given the edge. It works on the selection made here, so the
    // selection has to come before it for each thread.
    VARIANT_BOOL selected = VARIANT_FALSE;
    (void)swcom::call(entity, &ISwEntity::SelectEntity, VARIANT_FALSE, &selected);
    // The new cosmetic thread is released at once.
    (void)answerOf<ISwFeature>(creation, &ISwFeatureManager::InsertCosmeticThread, 0L, diameter, length,
                               description.toBSTR().GetBSTR());
    (void)swcom::call(modelDoc, &ISwModelDoc::AfterInsertion);
    (void)swcom::call(modelDoc, &ISwModelDoc::InsertionFlag, VARIANT_FALSE);
  }
  // The size of the set, including threads passed over for want of an edge, so it does not tell
  // how many were inserted.
  return count;
}
