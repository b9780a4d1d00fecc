/*
 * Turns SolidWorks selections, faces, edges and mate references into placement matrices, and
 * searches assembly components for matching faces and edges. A selection is read by
 * readSelectedObject, gathered into records by collectSelectionsOfType and turned into a matrix by
 * placementFromSelection, which hands faces and edges to facePlacementMatrix and
 * edgePlacementMatrix. Geometry read from a component's bodies is in that component's space, while
 * picked points are in assembly space, so the functions convert with componentTransform or its
 * inverse before comparing. Nothing is kept between calls; results go out through return values
 * and reference parameters.
 */
#include "solidworks/swPlacement.h"

#include <cmath>
#include <vector>

#include "solidworks/swComponentOps.h"
#include "solidworks/swGeometry.h"

namespace {

using swcom::swPtrC;
using pointT = vectorC3d<double>;
using matrixT = matrixC4x4<double>;

// A selection type of SolidWorks as this link treats it.
enum : int32_t {
  // The values are compared with what GetSelectedObjectType answers, so they must stay as they
  // are. The two sketch point types are handled alike.
  edgeType = 1,
  faceType = 2,
  vertexType = 3,
  planeType = 4,
  sketchPointType = 11,
  sketchPointType2 = 25
};

// count doubles of an answer that the call writes into a VARIANT.
template <class I, class... P, class... A>
void readDoubles(I* object, HRESULT (I::*method)(P...), int32_t count, double* values, A&&... arguments) {
  // The VARIANT is passed last, after the forwarded arguments, so this suits methods whose answer
  // is their final parameter. The buffer at values must have room for count doubles.
  _variant_t answer;
  (void)swcom::call(object, method, std::forward<A>(arguments)..., &answer.GetVARIANT());
  swcom::doublesOf(answer, count, values);
}

// The object's IDispatch (a reference of its own); empty for none.
QuilCadWin::dispPtrT dispatchOf(IUnknown* object) {
  IDispatch* held = nullptr;
  if (object) (void)object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&held));
  return QuilCadWin::dispPtrT(held);
}

bool isTrueAnswer(VARIANT_BOOL answer) { return swcom::isTrue(answer); }

template <class I>
bool asks(I* object, HRESULT (I::*test)(VARIANT_BOOL*)) {
  VARIANT_BOOL answer = VARIANT_FALSE;
  (void)swcom::call(object, test, &answer);
  return isTrueAnswer(answer);
}

swPtrC<ISwSurface> surfaceOf(ISwFace* face) {
  IDispatch* answer = nullptr;
  (void)swcom::call(face, &ISwFace::GetSurface, &answer);
  const swPtrC<IDispatch> held(answer);
  // The surface arrives as a plain IDispatch; the queried interface has its own reference and
  // outlives held.
  return swcom::queryAs<ISwSurface>(held.get());
}

swPtrC<ISwCurve> curveOf(ISwEdge* edge) {
  ISwCurve* curve = nullptr;
  (void)swcom::call(edge, &ISwEdge::GetCurve, &curve);
  return swPtrC<ISwCurve>(curve);
}

// The circle parameters of a circular curve: centre 0-2, axis 3-5, radius 6.
void circleParameters(ISwCurve* curve, double (&values)[7]) {
  readDoubles(curve, &ISwCurve::GetCircleParams, 7, values);
}

template <class I>
std::vector<swPtrC<I>> objectsAs(const VARIANT& array) {
  std::vector<swPtrC<I>> out;
  for (const swPtrC<IDispatch>& object : swcom::arrayObjects(array))
    if (object) out.push_back(swcom::queryAs<I>(object.get()));
  return out;
}

std::vector<swPtrC<ISwEdge>> edgesOf(ISwFace* face) {
  _variant_t edges;
  (void)swcom::call(face, &ISwFace::GetEdges, &edges.GetVARIANT());
  return objectsAs<ISwEdge>(edges);
}

std::vector<swPtrC<ISwBody>> bodiesOf(ISwComponent* component) {
  _variant_t bodies;
  (void)swcom::call(component, &ISwComponent::GetBodies2, 0L, &bodies.GetVARIANT());
  return objectsAs<ISwBody>(bodies);
}

