/*
 * Searches the bodies of a SolidWorks part for a planar face or an edge at a given point, and
 * names faces after the kind of their surface. Each entry point asks the document or a feature for
 * its geometry, reads the answered array element by element, and walks faces by first and next
 * face or edges as an array. The two edge searches share edgeWithin and differ in where the edges
 * come from, in their tolerance and in how errors leave them. No state is kept between calls:
 * results go back through the caller's pointer or the return value, and names go into the
 * document.
 */
#include "solidworks/swFaceTools.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComLog.h"
#include "solidworks/swGeometry.h"
#include "solidworks/swPart.h"

namespace {

using swcom::swPtrC;

using swcom::elementsOf;
using swcom::objectsOf;

// The pointer is borrowed from the variant, so it is good only as long as the element is. Both
// accepted types can be read through punkVal because IDispatch derives from IUnknown and the
// union's members share their storage.
IUnknown* unknownOf(const _variant_t& element) {
  return element.vt == VT_DISPATCH || element.vt == VT_UNKNOWN ? element.punkVal : nullptr;
}

// The element as interface I, or empty when it is none (null, or another object).
template <class I>
swPtrC<I> asOrEmpty(const _variant_t& element) {
  IUnknown* object = unknownOf(element);
  I* typed = nullptr;
  if (!object || FAILED(object->QueryInterface(I::iid, reinterpret_cast<void**>(&typed)))) return swPtrC<I>();
  return swPtrC<I>(typed);
}

// The face's surface, taken as a surface.
swPtrC<ISwSurface> surfaceOf(const swPtrC<ISwFace>& face) {
  IDispatch* answer = nullptr;
  (void)swcom::call(face, &ISwFace::GetSurface, &answer);
  const swPtrC<IDispatch> held(answer);
  return swcom::queryAs<ISwSurface>(held.get());
}

swPtrC<ISwFace> firstFaceOf(const swPtrC<ISwBody>& body) {
  ISwFace* first = nullptr;
  (void)swcom::call(body, &ISwBody::GetFirstFace, &first);
  return swPtrC<ISwFace>(first);
}

swPtrC<ISwFace> nextFaceOf(const swPtrC<ISwFace>& face) {
  ISwFace* next = nullptr;
  (void)swcom::call(face, &ISwFace::GetNextFace, &next);
  return swPtrC<ISwFace>(next);
}

double distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Whether the edge's nearest point to the point lies strictly within limit of it.
bool edgePassesWithin(const swPtrC<ISwEdge>& edge, const double point[3], double limit) {
  _variant_t answer;
  (void)swcom::call(edge, &ISwEdge::GetClosestPointOn, point[0], point[1], point[2], &answer.GetVARIANT());
  double on[3];
  swcom::doublesOf(answer, 3, on);
  return distance(on, point) < limit;
}

// The first edge of the array answer within limit of the point; an error of one edge passes it
// over.
swPtrC<ISwEdge> edgeWithin(const VARIANT& edges, const double point[3], double limit) {
  for (const _variant_t& element : objectsOf(edges)) {
    // The try block sits inside the loop so that one unreadable edge, such as one without a usable
    // closest point, costs only itself. Only _com_error is held here; any other exception leaves
    // the search.
    try {
      const swPtrC<ISwEdge> edge = swcom::queryAs<ISwEdge>(unknownOf(element));
      if (edgePassesWithin(edge, point, limit)) return edge;
    } catch (const _com_error&) {
    }
  }
  return swPtrC<ISwEdge>();
}

// The prefixes of face names, in the order in which the surface is tested; the last for a
// surface that answers none of the tests.
struct surfaceTestS {
  HRESULT (ISwSurface::*test)(VARIANT_BOOL*);
  const char* prefix;
};
// The first test that answers true decides the prefix, so moving a row can rename faces for which
// two tests hold. The row with the null test ends the loop in nameFacesByType and must stay last.
const surfaceTestS surfaceTests[] = {
    {&ISwSurface::IsPlane, "PLANAR_"},
    {&ISwSurface::IsBlend, "BLEND_"},
    {&ISwSurface::IsCone, "CONE_"},
    {&ISwSurface::IsCylinder, "CYL_"},
    {&ISwSurface::IsForeign, "FOREIGN_"},
    {&ISwSurface::IsOffset, "OFF_"},
    {&ISwSurface::IsRevolved, "REV_"},
    {&ISwSurface::IsSphere, "SPHERE_"},
    {&ISwSurface::IsSwept, "SWEPT_"},
    {&ISwSurface::IsTorus, "TORUS_"},
    {nullptr, "UNKNOWN_"},
};

}  // namespace

