// The fixture solids of the SolidWorks stand-in, on the core's geometry kit: blocks, cylinders with
// flat ends, washers, plates with a through hole and cone frustums that the control builds and
// attaches as bodies to a document, a component or a feature. Their faces answer their surfaces,
// edges, sense and nearest points; edges their curves, nearest points and two faces; surfaces and
// curves their parameters and type tests. Also the part document's bodies and face names, a
// feature's faces and the document's selection by ray. A face keeps its surface in its property
// bag as the core's numbers (`Surface`), an edge its curve (`Curve`); nothing of the geometry is
// saved with the document. The members are listed in MEMBERS.md ("Fixture solids").

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cad/automation/autoEarly.h"
#include "cad/automation/autoGeometry.h"
#include "cad/automation/autoValue.h"
#include "cad/solidworks/swModel.h"
#include "cad/solidworks/swViews.h"

namespace swstandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoMemberS;
using cadauto::autoObjectC;
using cadauto::edgeS;
using cadauto::faceS;
using cadauto::frameS;
using cadauto::loopElementS;
using cadauto::loopT;
using cadauto::surfaceS;
using cadauto::vec2T;
using cadauto::vec3T;
using cadauto::operator+;
using cadauto::operator-;
using cadauto::operator*;

constexpr double fullTurn = 2 * std::numbers::pi;
// A point lies on a surface within this (as the Solid Edge stand-in's bounds).
constexpr double onSurfaceWithin = 1e-9;
// The selection type of faces.
constexpr long faceSelection = 2;
// A selection entry of a face starts with this unit, then its place below its document.
constexpr char16_t faceEntryMark = u'\x01';

// ---- a solid as geometry ----

struct solidS {
  std::vector<faceS> faces;
  std::vector<edgeS> edges;
  // The edges of each face and the two faces of each edge, by index.
  std::vector<std::vector<size_t>> faceEdges;
  std::vector<std::array<size_t, 2>> edgeFaces;
  bool offset = false;

  size_t add(const faceS& face) {
    faces.push_back(face);
    faceEdges.emplace_back();
    return faces.size() - 1;
  }
  void add(const edgeS& edge, size_t first, size_t second) {
    edges.push_back(edge);
    edgeFaces.push_back({first, second});
    faceEdges[first].push_back(edges.size() - 1);
    faceEdges[second].push_back(edges.size() - 1);
  }
};

const vec3T axisX{1, 0, 0}, axisY{0, 1, 0}, axisZ{0, 0, 1};

edgeS lineEdge(const vec3T& start, const vec3T& end) {
  edgeS edge;
  edge.start = start;
  edge.end = end;
  return edge;
}

edgeS circleEdge(const vec3T& centre, double radius) {
  edgeS edge;
  edge.kind = edgeS::circle;
  edge.frame = {axisX, axisY, axisZ, centre};
  edge.radius = radius;
  edge.high = fullTurn;
  return edge;
}

// A flat end about the centre facing along normal, bounded by the circle of radius, with a hole
// of the radius inner when it is above 0.
faceS disc(const vec3T& centre, const vec3T& normal, double radius, double inner = 0) {
  faceS face;
  face.surface.frame = frameS::ofPlane(normal, centre);
  face.low = {-radius, -radius};
  face.high = {radius, radius};
  face.loop = loopT{loopElementS::circleOf({0, 0}, radius)};
  if (inner > 0) face.holes.push_back({loopElementS::circleOf({0, 0}, inner)});
  return face;
}

// A cylinder's mantle about the vertical axis through base, of the height.
faceS mantle(const vec3T& base, double radius, double height, bool outward) {
  faceS face;
  face.surface.kind = surfaceS::cylinder;
  face.surface.frame = {axisX, axisY, axisZ, base};
  face.surface.radius = radius;
  face.low = {0, 0};
  face.high = {fullTurn, height};
  face.outward = outward;
  return face;
}