// Each face of the bodies, in body and face order, until visit answers true; that face, or empty.
template <class Visit>
swPtrC<ISwFace> firstFace(const std::vector<swPtrC<ISwBody>>& bodies, Visit&& visit) {
  for (const swPtrC<ISwBody>& body : bodies) {
    ISwFace* first = nullptr;
    (void)swcom::call(body, &ISwBody::GetFirstFace, &first);
    for (swPtrC<ISwFace> face(first); face;) {
      if (visit(face)) return face;
      ISwFace* next = nullptr;
      (void)swcom::call(face, &ISwFace::GetNextFace, &next);
      // The next face is asked of the current one, so face is replaced after the answer has
      // arrived and not before.
      face = swPtrC<ISwFace>(next);
    }
  }
  return swPtrC<ISwFace>();
}

bool isPlanar(ISwFace* face) { return asks(surfaceOf(face).get(), &ISwSurface::IsPlane); }

// The face's point nearest to the point, within 1e-8 of it in each coordinate.
bool faceHolds(ISwFace* face, const pointT& point) {
  // The point must be in the face's own space. A point 1e-7 above the face has its nearest point
  // 1e-7 away and fails, so this is stricter than the 1e-6 distance test in
  // findComponentWithFaceAtPoint.
  double nearest[3];
  readDoubles(face, &ISwFace::GetClosestPointOn, 3, nearest, point.x, point.y, point.z);
  return isSamePoint3d(pointT(nearest[0], nearest[1], nearest[2]), point, 1e-8);
}

swPtrC<ISwComponent> rootComponentOf(ISwModelDoc* document) {
  ISwConfiguration* configuration = nullptr;
  (void)swcom::call(document, &ISwModelDoc::GetActiveConfiguration, &configuration);
  const swPtrC<ISwConfiguration> held(configuration);
  ISwComponent* root = nullptr;
  (void)swcom::call(held, &ISwConfiguration::GetRootComponent, &root);
  return swPtrC<ISwComponent>(root);
}

std::vector<swPtrC<ISwComponent>> childrenOf(ISwComponent* component) {
  _variant_t children;
  (void)swcom::call(component, &ISwComponent::GetChildren, &children.GetVARIANT());
  return objectsAs<ISwComponent>(children);
}

// Whether the component shows a part (document type 1).
bool showsPart(ISwComponent* component) {
  ISwModelDoc* document = nullptr;
  (void)swcom::call(component, &ISwComponent::GetModelDoc, &document);
  const swPtrC<ISwModelDoc> held(document);
  // A component that gives no document counts as not showing a part, so the searches that ask this
  // pass over it.
  if (!held) return false;
  LONG type = 0;
  (void)swcom::call(held, &ISwModelDoc::GetType, &type);
  return type == 1;
}

matrixT frameMatrix(const planeFrame& frame, const pointT& origin) {
  matrixT result = matrixT::identity();
  // Axes fill the rows and the origin the translation, the same layout that transformPoint and
  // setTranslation work with elsewhere here.
  result.setRow(0, frame.xAxis);
  result.setRow(1, frame.yAxis);
  result.setRow(2, frame.zAxis);
  result.setTranslation(origin);
  return result;
}

swPtrC<IUnknown> identityOf(IUnknown* object) {
  IUnknown* held = nullptr;
  // COM promises one fixed pointer per object for IUnknown alone; pointers to other interfaces of
  // the same object may differ, so identity is compared through this one.
  if (object) (void)object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&held));
  return swPtrC<IUnknown>(held);
}

// A component's full name, empty for none.
std::u16string nameOf(ISwComponent* component) {
  if (!component) return u"";
  BSTR name = nullptr;
  (void)swcom::call(component, &ISwComponent::GetName2, &name);
  const _bstr_t held(name, false);
  return held.length() ? std::u16string(held.GetBSTR(), held.length()) : u"";
}

// visit(index) for each index (from 1) of the selection whose selection type is the type.
template <class Visit>
void forEachSelectionOfType(ISwSelectionManager* selection, int32_t type, Visit&& visit) {
  // The count is read once before the loop, so visit must not change the selection.
  LONG count = 0;
  (void)swcom::call(selection, &ISwSelectionManager::GetSelectedObjectCount, &count);
  for (LONG index = 1; index <= count; ++index) {
    LONG selectedType = 0;
    (void)swcom::call(selection, &ISwSelectionManager::GetSelectedObjectType, index, &selectedType);
    if (selectedType == type) visit(index);
  }
}

