// The geometry of built features of the Solid Edge stand-in (seGeometry.h). An extrusion of closed
// profile loops has, for each loop, a planar cap at its end against the profile plane's normal and
// one at its end along it, then one side face for each element of the loop (planar for a line,
// cylindrical for an arc or a circle); its edges are each element's line or circle at both ends,
// and a line along the extrusion at the start of each line and arc. A face keeps its surface, range
// and loop in its property bag as the core's numbers, an edge its curve.

#include "cad/solidedge/seGeometry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "cad/automation/autoValue.h"
#include "cad/automation/automationObject.h"
#include "cad/solidedge/seFeatures.h"
#include "cad/solidedge/seModel.h"

// The interface of a planar face's own operation (MEMBERS.md): callers declare it by this name.
struct IFacePlaneData : IDispatch {
  // The position of this method matters: it takes the first table slot after those of IDispatch,
  // and callers reach it by slot, so a virtual method declared before it would shift it.
  virtual HRESULT GetPlaneData(SAFEARRAY** rootPoint, SAFEARRAY** normal) = 0;
};

namespace sestandin {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoKindE;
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

namespace {

// Two classes answer this one: a feature's own face collection and the list a body query makes, so
// a caller can treat both alike.
constexpr IID IID_Faces{0x09FCA061, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
constexpr IID IID_Face{0x09FCA063, 0xDFBF, 0x11D0, {0xA2, 0x75, 0x08, 0x00, 0x36, 0xC5, 0xED, 0x02}};
constexpr IID IID_PlaneGeometry{0x8E2F94D1, 0xEBA2, 0x11D0, {0xBC, 0x5E, 0x08, 0x00, 0x36, 0x0D, 0x14, 0x03}};
constexpr IID IID_PointGeometry{0x2BAE0540, 0x35FE, 0x11CE, {0xB3, 0x07, 0x08, 0x00, 0x36, 0x3A, 0x1E, 0x02}};
// This interface is not listed in a class. addFace attaches it to single objects, so that planar
// faces have it and cylindrical ones do not.
constexpr IID IID_PlaneData{0x0002D217, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The geometry types: the stand-in's own for a plane and a line.
constexpr long cylinderType = -114972029, circleType = 167551105, planeType = 1, lineType = 2, pointType = 3;
// The stand-in's own dispatch id of the geometries' "Type".
constexpr DISPID idType = 90501;
// The extent type of a finite extent, and the query kinds of the body's faces.
constexpr long finiteExtent = 13, allFaces = 1, planarFaces = 6;
// Ends of profile elements meet within this, as End finds it; bounds hold within this.
constexpr double closedWithin = 1e-9, boundsWithin = 1e-9;

// ---- faces and edges as numbers in the bag (the core's form) ----

void putVector(std::vector<double>& out, const vec3T& v) { out.insert(out.end(), v.begin(), v.end()); }
// The numbers go in as one array of doubles under key, replacing what was held there, so a face or
// edge is always written whole.
void keepNumbers(autoObjectC& object, const char* key, const std::vector<double>& numbers) {
  object.setProperty(key, doubleArray(numbers.data(), numbers.size()));
}
void keepFace(autoObjectC& object, const faceS& face) {
  keepNumbers(object, "Surface", cadauto::numbersOf(face));
}
// Rebuilds the face from its numbers on each call. The result is a copy: a change to it is lost
// unless keepFace writes it back.
faceS faceOf(const autoObjectC& object) { return cadauto::faceOf(doublesOf(object.property("Surface"))); }
void keepEdge(autoObjectC& object, const edgeS& edge) {
  keepNumbers(object, "Curve", cadauto::numbersOf(edge));
}
// The counterpart of keepEdge, with the same rule: the edge returned is a copy, and the numbers
// under "Curve" are what lasts.
edgeS edgeOf(const autoObjectC& object) { return cadauto::edgeOf(doublesOf(object.property("Curve"))); }

// ---- the queries' arguments ----

// The numbers of a by-reference array of doubles, at least count * width of them.
bool numbersIn(autoCallC& call, size_t k, long count, size_t width, std::vector<double>& numbers) {
  // Testing count first matters, since a negative one cast to size_t would become huge. With count
  // 2 and width 3 the array needs at least 6 numbers; further ones are ignored.
  numbers = doublesOf(call.argument(k));
  return count >= 1 && numbers.size() >= static_cast<size_t>(count) * width;
}

// A query of count items (count, numbers in, numbers out by reference): each item's width numbers
// in give the numbers answer appends.
using queryT = void (*)(const autoObjectC& object, const double* in, std::vector<double>& out);
// Builds the face and edge queries from one pattern. The answer is a plain function pointer, so it
// can capture nothing and must take all it needs from the object's bag.
autoMemberS query(DISPID id, std::u16string name, size_t width, queryT answer) {
  return {id,
          std::move(name),
          autoKindE::method,
          {VT_I4, VT_BYREF | VT_ARRAY | VT_R8, VT_BYREF | VT_ARRAY | VT_R8},
          3,
          [width, answer](autoCallC& call) {
            const long count = call.argument(0).lVal;
            std::vector<double> in, out;
            if (!numbersIn(call, 1, count, width, in)) return E_INVALIDARG;
            // Item k starts at k * width. For GetParamAtPoint (width 3) with count 2, the points
            // start at numbers 0 and 3, and each appends u and v, so out ends with 4 numbers.
            for (long k = 0; k < count; ++k) answer(call.object(), in.data() + k * width, out);
            // The caller's third array is not read: its place gets a new one, as long as the
            // answers made it, and only after every item is answered.
            call.setOut(2, doubleArray(out.data(), out.size()));
            return S_OK;
          }};
}

// A geometry's "Type" get.
autoMemberS typeGetter() {
  // The value is put in the bag when the geometry is made (addFace, addEdge, attachFace), so a new
  // kind of geometry must set "Type" there too.
  return {idType, u"Type", autoKindE::get, {}, 0, [](autoCallC& call) {
            call.setResult(call.object().property("Type"));
            return S_OK;
          }};
}

// GetRootPoint or GetNormal of a plane's geometry: the planar face's root point or normal into the
// array given by reference.
autoMemberS planeDataMember(DISPID id, std::u16string name, bool normal) {
  // The geometry holds no plane of its own. Both members read the parent face at each call, so
  // they agree with GetPlaneData, which uses planarFace as well.
  return {
      id, std::move(name), autoKindE::method, {VT_BYREF | VT_ARRAY | VT_R8}, 1, [normal](autoCallC& call) {
        // The answer of planarFace can be ignored here, because addFace gives this geometry class
        // to planar faces only. Mind the order of its outputs: normal first, then root.
        vec3T n, root;
        (void)planarFace(*call.object().parent(), n, root);
        call.setOut(0, doubleArray((normal ? n : root).data(), 3));
        return S_OK;
      }};
}

const autoClassS& planeGeometryClass() {
  static const autoClassS cls{
      .name = "PlaneGeometry",
      .interfaces = {IID_PlaneGeometry},
      .members = cadauto::members(typeGetter(), planeDataMember(195, u"GetRootPoint", false),
                                  planeDataMember(197, u"GetNormal", true)),
  };
  return cls;
}

// Tells a cylinder by its type only. Its shape is read through the face's parameter queries.
const autoClassS& cylinderGeometryClass() {
  static const autoClassS cls = plainClass("CylinderGeometry").add(typeGetter());
  return cls;
}

// The geometry of a face the control attached with a point only: 5 fills the point.
const autoClassS& pointGeometryClass() {
  static const autoClassS cls{
      .name = "PointGeometry",
      .interfaces = {IID_PointGeometry},
      .members = cadauto::members(typeGetter(),
                                  autoMemberS{5,
                                              u"GetPoint",
                                              autoKindE::method,
                                              {VT_BYREF | VT_ARRAY | VT_R8},
                                              1,
                                              [](autoCallC& call) {
                                                // The point lies on the face, not on the geometry:
                                                // attachFace keeps it there under "Point", the
                                                // property that also marks the face as point-only.
                                                call.setOut(0, call.object().parent()->property("Point"));
                                                return S_OK;
                                              }}),
  };
  return cls;
}

// Ask this before looking at the surface. A point-only face also keeps a "Surface", with nothing
// but its origin set, so its kind and range say nothing about the body.
bool isPointOnly(const autoObjectC& face) { return face.hasProperty("Point"); }

// The interface {0002D217-0000-0000-C000-000000000046} of a planar face: IDispatch's operations
// (the face's), then one of its own that fills the root point and the normal, each place given a
// new array of three doubles.
class planeDataC final : public IFacePlaneData {
 public:
  // Holds a plain reference and takes no count on the face. The face's automation object holds
  // this one through the shared pointer made in addFace, so a counted reference back would keep
  // the face alive in a circle.
  explicit planeDataC(autoObjectC& face) : face_(face) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    // Passing the query on keeps COM's identity rule: asked for IUnknown here or on the face
    // itself, a caller gets the same pointer.
    return face_.dispatch()->QueryInterface(iid, object);
  }
  // The count is the face's, so a reference taken through this interface keeps the face alive, and
  // Release here must not delete this object.
  ULONG AddRef() override { return face_.dispatch()->AddRef(); }
  ULONG Release() override { return face_.dispatch()->Release(); }
  HRESULT GetTypeInfoCount(UINT* count) override { return face_.dispatch()->GetTypeInfoCount(count); }
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return face_.dispatch()->GetTypeInfo(index, locale, info);
  }
  HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    return face_.dispatch()->GetIDsOfNames(reserved, names, count, locale, ids);
  }
  // A late-bound call through this interface reaches the face's members with the same dispatch
  // ids, as if made on the face.
  HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* arguments,
                 VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override {
    return face_.dispatch()->Invoke(member, reserved, locale, flags, arguments, result, exception,
                                    argumentError);
  }
  HRESULT GetPlaneData(SAFEARRAY** root, SAFEARRAY** normal) override {
    if (!root || !normal) return E_POINTER;
    // A call by slot comes straight here and not through Invoke, so the control's lock is taken
    // before the face's bag is read.
    std::lock_guard<std::recursive_mutex> guard(face_.control().lock());
    vec3T n, p;
    // Leaves before either place is touched, so on failure the caller still has the arrays it
    // passed in.
    if (!planarFace(face_, n, p)) return E_UNEXPECTED;
    for (const auto& [place, value] : {std::pair{root, p}, std::pair{normal, n}}) {
      // The places are in and out: each must hold null or a valid array on entry, since an old
      // array is destroyed before the new one goes in. Detach gives up ownership, so the caller
      // frees the new arrays.
      if (*place) (void)SafeArrayDestroy(*place);
      *place = doubleArray(value.data(), 3).Detach().parray;
    }
    return S_OK;
  }

