// Features of a part.
#include "geomcore/build3dfeatures.h"

#include "QuilMetaApi/m3d/m3dPart.h"
#include "geomcore/seFeatureMembers.h"
#include "geomcore/seHoleFeature.h"
#include "geomcore/seSketchProfiles.h"

namespace secomtools {

namespace {

constexpr int32_t kThreadHoleType = 37;
constexpr int32_t kThreadFaceKind = 29;
constexpr int32_t kCylinderSurface = -114972029;
constexpr int32_t kCircleCurve = 167551105;
constexpr int32_t kSoundStatus = 1216476310;
constexpr double kOnGeometry = 1e-6;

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

void createFeatureThreads(gen3dPartC& actPart, const m3dFeatGenC&) {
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
  const m3dAnnotationThreadSpecificationC spec = thread.getThreadSpecification();
  const vectorC3d<double> start = spec.getFeatureDiameterStartPoint();
  const vectorC3d<double> end = spec.getFeatureDiameterEndPoint();
  const vectorC3d<double> middle = (start + end) * 0.5;
  const dispPtrT faces = collectionNamed(last->feature.get(), u"Faces");
  const dispPtrT edges = collectionNamed(last->feature.get(), u"Edges");
  const dispPtrT face = findFaceAtPoint(faces.get(), middle);
  if (!face) return 0;
  dispPtrT edge = findEdgeAtPoint(edges.get(), end);
  if (!edge) edge = findEdgeAtPoint(edges.get(), start);
  if (!edge) return 0;
  const dispPtrT made =
      threads::add(model::threads(actPart.model.get()).get(), holeData.get(), 1, objectArray({face.get()}),
                   integerArray({kThreadFaceKind}), objectArray({edge.get()}));
  threadData::putText(thread::threadData(made.get()).get(), holeData::description(holeData.get()));
  if (thread::status(made.get()) == kSoundStatus) {
    last->extraFeatures.append(made.get());
    return 1;
  }
  thread::remove(made.get());
  return 0;
}

dispPtrT findFaceAtPoint(IDispatch* faces, const vectorC3d<double>& point) {
  const double at[3] = {point.x, point.y, point.z};
  const int32_t count = faces::count(faces);
  for (int32_t index = 1; index <= count; ++index) {
    const dispPtrT candidate = faces::item(faces, index);
    if (geometryType(face::geometry(candidate.get()).get()) != kCylinderSurface) continue;
    double min[2], max[2], param[2], onFace[3];
    face::paramRange(candidate.get(), min, max);
    face::paramAtPoint(candidate.get(), at, param);
    if (param[0] < min[0] || param[0] > max[0] || param[1] < min[1] || param[1] > max[1]) continue;
    face::pointAt(candidate.get(), param, onFace);
    if (near(onFace, at)) return candidate;
  }
  return dispPtrT();
}

dispPtrT findEdgeAtPoint(IDispatch* edges, const vectorC3d<double>& point) {
  const double at[3] = {point.x, point.y, point.z};
  const int32_t count = faces::count(edges);
  for (int32_t index = 1; index <= count; ++index) {
    const dispPtrT candidate = faces::item(edges, index);
    if (geometryType(edge::geometry(candidate.get()).get()) != kCircleCurve) continue;
    const std::vector<double> params = edge::paramsAtPoint(candidate.get(), at);
    if (params.size() != 1) continue;
    double onEdge[3];
    edge::pointAt(candidate.get(), params[0], onEdge);
    if (near(onEdge, at)) return candidate;
  }
  return dispPtrT();
}

}  // namespace secomtools