// The ray hits of collectRayHits, with the test whether an entity is excluded.
template <class Excluded>
int32_t collectHits(ISwModelDoc* document, const pageMemC<swPtrC<ISwComponent>, 8>& components,
                    ISwSelectionManager* selection, const pointT& point, const pointT& direction,
                    double radius, int32_t type, Excluded&& excluded, pageMemC<raySelectionRecord, 8>& hits) {
  VARIANT_BOOL selected = VARIANT_FALSE;
  (void)swcom::call(document, &ISwModelDoc::SelectByRay2, point.x, point.y, point.z, direction.x, direction.y,
                    direction.z, radius, static_cast<LONG>(type), 0L, &selected);
  // hits is not emptied first, so the answer is the list's total, including records from earlier
  // calls, and not the number this ray added.
  if (!isTrueAnswer(selected)) return static_cast<int32_t>(hits.count());
  forEachSelectionOfType(selection, type, [&](LONG index) {
    IDispatch* object = nullptr;
    (void)swcom::call(selection, &ISwSelectionManager::GetSelectedObject, index, &object);
    const swPtrC<IDispatch> entity(object);
    if (excluded(entity.get())) return;
    ISwComponent* owner = nullptr;
    (void)swcom::call(selection, &ISwSelectionManager::GetSelectedObjectsComponent, index, &owner);
    const swPtrC<ISwComponent> component(owner);
    const std::u16string name = nameOf(component.get());
    bool listed = false;
    // Components are compared by full name, so two different pointers to one component still
    // match. A hit in a listed component is dropped.
    for (uint32_t k = 0; k < components.count() && !listed; ++k) listed = nameOf(components[k].get()) == name;
    if (listed) return;
    double at[3];
    readDoubles(selection, &ISwSelectionManager::GetSelectionPoint, 3, at, index);
    // The record is appended after the selection point has been read, so a read that raises leaves
    // no half-filled record.
    raySelectionRecord& hit = swcom::appendRecord(hits);
    hit.entity = entity;
    hit.component = component ? dispatchOf(component.get()) : QuilCadWin::dispPtrT();
    hit.point = {at[0], at[1], at[2]};
  });
  return static_cast<int32_t>(hits.count());
}

}  // namespace

// The matrix leads from the component's own space to the assembly's; searches that bring an
// assembly point or direction into the component use invertRigid on it.
matrixT componentTransform(ISwComponent* component) {
  VARIANT transform;
  VariantInit(&transform);
  (void)swcom::call(component, &ISwComponent::GetTransform, &transform);
  matrixT matrix = matrixT::identity();
  swTransformToMatrix(matrix, transform);
  return matrix;
}

// ---- surfaces, edges and faces ----

int32_t surfaceAxis(ISwSurface* surface, pointT& point, pointT& direction) {
  double values[6];
  if (asks(surface, &ISwSurface::IsPlane)) {
    readDoubles(surface, &ISwSurface::GetPlaneParams, 6, values);
    // The two surface kinds order their values differently: a plane gives the normal in 0-2 and
    // the point in 3-5, a cylinder the axis point in 0-2 and the direction in 3-5. Any other
    // surface answers 0 and leaves both parameters as they were.
    point = {values[3], values[4], values[5]};
    direction = {values[0], values[1], values[2]};
    return 1;
  }
  if (asks(surface, &ISwSurface::IsCylinder)) {
    readDoubles(surface, &ISwSurface::GetCylinderParams, 6, values);
    point = {values[0], values[1], values[2]};
    direction = pointT(values[3], values[4], values[5]).normalized();
    return 1;
  }
  return 0;
}

int32_t faceAxis(ISwFace* face, pointT& point, pointT& direction) {
  const int32_t found = surfaceAxis(surfaceOf(face).get(), point, direction);
  // A face can run against its surface, and then (0, 0, 1) becomes (0, 0, -1). This also happens
  // when no axis was found, so a caller that ignores the answer should pass in a zero direction,
  // which stays zero.
  if (asks(face, &ISwFace::GetSenseReversed)) direction = pointT() - direction;
  return found;
}

// The curve must already have answered IsCircle; no test is made here.
pointT circleCentre(ISwCurve* curve) {
  double values[7];
  circleParameters(curve, values);
  return {values[0], values[1], values[2]};
}