 private:
  autoObjectC& face_;
};

// The address of this one static class is also the test for being a face (isFaceOf, planarFace),
// so faces must be made with this object and not with a copy of it.
const autoClassS& faceClass() {
  static const autoClassS cls{
      .name = "Face",
      .interfaces = {IID_Face},
      .members =
          cadauto::members(childGetter(39, u"Geometry", "geometry"),
                           // GetParamRange(minimum out, maximum out): two parameters each.
                           autoMemberS{232,
                                       u"GetParamRange",
                                       autoKindE::method,
                                       {VT_BYREF | VT_ARRAY | VT_R8, VT_BYREF | VT_ARRAY | VT_R8},
                                       2,
                                       [](autoCallC& call) {
                                         const faceS face = faceOf(call.object());
                                         // The low corner of (u, v) goes to the first array and
                                         // the high one to the second. On a cylinder u is an
                                         // angle, and its high end may lie beyond a full turn (see
                                         // buildLoop).
                                         call.setOut(0, doubleArray(face.low.data(), 2));
                                         call.setOut(1, doubleArray(face.high.data(), 2));
                                         return S_OK;
                                       }},
                           query(234, u"GetParamAtPoint", 3,
                                 [](const autoObjectC& object, const double* p, std::vector<double>& out) {
                                   const vec2T uv = faceOf(object).parameters({p[0], p[1], p[2]});
                                   out.insert(out.end(), uv.begin(), uv.end());
                                 }),
                           query(233, u"GetPointAtParam", 2,
                                 [](const autoObjectC& object, const double* p, std::vector<double>& out) {
                                   putVector(out, faceOf(object).point({p[0], p[1]}));
                                 }),
                           query(229, u"GetNormal", 2,
                                 [](const autoObjectC& object, const double* p, std::vector<double>& out) {
                                   putVector(out, faceOf(object).normal({p[0], p[1]}));
                                 }),
                           // Style (put): a face style of the document, kept with the feature.
                           autoMemberS{605,
                                       u"Style",
                                       autoKindE::put,
                                       {VT_DISPATCH},
                                       1,
                                       [](autoCallC& call) {
                                         // The style must be a face style of the document the face
                                         // lies in. A null value, an object of another class or a
                                         // style of another document is refused before anything
                                         // changes.
                                         autoObjectC* document = documentOf(&call.object());
                                         autoObjectC* style = objectIn(call.argument(0));
                                         if (!document || !style || &style->cls() != &faceStyleClass() ||
                                             documentOf(style) != document)
                                           return E_INVALIDARG;
                                         autoObjectC* faces = call.object().parent();
                                         autoObjectC* feature = faces ? faces->parent() : nullptr;
                                         if (!feature) return E_UNEXPECTED;
                                         // Styles are kept on the feature as one list with a slot
                                         // for each face, in the order of its face collection.
                                         // This ties them to the position of a face, so the order
                                         // in which faces are built must stay the same.
                                         std::vector<_variant_t> styles;
                                         (void)arrayElements(feature->property("FaceStyles"), styles);
                                         // Fits the list to the present number of faces. On a
                                         // feature with 6 faces and no styles yet, styling the
                                         // third gives 6 slots, of which the third is then set and
                                         // the others hold the filler.
                                         styles.resize(faces->count(), _variant_t(""));
                                         // The face is found by object identity. Items count from
                                         // 1 and slots from 0, hence k - 1. The slot takes the
                                         // style as keptValue gives it, a place in the document
                                         // and not a pointer.
                                         for (size_t k = 1; k <= faces->count(); ++k)
                                           if (faces->item(k) == &call.object())
                                             styles[k - 1] = keptValue(*document, call.argument(0));
                                         feature->setProperty("FaceStyles", arrayOf(VT_VARIANT, styles));
                                         return S_OK;
                                       }}),
  };
  return cls;
}

const autoClassS& curveGeometryClass() {
  static const autoClassS cls = plainClass("CurveGeometry").add(typeGetter());
  return cls;
}

// As with faceClass, the address of this object is what isEdgeOf compares. A parameter on an edge
// is one number, so GetPointAtParam has width 1 where the face's has 2.
const autoClassS& edgeClass() {
  static const autoClassS cls{
      .name = "Edge",
      .members =
          cadauto::members(childGetter(76, u"Geometry", "geometry"),
                           query(270, u"GetParamAtPoint", 3,
                                 [](const autoObjectC& object, const double* p, std::vector<double>& out) {
                                   out.push_back(edgeOf(object).parameter({p[0], p[1], p[2]}));
                                 }),
                           query(273, u"GetPointAtParam", 1,
                                 [](const autoObjectC& object, const double* p, std::vector<double>& out) {
                                   putVector(out, edgeOf(object).point(p[0]));
                                 })),
  };
  return cls;
}

// Used both for faces computed from profiles and for those attachFace is given, so both kinds get
// the same geometry child and interfaces.
autoObjectC* addFace(autoObjectC& faces, const faceS& face) {
  autoObjectC* object = faces.addItem(faceClass());
  // The numbers must be in the bag before the plane interface is added below, since that interface
  // keeps no values and reads them from there.
  keepFace(*object, face);
  const bool plane = face.surface.kind == surfaceS::plane;
  autoObjectC* geometry =
      object->addChild("geometry", plane ? planeGeometryClass() : cylinderGeometryClass());
  geometry->setProperty("Type", _variant_t(plane ? planeType : cylinderType));
  // The shared pointer goes to the face's automation object, which then answers this interface on
  // queries. Cylindrical faces are left without it, having no root point and normal to give.
  if (plane)
    static_cast<win32::automationObjectC*>(object->dispatch())
        ->addInterface(IID_PlaneData, std::make_shared<planeDataC>(*object));
  return object;
}

// Arcs and full circles both get the circle type; an arc differs only in the parameter range kept
// with its curve.
void addEdge(autoObjectC& edges, const edgeS& edge) {
  autoObjectC* object = edges.addItem(edgeClass());
  keepEdge(*object, edge);
  object->addChild("geometry", curveGeometryClass())
      ->setProperty("Type", _variant_t(edge.kind == edgeS::line ? lineType : circleType));
}

// ---- building ----

// The closed loops of a profile's lines, arcs and circles, in its plane's (u, v).
std::vector<loopT> loopsOf(autoObjectC& profile) {
  // Elements are gathered by kind, not in their order round the contour. closedLoops chains them
  // by their ends, so a rectangle drawn in any order still gives one loop.
  std::vector<loopElementS> elements;
  for (const char* kind : {"lines", "arcs", "circles"}) {
    autoObjectC* held = profile.child(kind);
    for (size_t k = 1; held && k <= held->count(); ++k) {
      // The count of numbers tells whether an element is complete: 4 for a line's two ends, 6 for
      // an arc's three points, 3 for a circle's centre and radius. An item with another count is
      // passed over.
      const std::vector<double> p = doublesOf(held->item(k)->property("Points"));
      if (kind[0] == 'l' && p.size() == 4)
        elements.push_back(loopElementS::lineOf({p[0], p[1]}, {p[2], p[3]}));
      if (kind[0] == 'a' && p.size() == 6)
        if (auto arc = loopElementS::arcThrough({p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}))
          elements.push_back(*arc);
      if (kind[0] == 'c' && p.size() == 3) elements.push_back(loopElementS::circleOf({p[0], p[1]}, p[2]));
    }
  }
  // When no closed loops come out, the answer is an empty list. The caller then adds no faces,
  // edges or volume for this profile.
  auto loops = cadauto::closedLoops(elements, closedWithin);
  return loops ? *loops : std::vector<loopT>{};
}

// Goes by the class names, so renaming either class would silently leave its features without
// geometry.
bool isExtrusion(const autoObjectC& feature) {
  return feature.cls().name == "ExtrudedProtrusion" || feature.cls().name == "ExtrudedCutout";
}

// The extent of an extrusion along its profiles' normal, from low to high: side 2 along the
// normal, 1 against it, for each finite extent; false when it has none.
bool extentOf(const std::vector<_variant_t>& arguments, double& low, double& high) {
  // An extrusion can have two extents, each kept as type, side and depth: arguments 3 to 5 and 19
  // to 21. The caller must have checked the length of the list, as it is not checked here.
  bool any = false;
  // Both ends start at the profile's plane, so an extent to one side only leaves the other end at
  // 0.
  low = high = 0;
  for (size_t type : {3u, 19u}) {
    // These are copies, because VariantChangeType converts in place and the feature's arguments
    // must stay in the types the caller sent.
    _variant_t kind = arguments[type], side = arguments[type + 1], depth = arguments[type + 2];
    if (FAILED(VariantChangeType(&kind, &kind, 0, VT_I4)) ||
        FAILED(VariantChangeType(&side, &side, 0, VT_I4)) ||
        FAILED(VariantChangeType(&depth, &depth, 0, VT_R8)) || kind.lVal != finiteExtent ||
        (side.lVal != 1 && side.lVal != 2))
      continue;
    // Each extent runs from the profile's plane to its end.
    const double end = side.lVal == 2 ? depth.dblVal : -depth.dblVal;
    // With side 2 and depth 0.02, then side 1 and depth 0.01, the range is -0.01 to 0.02. Two
    // extents on the same side do not add up: depths 0.02 and 0.05 give 0 to 0.05.
    low = std::min(low, end);
    high = std::max(high, end);
    any = true;
  }
  // A depth of zero counts as an extent but gives no height, and so no geometry. From here on high
  // > low holds, which buildLoop relies on.
  return any && high > low;
}

// The range of the loop's points in (u, v).
void rangeOf(const loopT& loop, vec2T& low, vec2T& high) {
  // Starting from infinities lets the first point set both corners, wherever the loop lies.
  low = {HUGE_VAL, HUGE_VAL};
  high = {-HUGE_VAL, -HUGE_VAL};
  auto take = [&](const vec2T& p) {
    for (int k = 0; k < 2; ++k) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  };
  for (const loopElementS& e : loop) {
    // The start of each element is enough, since in a closed loop its end is the start of the
    // next.
    take(e.start);
    if (e.kind == loopElementS::line) continue;
    // The arc's extreme points at the quarter turns it passes.
    for (int quarter = -8; quarter <= 8; ++quarter) {
      const double angle = quarter * std::numbers::pi / 2;
      // A clockwise arc has a negative sweep, so its ends are put in order before the comparison
      // below.
      const double from = std::min(e.startAngle, e.startAngle + e.sweep),
                   to = std::max(e.startAngle, e.startAngle + e.sweep);
      // An arc can bulge beyond its ends. One from 45 degrees with a sweep of 90 passes the
      // quarter turn at 90, so its topmost point, the centre plus the radius in v, is taken too.
      if (angle >= from && angle <= to)
        take({e.centre[0] + e.radius * std::cos(angle), e.centre[1] + e.radius * std::sin(angle)});
    }
  }
}

// The faces and edges of one loop of an extrusion of the profile frame from low to high.
void buildLoop(const loopT& loop, const frameS& plane, double low, double high, bool cutout,
               autoObjectC& faces, autoObjectC& edges) {
  // A positive area means the loop runs counterclockwise in (u, v). Which side of an element is
  // outside depends on this, so a profile drawn either way round gets the same outward faces.
  const bool counter = cadauto::signedArea(loop) > 0;
  const double height = high - low;
  const vec3T n = plane.z;
  auto at = [&](const vec2T& p, double level) { return plane.at(p[0], p[1], level); };
  // The caps: at the end against the normal (facing against it) and at the end along it.
  for (const double level : {low, high}) {
    faceS cap;
    // Only z turns round for the low cap; x and y stay. The loop and its range can therefore be
    // used in the profile's own (u, v) for both caps. The exact comparison is sound, as level is a
    // copy of low or high and the two differ.
    cap.surface.frame = {plane.x, plane.y, level == low ? -1.0 * n : n, plane.at(0, 0, level)};
    rangeOf(loop, cap.low, cap.high);
    // The faces of a cutout look into the space it removes, the opposite way to those of a
    // protrusion of the same shape.
    cap.outward = !cutout;
    cap.loop = loop;
    addFace(faces, cap);
  }
  for (const loopElementS& e : loop) {
    faceS side;
    side.outward = !cutout;
    if (e.kind == loopElementS::line) {
      // The side's frame starts at the line's start on the low level, with u along the line and v
      // along the extrusion, so its range is simply the line's length by the height.
      const vec3T a = at(e.start, low), b = at(e.end, low);
      const vec3T along = cadauto::unit(b - a);
      // For a counterclockwise loop with normal +z, a line along +x has the interior at +y, and
      // along x n gives -y, away from it. For a clockwise loop the interior is at -y, so the
      // factors change places.
      side.surface.frame = {along, n, counter ? cadauto::cross(along, n) : cadauto::cross(n, along), a};
      side.high = {cadauto::length(b - a), height};
    } else {
      side.surface.kind = surfaceS::cylinder;
      // The axis runs from the arc's centre on the low level along the normal. u is the angle from
      // the plane's x axis and v the height above the low end.
      side.surface.frame = {plane.x, plane.y, n, at(e.centre, low)};
      side.surface.radius = e.radius;
      // A loop turning the way its arc turns lies towards the arc's centre.
      side.outward = (e.sweep > 0) == counter ? !cutout : cutout;
      const double from = e.kind == loopElementS::circle ? 0 : std::min(e.startAngle, e.startAngle + e.sweep);
      // Brings the start into one positive turn: -90 degrees becomes 270, and 450 becomes 90.
      // Without the added turn fmod would keep the negative sign.
      const double start = std::fmod(from, 2 * std::numbers::pi) + (from < 0 ? 2 * std::numbers::pi : 0);
      side.low = {start, 0};
      // The end is not reduced to one turn, so it stays above the start: an arc from 270 degrees
      // with a sweep of 180 ranges from 270 to 450.
      side.high = {start + std::fabs(e.sweep), height};
    }
    addFace(faces, side);
  }
  // Edges come in a second pass, element by element: the low one, the high one, then the one along
  // the extrusion. A rectangle gives 6 faces and 12 edges, a circle 3 faces and 2 edges.
  for (const loopElementS& e : loop) {
    for (const double level : {low, high}) {
      edgeS edge;
      if (e.kind == loopElementS::line) {
        edge.start = at(e.start, level);
        edge.end = at(e.end, level);
      } else {
        edge.kind = edgeS::circle;
        edge.frame = {plane.x, plane.y, n, at(e.centre, level)};
        edge.radius = e.radius;
        const double from =
            e.kind == loopElementS::circle ? 0 : std::min(e.startAngle, e.startAngle + e.sweep);
        // The same reduction as for the side face, so that an angle on this edge equals u on the
        // cylinder it bounds.
        edge.low = std::fmod(from, 2 * std::numbers::pi) + (from < 0 ? 2 * std::numbers::pi : 0);
        edge.high = edge.low + std::fabs(e.sweep);
      }
      addEdge(edges, edge);
    }
    // A circle has no corner, hence no edge along the extrusion. For the other elements the start
    // alone is used: its end is the next one's start, and taking both would give each such edge
    // twice.
    if (e.kind != loopElementS::circle) {
      edgeS along;
      along.start = at(e.start, low);
      along.end = at(e.start, high);
      addEdge(edges, along);
    }
  }
}

// The profiles and extent of an extrusion as it keeps its arguments; false when it has none.
bool extrusionOf(autoObjectC& feature, std::vector<autoObjectC*>& profiles, double& low, double& high) {
  autoObjectC* document = documentOf(&feature);
  std::vector<_variant_t> arguments, kept;
  // The order of the tests counts: extentOf reads up to argument 21, so the length of 35 must be
  // known first. Argument 1 holds the profiles, as an array of places in the document.
  if (!document || !arrayElements(feature.property("Arguments"), arguments) || arguments.size() != 35 ||
      !extentOf(arguments, low, high) || !arrayElements(arguments[1], kept))
    return false;
  // A place where no object is found any more is passed over and the rest still count, so true can
  // come with no profiles at all. buildGeometry then records a volume of 0.
  for (const _variant_t& place : kept)
    if (autoObjectC* profile = objectAt(*document, cadauto::valueText(place))) profiles.push_back(profile);
  return true;
}

// The model a feature lies in.
autoObjectC* modelOf(autoObjectC& feature) {
  autoObjectC* collection = feature.parent();
  return collection ? collection->parent() : nullptr;
}

// The features of a model in build order: those built, in order, then the rest in the order of
// the model's collections.
std::vector<autoObjectC*> featuresOf(autoObjectC& model) {
  // Not a mere read: features not built yet are built and numbered on the way. The order of the
  // names below therefore decides the numbers of features first met here together.
  std::vector<std::pair<long, autoObjectC*>> ordered;
  for (const char* child : {"extrudedProtrusions", "extrudedCutouts", "revolvedProtrusions",
                            "revolvedCutouts", "sweptProtrusions", "sweptCutouts", "holes"}) {
    autoObjectC* collection = model.child(child);
    for (size_t k = 1; collection && k <= collection->count(); ++k) {
      autoObjectC* feature = collection->item(k);
      buildGeometry(*feature);
      // The number given at building decides, not the collection. A hole built first keeps number
      // 1 and comes before a protrusion that is built later, though protrusions are visited first.
      ordered.emplace_back(feature->property("BuildOrder").lVal, feature);
    }
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<autoObjectC*> out;
  for (const auto& [order, feature] : ordered) out.push_back(feature);
  return out;
}

// The places of the faces of the model's features, in build order, that pass.
template <class passT>
std::vector<_variant_t> facePlaces(autoObjectC& model, passT passes) {
  // Places are returned instead of pointers so that a list can keep them in its bag and look the
  // faces up later. Going through featuresOf makes sure the faces exist before they are read.
  autoObjectC* document = documentOf(&model);
  std::vector<_variant_t> out;
  for (autoObjectC* feature : featuresOf(model)) {
    autoObjectC* faces = feature->child("faces");
    for (size_t k = 1; faces && k <= faces->count(); ++k)
      if (passes(*faces->item(k)))
        out.push_back(keptValue(*document, _variant_t(faces->item(k)->dispatch())));
  }
  return out;
}

// A list of faces found by a body query: its places, fixed when it was made.
const autoClassS& faceListClass() {
  // Count and Item carry the same dispatch ids, 23 and 0, as a feature's face collection, so a
  // late-bound caller can walk either in the same way.
  static const autoClassS cls{
      .name = "FaceList",
      .interfaces = {IID_Faces},
      .members = cadauto::members(
          autoMemberS{23,
                      u"Count",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        call.setResult(_variant_t(arrayLength(call.object().property("Found"))));
                        return S_OK;
                      }},
          autoMemberS{0,
                      u"Item",
                      autoKindE::method,
                      {VT_VARIANT},
                      1,
                      [](autoCallC& call) {
                        std::vector<_variant_t> found;
                        (void)arrayElements(call.object().property("Found"), found);
                        _variant_t index;
                        // Any index that converts to a whole number will do, and the caller's own
                        // value stays unconverted. Items count from 1: for a list of 6, both 0 and
                        // 7 answer DISP_E_BADINDEX.
                        if (FAILED(VariantChangeType(&index, &call.argument(0), 0, VT_I4)) ||
                            index.lVal < 1 || index.lVal > static_cast<long>(found.size()))
                          return DISP_E_BADINDEX;
                        autoObjectC* document = documentOf(&call.object());
                        // The face is looked up at each call, so the list fixes the places and
                        // their order but holds no faces itself.
                        call.setResult(objectAt(
                            *document, cadauto::valueText(found[static_cast<size_t>(index.lVal - 1)])));
                        return S_OK;
                      }}),
  };
  return cls;
}

// Each query adds a new list under the body, so a list handed out earlier keeps its own result.
// Lying under the body also lets Item find the document through documentOf.
HRESULT answerList(autoCallC& call, const std::vector<_variant_t>& found) {
  autoObjectC* lists = call.object().child("lists");
  static const autoClassS listsClass = plainClass("FaceLists");
  if (!lists) lists = call.object().addChild("lists", listsClass);
  autoObjectC* list = lists->addItem(faceListClass());
  list->setProperty("Found", arrayOf(VT_VARIANT, found));
  call.setResult(list);
  return S_OK;
}

}  // namespace