// A block of a x b x c from the corner at; with hole above 0 a vertical hole of that radius
// through its middle.
solidS block(double a, double b, double c, const vec3T& at, double hole = 0) {
  solidS solid;
  vec3T corner[8];
  for (int k = 0; k < 8; ++k) corner[k] = at + vec3T{k & 1 ? a : 0, k & 2 ? b : 0, k & 4 ? c : 0};
  // Bottom, top, front, back, left, right: corners counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  const vec3T middle = at + vec3T{a / 2, b / 2, 0};
  for (const auto& f : faces) {
    faceS face;
    const vec3T u = corner[f[1]] - corner[f[0]], v = corner[f[3]] - corner[f[0]];
    face.surface.frame = {cadauto::unit(u), cadauto::unit(v), cadauto::unit(cadauto::cross(u, v)),
                          corner[f[0]]};
    face.high = {cadauto::length(u), cadauto::length(v)};
    const bool cap = std::fabs(face.surface.frame.z[2]) > 0.5;
    if (hole > 0 && cap) {
      const vec2T w{face.high[0], face.high[1]};
      face.loop = loopT{loopElementS::lineOf({0, 0}, {w[0], 0}), loopElementS::lineOf({w[0], 0}, w),
                        loopElementS::lineOf(w, {0, w[1]}), loopElementS::lineOf({0, w[1]}, {0, 0})};
      const vec3T centre = face.surface.frame.local(middle);
      face.holes.push_back({loopElementS::circleOf({centre[0], centre[1]}, hole)});
    }
    solid.add(face);
  }
  // The twelve sides, each once, between the two faces that share it.
  std::vector<std::array<int, 3>> sides;
  for (size_t f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) {
      const int p = faces[f][k], q = faces[f][(k + 1) % 4];
      bool met = false;
      for (auto& side : sides)
        if ((side[0] == q && side[1] == p) || (side[0] == p && side[1] == q)) met = true;
      if (met) continue;
      // The other face with the side.
      for (size_t g = 0; g < 6; ++g)
        for (int j = 0; j < 4 && g != f; ++j)
          if (faces[g][j] == q && faces[g][(j + 1) % 4] == p) sides.push_back({p, q, static_cast<int>(g)});
      solid.add(lineEdge(corner[p], corner[q]), f, static_cast<size_t>(sides.back()[2]));
    }
  if (hole > 0) {
    const size_t bore = solid.add(mantle(middle, hole, c, false));
    solid.add(circleEdge(middle, hole), 0, bore);
    solid.add(circleEdge(middle + vec3T{0, 0, c}, hole), 1, bore);
  }
  return solid;
}

solidS cylinder(double radius, double height, const vec3T& at) {
  solidS solid;
  const vec3T top = at + vec3T{0, 0, height};
  const size_t bottom = solid.add(disc(at, -1.0 * axisZ, radius));
  const size_t upper = solid.add(disc(top, axisZ, radius));
  const size_t side = solid.add(mantle(at, radius, height, true));
  solid.add(circleEdge(at, radius), bottom, side);
  solid.add(circleEdge(top, radius), upper, side);
  return solid;
}

// The top face first, with its outer and then its inner rim.
solidS washer(double outer, double inner, double height, const vec3T& at) {
  solidS solid;
  const vec3T top = at + vec3T{0, 0, height};
  const size_t upper = solid.add(disc(top, axisZ, outer, inner));
  const size_t bottom = solid.add(disc(at, -1.0 * axisZ, outer, inner));
  const size_t outside = solid.add(mantle(at, outer, height, true));
  const size_t inside = solid.add(mantle(at, inner, height, false));
  solid.add(circleEdge(top, outer), upper, outside);
  solid.add(circleEdge(top, inner), upper, inside);
  solid.add(circleEdge(at, outer), bottom, outside);
  solid.add(circleEdge(at, inner), bottom, inside);
  return solid;
}

// A frustum of the radius below at at and above at height (the two radii differ).
solidS cone(double below, double above, double height, const vec3T& at) {
  solidS solid;
  const vec3T top = at + vec3T{0, 0, height};
  const size_t bottom = solid.add(disc(at, -1.0 * axisZ, below));
  const size_t upper = solid.add(disc(top, axisZ, above));
  const double big = std::max(below, above), small = std::min(below, above);
  // The apex lies beyond the small end; heights run from it towards the big end.
  const double fromApex = height * big / (big - small);
  const bool narrowing = below > above;
  faceS side;
  side.surface.kind = surfaceS::cone;
  side.surface.angle = std::atan((big - small) / height);
  const vec3T apex = narrowing ? at + vec3T{0, 0, fromApex} : top - vec3T{0, 0, fromApex};
  side.surface.frame = frameS::ofPlane(narrowing ? -1.0 * axisZ : axisZ, apex);
  side.low = {0, fromApex - height};
  side.high = {fullTurn, fromApex};
  const size_t mantleFace = solid.add(side);
  solid.add(circleEdge(at, below), bottom, mantleFace);
  solid.add(circleEdge(top, above), upper, mantleFace);
  return solid;
}