double circularEdgeDiameter(ISwEdge* edge) {
  const swPtrC<ISwCurve> curve = curveOf(edge);
  // -1 marks an edge without a circle, which no real diameter can equal. For a circle of radius
  // 0.005 the answer is 0.01, in the unit SolidWorks gives.
  if (!curve || !asks(curve.get(), &ISwCurve::IsCircle)) return -1;
  double values[7];
  circleParameters(curve.get(), values);
  return 2 * values[6];
}

int32_t documentHasComponents(ISwModelDoc* document) {
  const swPtrC<ISwComponent> root = rootComponentOf(document);
  if (!root) return 0;
  LONG count = 0;
  (void)swcom::call(root, &ISwComponent::GetChildrenCount, &count);
  return count > 0 ? 1 : 0;
}

// The first two circular edges count and the rest are not looked at. With a single circle the
// answer is 0, yet first has already been written, so callers must check the answer before using
// either point.
int32_t faceCircleCentres(ISwFace* face, pointT& first, pointT& second) {
  int32_t found = 0;
  for (const swPtrC<ISwEdge>& edge : edgesOf(face)) {
    const swPtrC<ISwCurve> curve = curveOf(edge.get());
    if (!curve || !asks(curve.get(), &ISwCurve::IsCircle)) continue;
    (found == 0 ? first : second) = circleCentre(curve.get());
    if (++found == 2) return 1;
  }
  return 0;
}

pointT projectOntoFaceCircleAxis(ISwFace* face, const pointT& point, const matrixT& matrix) {
  pointT first, second;
  // With fewer than two circular edges there is no axis to project on, and the answer is the zero
  // point. Otherwise the centres are carried through matrix, so point must be in the space matrix
  // leads to.
  if (!faceCircleCentres(face, first, second)) return pointT();
  pointT foot;
  projectPointOnLine(foot, point, matrix.transformPoint(first), matrix.transformPoint(second));
  return foot;
}

matrixT facePlacementMatrix(ISwFace* face, pointT& position, const matrixT& matrix, double factor) {
  // On a cylinder the picked point lies on the skin, so position is moved to the axis first. The
  // caller sees the moved position, because it is a reference.
  if (asks(surfaceOf(face).get(), &ISwSurface::IsCylinder))
    position = projectOntoFaceCircleAxis(face, position, matrix);
  pointT point, direction;
  (void)faceAxis(face, point, direction);
  // vectorFromOrigin is used in place of transformPoint because a direction must not pick up the
  // translation. A factor of -1 turns it round, so that the placed part faces the face instead of
  // pointing the same way.
  const pointT turned = vectorFromOrigin(matrix, direction).scaled(factor);
  pointT origin;
  planeFrame frame;
  rotationBetweenDirections(point, turned, origin, frame, 1e-8);
  // The origin filled in above is not used; the matrix takes the axes from frame and its
  // translation from position.
  return frameMatrix(frame, position);
}

matrixT edgePlacementMatrix(ISwEdge* edge, pointT& position, const matrixT& matrix, swPtrC<ISwFace>& face) {
  // Emptied first, so that the early return does not leave the caller with a face from before.
  face.reset();
  ISwFace* faces[2] = {nullptr, nullptr};
  const HRESULT status = swcom::call(edge, &ISwEdge::GetTwoAdjacentFaces, &faces[0], &faces[1]);
  const swPtrC<ISwFace> held[2] = {swPtrC<ISwFace>(faces[0]), swPtrC<ISwFace>(faces[1])};
  matrixT result = matrixT::identity();
  // Both neighbouring faces are needed. An edge with one face gives the identity and leaves
  // position unchanged.
  if (status != S_OK || !held[0] || !held[1]) return result;
  // The outer loop goes over the tests and the inner one over the faces, so a plane wins whichever
  // side it is on: for a cylinder and then a plane, the first round already takes the plane. With
  // neither kind, face stays empty.
  for (HRESULT (ISwSurface::*test)(VARIANT_BOOL*) : {&ISwSurface::IsPlane, &ISwSurface::IsCylinder}) {
    for (const swPtrC<ISwFace>& candidate : held)
      if (!face && asks(surfaceOf(candidate.get()).get(), test)) face = candidate;
  }
  if (face) result = facePlacementMatrix(face.get(), position, matrix, -1);
  const swPtrC<ISwCurve> curve = curveOf(edge);
  // Has to follow the face placement, because the circle's centre replaces the translation set
  // there. It also applies when no suitable face was found, and then the rotation stays the
  // identity.
  if (curve && asks(curve.get(), &ISwCurve::IsCircle)) {
    position = matrix.transformPoint(circleCentre(curve.get()));
    result.setTranslation(position);
  }
  return result;
}