const autoClassS& featureFacesClass() {
  static const autoClassS cls{
      .name = "Faces",
      .interfaces = {IID_Faces},
      .collection = cadauto::autoCollectionS{23, 0, false},
  };
  return cls;
}

const autoClassS& featureEdgesClass() {
  static const autoClassS cls = plainClass("Edges", cadauto::autoCollectionS{23, 0, false});
  return cls;
}

// Runs once for a feature; later calls return at the first line. Code that needs faces, edges or
// volume calls this first, directly or through featuresOf.
void buildGeometry(autoObjectC& feature) {
  // "BuildOrder" doubles as the mark of a built feature. A feature without a "faces" child is left
  // without a number.
  if (feature.hasProperty("BuildOrder") || !feature.child("faces")) return;
  autoObjectC* model = modelOf(feature);
  const _variant_t built = model ? model->property("Built") : _variant_t();
  // The model's "Built" holds the last number given: with 2 there, this feature gets 3 and "Built"
  // becomes 3. A feature outside a model gets 1.
  const long order = (built.vt == VT_I4 ? built.lVal : 0L) + 1;
  if (model) model->setProperty("Built", _variant_t(order));
  // The number is set before the extrusion is examined, so features of other kinds and extrusions
  // without a usable extent take their place in the order too. It also means they are not tried
  // again.
  feature.setProperty("BuildOrder", _variant_t(order));
  std::vector<autoObjectC*> profiles;
  double low = 0, high = 0;
  if (!isExtrusion(feature) || !extrusionOf(feature, profiles, low, high)) return;
  const bool cutout = feature.cls().name == "ExtrudedCutout";
  double volume = 0;
  for (autoObjectC* profile : profiles) {
    // Each profile has its own plane, and the extent is measured from that plane, so profiles of
    // one feature may lie at different places.
    const frameS plane = frameS::ofPlane(vector3Of(*profile, "Normal"), vector3Of(*profile, "RootPoint"));
    for (const loopT& loop : loopsOf(*profile)) {
      buildLoop(loop, plane, low, high, cutout, *feature.child("faces"), *feature.child("edges"));
      // The area is taken without its sign, so the drawing direction of a loop does not matter. A
      // rectangle of 0.04 by 0.02 with an extent of 0.03 adds 0.000024.
      volume += std::fabs(cadauto::signedArea(loop)) * (high - low);
    }
  }
  // A cutout's volume is kept as negative, which lets bodyVolume simply add up the features.
  feature.setProperty("Volume", _variant_t(cutout ? -volume : volume));
}

