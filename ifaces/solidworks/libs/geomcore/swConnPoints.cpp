#include "solidworks/swConnPoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/m3d/m3dAssembly.h"
#include "QuilMetaApi/m3d/m3dPart.h"
#include "QuilMetaApi/mdoc/mDocClassifyList.h"
#include "QuilMetaApi/metaStoreOps.h"
#include "solidworks/swFeatures.h"
#include "solidworks/swGeometry.h"

namespace {

using swcom::answerOf;
using swcom::swPtrC;

// A point lies on a circle's plane when its distance along the (unnormalised) axis is below this.
constexpr double kOnPlane = 0.0001;
// The auxiliary body's measures.
constexpr double kHalf = 0.5, kZero = 1e-10, kZeroExtent = 0.01, kRadiusFactor = 0.75, kAtOrigin = 1e-8;

IUnknown* unknownOf(const _variant_t& element) {
  return element.vt == VT_DISPATCH || element.vt == VT_UNKNOWN ? element.punkVal : nullptr;
}

// The objects of an array answer, each as I; an empty element raises E_POINTER.
template <class I>
std::vector<swPtrC<I>> objectsAs(const VARIANT& answer) {
  std::vector<swPtrC<I>> out;
  for (const _variant_t& element : swcom::objectsOf(answer))
    out.push_back(swcom::queryAs<I>(unknownOf(element)));
  return out;
}

}  // namespace

// The classification list parsed from the document's CLASSIFICATIONINFO (a part's attribute
// block for a "PART", else an assembly's); an empty view when the text holds no tree. The tree
// belongs to the returned object.
metaObjectC classificationTree(const m3dDocumentC& document) {
  const bool part = document.getNodeClassKey() == mzComStringC("PART");
  const m3dDocAttrC attributes = part ? m3dPartC(document.getThis(), false).getDocAttr()
                                      : m3dAsmC(document.getThis(), false).getDocAttr();
  metaObjectC::attrStateE state = metaObjectC::attrNotFound;
  const mzComStringC text =
      attributes.isValidObj() ? attributes.getClassificationInfo(state) : mzComStringC();
  if (text.isEmpty()) return metaObjectC();
  metaObjectC tree = metaObjectC::createFromString(text, true, 0);
  // Only the first tree of the text is the list.
  if (tree.isValidObj()) metaops::releaseChain(metaops::nextSibling(tree.getThis()));
  return tree;
}