// The faces in the order from the face first on, the edges kept.
void startAt(solidS& solid, size_t first) {
  const size_t n = solid.faces.size();
  if (first == 0 || first >= n) return;
  solidS turned = solid;
  for (size_t k = 0; k < n; ++k) {
    turned.faces[k] = solid.faces[(k + first) % n];
    turned.faceEdges[k] = solid.faceEdges[(k + first) % n];
  }
  for (auto& faces : turned.edgeFaces)
    for (size_t& face : faces) face = (face + n - first) % n;
  solid = std::move(turned);
}

// The solid a shape text and its values describe ("block", "cylinder", "washer", "plate",
// "cone"; options "offset" and "from=K"); false with a message.
bool solidOf(const std::string& shape, const std::vector<double>& values, solidS& solid, std::string& error) {
  std::istringstream words(shape);
  std::string kind, option;
  words >> kind;
  const std::vector<std::pair<std::string, size_t>> sizes{
      {"block", 3}, {"cylinder", 2}, {"washer", 3}, {"plate", 4}, {"cone", 3}};
  size_t count = 0;
  for (const auto& [name, n] : sizes)
    if (name == kind) count = n;
  if (!count) {
    error = "unknown shape \"" + kind + "\"";
    return false;
  }
  if (values.size() != count && values.size() != count + 3) {
    error = kind + " takes " + std::to_string(count) + " sizes and an optional corner or centre";
    return false;
  }
  for (size_t k = 0; k < count; ++k)
    if (!(values[k] > 0) || !std::isfinite(values[k])) {
      error = kind + ": sizes are positive";
      return false;
    }
  const vec3T at =
      values.size() > count ? vec3T{values[count], values[count + 1], values[count + 2]} : vec3T{};
  const double* v = values.data();
  if (kind == "block") solid = block(v[0], v[1], v[2], at);
  if (kind == "plate") {
    if (2 * v[3] >= std::min(v[0], v[1])) {
      error = "plate: the hole lies within the plate";
      return false;
    }
    solid = block(v[0], v[1], v[2], at, v[3]);
  }
  if (kind == "cylinder") solid = cylinder(v[0], v[1], at);
  if (kind == "washer") {
    if (v[1] >= v[0]) {
      error = "washer: the inner radius is the smaller";
      return false;
    }
    solid = washer(v[0], v[1], v[2], at);
  }
  if (kind == "cone") {
    if (v[0] == v[1]) {
      error = "cone: the two radii differ";
      return false;
    }
    solid = cone(v[0], v[1], v[2], at);
  }
  while (words >> option) {
    if (option == "offset") {
      solid.offset = true;
    } else if (option.rfind("from=", 0) == 0) {
      startAt(solid, static_cast<size_t>(std::strtoul(option.c_str() + 5, nullptr, 10)));
    } else {
      error = "unknown option \"" + option + "\"";
      return false;
    }
  }
  return true;
}

// ---- the objects' geometry ----

bool hasGeometry(const autoObjectC& face) { return face.hasProperty("Surface"); }
faceS faceGeometry(const autoObjectC& face) {
  return cadauto::faceOf(cadauto::doublesOf(face.property("Surface")));
}
edgeS edgeGeometry(const autoObjectC& edge) {
  return cadauto::edgeOf(cadauto::doublesOf(edge.property("Curve")));
}

// The body a face or an edge belongs to.
autoObjectC* bodyOf(autoObjectC& item) {
  autoObjectC* list = item.parent();
  return list ? list->parent() : nullptr;
}

// The items of the body's list (faces or edges) at the indices a bag array holds.
std::vector<autoObjectC*> itemsAt(autoObjectC& item, const char* indices, const char* list) {
  std::vector<autoObjectC*> out;
  autoObjectC* body = bodyOf(item);
  autoObjectC* held = body ? body->child(list) : nullptr;
  for (const double k : cadauto::doublesOf(item.property(indices)))
    if (held && k >= 1 && k <= static_cast<double>(held->count()))
      out.push_back(held->item(static_cast<size_t>(k)));
  return out;
}

_variant_t pointValue(const vec3T& p) { return doubleArray({p[0], p[1], p[2]}); }

vec3T pointArgument(const autoCallC& call, size_t from) {
  return {call.argument(from).dblVal, call.argument(from + 1).dblVal, call.argument(from + 2).dblVal};
}

// A child made at the first call and answered again.
autoObjectC* childMade(autoObjectC& object, const char* name, const autoClassS& cls) {
  autoObjectC* held = object.child(name);
  return held ? held : object.addChild(name, cls);
}

// ---- surfaces ----