// The length of the list tells the form: 3 numbers are a point, 20 a plane (matrix of 16 and range
// of 4), 21 a cylinder (matrix, radius, range). Another length answers false and adds no face.
bool attachFace(autoObjectC& feature, const std::vector<double>& numbers) {
  autoObjectC* faces = feature.child("faces");
  if (!faces) return false;
  // Builds the feature first, so that its computed faces come before the attached one. The other
  // way round, the attached face would take the first position and shift the rest.
  buildGeometry(feature);
  if (numbers.size() == 3) {
    faceS point;
    point.surface.frame.origin = {numbers[0], numbers[1], numbers[2]};
    autoObjectC* object = faces->addItem(faceClass());
    keepFace(*object, point);
    // This property is what makes the face point-only. Without it the face would pass for one with
    // a real surface in planarFace, the body queries and bodyFaces.
    object->setProperty("Point", doubleArray(numbers.data(), 3));
    object->addChild("geometry", pointGeometryClass())->setProperty("Type", _variant_t(pointType));
    return true;
  }
  if (numbers.size() != 20 && numbers.size() != 21) return false;
  faceS face;
  face.surface.frame = frameS::fromMatrix({numbers.begin(), numbers.begin() + 16});
  if (numbers.size() == 21) {
    face.surface.kind = surfaceS::cylinder;
    face.surface.radius = numbers[16];
  }
  // The range is the last four numbers in both forms: it starts at 16 for a plane and at 17 for a
  // cylinder, after the radius.
  const size_t range = numbers.size() - 4;
  face.low = {numbers[range], numbers[range + 1]};
  face.high = {numbers[range + 2], numbers[range + 3]};
  addFace(*faces, face);
  return true;
}