int32_t entityOffsetFromFacePlane(ISwFace* face, const matrixT& matrix, IDispatch* entity,
                                  const matrixT& entityMatrix, int32_t kind, double& value) {
  pointT c, n;
  (void)faceAxis(face, c, n);
  c = matrix.transformPoint(c);
  n = vectorFromOrigin(matrix, n);
  // For a kind other than face or edge both points stay at zero, so the origin of the entity's
  // space is what gets measured.
  pointT points[2];
  if (kind == faceType) {
    double values[6];
    readDoubles(swcom::queryAs<ISwFace>(entity).get(), &ISwFace::GetTwoPoints, 6, values);
    points[0] = {values[0], values[1], values[2]};
    points[1] = {values[3], values[4], values[5]};
  } else if (kind == edgeType) {
    const swPtrC<ISwCurve> curve = curveOf(swcom::queryAs<ISwEdge>(entity).get());
    // An edge is sampled at the two ends of its curve's parameter range; on a closed curve these
    // fall together.
    double ends[2] = {0, 0};
    VARIANT_BOOL closed = VARIANT_FALSE, periodic = VARIANT_FALSE;
    (void)swcom::call(curve, &ISwCurve::GetEndParams, &ends[0], &ends[1], &closed, &periodic);
    for (int32_t k = 0; k < 2; ++k) {
      double at[3];
      readDoubles(curve.get(), &ISwCurve::Evaluate, 3, at, ends[k]);
      points[k] = {at[0], at[1], at[2]};
    }
  }
  // The larger of the two distances counts, whichever side of the plane it is on, so both points
  // must lie on the plane for the entity to count as on it.
  double largest = 0;
  for (const pointT& p : points)
    largest = std::fmax(largest, std::fabs((entityMatrix.transformPoint(p) - c).dot(n)));
  // SolidWorks works in metres, so the factor gives millimetres. A distance of 0.005 becomes 5 and
  // answers 1; 0.00000002 becomes 0.00002, below the limit, and answers 0. value is set in both
  // cases.
  value = 1000 * largest;
  return value >= 0.0001 ? 1 : 0;
}

matrixT mateReferencePlacementMatrix(ISwMateReference* reference, pointT& position, const pointT& direction,
                                     const matrixT& matrix) {
  LONG kind = 0;
  IDispatch* answer = nullptr;
  (void)swcom::call(reference, &ISwMateReference::GetReferenceEntity, 0L, &kind, &answer);
  const swPtrC<IDispatch> entity(answer);
  if (kind == faceType) {
    const swPtrC<ISwFace> face = swcom::queryAs<ISwFace>(entity.get());
    pointT point, own;
    (void)faceAxis(face.get(), point, own);
    // The factor makes the result point against direction: with direction (0, 0, 1), a normal of
    // (0, 0, 1) has product 1 and is turned by -1, while (0, 0, -1) has product -1 and is kept.
    // The normal is compared before matrix is applied, so direction must be in the face's space.
    return facePlacementMatrix(face.get(), position, matrix, own.dot(direction) < 0.0001 ? 1 : -1);
  }
  double values[9];
  readDoubles(swcom::queryAs<ISwReferenceEntity>(entity.get()).get(), &ISwReferenceEntity::GetRefParameters,
              9, values);
  // These six values are the X and Y axes, and Z follows from them: (1, 0, 0) cross (0, 1, 0) is
  // (0, 0, 1). The reference point in values 0-2 is not used, since position supplies the
  // translation.
  const pointT first(values[3], values[4], values[5]), second(values[6], values[7], values[8]);
  matrixT result = matrixT::identity();
  result.setRow(0, first);
  result.setRow(1, second);
  result.setRow(2, first.cross(second));
  result.setTranslation(position);
  return result;
}

// ---- searches through assembly components ----