class SwSurfaceViewC final : public cadauto::autoViewC<ISwSurface> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetPlaneParams(VARIANT* parameters) override { return slot(7, parameters); }
  HRESULT GetCylinderParams(VARIANT* parameters) override { return slot(8, parameters); }
  HRESULT IsPlane(VARIANT_BOOL* is) override { return slot(12, is); }
  HRESULT IsCylinder(VARIANT_BOOL* is) override { return slot(13, is); }
  HRESULT EvaluateAtPoint(double x, double y, double z, VARIANT* answer) override {
    return slot(48, answer, x, y, z);
  }
  HRESULT IsBlend(VARIANT_BOOL* is) override { return slot(49, is); }
  HRESULT IsCone(VARIANT_BOOL* is) override { return slot(50, is); }
  HRESULT IsForeign(VARIANT_BOOL* is) override { return slot(51, is); }
  HRESULT IsOffset(VARIANT_BOOL* is) override { return slot(52, is); }
  HRESULT IsRevolved(VARIANT_BOOL* is) override { return slot(53, is); }
  HRESULT IsSphere(VARIANT_BOOL* is) override { return slot(54, is); }
  HRESULT IsSwept(VARIANT_BOOL* is) override { return slot(55, is); }
  HRESULT IsTorus(VARIANT_BOOL* is) override { return slot(56, is); }
};

// The surface of the surface object (the child of its face).
surfaceS surfaceOf(autoObjectC& surface) { return faceGeometry(*surface.parent()).surface; }

// A member answering what of the surface.
template <class What>
autoMemberS ofSurface(std::u16string_view method, What what) {
  return slotMember(ISwSurface::iid, method, {}, 0, [what](autoCallC& call) {
    call.setResult(what(call.object(), surfaceOf(call.object())));
    return S_OK;
  });
}
// A type test: true for the kind (or, with offset, for an offset solid's faces).
autoMemberS typeTest(std::u16string_view method, int kind, bool offset = false) {
  return ofSurface(method, [kind, offset](autoObjectC& object, const surfaceS& s) {
    const bool is =
        offset ? object.parent()->property("Offset").vt == VT_BOOL : static_cast<int>(s.kind) == kind;
    return _variant_t(is);
  });
}

const autoClassS& surfaceClass() {
  constexpr int none = -1;
  static const autoClassS cls{
      .name = "SwSurface",
      .interfaces = {ISwSurface::iid},
      .members = cadauto::members(
          // A plane's normal and point; empty for another surface.
          ofSurface(u"GetPlaneParams",
                    [](autoObjectC&, const surfaceS& s) {
                      const vec3T& n = s.frame.z;
                      const vec3T& p = s.frame.origin;
                      return s.kind == surfaceS::plane ? doubleArray({n[0], n[1], n[2], p[0], p[1], p[2]})
                                                       : _variant_t();
                    }),
          // A cylinder's point of the axis, its unit axis and radius; empty for another surface.
          ofSurface(u"GetCylinderParams",
                    [](autoObjectC&, const surfaceS& s) {
                      const vec3T& a = s.frame.z;
                      const vec3T& p = s.frame.origin;
                      return s.kind == surfaceS::cylinder
                                 ? doubleArray({p[0], p[1], p[2], a[0], a[1], a[2], s.radius})
                                 : _variant_t();
                    }),
          typeTest(u"IsPlane", surfaceS::plane), typeTest(u"IsCylinder", surfaceS::cylinder),
          // The point's foot on the surface, the surface's normal and parameters there when the
          // point lies on the surface; empty otherwise.
          slotMember(ISwSurface::iid, u"EvaluateAtPoint", {VT_R8, VT_R8, VT_R8}, 3,
                     [](autoCallC& call) {
                       const surfaceS s = surfaceOf(call.object());
                       const vec3T p = pointArgument(call, 0);
                       if (!(s.distance(p) <= onSurfaceWithin)) {
                         call.setResult(_variant_t());
                         return S_OK;
                       }
                       const vec2T uv = s.parameters(p);
                       const vec3T q = s.point(uv), n = s.normal(uv);
                       call.setResult(doubleArray({q[0], q[1], q[2], n[0], n[1], n[2], uv[0], uv[1]}));
                       return S_OK;
                     }),
          typeTest(u"IsBlend", none), typeTest(u"IsCone", surfaceS::cone), typeTest(u"IsForeign", none),
          typeTest(u"IsOffset", none, true), typeTest(u"IsRevolved", none), typeTest(u"IsSphere", none),
          typeTest(u"IsSwept", none), typeTest(u"IsTorus", none)),
      .onCreate = [](autoObjectC& surface) { cadauto::attachView<SwSurfaceViewC>(surface); },
  };
  return cls;
}

// ---- curves and edges ----