double bodyVolume(autoObjectC& model) {
  double volume = 0;
  for (autoObjectC* feature : featuresOf(model)) {
    const _variant_t held = feature->property("Volume");
    // Features without computed geometry have no volume of this type and add nothing. A protrusion
    // of 0.000024 and a cutout of -0.000004 give 0.00002.
    if (held.vt == VT_R8) volume += held.dblVal;
  }
  return volume;
}

// Null is allowed and answers false. The document is compared by identity, so a face of another
// open document does not pass.
bool isFaceOf(autoObjectC* object, autoObjectC& document) {
  return object && &object->cls() == &faceClass() && documentOf(object) == &document;
}

bool isEdgeOf(autoObjectC* object, autoObjectC& document) {
  return object && &object->cls() == &edgeClass() && documentOf(object) == &document;
}

// The outputs are written only on success. The point-only test must come before the surface is
// read, for the reason given at isPointOnly.
bool planarFace(autoObjectC& object, vec3T& normal, vec3T& root) {
  if (&object.cls() != &faceClass() || isPointOnly(object)) return false;
  const faceS face = faceOf(object);
  if (face.surface.kind != surfaceS::plane) return false;
  // A plane's normal is the same at every parameter, so (0, 0) will do even when it lies outside
  // the face's range.
  normal = face.normal({0, 0});
  root = face.surface.frame.origin;
  return true;
}