int32_t findFaceAtPointInComponents(ISwModelDoc* assembly, ISwComponent* component, const pointT& point,
                                    swPtrC<ISwFace>& face) {
  // Without a component the first-level children are tried in order. The search does not go
  // deeper, because a call with a component looks at that component's bodies alone.
  if (!component) {
    for (const swPtrC<ISwComponent>& child : childrenOf(rootComponentOf(assembly).get()))
      if (findFaceAtPointInComponents(assembly, child.get(), point, face)) return 1;
    return 0;
  }
  const swPtrC<ISwFace> found = firstFace(bodiesOf(component), [&](const swPtrC<ISwFace>& candidate) {
    if (!isPlanar(candidate.get())) return false;
    // point is in assembly space and the face in component space, so the inverse transform is
    // applied before the test.
    return faceHolds(candidate.get(), componentTransform(component).invertRigid().transformPoint(point));
  });
  if (!found) return 0;
  face = found;
  return 1;
}

int32_t readSelectedObject(ISwSelectionManager* selection, int32_t index, int32_t flag, int32_t type,
                           swPtrC<IDispatch>& object, swPtrC<ISwComponent>& component, pointT& point,
                           matrixT& matrix) {
  IDispatch* selected = nullptr;
  (void)swcom::call(selection, &ISwSelectionManager::GetSelectedObject, static_cast<LONG>(index), &selected);
  object = swPtrC<IDispatch>(selected);
  ISwComponent* owner = nullptr;
  (void)swcom::call(selection, &ISwSelectionManager::GetSelectedObjectsComponent, static_cast<LONG>(index),
                    &owner);
  component = swPtrC<ISwComponent>(owner);
  double at[3];
  readDoubles(selection, &ISwSelectionManager::GetSelectionPoint, 3, at, static_cast<LONG>(index));
  point = {at[0], at[1], at[2]};
  // Identity unless flag is set and there is a component. In that case the rotation is the
  // component's, but the translation is the picked point and not the component's origin.
  matrix = matrixT::identity();
  if (flag && component) {
    matrix = componentTransform(component.get());
    matrix.setTranslation(point);
  }
  LONG answer = 0;
  (void)swcom::call(selection, &ISwSelectionManager::GetSelectedObjectType, static_cast<LONG>(index),
                    &answer);
  // A caller that asks for edges gets 0 for one that is not circular. The reference parameters
  // have been filled by then, so they hold the selection even when the answer is 0.
  if (type == edgeType) {
    ISwEdge* edge = nullptr;
    if (!object || FAILED(object->QueryInterface(ISwEdge::iid, reinterpret_cast<void**>(&edge))) || !edge)
      return 0;
    // The temporary pointer keeps the edge until the curve has been read and then releases it.
    const swPtrC<ISwCurve> curve = curveOf(swPtrC<ISwEdge>(edge).get());
    if (!curve || !asks(curve.get(), &ISwCurve::IsCircle)) return 0;
  }
  return static_cast<int32_t>(answer);
}

void findCircularEdgeInComponent(swPtrC<ISwEdge>& edge, ISwComponent* component, const pointT& direction) {
  edge.reset();
  // The direction is brought into component space once, so the edges can be compared without
  // transforming each circle.
  const pointT along = vectorFromOrigin(componentTransform(component).invertRigid(), direction);
  if (!showsPart(component)) return;
  for (const swPtrC<ISwBody>& body : bodiesOf(component)) {
    _variant_t edges;
    (void)swcom::call(body, &ISwBody::GetEdges, &edges.GetVARIANT());
    for (const swPtrC<ISwEdge>& candidate : objectsAs<ISwEdge>(edges)) {
      const swPtrC<ISwCurve> curve = curveOf(candidate.get());
      if (!curve || !asks(curve.get(), &ISwCurve::IsCircle)) continue;
      double values[7];
      circleParameters(curve.get(), values);
      // The absolute value accepts a circle axis pointing either way, and 0.9999 allows about 0.8
      // degrees. along is not normalized, so direction must have unit length: with length 2, an
      // axis 60 degrees off would give 1.0 and pass.
      if (std::fabs(pointT(values[3], values[4], values[5]).normalized().dot(along)) > 0.9999) {
        edge = candidate;
        return;
      }
    }
  }
}