int32_t getPlanarFaceFromPointAndNormal(ISwModelDoc* modelDoc, const double point[3], const double normal[3],
                                        swPtrC<ISwFace>& face) {
  return mzComTraceOperation("getPlanarFaceFromPointAndNormal", [&]() -> int32_t {
    const swPtrC<ISwPartDoc> part = swcom::queryAs<ISwPartDoc>(modelDoc);
    _variant_t bodies;
    (void)swcom::call(part, &ISwPartDoc::GetBodies2, 0L, &bodies.GetVARIANT());
    for (const _variant_t& element : objectsOf(bodies)) {
      const swPtrC<ISwBody> body = asOrEmpty<ISwBody>(element);
      if (!body) continue;
      LONG count = 0;
      (void)swcom::call(body, &ISwBody::GetFaceCount, &count);
      // The limit is checked as each body is reached and ends the whole search, not just this
      // body: with bodies of 10 and 60 faces the first is walked, and if nothing matches there the
      // answer is 0.
      if (count > 50) return 0;
      // The caller's pointer is itself the cursor, so returning 1 from inside the loop hands over
      // the matching face without a further assignment.
      for (face = firstFaceOf(body); face; face = nextFaceOf(face)) {
        const swPtrC<ISwSurface> surface = surfaceOf(face);
        VARIANT_BOOL plane = VARIANT_FALSE;
        (void)swcom::call(surface, &ISwSurface::IsPlane, &plane);
        if (!plane) continue;
        double n[3] = {0, 0, 0};
        _variant_t answer;
        (void)swcom::call(face, &ISwFace::GetNormal, &answer.GetVARIANT());
        swcom::doublesOf(answer, 3, n);
        // For unit vectors this allows about 1.4e-4 radians between the two directions, since cos
        // x is close to 1 - x²/2. Opposite normals give -1 and are refused. The negated form also
        // refuses a product that is not a number.
        if (!(n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2] > 0.99999999)) continue;
        _variant_t parameters;
        (void)swcom::call(surface, &ISwSurface::GetPlaneParams, &parameters.GetVARIANT());
        double p[6];
        swcom::doublesOf(parameters, 6, p);
        // Signed distance from the plane along the face's normal, with the plane's point in
        // parameters 3 to 5. For n (0, 0, 1), a plane point at z 2 and a point at z 2.0000005, d
        // is 5e-7 and q below drops back to z 2.
        const double d = (point[0] - p[3]) * n[0] + (point[1] - p[4]) * n[1] + (point[2] - p[5]) * n[2];
        if (!(std::fabs(d) < 1e-6)) continue;
        // The point on the plane.
        const double q[3] = {point[0] - d * n[0], point[1] - d * n[1], point[2] - d * n[2]};
        _variant_t evaluated;
        (void)swcom::call(surface, &ISwSurface::EvaluateAtPoint, q[0], q[1], q[2], &evaluated.GetVARIANT());
        if (evaluated.vt & VT_ARRAY) return 1;
      }
    }
    return 0;
  });
}

void getEdgeThroughPoint(swPtrC<ISwEdge>& edge, ISwModelDoc* modelDoc, const double point[3]) {
  edge.reset();
  LONG type = 0;
  (void)swcom::call(modelDoc, &ISwModelDoc::GetType, &type);
  if (type != 1) return;
  const swPtrC<ISwPartDoc> part = swcom::queryAs<ISwPartDoc>(modelDoc);
  _variant_t bodies;
  (void)swcom::call(part, &ISwPartDoc::GetBodies, 0L, VARIANT_FALSE, &bodies.GetVARIANT());
  for (const _variant_t& element : objectsOf(bodies)) {
    const swPtrC<ISwBody> body = asOrEmpty<ISwBody>(element);
    if (!body) continue;
    _variant_t edges;
    (void)swcom::call(body, &ISwBody::GetEdges, &edges.GetVARIANT());
    edge = edgeWithin(edges, point, 1e-7);
    if (edge) return;
  }
}

swPtrC<ISwEdge> findFeatureEdgeAtPoint(swPtrC<ISwFeature> feature, const double point[3]) {
  swPtrC<ISwEdge> found;
  try {
    _variant_t faces;
    (void)swcom::call(feature, &ISwFeature::GetFaces, &faces.GetVARIANT());
    for (const _variant_t& element : objectsOf(faces)) {
      const swPtrC<ISwFace> face = swcom::queryAs<ISwFace>(unknownOf(element));
      _variant_t edges;
      (void)swcom::call(face, &ISwFace::GetEdges, &edges.GetVARIANT());
      // Ten times the tolerance that getEdgeThroughPoint uses over a whole part.
      found = edgeWithin(edges, point, 1e-6);
      if (found) break;
    }
  } catch (...) {
    // The search ends quietly with what it found.
  }
  feature.reset();
  return found;
}

void swPartC::nameFacesByType() {
  try {
    const swPtrC<ISwPartDoc> part = swcom::queryAs<ISwPartDoc>(modelDoc.get());
    _variant_t asked;
    (void)swcom::call(part, &ISwPartDoc::GetBodies2, 0L, &asked.GetVARIANT());
    if (!(asked.vt & VT_ARRAY)) return;
    _variant_t bodies;
    (void)swcom::call(part, &ISwPartDoc::GetBodies2, 0L, &bodies.GetVARIANT());
    std::vector<_variant_t> elements;
    if (!elementsOf(bodies, elements)) return;
    // One counter per row of the table, started at 0 and kept over all bodies: if the first body
    // has the planes PLANAR_0 to PLANAR_5, the next body's first plane is PLANAR_6.
    int32_t counters[std::size(surfaceTests)] = {};
    for (const _variant_t& element : elements) {
      const swPtrC<ISwBody> body = swcom::queryAs<ISwBody>(unknownOf(element));
      for (swPtrC<ISwFace> face = firstFaceOf(body); face; face = nextFaceOf(face)) {
        const swPtrC<ISwSurface> surface = surfaceOf(face);
        size_t kind = 0;
        // A surface that passes no test leaves kind at the last row, which is a valid index for
        // both the table and the counters.
        for (; surfaceTests[kind].test; ++kind) {
          VARIANT_BOOL is = VARIANT_FALSE;
          (void)swcom::call(surface, surfaceTests[kind].test, &is);
          if (is) break;
        }
        const std::string name = surfaceTests[kind].prefix + std::to_string(counters[kind]++);
        VARIANT_BOOL named = VARIANT_FALSE;
        (void)swcom::call(part, &ISwPartDoc::SetEntityName, face.get(), _bstr_t(name.c_str()).GetBSTR(),
                          &named);
      }
    }
  } catch (...) {
    // A failure ends the naming; the faces named so far keep their names.
  }
}