namespace {

// The connection point's identifier of a "ZKT_3DID" value: the text after its last comma; none
// when the value has no comma.
std::optional<mzComStringC> identifierOf(const mzComStringC& value) {
  const int32_t comma = value.lastIndexOf(mzComStringC(","));
  if (comma < 0) return std::nullopt;
  return value.mid(comma + 1);
}

// The sketch point of the identifier's feature: the first item of its sketch's first entity list.
// None (logged) when the part has no such feature or its sketch does not begin with a point.
// (An assembly's own sketch feature is asked of the assembly document.)
std::optional<std::array<double, 3>> connectionPointOf(ISwModelDoc* model, LONG type,
                                                       const _bstr_t& identifier) {
  const swPtrC<ISwFeature> feature =
      type == 2 ? answerOf<ISwFeature>(swcom::queryAs<ISwAssemblyDoc>(model), &ISwAssemblyDoc::FeatureByName,
                                       identifier.GetBSTR())
                : answerOf<ISwFeature>(swcom::queryAs<ISwPartDoc>(model), &ISwPartDoc::FeatureByName,
                                       identifier.GetBSTR());
  const swPtrC<IDispatch> specific =
      feature ? answerOf<IDispatch>(feature, &ISwFeature::GetSpecificFeature) : swPtrC<IDispatch>();
  ISwSketch* sketch = nullptr;
  if (specific) (void)specific->QueryInterface(ISwSketch::iid, reinterpret_cast<void**>(&sketch));
  const swPtrC<ISwSketch> held(sketch);
  ISwSketchPoint* point = nullptr;
  if (held) {
    _variant_t entities;
    (void)swcom::call(held, &ISwSketch::GetSketchSegments, &entities.GetVARIANT());
    std::vector<_variant_t> items;
    if (swcom::elementsOf(entities, items) && !items.empty() && unknownOf(items.front()))
      (void)unknownOf(items.front())->QueryInterface(ISwSketchPoint::iid, reinterpret_cast<void**>(&point));
  }
  const swPtrC<ISwSketchPoint> at(point);
  if (!at) {
    mzLogMessage(mzComStringC("No connection point sketch for ") +
                 mzComStringC::fromUtf16(reinterpret_cast<const char16_t*>(identifier.GetBSTR())));
    return std::nullopt;
  }
  std::array<double, 3> p{0, 0, 0};
  (void)swcom::call(at, &ISwSketchPoint::GetX, &p[0]);
  (void)swcom::call(at, &ISwSketchPoint::GetY, &p[1]);
  (void)swcom::call(at, &ISwSketchPoint::GetZ, &p[2]);
  return p;
}

swPtrC<ISwFeatureManager> creationObjectOf(ISwModelDoc* model) {
  const swPtrC<ISwFeatureManager> creation = answerOf<ISwFeatureManager>(model, &ISwModelDoc::FeatureManager);
  if (!creation) _com_issue_error(E_POINTER);
  return creation;
}

// The mate reference of the name on the references (the second may be empty), with zeros for
// every type, alignment and flip; whether SolidWorks made one (the feature is released at once).
bool insertMateReference(ISwModelDoc* model, const _bstr_t& name, IDispatch* first, IDispatch* second) {
  const swPtrC<ISwFeature> made =
      answerOf<ISwFeature>(creationObjectOf(model), &ISwFeatureManager::InsertMateReference, name.GetBSTR(),
                           first, 0L, 0L, VARIANT_FALSE, second, 0L, 0L, VARIANT_FALSE, nullptr);
  return static_cast<bool>(made);
}

swPtrC<ISwSurface> surfaceOf(const swPtrC<ISwFace>& face) {
  const swPtrC<IDispatch> surface = answerOf<IDispatch>(face, &ISwFace::GetSurface);
  return swcom::queryAs<ISwSurface>(surface.get());
}

bool answers(const swPtrC<ISwSurface>& surface, HRESULT (ISwSurface::*test)(VARIANT_BOOL*)) {
  VARIANT_BOOL is = VARIANT_FALSE;
  (void)swcom::call(surface, test, &is);
  return swcom::isTrue(is);
}

// Calls visit with each face of the bodies, in body order and from each body's first face along
// the next-face chain, until visit answers true.
template <class F>
void forEachFace(const std::vector<swPtrC<ISwBody>>& bodies, F&& visit) {
  for (const swPtrC<ISwBody>& body : bodies)
    for (swPtrC<ISwFace> face = answerOf<ISwFace>(body, &ISwBody::GetFirstFace); face;
         face = answerOf<ISwFace>(face, &ISwFace::GetNextFace))
      if (visit(face)) return;
}

// The first face of the document's bodies (kind 0) whose surface answers the test, or empty.
swPtrC<ISwFace> firstFaceWhere(swConnPointPlacer& placer, HRESULT (ISwSurface::*test)(VARIANT_BOOL*)) {
  std::vector<swPtrC<ISwBody>> bodies;
  (void)collectModelBodies(placer, bodies, 0, VARIANT_TRUE);
  swPtrC<ISwFace> found;
  forEachFace(bodies, [&](const swPtrC<ISwFace>& face) {
    if (answers(surfaceOf(face), test)) found = face;
    return static_cast<bool>(found);
  });
  return found;
}

// Gives the face the name through the part document (the answer is not looked at).
void nameFace(ISwModelDoc* model, const swPtrC<ISwFace>& face, const char16_t* name) {
  VARIANT_BOOL done = VARIANT_FALSE;
  (void)swcom::call(swcom::queryAs<ISwPartDoc>(model), &ISwPartDoc::SetEntityName, face.get(),
                    _bstr_t(name).GetBSTR(), &done);
}

// "ZKT_MateRef" on the planar and cylindrical faces, optionally reading their parameters first.
int32_t mateRefOnPlanarAndCylinder(swConnPointPlacer& placer, bool measure) {
  ISwModelDoc* model = placer.model();
  const swPtrC<ISwFace> planar = firstFaceWhere(placer, &ISwSurface::IsPlane);
  const swPtrC<ISwFace> cylinder = firstFaceWhere(placer, &ISwSurface::IsCylinder);
  if (!planar || !cylinder) return 0;
  if (measure) {
    double values[7];
    _variant_t plane, mantle;
    (void)swcom::call(surfaceOf(planar), &ISwSurface::GetPlaneParams, &plane.GetVARIANT());
    swcom::doublesOf(plane, 6, values);
    (void)swcom::call(surfaceOf(cylinder), &ISwSurface::GetCylinderParams, &mantle.GetVARIANT());
    swcom::doublesOf(mantle, 7, values);
  }
  nameFace(model, planar, u"MATEREF_HELPER_PLANAR");
  nameFace(model, cylinder, u"MATEREF_HELPER_CYL");
  return insertMateReference(model, _bstr_t(u"ZKT_MateRef"), planar.get(), cylinder.get()) ? 1 : 0;
}

// A circular edge of the document's bodies with its circle: centre 0-2, axis 3-5.
struct circleS {
  swPtrC<ISwEdge> edge;
  double c[6];
};

// The circular edges of the document's bodies (kind 0, flag true) in body, face and edge order
// (an edge once per face that meets it). An empty edge or curve raises E_POINTER.
std::vector<circleS> circlesOf(swConnPointPlacer& placer);

// The mate reference of the identifier on the first of the circles whose plane holds the
// identifier's sketch point, read once at the first circle; 1 when it was made.
int32_t mateRefOnFirstCircle(swConnPointPlacer& placer, const std::vector<circleS>& circles,
                             const _bstr_t& identifier) {
  if (circles.empty()) return 0;
  ISwModelDoc* model = placer.model();
  LONG type = 0;
  (void)swcom::call(model, &ISwModelDoc::GetType, &type);
  const std::optional<std::array<double, 3>> point = connectionPointOf(model, type, identifier);
  if (!point) return 0;
  const std::array<double, 3>& x = *point;
  for (const circleS& circle : circles) {
    const double* p = circle.c;
    if (std::fabs((x[0] - p[0]) * p[3] + (x[1] - p[1]) * p[4] + (x[2] - p[2]) * p[5]) < kOnPlane)
      return insertMateReference(model, identifier, circle.edge.get(), nullptr) ? 1 : 0;
  }
  return 0;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

swConnPointPlacer::swConnPointPlacer(swPtrC<ISwModelDoc>& model, const m3dDocumentC& neutral)
    : modelDoc(&model), document(neutral) {}

ISwModelDoc* swConnPointPlacer::model() const {
  ISwModelDoc* model = modelDoc ? modelDoc->get() : nullptr;
  if (!model) _com_issue_error(E_POINTER);
  return model;
}

int32_t collectModelBodies(swConnPointPlacer& placer, std::vector<swPtrC<ISwBody>>& bodies, LONG kind,
                           VARIANT_BOOL flag) {
  ISwModelDoc* model = placer.model();
  LONG type = 0;
  (void)swcom::call(model, &ISwModelDoc::GetType, &type);
  if (type == 1) {
    _variant_t answer;
    (void)swcom::call(swcom::queryAs<ISwPartDoc>(model), &ISwPartDoc::GetBodies, kind, flag,
                      &answer.GetVARIANT());
    bodies = objectsAs<ISwBody>(answer);
  } else if (type == 2) {
    const swPtrC<ISwConfiguration> configuration =
        answerOf<ISwConfiguration>(model, &ISwModelDoc::GetActiveConfiguration);
    const swPtrC<ISwComponent> root =
        answerOf<ISwComponent>(configuration, &ISwConfiguration::GetRootComponent);
    _variant_t children;
    (void)swcom::call(root, &ISwComponent::GetChildren, &children.GetVARIANT());
    bodies.clear();
    for (const swPtrC<ISwComponent>& component : objectsAs<ISwComponent>(children)) {
      _variant_t answer;
      (void)swcom::call(component, &ISwComponent::GetBodies2, kind, &answer.GetVARIANT());
      for (swPtrC<ISwBody>& body : objectsAs<ISwBody>(answer)) bodies.push_back(std::move(body));
    }
  }
  return static_cast<int32_t>(bodies.size());
}

namespace {

std::vector<circleS> circlesOf(swConnPointPlacer& placer) {
  std::vector<swPtrC<ISwBody>> bodies;
  (void)collectModelBodies(placer, bodies, 0, VARIANT_TRUE);
  std::vector<circleS> circles;
  forEachFace(bodies, [&](const swPtrC<ISwFace>& face) {
    _variant_t edges;
    (void)swcom::call(face, &ISwFace::GetEdges, &edges.GetVARIANT());
    for (const swPtrC<ISwEdge>& edge : objectsAs<ISwEdge>(edges)) {
      const swPtrC<ISwCurve> curve = answerOf<ISwCurve>(edge, &ISwEdge::GetCurve);
      if (!curve) _com_issue_error(E_POINTER);
      VARIANT_BOOL circle = VARIANT_FALSE;
      (void)swcom::call(curve, &ISwCurve::IsCircle, &circle);
      if (!swcom::isTrue(circle)) continue;
      _variant_t answer;
      (void)swcom::call(curve, &ISwCurve::GetCircleParams, &answer.GetVARIANT());
      circleS made{edge, {}};
      swcom::doublesOf(answer, 6, made.c);
      circles.push_back(std::move(made));
    }
    return false;
  });
  return circles;
}

}  // namespace

int32_t createMateRefAtConnectionPoint(swConnPointPlacer& placer, const matrixC4x4<double>&,
                                       const _bstr_t& identifier) {
  return mateRefOnFirstCircle(placer, circlesOf(placer), identifier);
}

int32_t createConnectionPointMateRefs(swConnPointPlacer& placer, const matrixC4x4<double>&) {
  const metaObjectC tree = classificationTree(placer.document);
  if (!tree.isValidObj()) return 0;
  const mDocClassifyInfoC zkt =
      mDocClassifyListC(tree.getThis(), false).getClassificationByName(mzComStringC("zkt"));
  if (!zkt.isValidObj()) return 0;
  const mDocClassifyIdInfoListT entries = zkt.getClassesByClassId(mzComStringC("ZKT_CP_PLACE_PA"));
  // The document's circles are read once for all identifiers (the mate references made on the
  // way change no body), at the first identifier.
  std::optional<std::vector<circleS>> circles;
  for (uint32_t k = 0; k < entries.count(); ++k) {
    const std::optional<mzComStringC> identifier =
        identifierOf(entries[k].getVarValue(mzComStringC("ZKT_3DID"), mzComStringC(" ")));
    if (!identifier) continue;
    if (!circles) circles = circlesOf(placer);
    (void)mateRefOnFirstCircle(placer, *circles, _bstr_t(identifier->toUtf16().c_str()));
  }
  return entries.count() > 0 ? 1 : 0;
}

void swPartC::processSurfaceBodyFolder() {
  const matrixC4x4<double> identity = matrixC4x4<double>::identity();
  swConnPointPlacer placer(modelDoc, m3dDocumentC(getThis(), false));
  // The pass never answers -1, so the auxiliary body (buildConnectionPointAuxBody) is not built
  // from here.
  (void)createConnectionPointMateRefs(placer, identity);
}

void placeConnectionPointsIdentity(swAssemblyC& assembly) {
  const matrixC4x4<double> identity = matrixC4x4<double>::identity();
  swConnPointPlacer placer(assembly.modelDoc, m3dDocumentC(assembly.getThis(), false));
  (void)createConnectionPointMateRefs(placer, identity);
}

// The measures, chosen here since the callers leave them open: of the box's two corners, the one
// on the side the direction flag names (the larger (p - o) . z for a flag of 0 or more, the
// smaller otherwise) gives the length |(p - o) . z|; the radius extent is the larger in-plane
// distance from the origin to the two corners projected onto the frame's plane.
int32_t buildConnectionPointAuxBody(swConnPointPlacer& placer, const swPlaneEntry& plane,
                                    const matrixC4x4<double>& frame) {
  ISwModelDoc* model = placer.model();
  LONG type = 0;
  (void)swcom::call(model, &ISwModelDoc::GetType, &type);
  _variant_t box;
  if (type == 1) {
    (void)swcom::call(swcom::queryAs<ISwPartDoc>(model), &ISwPartDoc::GetPartBox, VARIANT_TRUE,
                      &box.GetVARIANT());
  } else if (type == 2) {
    (void)swcom::call(swcom::queryAs<ISwAssemblyDoc>(model), &ISwAssemblyDoc::GetBox, 0L, &box.GetVARIANT());
  } else {
    return 0;
  }
  double corners[6];
  swcom::doublesOf(box, 6, corners);
  const double z[3] = {frame.at(2, 0), frame.at(2, 1), frame.at(2, 2)};
  const double o[3] = {frame.at(3, 0), frame.at(3, 1), frame.at(3, 2)};
  double along[2], inPlane[2];
  for (int32_t c = 0; c < 2; ++c) {
    const double d[3] = {corners[3 * c] - o[0], corners[3 * c + 1] - o[1], corners[3 * c + 2] - o[2]};
    along[c] = dot(d, z);
    const double q[3] = {d[0] - along[c] * z[0], d[1] - along[c] * z[1], d[2] - along[c] * z[2]};
    inPlane[c] = std::sqrt(dot(q, q));
  }
  const int32_t side = placer.direction >= 0 ? (along[1] > along[0] ? 1 : 0) : (along[1] < along[0] ? 1 : 0);
  double depth = kHalf * std::fabs(along[side]);
  if (depth < kZero) depth = kZeroExtent;
  double extent = std::max(inPlane[0], inPlane[1]);
  if (extent < kZero) extent = kZeroExtent;
  const double radius = kRadiusFactor * extent;

  VARIANT_BOOL done = VARIANT_FALSE;
  (void)swcom::call(model, &ISwModelDoc::SelectByName, plane.name.GetBSTR(), _bstr_t(u"PLANE").GetBSTR(), 0.0,
                    0.0, 0.0, &done);
  (void)swcom::call(model, &ISwModelDoc::SketchEditingSwitch, VARIANT_TRUE);
  ISwSketchSegment* segment = nullptr;
  (void)swcom::call(model, &ISwModelDoc::CreateSketchCircle, 0.0, 0.0, 0.0, radius, &segment);
  const swPtrC<ISwSketchSegment> circle(segment);
  (void)swcom::call(model, &ISwModelDoc::SketchEditingSwitch, VARIANT_TRUE);
  _bstr_t sketchName;
  swPtrC<ISwFeature> sketch;
  (void)findLastFeatureOfType(sketchName, model, _bstr_t(u"ProfileFeature"), sketch);
  (void)swcom::call(model, &ISwModelDoc::SelectByName, sketchName.GetBSTR(), _bstr_t(u"SKETCH").GetBSTR(),
                    0.0, 0.0, 0.0, &done);
  // The boss as the extrusion of a body with one depth in one direction, merged, without draft.
  const swPtrC<ISwFeature> boss = answerOf<ISwFeature>(
      creationObjectOf(model), &ISwFeatureManager::FeatureExtrusion, VARIANT_TRUE, VARIANT_FALSE,
      VARIANT_FALSE, 0L, 0L, depth, depth, VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE, VARIANT_TRUE, 0.0, 0.0,
      VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE, VARIANT_TRUE);
  if (!boss) _com_issue_error(E_POINTER);
  // The walk over the new feature's faces: it stops at the first face whose nearest point to the
  // origin lies farther than 1e-8 from it.
  _variant_t faces;
  (void)swcom::call(boss, &ISwFeature::GetFaces, &faces.GetVARIANT());
  for (const swPtrC<ISwFace>& face : objectsAs<ISwFace>(faces)) {
    _variant_t nearest;
    (void)swcom::call(face, &ISwFace::GetClosestPointOn, 0.0, 0.0, 0.0, &nearest.GetVARIANT());
    double p[3];
    swcom::doublesOf(nearest, 3, p);
    if (std::sqrt(dot(p, p)) > kAtOrigin) break;
  }
  (void)swcom::call(boss, &ISwFeature::FeatureCall966, 1L, VARIANT_TRUE);
  return createMateRefFromAuxFaces(placer);
}

int32_t createMateRefFromAuxFaces(swConnPointPlacer& placer) {
  return mateRefOnPlanarAndCylinder(placer, false);
}

int32_t createMateRefFromMeasuredAuxFaces(swConnPointPlacer& placer) {
  return mateRefOnPlanarAndCylinder(placer, true);
}

int32_t createMateRefFromConicAuxFaces(swConnPointPlacer& placer) {
  ISwModelDoc* model = placer.model();
  const swPtrC<ISwFace> cone = firstFaceWhere(placer, &ISwSurface::IsCone);
  if (!cone) return 0;
  nameFace(model, cone, u"MATEREF_HELPER_CONIC");
  return insertMateReference(model, _bstr_t(u"ZKT_MateRef"), cone.get(), nullptr) ? 1 : 0;
}