class SwCurveViewC final : public cadauto::autoViewC<ISwCurve> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetCircleParams(VARIANT* parameters) override { return slot(8, parameters); }
  HRESULT IsCircle(VARIANT_BOOL* is) override { return slot(10, is); }
  HRESULT Evaluate(double parameter, VARIANT* point) override { return slot(46, point, parameter); }
  HRESULT GetEndParams(double* start, double* end, VARIANT_BOOL* closed, VARIANT_BOOL* periodic) override {
    if (!start || !end || !closed) return E_POINTER;
    return slot(50, periodic, start, end, closed);
  }
};

edgeS curveOf(autoObjectC& curve) { return edgeGeometry(*curve.parent()); }

const autoClassS& curveClass() {
  static const autoClassS cls{
      .name = "SwCurve",
      .interfaces = {ISwCurve::iid},
      .members = cadauto::members(
          // A circle's centre, unit axis and radius; empty for a line.
          slotMember(ISwCurve::iid, u"GetCircleParams", {}, 0,
                     [](autoCallC& call) {
                       const edgeS e = curveOf(call.object());
                       const vec3T& c = e.frame.origin;
                       const vec3T& a = e.frame.z;
                       call.setResult(e.kind == edgeS::circle
                                          ? doubleArray({c[0], c[1], c[2], a[0], a[1], a[2], e.radius})
                                          : _variant_t());
                       return S_OK;
                     }),
          slotMember(ISwCurve::iid, u"IsCircle", {}, 0,
                     [](autoCallC& call) {
                       call.setResult(_variant_t(curveOf(call.object()).kind == edgeS::circle));
                       return S_OK;
                     }),
          slotMember(ISwCurve::iid, u"Evaluate", {VT_R8}, 1,
                     [](autoCallC& call) {
                       call.setResult(pointValue(curveOf(call.object()).point(call.argument(0).dblVal)));
                       return S_OK;
                     }),
          // The range's ends; closed and periodic for a whole circle.
          slotMember(ISwCurve::iid, u"GetEndParams", {VT_BYREF | VT_R8, VT_BYREF | VT_R8, VT_BYREF | VT_BOOL},
                     3,
                     [](autoCallC& call) {
                       const edgeS e = curveOf(call.object());
                       const bool whole = e.kind == edgeS::circle && e.last() - e.first() >= fullTurn - 1e-12;
                       call.setOut(0, _variant_t(e.first()));
                       call.setOut(1, _variant_t(e.last()));
                       call.setOut(2, _variant_t(whole));
                       call.setResult(_variant_t(e.kind == edgeS::circle));
                       return S_OK;
                     })),
      .onCreate = [](autoObjectC& curve) { cadauto::attachView<SwCurveViewC>(curve); },
  };
  return cls;
}

class SwEdgeViewC final : public cadauto::autoViewC<ISwEdge> {
 public:
  using autoViewC::autoViewC;
  HRESULT GetCurve(ISwCurve** curve) override { return slot(7, curve); }
  HRESULT GetClosestPointOn(double x, double y, double z, VARIANT* point) override {
    return slot(24, point, x, y, z);
  }
  // The member answers an array of the faces; S_FALSE unless it holds two.
  HRESULT GetTwoAdjacentFaces(ISwFace** first, ISwFace** second) override {
    if (!first || !second) return E_POINTER;
    *first = *second = nullptr;
    _variant_t faces;
    HRESULT status = slot(37, &faces.GetVARIANT());
    if (FAILED(status)) return status;
    std::vector<ISwFace*> found;
    LONG low = 0, high = -1;
    if (faces.vt == (VT_ARRAY | VT_DISPATCH) && faces.parray) {
      (void)SafeArrayGetLBound(faces.parray, 1, &low);
      (void)SafeArrayGetUBound(faces.parray, 1, &high);
    }
    for (LONG k = low; k <= high && found.size() < 2; ++k) {
      IDispatch* object = nullptr;
      ISwFace* face = nullptr;
      if (SUCCEEDED(SafeArrayGetElement(faces.parray, &k, &object)) && object &&
          SUCCEEDED(object->QueryInterface(ISwFace::iid, reinterpret_cast<void**>(&face))))
        found.push_back(face);
      if (object) object->Release();
    }
    if (found.size() > 0) *first = found[0];
    if (found.size() > 1) *second = found[1];
    return found.size() == 2 ? status : S_FALSE;
  }
};