void findComponentWithFaceAtPoint(ISwModelDoc* assembly, swPtrC<ISwComponent>& component,
                                  const pointT& point) {
  component.reset();
  for (const swPtrC<ISwComponent>& child : childrenOf(rootComponentOf(assembly).get())) {
    if (!showsPart(child.get())) continue;
    const matrixT transform = componentTransform(child.get());
    const swPtrC<ISwFace> found = firstFace(bodiesOf(child.get()), [&](const swPtrC<ISwFace>& face) {
      const swPtrC<ISwSurface> surface = surfaceOf(face.get());
      if (!asks(surface.get(), &ISwSurface::IsPlane)) return false;
      double values[6];
      readDoubles(surface.get(), &ISwSurface::GetPlaneParams, 6, values);
      const pointT at = transform.transformPoint(pointT(values[3], values[4], values[5]));
      const pointT normal = vectorFromOrigin(transform, pointT(values[0], values[1], values[2])).normalized();
      // Measures the distance to the unbounded plane, not to the face. Point (1, 1, 2) matches a
      // face at (0, 0, 2) with normal (0, 0, 1) even where the face itself ends sooner, and the
      // first component with such a face is taken.
      return std::fabs((point - at).dot(normal)) < 1e-6;
    });
    if (found) {
      component = child;
      return;
    }
  }
}

// ---- selections and placement from a selection ----

int32_t collectRayHits(ISwModelDoc* document, const pageMemC<swPtrC<ISwComponent>, 8>& components,
                       ISwSelectionManager* selection, const pointT& point, const pointT& direction,
                       double radius, int32_t type, const pageMemC<swPtrC<IDispatch>, 8>& excluded,
                       pageMemC<raySelectionRecord, 8>& hits) {
  return collectHits(
      document, components, selection, point, direction, radius, type,
      [&](IDispatch* entity) { return listContainsObject(excluded, entity) != 0; }, hits);
}

int32_t collectRayHitsFromArray(ISwModelDoc* document, const pageMemC<swPtrC<ISwComponent>, 8>& components,
                                ISwSelectionManager* selection, const pointT& point, const pointT& direction,
                                double radius, int32_t type, const VARIANT& excluded,
                                pageMemC<raySelectionRecord, 8>& hits) {
  // The array is unpacked once here, because the test below runs for every hit of the wanted type.
  const std::vector<swPtrC<IDispatch>> objects = swcom::arrayObjects(excluded);
  return collectHits(
      document, components, selection, point, direction, radius, type,
      [&](IDispatch* entity) {
        const swPtrC<IUnknown> identity = identityOf(entity);
        for (const swPtrC<IDispatch>& object : objects)
          if (object.get() == entity || (identity && identityOf(object.get()).get() == identity.get()))
            return true;
        return false;
      },
      hits);
}

void collectSelectionsOfType(ISwSelectionManager* selection, int32_t type, int32_t flag,
                             pageMemC<selectionRecord, 8>& records) {
  forEachSelectionOfType(selection, type, [&](LONG index) {
    swPtrC<IDispatch> entity;
    swPtrC<ISwComponent> component;
    pointT point;
    matrixT matrix = matrixT::identity();
    const int32_t answer = readSelectedObject(selection, index, flag, type, entity, component, point, matrix);
    // The entity decides here and not the answer, so an edge that is not circular still gets a
    // record, but one without a curve in fourth.
    if (!entity) return;
    selectionRecord& record = swcom::appendRecord(records);
    record.first = component ? dispatchOf(component.get()) : QuilCadWin::dispPtrT();
    for (int32_t k = 0; k < 16; ++k) record.matrix[k] = matrix[k];
    record.point = {point.x, point.y, point.z};
    record.third = entity;
    record.number = type;
    // The curve of a circular edge, which readSelectedObject has seen for an edge it accepted.
    if (type == edgeType && answer)
      record.fourth = dispatchOf(curveOf(swcom::queryAs<ISwEdge>(entity.get()).get()).get());
  });
}

