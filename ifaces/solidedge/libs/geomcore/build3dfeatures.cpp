// Features of a part.
#include "solidedge/build3dfeatures.h"

#include <cmath>
#include <utility>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "QuilMetaApi/m3d/m3dDetailLevel.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/metaTreeApi.h"
#include "solidedge/seCallArguments.h"
#include "solidedge/seDocument.h"
#include "solidedge/seFaces.h"
#include "solidedge/seFeatures.h"
#include "solidedge/seHoleFeature.h"
#include "solidedge/seModels.h"
#include "solidedge/seRefPlanes.h"
#include "solidedge/seSketchProfiles.h"
#include "solidedge/seVariables.h"

using namespace selink;

namespace {

// The creation option "adjustable" of the neutral part as an integer.
int32_t adjustableOption(const gen3dPartC& part) {
  // The builders use the number as a flag: any value other than 0 makes recordFeature try to bind
  // the feature's value to a variable.
  return part.getCreationOptions().getSetting(mzComStringC("adjustable"), 0).getValueInt();
}

// The feature through its builder, then the part's threads when the build made a feature record
// (otherwise the last record is an earlier feature's, whose threads are made already).
template <class Extrusion, class Revolution>
void buildBody(gen3dPartC& part, const m3dFeatBodyC& body, int32_t isBaseFeature) {
  const int32_t adjustable = adjustableOption(part);
  const uint32_t before = part.features.count();
  // The body is viewed again through the template's extrusion or revolution class over the same
  // node, which lets base features and cuts share this function.
  if (body.isExtrude())
    buildExtrudeFeat(Extrusion(body.getThis(), false), part, isBaseFeature, adjustable);
  else
    buildRotateFeat(Revolution(body.getThis(), false), part, isBaseFeature, adjustable);
  // Cleared only after the builder has read it. The builder uses it to choose between creating a
  // model and adding to actPart.model; cleared earlier, the first base feature would look for a
  // model that is not there. Later base features then join the existing model.
  if (isBaseFeature) part.newModelPending = 0;
  if (part.features.count() > before) createFeatureThreads(part, body);
}

}  // namespace

meta3dComFeatBaseC::meta3dComFeatBaseC() : myMetaComC(mzComStringC(m3dFeatBaseC::classKey)) {}

void meta3dComFeatBaseC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  tracedFeatureStep(764, "execute(reader,node,data)", [&] {
    // The closing 1 marks a base feature, which makes the builders add a protrusion and buildBody
    // clear newModelPending.
    buildBody<m3dFeatBaseExtrudeC, m3dFeatBaseRotateC>(featurePartOf(data),
                                                       m3dFeatBaseC(featureNodeOf(content), false), 1);
  });
}

meta3dComFeatCutC::meta3dComFeatCutC() : myMetaComC(mzComStringC(m3dFeatCutC::classKey)) {}

void meta3dComFeatCutC::execute(metaReaderC&, metaTreePtrT content, void* data) {
  tracedFeatureStep(797, "execute(reader,node,data)", [&] {
    // The closing 0 marks a cut, so newModelPending stays as it is.
    buildBody<m3dFeatExtrudeC, m3dFeatRotateC>(featurePartOf(data),
                                               m3dFeatCutC(featureNodeOf(content), false), 0);
  });
}

namespace selink {

namespace {

constexpr int32_t kThreadHoleType = 37;
constexpr int32_t kThreadFaceKind = 29;
constexpr int32_t kCylinderSurface = -114972029;
constexpr int32_t kCircleCurve = 167551105;
constexpr int32_t kSoundStatus = 1216476310;
// The largest distance, in the units of the coordinates, at which near still takes two points as
// equal; the limit itself counts. A gap of 0.0000005 passes and one of 0.000002 does not.
constexpr double kOnGeometry = 1e-6;
constexpr int32_t kFinite = 13;
constexpr int32_t kDraft = 173;
constexpr int32_t kDrivingDimension = 1;

// An array the builder made, destroyed with the holder.
class heldArrayC {
 public:
  heldArrayC() = default;
  // Copying is barred because two holders would destroy the same array.
  heldArrayC(const heldArrayC&) = delete;
  heldArrayC& operator=(const heldArrayC&) = delete;
  ~heldArrayC() {
    if (array) (void)SafeArrayDestroy(array);
  }
  // The number of elements; 0 for an array not made.
  int32_t count() const { return array ? static_cast<int32_t>(array->rgsabound[0].cElements) : 0; }