const autoClassS& edgeClass() {
  static const autoClassS cls{
      .name = "SwEdge",
      .interfaces = {ISwEdge::iid},
      .members = cadauto::members(
          slotMember(ISwEdge::iid, u"GetCurve", {}, 0,
                     [](autoCallC& call) {
                       call.setResult(childMade(call.object(), "curve", curveClass()));
                       return S_OK;
                     }),
          slotMember(ISwEdge::iid, u"GetClosestPointOn", {VT_R8, VT_R8, VT_R8}, 3,
                     [](autoCallC& call) {
                       call.setResult(
                           pointValue(edgeGeometry(call.object()).nearest(pointArgument(call, 0))));
                       return S_OK;
                     }),
          slotMember(ISwEdge::iid, u"GetTwoAdjacentFaces", {}, 0,
                     [](autoCallC& call) {
                       call.setResult(objectArray(itemsAt(call.object(), "FaceIndices", "faces")));
                       return S_OK;
                     }),
          entitySelectionMember()),
      .onCreate =
          [](autoObjectC& edge) {
            cadauto::attachView<SwEdgeViewC>(edge);
            attachEntity(edge);
          },
  };
  return cls;
}

const autoClassS& edgesClass() {
  static const autoClassS cls{.name = "SwEdges"};
  return cls;
}
const autoClassS& componentBodiesClass() {
  static const autoClassS cls{.name = "SwBodies"};
  return cls;
}

// A corner of a solid where lines meet: its point (`Point`) and the lines (`EdgeIndices`).
const autoClassS& vertexClass() {
  static const autoClassS cls{
      .name = "SwVertex",
      .interfaces = {ISwVertex::iid},
      .members = cadauto::members(
          slotMember(ISwVertex::iid, u"GetEdges", {}, 0,
                     [](autoCallC& call) {
                       call.setResult(objectArray(itemsAt(call.object(), "EdgeIndices", "edges")));
                       return S_OK;
                     }),
          slotMember(ISwVertex::iid, u"GetPoint", {}, 0,
                     [](autoCallC& call) {
                       call.setResult(call.object().property("Point"));
                       return S_OK;
                     })),
      .onCreate = [](autoObjectC& vertex) { cadauto::attachView<SwVertexViewC>(vertex); },
  };
  return cls;
}

const autoClassS& verticesClass() {
  static const autoClassS cls{.name = "SwVertices"};
  return cls;
}

// ---- attaching ----

_variant_t indexArray(const std::vector<size_t>& indices, size_t base) {
  std::vector<double> numbers;
  for (const size_t k : indices) numbers.push_back(static_cast<double>(base + k + 1));
  return doubleArray(numbers);
}

// A new body of the solid in the list of bodies.
autoObjectC* addBody(autoObjectC& bodies, const solidS& solid) {
  autoObjectC* body = bodies.addItem(bodyClass());
  autoObjectC* faces = body->child("faces");
  autoObjectC* edges = childMade(*body, "edges", edgesClass());
  for (size_t f = 0; f < solid.faces.size(); ++f) {
    const faceS& geometry = solid.faces[f];
    autoObjectC* face = faces->addItem(bodyFaceClass());
    face->setProperty("Surface", doubleArray(cadauto::numbersOf(geometry)));
    const vec2T middle{(geometry.low[0] + geometry.high[0]) / 2, (geometry.low[1] + geometry.high[1]) / 2};
    face->setProperty("Normal", pointValue(geometry.normal(middle)));
    face->setProperty("EdgeIndices", indexArray(solid.faceEdges[f], 0));
    if (solid.offset) face->setProperty("Offset", _variant_t(true));
  }
  for (size_t e = 0; e < solid.edges.size(); ++e) {
    autoObjectC* edge = edges->addItem(edgeClass());
    edge->setProperty("Curve", doubleArray(cadauto::numbersOf(solid.edges[e])));
    edge->setProperty("FaceIndices", indexArray({solid.edgeFaces[e][0], solid.edgeFaces[e][1]}, 0));
  }
  // The ends of the lines, each point once, with the lines that meet there.
  std::vector<vec3T> corners;
  std::vector<std::vector<size_t>> meeting;
  for (size_t e = 0; e < solid.edges.size(); ++e) {
    if (solid.edges[e].kind != edgeS::line) continue;
    for (const vec3T& end : {solid.edges[e].start, solid.edges[e].end}) {
      size_t k = 0;
      while (k < corners.size() && cadauto::length(corners[k] - end) > onSurfaceWithin) ++k;
      if (k == corners.size()) {
        corners.push_back(end);
        meeting.emplace_back();
      }
      meeting[k].push_back(e);
    }
  }
  autoObjectC* vertices = childMade(*body, "vertices", verticesClass());
  for (size_t k = 0; k < corners.size(); ++k) {
    autoObjectC* vertex = vertices->addItem(vertexClass());
    vertex->setProperty("Point", pointValue(corners[k]));
    vertex->setProperty("EdgeIndices", indexArray(meeting[k], 0));
  }
  return body;
}