const autoClassS& bodyClass() {
  static const autoClassS cls{
      .name = "Body",
      .members = cadauto::members(
          autoMemberS{59,
                      u"Volume",
                      autoKindE::get,
                      {},
                      0,
                      [](autoCallC& call) {
                        // Summed anew at each get from the features of the model, the body's
                        // parent, so features added since the last call are built and counted.
                        call.setResult(_variant_t(bodyVolume(*call.object().parent())));
                        return S_OK;
                      }},
          // Faces(kind): 1 every face, 6 the planar faces, in build order.
          autoMemberS{53,
                      u"Faces",
                      autoKindE::get,
                      {VT_I4},
                      1,
                      [](autoCallC& call) {
                        const long kind = call.argument(0).lVal;
                        if (kind != allFaces && kind != planarFaces) return E_INVALIDARG;
                        return answerList(
                            call, facePlaces(*call.object().parent(), [kind](const autoObjectC& face) {
                              // Kind 1 includes the point-only faces. Kind 6 rules them out before
                              // reading the surface.
                              return kind == allFaces ||
                                     (!isPointOnly(face) && faceOf(face).surface.kind == surfaceS::plane);
                            }));
                      }},
          // FacesByRay(x, y, z, dx, dy, dz): the faces the ray meets, nearest first (in build order
          // where as near).
          autoMemberS{
              68,
              u"FacesByRay",
              autoKindE::method,
              {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8},
              6,
              [](autoCallC& call) {
                const vec3T origin{call.argument(0).dblVal, call.argument(1).dblVal, call.argument(2).dblVal};
                // The direction is made unit length first, so (0, 0, 2) and (0, 0, 1) give the
                // same answer. One without length is refused, as it names no ray.
                const vec3T direction = cadauto::unit(
                    {call.argument(3).dblVal, call.argument(4).dblVal, call.argument(5).dblVal});
                if (cadauto::length(direction) == 0) return E_INVALIDARG;
                autoObjectC& model = *call.object().parent();
                autoObjectC* document = documentOf(&model);
                std::vector<std::pair<double, _variant_t>> met;
                for (const _variant_t& place :
                     facePlaces(model, [](const autoObjectC& face) { return !isPointOnly(face); })) {
                  // Only the first hit of a face is used, so a cylinder the ray enters and leaves
                  // is listed once, at the nearer distance. This relies on hits giving its
                  // distances in ascending order.
                  const std::vector<double> along = faceOf(*objectAt(*document, cadauto::valueText(place)))
                                                        .hits(origin, direction, boundsWithin);
                  if (!along.empty()) met.emplace_back(along.front(), place);
                }
                // The sort must be stable: faces come in by build order, and those met at the same
                // distance have to stay in it.
                std::stable_sort(met.begin(), met.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                std::vector<_variant_t> found;
                for (const auto& [distance, place] : met) found.push_back(place);
                return answerList(call, found);
              }}),
  };
  return cls;
}

// Models are taken in order, and the features within each in build order. As this goes through
// featuresOf, it also builds what is not built yet.
std::vector<autoObjectC*> documentFeatures(autoObjectC& document) {
  std::vector<autoObjectC*> out;
  autoObjectC* models = document.child("models");
  for (size_t m = 1; models && m <= models->count(); ++m)
    for (autoObjectC* feature : featuresOf(*models->item(m))) out.push_back(feature);
  return out;
}

// The faces returned are copies of the kept numbers, so changing them does not alter the document.
// Point-only faces are left out, as they have no surface to offer.
std::vector<faceS> bodyFaces(autoObjectC& document) {
  std::vector<faceS> out;
  for (autoObjectC* feature : documentFeatures(document)) {
    autoObjectC* faces = feature->child("faces");
    for (size_t k = 1; faces && k <= faces->count(); ++k)
      if (!isPointOnly(*faces->item(k))) out.push_back(faceOf(*faces->item(k)));
  }
  return out;
}

}  // namespace sestandin