// The sketch-point path (types 11 and 25): a planar face of the components through the pick
// point (in assembly space) turns the record into a face selection on that face. Its placement is
// then facePlacementMatrix at the pick point (factor -1) with the transform of the record's
// component, or, for a record without one in an assembly, of the component found with a face
// through the point (the identity when none is). A point on no face gives no matrix: 0.
int32_t placementFromSelection(selectionRecord& record, matrixT& matrix, swPtrC<IDispatch>& entity,
                               ISwModelDoc* document) {
  // Works on a copy of the record's matrix and point, so the placement functions can move the
  // point without changing the record.
  matrixT placement;
  for (int32_t k = 0; k < 16; ++k) placement[k] = record.matrix[k];
  pointT point(record.point[0], record.point[1], record.point[2]);
  switch (record.number) {
    case faceType: {
      matrix = facePlacementMatrix(swcom::queryAs<ISwFace>(record.third.get()).get(), point, placement, -1.0);
      entity = record.third;
      return 1;
    }
    case edgeType: {
      swPtrC<ISwFace> face;
      matrix = edgePlacementMatrix(swcom::queryAs<ISwEdge>(record.third.get()).get(), point, placement, face);
      entity = record.third;
      return 1;
    }
    case vertexType: {
      const swPtrC<ISwVertex> vertex = swcom::queryAs<ISwVertex>(record.third.get());
      _variant_t edges;
      (void)swcom::call(vertex, &ISwVertex::GetEdges, &edges.GetVARIANT());
      const std::vector<swPtrC<ISwEdge>> around = objectsAs<ISwEdge>(edges);
      // A vertex without edges has nothing to take a direction from: the answer is 0 and matrix
      // and entity stay unchanged.
      if (around.empty()) return 0;
      double at[3];
      readDoubles(vertex.get(), &ISwVertex::GetPoint, 3, at);
      // The vertex position is read in its component's space, so it is mapped before it serves as
      // the position.
      pointT mapped = placement.transformPoint(pointT(at[0], at[1], at[2]));
      swPtrC<ISwFace> face;
      matrix = edgePlacementMatrix(around.front().get(), mapped, placement, face);
      // The first edge at the vertex stands in for it, so the caller gets an edge as the entity,
      // in keeping with the matrix.
      entity = dispatchOf(around.front().get());
      return 1;
    }
    case planeType: {
      double values[9];
      readDoubles(swcom::queryAs<ISwRefPlane>(record.third.get()).get(), &ISwRefPlane::GetPlaneParameters, 9,
                  values);
      const pointT first(values[3], values[4], values[5]), third(values[6], values[7], values[8]);
      matrix = matrixT::identity();
      matrix.setRow(0, first);
      // Here the values give X and Z, so Y is Z cross X: (0, 0, 1) cross (1, 0, 0) is (0, 1, 0).
      // The reverse order would give (0, -1, 0) and a left-handed matrix.
      matrix.setRow(1, third.cross(first));
      matrix.setRow(2, third);
      matrix.setTranslation(point);
      entity = record.third;
      return 1;
    }
    case sketchPointType:
    case sketchPointType2: {
      swPtrC<ISwFace> face;
      // The search comes before any change to the record, so a point on no face leaves it as it
      // was.
      if (!findFaceAtPointInComponents(document, nullptr, point, face)) return 0;
      record.number = faceType;
      record.third = dispatchOf(face.get());
      swPtrC<ISwComponent> component;
      if (record.first) {
        component = swcom::queryAs<ISwComponent>(record.first.get());
      } else {
        LONG type = 0;
        (void)swcom::call(document, &ISwModelDoc::GetType, &type);
        // Type 2 is an assembly. In another document component stays empty and the identity is
        // used below.
        if (type == 2) findComponentWithFaceAtPoint(document, component, point);
      }
      const matrixT transform = component ? componentTransform(component.get()) : matrixT::identity();
      matrix = facePlacementMatrix(face.get(), point, transform, -1.0);
      entity = record.third;
      return 1;
    }
    // Other selection types have no placement, and the parameters are left alone.
    default:
      return 0;
  }
}

swPtrC<ISwFace> findPlanarFaceAlongDirection(ISwComponent* component, ISwSurface* reference) {
  // The reference point is later handed to faceHolds as it is, so reference must be in the
  // component's own space.
  pointT point, direction;
  (void)surfaceAxis(reference, point, direction);
  const matrixT transform = componentTransform(component);
  const pointT along = vectorFromOrigin(transform, direction).normalized();
  return firstFace(bodiesOf(component), [&](const swPtrC<ISwFace>& face) {
    const swPtrC<ISwSurface> surface = surfaceOf(face.get());
    if (!asks(surface.get(), &ISwSurface::IsPlane)) return false;
    pointT at, normal;
    (void)surfaceAxis(surface.get(), at, normal);
    // There is no absolute value here, so a face whose surface normal points the opposite way is
    // rejected. Written as a negation, the test also turns away a product that is not a number.
    if (!(vectorFromOrigin(transform, normal).normalized().dot(along) > 0.9999)) return false;
    // Parallel is not enough: the reference point must also lie on the face, which rules out
    // parallel faces at another height.
    return faceHolds(face.get(), point);
  });
}