// The object at a place below the document ("components.1", "features.5"), or null.
autoObjectC* placeBelow(autoObjectC& document, const std::string& place) {
  autoObjectC* at = &document;
  std::istringstream parts(place);
  std::string part;
  while (at && std::getline(parts, part, '.')) {
    autoObjectC* below = at->child(part);
    if (!below && !part.empty() && part.find_first_not_of("0123456789") == std::string::npos)
      below = at->item(std::stoul(part));
    at = below;
  }
  return at;
}

// The bodies of the document's bodies at the feature's `Bodies` (positions from 1).
std::vector<autoObjectC*> featureBodies(autoObjectC& feature) {
  std::vector<autoObjectC*> out;
  autoObjectC* document = documentOf(&feature);
  autoObjectC* bodies = document ? document->child("bodies") : nullptr;
  for (const double k : cadauto::doublesOf(feature.property("Bodies")))
    if (bodies && k >= 1 && k <= static_cast<double>(bodies->count()))
      out.push_back(bodies->item(static_cast<size_t>(k)));
  return out;
}

// The bodies of a part document for the kind (0, solid bodies); none of another kind.
autoMemberS bodiesMember(std::u16string_view method) {
  return slotMember(ISwPartDoc::iid, method, {VT_I4, VT_BOOL}, 2, [](autoCallC& call) {
    call.setResult(objectArray(call.argument(0).lVal == 0 ? itemsOf(call.object().child("bodies"))
                                                          : std::vector<autoObjectC*>()));
    return S_OK;
  });
}

}  // namespace

std::vector<autoMemberS> faceGeometryMembers() {
  const IID& face = ISwFace::iid;
  return cadauto::members(
      // The surface (child `surface`, made at the first call); the null object for a face without
      // geometry (one read from a document file).
      slotMember(face, u"GetSurface", {}, 0,
                 [](autoCallC& call) {
                   autoObjectC& self = call.object();
                   call.setResult(hasGeometry(self) ? childMade(self, "surface", surfaceClass()) : nullptr);
                   return S_OK;
                 }),
      slotMember(face, u"GetEdges", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(objectArray(itemsAt(call.object(), "EdgeIndices", "edges")));
                   return S_OK;
                 }),
      slotMember(face, u"GetSenseReversed", {}, 0,
                 [](autoCallC& call) {
                   call.setResult(
                       _variant_t(hasGeometry(call.object()) && !faceGeometry(call.object()).outward));
                   return S_OK;
                 }),
      slotMember(face, u"GetClosestPointOn", {VT_R8, VT_R8, VT_R8}, 3,
                 [](autoCallC& call) {
                   call.setResult(
                       hasGeometry(call.object())
                           ? pointValue(faceGeometry(call.object()).nearest(pointArgument(call, 0)))
                           : _variant_t());
                   return S_OK;
                 }),
      // Two points of the face: those nearest to the corners of its parameter range.
      slotMember(face, u"GetTwoPoints", {}, 0, [](autoCallC& call) {
        if (!hasGeometry(call.object())) {
          call.setResult(_variant_t());
          return S_OK;
        }
        const faceS f = faceGeometry(call.object());
        const vec3T a = f.nearest(f.point(f.low)), b = f.nearest(f.point(f.high));
        call.setResult(doubleArray({a[0], a[1], a[2], b[0], b[1], b[2]}));
        return S_OK;
      }));
}

std::vector<autoMemberS> bodyGeometryMembers() {
  return cadauto::members(slotMember(ISwBody::iid, u"GetEdges", {}, 0, [](autoCallC& call) {
    call.setResult(objectArray(itemsOf(call.object().child("edges"))));
    return S_OK;
  }));
}

std::vector<autoMemberS> partGeometryMembers() {
  return cadauto::members(
      bodiesMember(u"GetBodies"), bodiesMember(u"GetBodiesOfKind"),
      // A face of this document takes the name (bag `Name`, saved as the face's NAME): true;
      // anything else: false.
      slotMember(ISwPartDoc::iid, u"SetEntityName", {VT_DISPATCH, VT_BSTR}, 2, [](autoCallC& call) {
        autoObjectC* face = objectOf(call.argument(0));
        const bool named = face && &face->cls() == &bodyFaceClass() && documentOf(face) == &call.object();
        if (named) face->setProperty("Name", _variant_t(call.argument(1)));
        call.setResult(_variant_t(named));
        return S_OK;
      }));
}