  // Public because collectProfiles and getDimensions fill it in place, and featureProfilesS takes
  // its address; the holder must therefore outlive the call that uses those profiles.
  SAFEARRAY* array = nullptr;
};

double radians(double degrees) { return degrees * M_PI / 180.0; }
// Side 1 becomes 2 and 2 becomes 1 (a draft's 4 and 5 alike).
int32_t otherSide(int32_t side, int32_t low) { return side == low ? low + 1 : low; }

// The sketch record the feature's USED names; errorC "unknown sketch" without one.
seSketchDataC& usedSketch(gen3dPartC& part, const m3dFeatGenC& feature) {
  seSketchDataC* sketch = part.findSketch(feature.getUsed());
  if (!sketch) throw errorC(mzComStringC("unknown sketch"));
  return *sketch;
}

// The status of a feature just added must be the sound one, else errorC text.
void requireSound(IDispatch* feature, const char* text) {
  // Reads the status back from the feature itself, since a feature can be returned by the add call
  // and still not have been computed properly.
  if (feature::status(feature) != kSoundStatus) throw errorC(mzComStringC(text));
}

// Item 1 of a model's feature collection, empty when it holds none.
dispPtrT firstOf(IDispatch* collection) {
  // An empty collection has no item 1 to ask for, so the count is tested first.
  if (referenceGeometry::count(collection) == 0) return dispPtrT();
  return referenceGeometry::item(collection, 1);
}

// A feature made: its record, its dimensions, and with makeAdjustable the binding of the value.
void recordFeature(gen3dPartC& part, const m3dFeatGenC& neutral, const dispPtrT& made, int32_t makeAdjustable,
                   double value) {
  // Stays null when no feature was made, and makeFeatureAdjustable takes that as no dimensions. No
  // record is appended in that case either, so buildBody sees an unchanged count and makes no
  // threads.
  heldArrayC dimensions;
  if (made) {
    part.appendFeature(neutral)->feature = made;
    feature::getDimensions(made.get(), dimensions.array);
  }
  // value is in the unit the feature was built with: the depth of an extrusion, or the angle of a
  // revolution in radians.
  if (makeAdjustable) makeFeatureAdjustable(part, neutral.getFirstParam().getThis(), dimensions.array, value);
}

// The part's own thread annotation set; a view without node when the part has none.
m3dAnnotationSetThreadC partThreads(const m3dPartC& part) {
  if (!part.hasAttr(m3dAnnotationSetsC::getClassKey())) return m3dAnnotationSetThreadC();
  return m3dAnnotationSetThreadC(
      part.getAnnotationSets().getFirstItemOfClass(m3dAnnotationSetThreadC::getClassKey()), false);
}

// A collection property read by name with the integer 1; empty when the call fails.
dispPtrT collectionNamed(IDispatch* feature, const char16_t* name) {
  dispatchCallC call;
  call.add(1);
  dispPtrT collection;
  (void)call.getDispatchProperty(feature, _bstr_t(name), collection);
  return collection;
}

bool near(const double (&a)[3], const double (&b)[3]) {
  return vectorC3d<double>(a[0] - b[0], a[1] - b[1], a[2] - b[2]).length() <= kOnGeometry;
}

}  // namespace

metaTreePtrT featureNodeOf(metaTreePtrT content) {
  return content ? metaTreeApiC::seek_par(content) : nullptr;
}

gen3dPartC& featurePartOf(void* data) {
  // The cast is unchecked, so the caller must pass a gen3dPartC; only null is refused.
  auto* part = static_cast<gen3dPartC*>(data);
  if (!part) _com_issue_error(E_POINTER);
  return *part;
}

void createFeatureThreads(gen3dPartC& actPart, const m3dFeatGenC&) {
  // Each call tries the part's whole list of threads on the newest feature. A thread whose face or
  // edge is not found there gives 0 and is passed over, so one that belongs to the second feature
  // is skipped after the first and made after the second.
  const m3dAnnotationSetThreadC threads = partThreads(actPart);
  const int32_t count = threads.countItems();
  for (int32_t index = 0; index < count; ++index) {
    bool found = false;
    const m3dAnnotationC annotation = threads.getAnnotation(index, found);
    (void)createThreadOnFeature(actPart, m3dAnnotationThreadC(annotation.getThis(), false));
  }
}

int32_t createThreadOnFeature(gen3dPartC& actPart, const m3dAnnotationThreadC& thread) {
  seFeatureDataC* last = actPart.lastFeature();
  // The shared empty record of a part without features holds no feature to thread.
  if (!last->feature) return 0;
  const dispPtrT holeData = holeDataCollection::addHoleData(
      document::holeDataCollection(actPart.document.get()).get(), kThreadHoleType, 0.0);
  fillHoleDataFromThread(thread, holeData.get());
  const m3dAnnotationThreadSpecificationC threadForm = thread.getThreadSpecification();
  const vectorC3d<double> start = threadForm.getFeatureDiameterStartPoint();
  const vectorC3d<double> end = threadForm.getFeatureDiameterEndPoint();
  // The two points mark the ends of the threaded diameter, so their middle should lie on the
  // cylinder and the ends on its circular edges. For a radius of 5 about z, start (5,0,0) and end
  // (5,0,20) give the middle (5,0,10).
  const vectorC3d<double> middle = (start + end) * 0.5;
  const dispPtrT faces = collectionNamed(last->feature.get(), u"Faces");
  const dispPtrT edges = collectionNamed(last->feature.get(), u"Edges");
  const dispPtrT face = findFaceAtPoint(faces.get(), middle);
  if (!face) return 0;
  dispPtrT edge = findEdgeAtPoint(edges.get(), end);
  // Either end will do: the start is tried only when no circular edge passes through the end
  // point, and without both no thread is made.
  if (!edge) edge = findEdgeAtPoint(edges.get(), start);
  if (!edge) return 0;
  const dispPtrT made =
      threads::add(model::threads(actPart.model.get()).get(), holeData.get(), 1, objectArray({face.get()}),
                   integerArray({kThreadFaceKind}), objectArray({edge.get()}));
  const _bstr_t text = holeData::description(holeData.get());
  threadData::putText(thread::threadData(made.get()).get(), text);
  // A thread is kept only with the sound status. Otherwise it is taken out of the model again, and
  // the feature's record does not mention it.
  if (thread::status(made.get()) == kSoundStatus) {
    last->extraFeatures.append(made.get());
    return 1;
  }
  thread::remove(made.get());
  return 0;
}

void buildExtrudeFeat(const m3dFeatExtrudeC& extFeat, gen3dPartC& actPart, int32_t isBaseFeature,
                      int32_t makeAdjustable) {
  tracedFeatureStep(121, "buildExtrudeFeat( extFeat, actPart, isBaseFeature, makeAdjustable)", [&] {
    seSketchDataC& sketch = usedSketch(actPart, extFeat);
    const double depth = extFeat.getFirstParam().getOrZero();
    const double draft = extFeat.getExtrudeDraftAngle();
    const int32_t kind = extFeat.getParamAxisKind();
    featureExtentS first, second;
    first.type = kFinite;
    first.extent = depth;
    // Kind 0 extrudes to side 2 and the other kinds to side 1. Kind 2 adds a second extent on side
    // 2 with the full depth, so a depth of 10 gives 20 in total.
    first.side = kind == 0 ? 2 : 1;
    double secondDraft = 0.0;
    if (kind == 2) {
      second.type = kFinite;
      second.side = 2;
      second.extent = depth;
      secondDraft = draft;
    } else if (sketch.isPlaneReversed()) {
      // A reversed sketch plane swaps the sides: kind 0 goes from 2 to 1 and kind 1 from 1 to 2.
      // Kind 2 needs no swap, having the same depth on both sides.
      first.side = otherSide(first.side, 1);
    }
    heldArrayC profiles;
    collectProfiles(sketch.profiles.get(), profiles.array);
    if (draft != 0.0) {
      // The sign of the draft chooses the side and the angle carries only its size. With kind 0, a
      // draft of 3 gives side 4 and a draft of -3 side 5, both with about 0.0524 radians. A
      // one-sided extrusion leaves the second angle at 0.
      first.treatment = second.treatment = kDraft;
      first.draftSide = second.draftSide =
          draft < 0.0 ? otherSide(kind == 1 ? 5 : 4, 4) : (kind == 1 ? 5 : 4);
      first.draftAngle = radians(std::fabs(draft));
      second.draftAngle = radians(std::fabs(secondDraft));
    }
    const dispPtrT models = document::models(actPart.document.get());
    // Built after collectProfiles because the count is copied here; made earlier, it would say 0
    // profiles.
    featureProfilesS given{profiles.count(), &profiles.array, 1};
    dispPtrT made;
    if (actPart.newModelPending) {
      actPart.model = models::addFiniteExtrudedProtrusion(models.get(), given, first, second);
      // The add call returns the new model and not the feature, so the feature is fetched as the
      // first protrusion in that model.
      made = firstOf(model::extrudedProtrusions(actPart.model.get()).get());
    } else if (isBaseFeature) {
      made = extrudedFeatures::addFinite(model::extrudedProtrusions(actPart.model.get()).get(), given, first,
                                         second);
      requireSound(made.get(), "extruded protrusion failed");
    } else {
      // Three conditions together move the cut to side 2: a reversed plane, exactly one profile,
      // and a sketch that is not a single circle. The null arguments ask for the yes or no alone.
      if (sketch.isPlaneReversed() && given.count == 1 && !sketch.isSingleCircle(nullptr, nullptr))
        given.side = 2;
      made = extrudedFeatures::addFinite(model::extrudedCutouts(actPart.model.get()).get(), given, first,
                                         second);
      requireSound(made.get(), "extruded cutout failed");
    }
    recordFeature(actPart, extFeat, made, makeAdjustable, depth);
  });
}

void buildRotateFeat(const m3dFeatRotateC& rotFeat, gen3dPartC& actPart, int32_t isBaseFeature,
                     int32_t makeAdjustable) {
  tracedFeatureStep(267, "buildRotateFeat(rotFeat, actPart, isBaseFeature, makeAdjustable )", [&] {
    seSketchDataC& sketch = usedSketch(actPart, rotFeat);
    // The neutral parameter is in degrees and the extents take radians: 360 becomes about 6.283.
    const double angle = radians(rotFeat.getFirstParam().getOrZero());
    const int32_t kind = rotFeat.getParamAxisKind();
    featureExtentS first, second;
    first.type = kFinite;
    first.extent = angle;
    // The sides run opposite to those of buildExtrudeFeat: kind 0 takes side 1 here, and the
    // second extent of kind 2 also lies on side 1. The two functions must not be aligned with each
    // other.
    first.side = kind == 0 ? 1 : 2;
    if (kind == 2) {
      second.type = kFinite;
      second.side = 1;
      second.extent = angle;
    }
    heldArrayC profiles;
    // Holds the address of the array pointer, so the profiles collected below are seen through it;
    // the count is a plain copy and has to be set afterwards.
    featureProfilesS given{0, &profiles.array, 1};
    if (sketch.isPlaneReversed()) {
      // With kind 2 the angle is the same on both sides, so a reversed plane changes nothing in
      // the extents.
      if (kind != 2) first.side = otherSide(first.side, 1);
      if (!isBaseFeature && !sketch.isSingleCircle(nullptr, nullptr)) given.side = 2;
    }
    collectProfiles(sketch.profiles.get(), profiles.array);
    given.count = profiles.count();
    const dispPtrT models = document::models(actPart.document.get());
    // Borrowed from the sketch record, which keeps the axis alive during the add calls.
    IDispatch* axis = sketch.revolveAxis.get();
    dispPtrT made;
    if (isBaseFeature && actPart.newModelPending) {
      actPart.model = models::addFiniteRevolvedProtrusion(models.get(), given, axis, first, second);
      made = firstOf(model::revolvedProtrusions(actPart.model.get()).get());
      // firstOf gives an empty pointer when the new model lists no revolved protrusion, so the
      // status is read only from a feature that exists.
      if (made) requireSound(made.get(), "revolved protrusion failed");
    } else if (isBaseFeature) {
      made = revolvedFeatures::addFinite(model::revolvedProtrusions(actPart.model.get()).get(), given, axis,
                                         first, second);
      requireSound(made.get(), "revolved protrusion failed");
    } else {
      made = revolvedFeatures::addFinite(model::revolvedCutouts(actPart.model.get()).get(), given, axis,
                                         first, second);
      requireSound(made.get(), "revolved cutout failed");
    }
    recordFeature(actPart, rotFeat, made, makeAdjustable, angle);
  });
}

void makeFeatureAdjustable(gen3dPartC& actPart, metaTreePtrT valueNode, SAFEARRAY* dimensions, double value) {
  const m3dPartExprRefsC refs = actPart.getPartExpr().getRefs();
  // Leaves before the variable table is touched, so a part without expressions gains no variables.
  if (refs.countRefs() == 0) return;
  const dispPtrT table = document::variables(actPart.document.get());
  m3dPartExprRefC ref;
  refs.findRefFor(ref, valueNode);
  if (!ref.isValidObj()) return;
  const mzComStringC expr = ref.getExpr();
  const pageMemC<mzComStringC, 8> deps = ref.getDependVars().getItems();
  // Accepts only an expression that is just one variable's name. L passes; 2*L depends on L but
  // differs from it, and L+B has two variables, so both are left unbound.
  if (deps.count() != 1 || !(deps[0] == expr)) return;
  const _bstr_t name = expr.toBSTR();
  const dispPtrT existing = variables::query(table.get(), name);
  dispPtrT variable;
  if (variables::listCount(existing.get()) != 0) {
    // A variable of that name is reused with the value it has, which lets several features share
    // it; value is written only to a variable created here.
    variable = variables::listItem(existing.get(), 1);
  } else {
    variable = variables::add(table.get(), name, _bstr_t(u""));
    variableObject::putValue(variable.get(), value);
  }
  dispPtrT driving;
  const LONG count = dimensions ? static_cast<LONG>(dimensions->rgsabound[0].cElements) : 0;
  // Stops at the first driving dimension; any later ones are not bound.
  for (LONG k = 0; k < count && !driving; ++k) {
    IDispatch* element = nullptr;
    // Array indices start at the array's own lower bound: with bound 1 and three elements, k = 0,
    // 1, 2 reads 1, 2, 3.
    LONG at = dimensions->rgsabound[0].lLbound + k;
    const HRESULT read = SafeArrayGetElement(dimensions, &at, &element);
    const dispPtrT held(element);
    if (FAILED(read)) _com_issue_error(read);
    const dispPtrT candidate = dimension::of(element);
    if (dimension::type(candidate.get()) == kDrivingDimension) driving = candidate;
  }
  if (!driving) return;
  dimension::putVariableName(driving.get(), name);
  // Entered in the part's list only when the query has no match, so a variable shared with an
  // earlier feature is not listed again by this call.
  if (variables::listCount(existing.get()) == 0)
    actPart.addAdjustableVariable(variable.get(), dimension::text(driving.get()));
}

dispPtrT findFaceAtPoint(IDispatch* faces, const vectorC3d<double>& point) {
  const double at[3] = {point.x, point.y, point.z};
  const int32_t count = faces::count(faces);
  for (int32_t index = 1; index <= count; ++index) {
    const dispPtrT candidate = faces::item(faces, index);
    // Other surfaces are passed over before any parameter is computed, as a thread needs a
    // cylindrical face.
    if (geometryType(face::geometry(candidate.get()).get()) != kCylinderSurface) continue;
    double min[2], max[2], param[2], onFace[3];
    face::paramRange(candidate.get(), min, max);
    face::paramAtPoint(candidate.get(), at, param);
    // The range test drops a face whose cylinder passes through the point but whose own extent
    // ends before it; the limits themselves count as inside.
    if (param[0] < min[0] || param[0] > max[0] || param[1] < min[1] || param[1] > max[1]) continue;
    face::pointAt(candidate.get(), param, onFace);
    // Parameters alone do not prove contact, so they are turned back into a point and compared
    // with the given one. If a point 6 from the axis comes back on a cylinder of radius 5, the gap
    // of 1 rejects the face.
    if (near(onFace, at)) return candidate;
  }
  return dispPtrT();
}

dispPtrT findEdgeAtPoint(IDispatch* edges, const vectorC3d<double>& point) {
  const double at[3] = {point.x, point.y, point.z};
  // The faces helpers serve the edge collection too; its items are likewise numbered from 1.
  const int32_t count = faces::count(edges);
  for (int32_t index = 1; index <= count; ++index) {
    const dispPtrT candidate = faces::item(edges, index);
    if (geometryType(edge::geometry(candidate.get()).get()) != kCircleCurve) continue;
    const std::vector<double> params = edge::paramsAtPoint(candidate.get(), at);
    // No parameter means no place on the edge, and several leave the place ambiguous, so just one
    // is accepted.
    if (params.size() != 1) continue;
    double onEdge[3];
    edge::pointAt(candidate.get(), params[0], onEdge);
    if (near(onEdge, at)) return candidate;
  }
  // An empty result is a normal answer: createThreadOnFeature then tries its other end point or
  // gives up the thread.
  return dispPtrT();
}

}  // namespace selink