std::vector<autoObjectC*> featureFaces(autoObjectC& feature) {
  std::vector<autoObjectC*> faces;
  for (autoObjectC* body : featureBodies(feature))
    for (autoObjectC* face : itemsOf(body->child("faces"))) faces.push_back(face);
  return faces;
}

autoMemberS featureFacesMember() {
  return slotMember(ISwFeature::iid, u"GetFaces", {}, 0, [](autoCallC& call) {
    call.setResult(objectArray(featureFaces(call.object())));
    return S_OK;
  });
}

autoObjectC* objectBelow(autoObjectC& document, const std::string& place) {
  return placeBelow(document, place);
}

std::vector<double> faceRayHits(const autoObjectC& face, const std::array<double, 3>& origin,
                                const std::array<double, 3>& direction, double radius) {
  if (!hasGeometry(face)) return {};
  return faceGeometry(face).hits(vec3T{origin[0], origin[1], origin[2]},
                                 cadauto::unit(vec3T{direction[0], direction[1], direction[2]}), radius);
}

std::vector<autoMemberS> rayMembers() {
  const IID& doc = ISwModelDoc::iid;
  return cadauto::members(
      slotMember(doc, u"ClearSelection2", {}, 0,
                 [](autoCallC& call) {
                   call.object().child("selection")->setProperty("Selected", _variant_t(u""));
                   return S_OK;
                 }),
      // Of type 2 (faces) the face of the document's bodies nearest along the ray that it meets
      // within the radius (the first in body and face order among equals) joins the selection.
      slotMember(
          doc, u"SelectByRay", {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_I4}, 8,
          [](autoCallC& call) {
            const vec3T origin = pointArgument(call, 0);
            const vec3T direction = cadauto::unit(pointArgument(call, 3));
            const double radius = call.argument(6).dblVal;
            if (cadauto::length(direction) == 0 || !(radius >= 0)) return E_INVALIDARG;
            autoObjectC& document = call.object();
            std::string best;
            double nearest = HUGE_VAL;
            const std::vector<autoObjectC*> bodies = itemsOf(document.child("bodies"));
            for (size_t b = 0; b < bodies.size() && call.argument(7).lVal == faceSelection; ++b) {
              const std::vector<autoObjectC*> faces = itemsOf(bodies[b]->child("faces"));
              for (size_t f = 0; f < faces.size(); ++f) {
                if (!hasGeometry(*faces[f])) continue;
                const std::vector<double> along = faceGeometry(*faces[f]).hits(origin, direction, radius);
                if (along.empty() || !(along.front() < nearest)) continue;
                nearest = along.front();
                best = "bodies." + std::to_string(b + 1) + ".faces." + std::to_string(f + 1);
              }
            }
            autoObjectC* selection = document.child("selection");
            if (!best.empty()) {
              const std::u16string entry = faceEntryMark + std::u16string(best.begin(), best.end());
              selection->setProperty(
                  "Selected", _variant_t((text(selection->property("Selected")) + entry + u"\n").c_str()));
            }
            call.setResult(_variant_t(!best.empty()));
            return S_OK;
          }));
}

autoObjectC* selectedFace(autoObjectC& document, const std::u16string& entry) {
  if (entry.empty() || entry[0] != faceEntryMark) return nullptr;
  return placeBelow(document, std::string(entry.begin() + 1, entry.end()));
}

bool attachSolid(autoObjectC& document, const std::string& owner, const std::string& shape,
                 const std::vector<double>& values, std::string& error) {
  solidS solid;
  if (!solidOf(shape, values, solid, error)) return false;
  autoObjectC* target = owner.empty() ? &document : placeBelow(document, owner);
  if (!target) {
    error = "no object \"" + owner + "\" in the document";
    return false;
  }
  if (target == &document) {
    if (!document.child("bodies")) {
      error = "an assembly has no bodies of its own";
      return false;
    }
    addBody(*document.child("bodies"), solid);
    return true;
  }
  if (&target->cls() == &componentClass()) {
    addBody(*childMade(*target, "bodies", componentBodiesClass()), solid);
    return true;
  }
  if (&target->cls() != &featureItemClass() || !document.child("bodies")) {
    error = "\"" + owner + "\" is no component or feature of a part";
    return false;
  }
  // A feature's solid is a body of its document, and its faces are the feature's.
  autoObjectC& bodies = *document.child("bodies");
  addBody(bodies, solid);
  std::vector<double> held = cadauto::doublesOf(target->property("Bodies"));
  held.push_back(static_cast<double>(bodies.count()));
  target->setProperty("Bodies", doubleArray(held));
  return true;
}

}  // namespace swstandin
