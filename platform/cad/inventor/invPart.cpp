// The part objects of the Inventor stand-in (invPart.h). A part document holds its work geometry,
// sketches and features as collections of its own, which its component definition answers; a
// feature keeps its arguments as they were sent (objects as their places in the document) and
// builds its faces and edges from them when they are first asked for, also after the document was
// read from a file. There is no boolean modelling: the body's faces are the features' faces in
// build order.

#include "cad/inventor/invPart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "cad/automation/autoControl.h"
#include "cad/automation/autoGeometry.h"
#include "cad/automation/autoKept.h"
#include "cad/automation/autoValue.h"
#include "cad/inventor/invAssembly.h"

namespace invstandin {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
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

// Dispatch ids the system reaches by role only: the stand-in's own (MEMBERS.md, "Parts").
enum : DISPID {
  // Names without a value take the one before plus one, so idWorkAxes is 90102 and idSketches
  // 90104. Inserting a name in the middle of a run moves the ids after it, and callers hold these
  // numbers. A new name belongs at the end of its run, and a run must stop before the next
  // explicit number: the run from 90110 ends with idDelete at 90118, short of 90120.
  idWorkPlanes = 90101,
  idWorkAxes,
  idWorkPoints,
  idSketches,
  idSurfaceBodies = 90106,
  idFindUsingRay,
  idAddFixedPlane = 90110,
  idAddFixedAxis,
  idAddFixedPoint,
  idName,
  idVisible,
  idPlane,
  idLine,
  idPoint,
  idDelete,
  idRootPoint = 90120,
  idNormal,
  idDirection,
  idBasePoint,
  idHalfAngle,
  idCenter,
  idRadius,
  idAddSketch = 90130,
  idSketchName,
  idSketchVisible,
  idSketchPoints,
  idSketchLines,
  idSketchArcs,
  idSketchCircles,
  idSketchEntities,
  idGeometricConstraints,
  idProfiles,
  idModelToSketchSpace,
  idPlanarEntityGeometry,
  idExitEdit,
  idAddSketchPoint = 90145,
  idAddLine,
  idAddArc,
  idAddCircle,
  idGeometry2d,
  idSketchX,
  idSketchY,
  idStartSketchPoint,
  idEndSketchPoint,
  idCenterSketchPoint,
  idCircleRadius,
  idAddGround,
  idAddForSolid,
  idExtrudeFeatures = 90160,
  idRevolveFeatures,
  idAddByDistanceExtent,
  idAddByAngle,
  idFeatureName,
  idEvaluator = 90170,
  idSurfaceBody,
  idGetParamRange,
  idGetFaceParamAtPoint,
  idIsParamOnFace,
  idGetFacePointAtParam,
  idGetNormal,
  idGeometryType = 90180,
  idCurveGeometry,
  idBodyFaces = 90185,
  idFaceShells,
  idGetMinimumDistance = 90190,
  idHoleFeatures = 90200,
  idAddSimpleHole,
  idAddCountersunkHole,
  idAddCounterboredHole,
  idRectangularPatterns = 90210,
  idCircularPatterns,
  idAddPattern,
  idPatternElements,
  idElementIndex,
  idElementSuppressed,
  idDeletePattern,
  idLoftFeatures = 90220,
  idCreateLoftDefinition,
  idCreatePointMappings,
  idCreateMapping,
  idAddMappingPoint,
  idMappings,
  idLoftClosed,
  idStartCondition,
  idEndCondition,
  idAddLoft,
  idRenderStyles = 90240,
  idAddRenderStyle,
  idStyleName,
  idSetColor,
  idGetColor,
  idActiveRenderStyle,
  idMaterials,
  idAddMaterial,
  idMaterialName,
  idMaterialDensity,
  idPartMaterial,
  idIMateDefinitions = 90260,
  idAddIMate,
  idReferenceComponents,
  idDerivedPartComponents,
  idCreateDerivedDefinition,
  idAddDerived,
  idBreakLink,
  idNonParametricBaseFeatures,
  idAddBaseFeature,
  idMassProperties,
  idCacheResults,
  idAccuracy,
  idMass,
  idVolume,
  idBomStructure,
  idCatalogMarker,
  idModelingSettings,
  idSectioning,
  idActiveEditObject,
  idReadBodies,
  idBodyName,
  idEnvironmentName,
  idSetFaceStyle = 90290,
  idGetFaceStyle,
  idPendingUpdates,
  idGetPlanePosition = 91100,
  idObjectType = 90020,
  idX = 90080,
  idY,
  idZ,
};

// Dispatch ids the Parts give.
enum : DISPID {
  // These values are spelled out one by one because they follow no sequence. idCount and idItem
  // are the ids plain() gives a collection. The coordinate ids run downwards (X 0x4000935, Y
  // 0x4000934, Z 0x4000933), so they cannot be shortened to an implicit count.
  idCount = 0x7f000006,
  idItem = 0,
  idFeatureFaces = 0x5000306,
  idPartDefinition = 0x5000102,
  idPartFeatures = 0x5000201,
  idThreadFeatures = 0x5000410,
  idStandardThreadInfo = 0x5007904,
  idTaperedThreadInfo = 0x5007905,
  idAddThread = 0x5007903,
  idTapInfo = 0x500660b,
  idSurfaceType = 0x4002937,
  idSurfaceGeometry = 0x4002938,
  idFaceEdges = 0x4002932,
  idCylinderRadius = 0x4003805,
  idCylinderAxis = 0x4003804,
  idConeAxis = 0x4003934,
  idCurveType = 0x4002c36,
  idPointOnEdge = 0x4002c3c,
  idCurveEvaluator = 0x4002c39,
  idGetEndPoints = 0x4001f33,
  idGetParamExtents = 0x4001f34,
  idGetCurveParamAtPoint = 0x4001f35,
  idGetCurvePointAtParam = 0x4001f36,
  idPointX = 0x4000935,
  idPointY = 0x4000934,
  idPointZ = 0x4000933,
  idVectorX = 0x4000b35,
  idVectorY = 0x4000b34,
  idVectorZ = 0x4000b33,
};

// The interface ids are listed in the `interfaces` of the classes below, beside their dispatch
// members. The feature classes share IID_PartFeature, so that id says an object is a feature but
// not of which kind.
constexpr IID IID_Cylinder{0x5DF860A2, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_Cone{0x5DF860A3, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_CircleGeometry{
    0x49CB4BB5, 0x872A, 0x11D3, {0x85, 0x24, 0x00, 0x60, 0xB0, 0xF0, 0xB5, 0xB7}};
constexpr IID IID_LineGeometry{0x49CB4BB7, 0x872A, 0x11D3, {0x85, 0x24, 0x00, 0x60, 0xB0, 0xF0, 0xB5, 0xB7}};
constexpr IID IID_ThreadInfo{0x1470BE5E, 0xD0B2, 0x4177, {0xA4, 0x84, 0x35, 0x28, 0xD6, 0xB0, 0xFC, 0x37}};
constexpr IID IID_DerivedDefinition{
    0x79B234B7, 0xD73B, 0x43B2, {0x91, 0xBC, 0x75, 0xA4, 0x19, 0x70, 0x3C, 0x12}};
constexpr IID IID_PartFeature{0xDA33F1A4, 0x7C3F, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};

// Surface types, curve types (a line's is the stand-in's own) and geometry types.
constexpr long planeSurface = 5890, cylinderSurface = 5891, coneSurface = 5893;
// closedCircleCurve and circleGeometry have the same number, 5124, but answer different questions:
// the first is an edge's CurveType, the second its GeometryType. An arc has CurveType 5128 and
// still GeometryType 5124, since its geometry is the circle it lies on.
constexpr long closedCircleCurve = 5124, arcCurve = 5128, lineCurve = 90600;
constexpr long circleGeometry = 5124, lineGeometry = 5126;
// Extent directions and operations.
constexpr long positiveExtent = 20993, negativeExtent = 20994, symmetricExtent = 20995, cutOperation = 20482;
// Ends of sketch elements meet within this; bounds and rays hold within their tolerance.
constexpr double closedWithin = 1e-9, boundsWithin = 1e-9;

// The document's feature collections, in the order their features are listed.
const char* const featureKinds[] = {"extrudeFeatures",  "revolveFeatures", "holeFeatures",
                                    "threadFeatures",   "loftFeatures",    "rectangularPatterns",
                                    "circularPatterns", "baseFeatures"};

// The pattern compute types the control refuses: a pattern asked with one answers none.
// The hole adds (by member name) that answer none and make no hole.
std::vector<std::u16string>& refusedHoleAdds() {
  // The list is built at the first call and lives as long as the process, shared by the controls
  // in it. refuseHoleAdd appends to it, holeAdd reads it at each call, so a refusal also reaches
  // documents that are already open, and clearThreadRows empties it.
  static std::vector<std::u16string> members;
  return members;
}
std::vector<long>& refusedComputeTypes() {
  // addPattern compares these with the compute type sent. The list stays filled until
  // clearThreadRows, so a test that refuses a type leaves it refused for the next one unless it
  // clears.
  static std::vector<long> types;
  return types;
}

// The thread rows the control's fixture offers: (sheet, designation, class).
std::vector<std::array<std::string, 3>>& threadRows() {
  // threadInfo reads the three texts by place: [0] the sheet, [1] the designation, [2] the class.
  // addThreadRow must keep that order.
  static std::vector<std::array<std::string, 3>> rows;
  return rows;
}

// ---- values ----

std::vector<double> numbersIn(const VARIANT& value) {
  // The reading is all or nothing: one element that is no number empties the whole answer, so {1,
  // "x", 3} gives {} and not {1, 3}, which would shift later numbers into wrong places. A value
  // that is no array also gives {}. Callers tell failure by the size.
  std::vector<_variant_t> elements;
  std::vector<double> out;
  if (!cadauto::arrayElements(value, elements)) return out;
  for (_variant_t& element : elements) {
    // VariantChangeType may convert a variant in place. The elements are copies made for this
    // call, so the caller's array keeps its own types.
    if (FAILED(VariantChangeType(&element, &element, 0, VT_R8))) return {};
    out.push_back(element.dblVal);
  }
  return out;
}
_variant_t numbersValue(const std::vector<double>& numbers) {
  // The range constructor turns each double into a variant of type VT_R8, which is the element
  // type asked for in the next line. An empty list becomes an empty array, which numbersIn reads
  // back as {}.
  std::vector<_variant_t> values(numbers.begin(), numbers.end());
  return cadauto::arrayOf(VT_R8, values);
}
double numberIn(const VARIANT& value, double otherwise = 0) {
  _variant_t held;
  // An empty variant converts to 0 with success, so a property that was not set reads as 0. The
  // fallback is answered just for values that cannot become a number, such as the text "abc".
  return SUCCEEDED(VariantChangeType(&held, &value, 0, VT_R8)) ? held.dblVal : otherwise;
}
// A whole number a value holds, within +-1e9 (0 for none): counts, positions and codes read back
// from a file stay in range.
long integerIn(const VARIANT& value) {
  // The order of the steps matters: clamping a NaN leaves a NaN, and casting a NaN or an oversized
  // double to long is undefined, so both are dealt with before the cast. The cast cuts towards
  // zero (2.9 gives 2), and 3e12 gives 1000000000, which fits a 32-bit long.
  const double number = numberIn(value);
  return std::isfinite(number) ? static_cast<long>(std::clamp(number, -1e9, 1e9)) : 0L;
}
void putVector(std::vector<double>& out, const vec3T& v) { out.insert(out.end(), v.begin(), v.end()); }
vec3T vectorAt(const std::vector<double>& in, size_t at) {
  // A list too short for three numbers at this place gives the zero vector and no error, so a
  // missing "Point" reads as the origin.
  return in.size() >= at + 3 ? vec3T{in[at], in[at + 1], in[at + 2]} : vec3T{};
}
std::vector<double> frameNumbers(const frameS& f) {
  // A frame is kept as twelve numbers: x axis, y axis, z axis, origin. The XY plane becomes 1,0,0,
  // 0,1,0, 0,0,1, 0,0,0. frameIn reads at offsets 0, 3, 6 and 9, so the two functions must change
  // together, and files that hold a "Frame" depend on the order too.
  std::vector<double> out;
  for (const vec3T* v : {&f.x, &f.y, &f.z, &f.origin}) putVector(out, *v);
  return out;
}
frameS frameIn(const std::vector<double>& in) {
  // Missing numbers become zero vectors from the end backwards: nine numbers give three axes and
  // an origin at zero, an empty list a frame whose axes have no length.
  return {vectorAt(in, 0), vectorAt(in, 3), vectorAt(in, 6), vectorAt(in, 9)};
}

std::shared_ptr<cadauto::autoControlC> controlOf(autoObjectC& object) {
  // The aliasing constructor with an empty owner gives a shared pointer that counts no references:
  // it merely wears the type fromDispatch asks for. It does not keep the control alive, so it must
  // not be stored beyond the call.
  return {std::shared_ptr<cadauto::autoControlC>{}, &object.control()};
}
autoObjectC* objectIn(autoObjectC& caller, const VARIANT& value) {
  // The copy resolves a value passed by reference and holds a reference of its own, which ends
  // when this function returns. The pointer answered is therefore borrowed: it stays good as long
  // as the object's parent keeps it, not because of this call.
  _variant_t held;
  if (FAILED(cadauto::copyDereferenced(&held, value)) || held.vt != VT_DISPATCH || !held.pdispVal)
    return nullptr;
  return autoObjectC::fromDispatch(controlOf(caller), held.pdispVal);
}
autoObjectC* documentOf(autoObjectC* object) {
  // The walk starts at the object itself and stops at the first one whose class has a type, which
  // is what marks a document here. The work items, sketches, features and faces of this file have
  // no type and are passed over on the way up.
  for (; object; object = object->parent())
    if (object->cls().type) return object;
  return nullptr;
}
// The object the call's argument k names when it is of the class and lies in the caller's
// document, else null.
autoObjectC* ownArgument(autoCallC& call, size_t k, const autoClassS& cls) {
  // Classes are compared by address, which works because each class function below answers one
  // static object. The document is compared as well, because an object is kept as its place in its
  // document, and that place would lead to something else when looked up in another document.
  autoObjectC* found = objectIn(call.object(), call.argument(k));
  return found && &found->cls() == &cls && documentOf(found) == documentOf(&call.object()) ? found : nullptr;
}
// The coordinates of a transient point, vector, unit vector or 2D point of the stand-in.
bool coordinatesOf(autoCallC& call, size_t k, vec3T& out) {
  // The class is matched by its name and not by address, since the points a caller passes may come
  // from classes defined elsewhere; those this file answers, such as a plane's RootPoint, bear the
  // same names and pass too. `out` is untouched on failure. A 2D point has no "Z", which numberIn
  // reads as 0.
  autoObjectC* given = objectIn(call.object(), call.argument(k));
  if (!given) return false;
  const std::string& name = given->cls().name;
  if (name != "Point" && name != "Vector" && name != "UnitVector" && name != "Point2d") return false;
  const char* keys[] = {"X", "Y", "Z"};
  for (int a = 0; a < 3; ++a) out[a] = numberIn(given->property(keys[a]));
  return true;
}

// A class with nothing but its name and its members.
autoClassS plain(const char* name, std::vector<autoMemberS> members = {}, bool collection = false) {
  // The class functions store the result in a static and hand out references to it. A class built
  // twice would be two classes to ownArgument and the other address comparisons.
  autoClassS cls;
  cls.name = name;
  cls.members = std::move(members);
  if (collection) cls.collection = cadauto::autoCollectionS{idCount, idItem, true};
  return cls;
}
autoMemberS getter(DISPID id, std::u16string name, std::function<HRESULT(autoCallC&)> handler) {
  // The empty list and the 0 say that the get takes no arguments. The handler must set the result
  // itself; an HRESULT of S_OK alone leaves the caller without a value.
  return {id, std::move(name), autoKindE::get, {}, 0, std::move(handler)};
}
}  // namespace

// Type: the object type the class answers.
autoMemberS objectTypeMember(long type) {
  // The number is captured by value because the member outlives this call inside a static class. A
  // long makes a VT_I4 variant, the type a caller expects of an enumeration.
  return getter(idObjectType, u"Type", [type](autoCallC& call) {
    call.setResult(_variant_t(type));
    return S_OK;
  });
}

namespace {

// A get answering the document's child of that name (the collections the component definition
// answers).
autoMemberS documentChild(DISPID id, std::u16string name, std::string child) {
  // The child is looked up at each call, starting from the object the call was made on, so one
  // static class serves many documents and each answers its own collection. A document without the
  // child fails with E_UNEXPECTED, which is how a forgotten addChild shows itself.
  return getter(id, std::move(name), [child](autoCallC& call) {
    autoObjectC* document = documentOf(&call.object());
    if (!document || !document->child(child)) return E_UNEXPECTED;
    call.setResult(document->child(child));
    return S_OK;
  });
}
std::vector<autoMemberS> nameAndVisible() {
  return cadauto::members(cadauto::bagProperty(idName, u"Name", "Name", VT_BSTR),
                          cadauto::bagProperty(idVisible, u"Visible", "Visible", VT_BOOL));
}

// ---- points and vectors the geometry answers ----

std::vector<autoMemberS> coordinateGetters(DISPID x, DISPID y, DISPID z, bool three) {
  // A coordinate gets one row for each of two ids, the one reached by role and the one the Parts
  // give, both reading the same property. A point so has six rows. A Point2d passes idX and idY
  // for both places, which gives four rows under two ids, and its idZ is left unread.
  std::vector<autoMemberS> rows;
  const std::pair<DISPID, DISPID> ids[] = {{idX, x}, {idY, y}, {idZ, z}};
  const char* keys[] = {"X", "Y", "Z"};
  for (size_t a = 0; a < (three ? 3u : 2u); ++a)
    for (DISPID id : {ids[a].first, ids[a].second}) {
      const std::string key = keys[a];
      rows.push_back(getter(id, std::u16string(1, static_cast<char16_t>(key[0])), [key](autoCallC& call) {
        call.setResult(call.object().property(key));
        return S_OK;
      }));
    }
  return rows;
}
const autoClassS& pointClass() {
  // Built at first use and kept for the process, like the other classes here; its address is its
  // identity. Changing its members affects the points of work geometry, faces, edges and ray hits
  // alike, as they share this class.
  static const autoClassS cls = plain("Point", coordinateGetters(idPointX, idPointY, idPointZ, true));
  return cls;
}
const autoClassS& unitVectorClass() {
  static const autoClassS cls = plain("UnitVector", coordinateGetters(idVectorX, idVectorY, idVectorZ, true));
  return cls;
}
const autoClassS& point2dClass() {
  static const autoClassS cls = plain("Point2d", coordinateGetters(idX, idY, idZ, false));
  return cls;
}
const autoClassS& madeClass() {
  // A nameless shelf for objects that are answered to a caller but belong to no visible
  // collection, such as a converted point or a loft definition. Items of different classes stand
  // side by side in it, and it has no schema to be written with.
  static const autoClassS cls = plain("Made");
  return cls;
}

void setCoordinates(autoObjectC& object, const vec3T& v, size_t axes = 3) {
  // The keys are those coordinateGetters and coordinatesOf read. With axes 2 no "Z" is written, so
  // a Point2d keeps just its two coordinates.
  const char* keys[] = {"X", "Y", "Z"};
  for (size_t a = 0; a < axes; ++a) object.setProperty(keys[a], _variant_t(v[a]));
}
// The holder's child of that name, of the class, holding the coordinates (made once).
autoObjectC* heldGeometry(autoObjectC& holder, const std::string& name, const autoClassS& cls,
                          const vec3T& v) {
  // The child is reused and its coordinates are written again at each get. A caller that kept the
  // object from an earlier get therefore sees the new values in it. Where separate objects are
  // needed, as for ray hits, madeGeometry is the one to use.
  autoObjectC* child = holder.child(name);
  if (!child) child = holder.addChild(name, cls);
  setCoordinates(*child, v, &cls == &point2dClass() ? 2 : 3);
  return child;
}
// A new object of the class, held by the holder's child "made" for the holder's life.
autoObjectC* madeIn(autoObjectC& holder, const autoClassS& cls) {
  // The shelf is added when it is first needed. It is a child and not an item, so what is made
  // here does not raise the Count of a holder that is itself a collection: asking HoleFeatures for
  // tap information leaves its Count as it was.
  autoObjectC* made = holder.child("made");
  if (!made) made = holder.addChild("made", madeClass());
  return made->addItem(cls);
}
// A new object of the class with the coordinates, held by the holder.
autoObjectC* madeGeometry(autoObjectC& holder, const autoClassS& cls, const vec3T& v) {
  // Two calls give two objects, even for equal coordinates, so that results of one query do not
  // overwrite each other.
  autoObjectC* object = madeIn(holder, cls);
  setCoordinates(*object, v, &cls == &point2dClass() ? 2 : 3);
  return object;
}
autoMemberS pointGetter(DISPID id, std::u16string name, const std::string& child, const autoClassS& (*cls)(),
                        vec3T (*value)(autoObjectC& object)) {
  // `value` is a plain function pointer, so the lambdas passed in may capture nothing and take
  // what they need from the object. `cls` is a function too, called when the get runs, so a member
  // list can be built before the class it answers exists.
  return getter(id, std::move(name), [child, cls, value](autoCallC& call) {
    call.setResult(heldGeometry(call.object(), child, cls(), value(call.object())));
    return S_OK;
  });
}

// ---- work geometry ----

frameS planeFrame(autoObjectC& plane) { return frameIn(numbersIn(plane.property("Frame"))); }

// The plane of a work plane or a sketch: its root point and unit normal.
const autoClassS& planeGeometryClass() {
  // The object has no numbers of its own: both gets read "Frame" from its parent, a work plane or
  // a sketch. It must therefore hang directly under an object that keeps a "Frame"; under another
  // parent the numbers come out as zeros.
  static const autoClassS cls = plain(
      "Plane",
      cadauto::members(pointGetter(idRootPoint, u"RootPoint", "rootPoint", pointClass,
                                   [](autoObjectC& o) { return planeFrame(*o.parent()).origin; }),
                       pointGetter(idNormal, u"Normal", "normal", unitVectorClass,
                                   [](autoObjectC& o) { return cadauto::unit(planeFrame(*o.parent()).z); })));
  return cls;
}
const autoClassS& lineGeometryClass() {
  // The parent's "Line" holds six numbers, the point at 0 to 2 and the direction at 3 to 5. The
  // direction is answered as kept, so whoever writes "Line" must make it a unit vector, as
  // AddFixed of the work axes does.
  static const autoClassS cls = plain(
      "Line",
      cadauto::members(
          pointGetter(idRootPoint, u"RootPoint", "rootPoint", pointClass,
                      [](autoObjectC& o) { return vectorAt(numbersIn(o.parent()->property("Line")), 0); }),
          pointGetter(idDirection, u"Direction", "direction", unitVectorClass,
                      [](autoObjectC& o) { return vectorAt(numbersIn(o.parent()->property("Line")), 3); })));
  return cls;
}

// GetPosition(origin, x axis, y axis), each an empty place by reference: a new point and two unit
// vectors of the plane's frame, held by the plane; a place holding an object `E_INVALIDARG`.
autoMemberS planePositionMember() {
  return {idGetPlanePosition,
          u"GetPosition",
          autoKindE::method,
          std::vector<VARTYPE>(3, VT_BYREF | VT_DISPATCH),
          3,
          [](autoCallC& call) {
            // The three places are checked before the first object is made, so a refused call
            // leaves nothing behind on the plane. Overwriting an object a place still holds would
            // lose the caller's reference to it.
            for (size_t k = 0; k < 3; ++k)
              if (*static_cast<IDispatch**>(call.argument(k).byref)) return E_INVALIDARG;
            // The frame is read once, so the three answers belong together. Its z axis is not
            // answered; for a plane made by AddFixed the caller gets it as the cross product of
            // the two vectors.
            const frameS frame = planeFrame(call.object());
            call.setOut(0, _variant_t(madeGeometry(call.object(), pointClass(), frame.origin)->dispatch()));
            call.setOut(1, _variant_t(madeGeometry(call.object(), unitVectorClass(), frame.x)->dispatch()));
            call.setOut(2, _variant_t(madeGeometry(call.object(), unitVectorClass(), frame.y)->dispatch()));
            return S_OK;
          }};
}

// Delete(optional flag): the flag is kept in the journal only.
autoMemberS deleteMember() {
  return {idDelete, u"Delete", autoKindE::method, {VT_BOOL}, 0, [](autoCallC& call) {
            // The parent owns the object, so removing it there is what deletes it, and nothing may
            // use the object afterwards. An object without a parent, or one its parent does not
            // find, gives E_UNEXPECTED.
            autoObjectC* collection = call.object().parent();
            return collection && collection->removeItem(&call.object()) ? S_OK : E_UNEXPECTED;
          }};
}

const autoClassS& workPlaneClass() {
  // The schema keeps the frame but not the child "plane", which holds no data and is added by
  // onCreate. GetPosition and Plane both read the same "Frame", so they cannot disagree.
  static const autoClassS cls{
      .name = "WorkPlane",
      .members = cadauto::members(nameAndVisible(), cadauto::childGetter(idPlane, u"Plane", "plane"),
                                  planePositionMember()),
      .onCreate = [](autoObjectC& plane) { plane.addChild("plane", planeGeometryClass()); },
      .schema = {"WORKPLANE",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "VISIBLE", "Visible"},
                  {autoFieldS::property, "FRAME", "Frame"}}},
  };
  return cls;
}
const autoClassS& workAxisClass() {
  // As with the work plane, the child "line" is a view of the parent's numbers and is not in the
  // schema. Deleting the axis takes the view with it.
  static const autoClassS cls{
      .name = "WorkAxis",
      .members =
          cadauto::members(nameAndVisible(), cadauto::childGetter(idLine, u"Line", "line"), deleteMember()),
      .onCreate = [](autoObjectC& axis) { axis.addChild("line", lineGeometryClass()); },
      .schema = {"WORKAXIS",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "VISIBLE", "Visible"},
                  {autoFieldS::property, "LINE", "Line"}}},
  };
  return cls;
}
const autoClassS& workPointClass() {
  // There is no onCreate here, since pointGetter makes its child "point" at the first get. That
  // child is separate from the property "Point", which holds the three numbers and is the part
  // that is saved.
  static const autoClassS cls{
      .name = "WorkPoint",
      .members = cadauto::members(
          nameAndVisible(),
          pointGetter(idPoint, u"Point", "point", pointClass,
                      [](autoObjectC& o) { return vectorAt(numbersIn(o.property("Point")), 0); }),
          deleteMember()),
      .schema = {"WORKPOINT",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "VISIBLE", "Visible"},
                  {autoFieldS::property, "POINT", "Point"}}},
  };
  return cls;
}

// A new work item named after its kind and number ("Work Plane4"), visible.
autoObjectC* addWorkItem(autoObjectC& collection, const autoClassS& cls, const char* kind) {
  // The item is added before it is counted, so the number includes it. With the three origin
  // planes in place the first added plane is "Work Plane4". After a removal a number can come
  // again: of two axes one is deleted, and the next is "Work Axis2" once more. Nothing here may
  // take a name as a unique key.
  autoObjectC* item = collection.addItem(cls);
  item->setProperty("Name", _variant_t((std::string(kind) + std::to_string(collection.count())).c_str()));
  item->setProperty("Visible", _variant_t(true));
  return item;
}

const autoClassS& workPlanesClass() {
  static const autoClassS cls = plain(
      "WorkPlanes",
      cadauto::members(
          // AddFixed(origin point, x vector, y vector, flag): a plane through the point spanned
          // by the two vectors.
          autoMemberS{idAddFixedPlane,
                      u"AddFixed",
                      autoKindE::method,
                      {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH, VT_BOOL},
                      3,
                      [](autoCallC& call) {
                        // The three arguments are read before anything is added, so a wrong one
                        // leaves the collection unchanged.
                        vec3T origin, x, y;
                        if (!coordinatesOf(call, 0, origin) || !coordinatesOf(call, 1, x) ||
                            !coordinatesOf(call, 2, y))
                          return E_INVALIDARG;
                        // The cross product of two unit vectors has the sine of their angle as its
                        // length, so a length near 0 means parallel vectors, which span no plane.
                        const vec3T z = cadauto::cross(cadauto::unit(x), cadauto::unit(y));
                        if (cadauto::length(z) < 1e-12) return E_INVALIDARG;
                        // The second vector need not be at a right angle to the first; it just
                        // says on which side y lies. For x (2,0,0) and y (1,1,0) the product is
                        // (0,0,0.707), uz is (0,0,1) and the kept y axis is uz times ux, (0,1,0).
                        const vec3T ux = cadauto::unit(x), uz = cadauto::unit(z);
                        autoObjectC* plane = addWorkItem(call.object(), workPlaneClass(), "Work Plane");
                        plane->setProperty(
                            "Frame", numbersValue(frameNumbers({ux, cadauto::cross(uz, ux), uz, origin})));
                        call.setResult(plane);
                        return S_OK;
                      }}),
      true);
  return cls;
}
const autoClassS& workAxesClass() {
  static const autoClassS cls =
      plain("WorkAxes",
            cadauto::members(
                // AddFixed(point, unit vector): an axis through the point along the vector.
                autoMemberS{idAddFixedAxis,
                            u"AddFixed",
                            autoKindE::method,
                            {VT_DISPATCH, VT_DISPATCH, VT_BOOL},
                            2,
                            [](autoCallC& call) {
                              // A direction of no length is refused before the axis is added,
                              // since no unit vector can be made of it. The length given has no
                              // further meaning: (0,0,5) and (0,0,1) keep the same axis.
                              vec3T point, direction;
                              if (!coordinatesOf(call, 0, point) || !coordinatesOf(call, 1, direction) ||
                                  cadauto::length(direction) < 1e-12)
                                return E_INVALIDARG;
                              autoObjectC* axis = addWorkItem(call.object(), workAxisClass(), "Work Axis");
                              // Point first, then direction: the order lineGeometryClass reads
                              // back.
                              std::vector<double> line;
                              putVector(line, point);
                              putVector(line, cadauto::unit(direction));
                              axis->setProperty("Line", numbersValue(line));
                              call.setResult(axis);
                              return S_OK;
                            }}),
            true);
  return cls;
}
const autoClassS& workPointsClass() {
  static const autoClassS cls = plain(
      "WorkPoints",
      cadauto::members(autoMemberS{idAddFixedPoint,
                                   u"AddFixed",
                                   autoKindE::method,
                                   {VT_DISPATCH, VT_BOOL},
                                   1,
                                   [](autoCallC& call) {
                                     vec3T point;
                                     if (!coordinatesOf(call, 0, point)) return E_INVALIDARG;
                                     autoObjectC* made =
                                         addWorkItem(call.object(), workPointClass(), "Work Point");
                                     // Kept as an array of three numbers under "Point", the form
                                     // the get and the schema's POINT field share.
                                     made->setProperty("Point", numbersValue({point[0], point[1], point[2]}));
                                     call.setResult(made);
                                     return S_OK;
                                   }}),
      true);
  return cls;
}

// ---- faces and edges (declared before the sketches, which may lie on a planar face) ----

const autoClassS& faceClass();
faceS faceOf(const autoObjectC& face);

// ---- sketches ----

// A sketch point's (u, v) in its sketch.
vec2T sketchPointAt(const autoObjectC& point) {
  return {numberIn(point.property("X")), numberIn(point.property("Y"))};
}
autoObjectC* sketchOf(autoObjectC& entity) {
  // An entity's parent is its collection ("points", "lines", "arcs" or "circles") and that one's
  // parent is the sketch, so two steps up are needed. Both steps can meet null, for an object that
  // has been taken out of its collection.
  autoObjectC* collection = entity.parent();
  return collection ? collection->parent() : nullptr;
}
// The sketch point at a position (from 1) of the sketch's points, or null.
autoObjectC* sketchPointNumbered(autoObjectC& sketch, const _variant_t& position) {
  // Positions below 1 and values that are no number give null before the cast to size_t, where a
  // negative number would become a huge one. The child "points" is used unchecked because the
  // sketch's onCreate adds it.
  _variant_t held;
  if (FAILED(VariantChangeType(&held, &position, 0, VT_I4)) || held.lVal < 1) return nullptr;
  return sketch.child("points")->item(static_cast<size_t>(held.lVal));
}
long positionOf(autoObjectC& item) {
  // The search compares addresses and counts from 1; 0 means the item is in no collection. Lines,
  // arcs and circles keep their points as these numbers, so the order of a sketch's points must
  // stay as it is once something refers to them.
  autoObjectC* collection = item.parent();
  for (size_t k = 1; collection && k <= collection->count(); ++k)
    if (collection->item(k) == &item) return static_cast<long>(k);
  return 0;
}
// A get of a line's, arc's or circle's sketch point kept under key.
autoMemberS sketchPointGetter(DISPID id, std::u16string name, std::string key) {
  // The position is resolved at each get: a line whose "Start" is 3 answers the sketch's third
  // point, the same object SketchPoints answers for 3. A position that leads to no point is an
  // error and not a null object.
  return getter(id, std::move(name), [key](autoCallC& call) {
    autoObjectC* sketch = sketchOf(call.object());
    autoObjectC* point = sketch ? sketchPointNumbered(*sketch, call.object().property(key)) : nullptr;
    if (!point) return E_UNEXPECTED;
    call.setResult(point);
    return S_OK;
  });
}

const autoClassS& sketchPointClass() {
  // X and Y are the point's whole state. Geometry is a separate 2D object filled from them at each
  // get; the third number handed on is dropped because Point2d has two axes.
  static const autoClassS cls{
      .name = "SketchPoint",
      .members = cadauto::members(cadauto::bagProperty(idSketchX, u"X", "X", VT_R8, true),
                                  cadauto::bagProperty(idSketchY, u"Y", "Y", VT_R8, true),
                                  pointGetter(idGeometry2d, u"Geometry", "geometry", point2dClass,
                                              [](autoObjectC& o) {
                                                const vec2T p = sketchPointAt(o);
                                                return vec3T{p[0], p[1], 0};
                                              })),
      .schema = {"SKETCHPOINT", {{autoFieldS::property, "X", "X"}, {autoFieldS::property, "Y", "Y"}}},
  };
  return cls;
}
const autoClassS& sketchLineClass() {
  // "Start" and "End" are positions in the sketch's points, not coordinates, so a line can be
  // saved as two whole numbers and two lines can share a corner as one point.
  static const autoClassS cls{
      .name = "SketchLine",
      .members = cadauto::members(sketchPointGetter(idStartSketchPoint, u"StartSketchPoint", "Start"),
                                  sketchPointGetter(idEndSketchPoint, u"EndSketchPoint", "End")),
      .schema = {"SKETCHLINE",
                 {{autoFieldS::property, "START", "Start"}, {autoFieldS::property, "END", "End"}}},
  };
  return cls;
}
const autoClassS& sketchArcClass() {
  // The ends are positions of sketch points, but "On" is a pair of coordinates, since the call
  // gives that point as transient geometry that belongs to no sketch. Together the three fix the
  // arc; centre and sweep are worked out when loops are formed.
  static const autoClassS cls{
      .name = "SketchArc",
      .members = cadauto::members(sketchPointGetter(idStartSketchPoint, u"StartSketchPoint", "Start"),
                                  sketchPointGetter(idEndSketchPoint, u"EndSketchPoint", "End")),
      .schema = {"SKETCHARC",
                 {{autoFieldS::property, "START", "Start"},
                  {autoFieldS::property, "ON", "On"},
                  {autoFieldS::property, "END", "End"}}},
  };
  return cls;
}
const autoClassS& sketchCircleClass() {
  // The centre is a position in the sketch's points, the radius a number.
  static const autoClassS cls{
      .name = "SketchCircle",
      .members = cadauto::members(sketchPointGetter(idCenterSketchPoint, u"CenterSketchPoint", "Center"),
                                  cadauto::bagProperty(idCircleRadius, u"Radius", "Radius", VT_R8, true)),
      .schema = {"SKETCHCIRCLE",
                 {{autoFieldS::property, "CENTER", "Center"}, {autoFieldS::property, "RADIUS", "Radius"}}},
  };
  return cls;
}

// A sketch point of the caller's sketch given as argument k, or null.
autoObjectC* sketchPointArgument(autoCallC& call, size_t k) {
  // Lying in the same document is not enough: the point must be in the sketch that owns the
  // calling collection. Its position is what gets kept, and position 2 of another sketch would
  // quietly name a different point here.
  autoObjectC* point = ownArgument(call, k, sketchPointClass());
  return point && sketchOf(*point) == call.object().parent() ? point : nullptr;
}

const autoClassS& sketchPointsClass() {
  static const autoClassS cls = plain("SketchPoints",
                                      cadauto::members(
                                          // Add(2D point, hole flag): a sketch point there.
                                          autoMemberS{idAddSketchPoint,
                                                      u"Add",
                                                      autoKindE::method,
                                                      {VT_DISPATCH, VT_BOOL},
                                                      1,
                                                      [](autoCallC& call) {
                                                        // Other kinds of points and vectors are taken as
                                                        // well, and their Z is left out. Points at equal
                                                        // coordinates are not merged: a second Add there
                                                        // makes a second point, and loops still close across
                                                        // the two because their ends are compared by
                                                        // distance.
                                                        vec3T at;
                                                        if (!coordinatesOf(call, 0, at)) return E_INVALIDARG;
                                                        autoObjectC* point =
                                                            call.object().addItem(sketchPointClass());
                                                        point->setProperty("X", _variant_t(at[0]));
                                                        point->setProperty("Y", _variant_t(at[1]));
                                                        call.setResult(point);
                                                        return S_OK;
                                                      }}),
                                      true);
  return cls;
}
const autoClassS& sketchLinesClass() {
  static const autoClassS cls =
      plain("SketchLines",
            cadauto::members(
                // AddByTwoPoints(start, end): sketch points of this sketch.
                autoMemberS{idAddLine,
                            u"AddByTwoPoints",
                            autoKindE::method,
                            {VT_DISPATCH, VT_DISPATCH},
                            2,
                            [](autoCallC& call) {
                              autoObjectC* start = sketchPointArgument(call, 0);
                              autoObjectC* end = sketchPointArgument(call, 1);
                              // The comparison is one of objects, not of coordinates: a line from
                              // a point to itself is refused, while two different points at one
                              // place are let through.
                              if (!start || !end || start == end) return E_INVALIDARG;
                              autoObjectC* line = call.object().addItem(sketchLineClass());
                              line->setProperty("Start", _variant_t(positionOf(*start)));
                              line->setProperty("End", _variant_t(positionOf(*end)));
                              call.setResult(line);
                              return S_OK;
                            }}),
            true);
  return cls;
}
const autoClassS& sketchArcsClass() {
  static const autoClassS cls =
      plain("SketchArcs",
            cadauto::members(
                // AddByThreePoints(start point, 2D point on the arc, end point).
                autoMemberS{idAddArc,
                            u"AddByThreePoints",
                            autoKindE::method,
                            {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH},
                            3,
                            [](autoCallC& call) {
                              // The arguments come as start, point on the arc, end, so the end is
                              // argument 2. The arc is computed here merely to see that one
                              // exists; it is not kept, and sketchLoops computes it again from the
                              // same three points.
                              autoObjectC* start = sketchPointArgument(call, 0);
                              autoObjectC* end = sketchPointArgument(call, 2);
                              vec3T on;
                              if (!start || !end || !coordinatesOf(call, 1, on) ||
                                  !loopElementS::arcThrough(sketchPointAt(*start), {on[0], on[1]},
                                                            sketchPointAt(*end)))
                                return E_INVALIDARG;
                              autoObjectC* arc = call.object().addItem(sketchArcClass());
                              arc->setProperty("Start", _variant_t(positionOf(*start)));
                              arc->setProperty("On", numbersValue({on[0], on[1]}));
                              arc->setProperty("End", _variant_t(positionOf(*end)));
                              call.setResult(arc);
                              return S_OK;
                            }}),
            true);
  return cls;
}
const autoClassS& sketchCirclesClass() {
  static const autoClassS cls =
      plain("SketchCircles",
            cadauto::members(
                // AddByCenterRadius(centre point, radius).
                autoMemberS{idAddCircle,
                            u"AddByCenterRadius",
                            autoKindE::method,
                            {VT_DISPATCH, VT_R8},
                            2,
                            [](autoCallC& call) {
                              autoObjectC* centre = sketchPointArgument(call, 0);
                              // Written as !(radius > 0), the check also refuses a NaN, which
                              // `radius <= 0` would let through.
                              const double radius = call.argument(1).dblVal;
                              if (!centre || !(radius > 0)) return E_INVALIDARG;
                              autoObjectC* circle = call.object().addItem(sketchCircleClass());
                              circle->setProperty("Center", _variant_t(positionOf(*centre)));
                              circle->setProperty("Radius", _variant_t(radius));
                              call.setResult(circle);
                              return S_OK;
                            }}),
            true);
  return cls;
}

// The entities of a sketch: its points, lines, arcs and circles in that order.
std::vector<autoObjectC*> entitiesOf(autoObjectC& sketch) {
  // The list is put together anew at each call and so follows later additions. Its order fixes the
  // numbers of SketchEntities: with three points and two lines, entity 4 is the first line. A
  // further point moves that line to 5.
  std::vector<autoObjectC*> out;
  for (const char* kind : {"points", "lines", "arcs", "circles"}) {
    autoObjectC* held = sketch.child(kind);
    for (size_t k = 1; held && k <= held->count(); ++k) out.push_back(held->item(k));
  }
  return out;
}
const autoClassS& sketchEntitiesClass() {
  static const autoClassS cls =
      plain("SketchEntities",
            cadauto::members(getter(idCount, u"Count",
                                    [](autoCallC& call) {
                                      // The object holds no items; Count and Item both ask the
                                      // parent sketch. That is also why the class is not declared
                                      // a collection, which would count its own, empty, list.
                                      call.setResult(_variant_t(
                                          static_cast<long>(entitiesOf(*call.object().parent()).size())));
                                      return S_OK;
                                    }),
                             autoMemberS{idItem, u"Item", autoKindE::method, {VT_I4}, 1, [](autoCallC& call) {
                                           const auto all = entitiesOf(*call.object().parent());
                                           // Positions run from 1 to the count. Both ends are
                                           // checked before the cast, as 0 less 1 would wrap to a
                                           // huge index.
                                           const long k = call.argument(0).lVal;
                                           if (k < 1 || k > static_cast<long>(all.size()))
                                             return DISP_E_BADINDEX;
                                           call.setResult(all[static_cast<size_t>(k - 1)]);
                                           return S_OK;
                                         }}));
  return cls;
}

const autoClassS& groundClass() {
  // The entity is kept as its place in the document. The class has no members, so a caller gets a
  // ground constraint as a mere handle.
  static const autoClassS cls{
      .name = "GroundConstraint",
      .schema = {"GROUND", {{autoFieldS::property, "ENTITY", "Entity"}}},
  };
  return cls;
}
const autoClassS& constraintsClass() {
  static const autoClassS cls =
      plain("GeometricConstraints",
            cadauto::members(
                // AddGround(entity): the entity of this sketch stays where it is.
                autoMemberS{idAddGround,
                            u"AddGround",
                            autoKindE::method,
                            {VT_DISPATCH},
                            1,
                            [](autoCallC& call) {
                              // Four classes of entities are allowed, so the check is whether the
                              // object is among this sketch's entities and not which class it has.
                              // That also covers the document: an entity of another one is not in
                              // the list.
                              autoObjectC* entity = objectIn(call.object(), call.argument(0));
                              autoObjectC* sketch = call.object().parent();
                              const auto all = entitiesOf(*sketch);
                              if (!entity || std::find(all.begin(), all.end(), entity) == all.end())
                                return E_INVALIDARG;
                              autoObjectC* ground = call.object().addItem(groundClass());
                              ground->setProperty("Entity",
                                                  cadauto::keptValue(*documentOf(sketch), call.argument(0)));
                              call.setResult(ground);
                              return S_OK;
                            }}),
            true);
  return cls;
}

const autoClassS& profileClass() {
  // A profile stores no loops. Which sketch it means follows from where it lies (its collection's
  // parent), and the loops are formed from that sketch when a feature builds its faces. Lines
  // added between AddForSolid and the first request for faces therefore count.
  static const autoClassS cls{
      .name = "Profile",
      .schema = {"PROFILE", {{autoFieldS::property, "COMBINE", "Combine"}}},
  };
  return cls;
}
const autoClassS& profilesClass() {
  static const autoClassS cls =
      plain("Profiles",
            cadauto::members(
                // AddForSolid(combine, two optionals): a profile of the sketch's closed loops.
                autoMemberS{idAddForSolid,
                            u"AddForSolid",
                            autoKindE::method,
                            {VT_BOOL, VT_VARIANT, VT_VARIANT},
                            0,
                            [](autoCallC& call) {
                              autoObjectC* profile = call.object().addItem(profileClass());
                              // An omitted argument means true, as does a nonzero boolean.
                              profile->setProperty(
                                  "Combine",
                                  _variant_t(call.missing(0) || call.argument(0).boolVal != VARIANT_FALSE));
                              call.setResult(profile);
                              return S_OK;
                            }}),
            true);
  return cls;
}

frameS sketchFrame(autoObjectC& sketch) { return frameIn(numbersIn(sketch.property("Frame"))); }

const autoClassS& sketchClass() {
  // "entities" and "plane" are not in the schema, as both are computed from what is. The lines,
  // arcs and circles refer to points by position, so the points have to come back from a file in
  // the order they were written.
  static const autoClassS cls{
      .name = "PlanarSketch",
      .members = cadauto::members(
          cadauto::bagProperty(idSketchName, u"Name", "Name", VT_BSTR),
          cadauto::bagProperty(idSketchVisible, u"Visible", "Visible", VT_BOOL),
          cadauto::childGetter(idSketchPoints, u"SketchPoints", "points"),
          cadauto::childGetter(idSketchLines, u"SketchLines", "lines"),
          cadauto::childGetter(idSketchArcs, u"SketchArcs", "arcs"),
          cadauto::childGetter(idSketchCircles, u"SketchCircles", "circles"),
          cadauto::childGetter(idSketchEntities, u"SketchEntities", "entities"),
          cadauto::childGetter(idGeometricConstraints, u"GeometricConstraints", "constraints"),
          cadauto::childGetter(idProfiles, u"Profiles", "profiles"),
          // ModelToSketchSpace(point): the point's (u, v) in the sketch's plane.
          autoMemberS{idModelToSketchSpace,
                      u"ModelToSketchSpace",
                      autoKindE::method,
                      {VT_DISPATCH},
                      1,
                      [](autoCallC& call) {
                        // The point is expressed in the sketch's frame and a new 2D point is
                        // answered, so its distance from the plane is lost. For a sketch on the XY
                        // plane, (3, 4, 7) gives (3, 4).
                        vec3T point;
                        if (!coordinatesOf(call, 0, point)) return E_INVALIDARG;
                        call.setResult(madeGeometry(call.object(), point2dClass(),
                                                    sketchFrame(call.object()).local(point)));
                        return S_OK;
                      }},
          cadauto::childGetter(idPlanarEntityGeometry, u"PlanarEntityGeometry", "plane"),
          // ExitEdit: the sketch is no longer in edit.
          autoMemberS{idExitEdit,
                      u"ExitEdit",
                      autoKindE::method,
                      {},
                      0,
                      [](autoCallC& call) {
                        // "Editing" is cleared when it names this sketch and left alone otherwise.
                        // With a first sketch open and a second added, the second is in edit;
                        // ExitEdit on the first then must not end the editing of the second.
                        autoObjectC* document = documentOf(&call.object());
                        if (cadauto::objectAt(*document, cadauto::valueText(document->property("Editing"))) ==
                            &call.object())
                          document->setProperty("Editing", _variant_t(""));
                        return S_OK;
                      }},
          objectTypeMember(planarSketchObjectType)),
      .onCreate =
          [](autoObjectC& sketch) {
            // These names are how the other functions find the collections: entitiesOf,
            // sketchLoops and sketchPointNumbered ask for "points", "lines", "arcs" and "circles".
            // A sketch lacking one would make them dereference null, so each is added at creation.
            sketch.addChild("points", sketchPointsClass());
            sketch.addChild("lines", sketchLinesClass());
            sketch.addChild("arcs", sketchArcsClass());
            sketch.addChild("circles", sketchCirclesClass());
            sketch.addChild("entities", sketchEntitiesClass());
            sketch.addChild("constraints", constraintsClass());
            sketch.addChild("profiles", profilesClass());
            sketch.addChild("plane", planeGeometryClass());
          },
      .schema = {"SKETCH",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "VISIBLE", "Visible"},
                  {autoFieldS::property, "ON", "On"},
                  {autoFieldS::property, "FRAME", "Frame"},
                  {autoFieldS::collection, "POINTS", "points", &sketchPointClass(), true},
                  {autoFieldS::collection, "LINES", "lines", &sketchLineClass(), true},
                  {autoFieldS::collection, "ARCS", "arcs", &sketchArcClass(), true},
                  {autoFieldS::collection, "CIRCLES", "circles", &sketchCircleClass(), true},
                  {autoFieldS::collection, "CONSTRAINTS", "constraints", &groundClass(), true},
                  {autoFieldS::collection, "PROFILES", "profiles", &profileClass(), true}}},
  };
  return cls;
}

const autoClassS& sketchesClass() {
  static const autoClassS cls = plain(
      "PlanarSketches",
      cadauto::members(
          // Add(work plane or planar face, use face edges): a sketch on its plane.
          autoMemberS{idAddSketch,
                      u"Add",
                      autoKindE::method,
                      {VT_DISPATCH, VT_BOOL},
                      1,
                      [](autoCallC& call) {
                        frameS frame;
                        // The work plane is tried first and then the face; each test yields null
                        // for an object of another class or another document, so a plane of a
                        // second open document ends in E_INVALIDARG.
                        if (autoObjectC* plane = ownArgument(call, 0, workPlaneClass())) {
                          frame = planeFrame(*plane);
                        } else if (autoObjectC* face = ownArgument(call, 0, faceClass())) {
                          // A face keeps its surface as numbers, so it is decoded before its kind
                          // can be read. Cylinders and cones are refused since a sketch needs one
                          // plane with fixed axes.
                          const faceS held = faceOf(*face);
                          if (held.surface.kind != surfaceS::plane) return E_INVALIDARG;
                          frame = held.surface.frame;
                        } else {
                          return E_INVALIDARG;
                        }
                        // From here on nothing can fail with an argument error, so a refused call
                        // leaves no half-made sketch. The name that follows counts the new sketch
                        // in, which makes the first one "Sketch1".
                        autoObjectC* sketch = call.object().addItem(sketchClass());
                        sketch->setProperty(
                            "Name", _variant_t(("Sketch" + std::to_string(call.object().count())).c_str()));
                        sketch->setProperty("Visible", _variant_t(true));
                        sketch->setProperty(
                            "On", cadauto::keptValue(*documentOf(&call.object()), call.argument(0)));
                        // The frame is copied. The sketch keeps its position even if the plane or
                        // face under "On" changes or goes away, and after reading from a file no
                        // face has to be built to know where the sketch lies.
                        sketch->setProperty("Frame", numbersValue(frameNumbers(frame)));
                        autoObjectC* document = documentOf(&call.object());
                        // Adding a sketch opens it for editing, replacing the one that was open.
                        // The document keeps its place as text; ExitEdit, the edit object and the
                        // environment's name are all derived from this one property.
                        document->setProperty("Editing",
                                              cadauto::keptValue(*document, _variant_t(sketch->dispatch())));
                        call.setResult(sketch);
                        return S_OK;
                      }}),
      true);
  return cls;
}

// The closed loops of a sketch's lines, arcs and circles, in its (u, v); skip leaves one line out
// (a revolution's axis).
std::vector<loopT> sketchLoops(autoObjectC& sketch, const autoObjectC* skip = nullptr) {
  // The kept positions are turned into coordinates, the elements of the three kinds are put in one
  // list, and the loops are searched in that. A line's neighbour may be an arc, so the kinds
  // cannot be handled apart.
  std::vector<loopElementS> elements;
  auto pointAt = [&](const _variant_t& position) {
    autoObjectC* point = sketchPointNumbered(sketch, position);
    // A position without a point gives (0, 0) and not an error; such a line then ends at the
    // sketch's origin.
    return point ? sketchPointAt(*point) : vec2T{};
  };
  autoObjectC* lines = sketch.child("lines");
  for (size_t k = 1; k <= lines->count(); ++k)
    if (lines->item(k) != skip)
      elements.push_back(loopElementS::lineOf(pointAt(lines->item(k)->property("Start")),
                                              pointAt(lines->item(k)->property("End"))));
  autoObjectC* arcs = sketch.child("arcs");
  for (size_t k = 1; k <= arcs->count(); ++k) {
    const std::vector<double> on = numbersIn(arcs->item(k)->property("On"));
    // An arc whose middle point is not a pair, or through whose points no arc goes, is left out.
    // The elements next to it then lack a neighbour.
    if (on.size() != 2) continue;
    if (auto arc = loopElementS::arcThrough(pointAt(arcs->item(k)->property("Start")), {on[0], on[1]},
                                            pointAt(arcs->item(k)->property("End"))))
      elements.push_back(*arc);
  }
  autoObjectC* circles = sketch.child("circles");
  for (size_t k = 1; k <= circles->count(); ++k)
    elements.push_back(loopElementS::circleOf(pointAt(circles->item(k)->property("Center")),
                                              numberIn(circles->item(k)->property("Radius"))));
  // Where no loops are found the answer is an empty list, so a feature on an open sketch ends up
  // without faces and without an error.
  auto loops = cadauto::closedLoops(elements, closedWithin);
  return loops ? *loops : std::vector<loopT>{};
}

// ---- faces and edges ----

// A face keeps its surface, range and loop as the core's numbers under "Surface", an edge its
// curve under "Curve".
void keepFace(autoObjectC& object, const faceS& face) {
  // Face and object are separate from here on: faceOf answers a decoded copy, and a change to that
  // copy has no effect until it is kept again.
  object.setProperty("Surface", numbersValue(cadauto::numbersOf(face)));
}
faceS faceOf(const autoObjectC& object) { return cadauto::faceOf(numbersIn(object.property("Surface"))); }
void keepEdge(autoObjectC& object, const edgeS& edge) {
  // The full curve is kept, not just its type, because the evaluator and PointOnEdge compute from
  // it at each call.
  object.setProperty("Curve", numbersValue(cadauto::numbersOf(edge)));
}
edgeS edgeOf(const autoObjectC& object) { return cadauto::edgeOf(numbersIn(object.property("Curve"))); }
bool wholeCircle(const edgeS& e) {
  // The upper end is formed as low + 2 pi, and the difference taken here can come out a rounding
  // step short of the full turn. Without the small allowance a closed circle could be reported as
  // an arc.
  return e.kind == edgeS::circle && e.high - e.low >= 2 * std::numbers::pi - 1e-12;
}

// Arguments of the evaluators: arrays of doubles given by reference, in groups of width.
bool groupsIn(autoCallC& call, size_t k, size_t width, std::vector<double>& numbers) {
  // An empty array and a length that does not divide evenly are refused: 7 numbers at width 3 fail
  // as a whole, and the first two points are not answered. `numbers` is filled even when the
  // answer is false, so callers must look at the answer first.
  numbers = numbersIn(call.argument(k));
  return !numbers.empty() && numbers.size() % width == 0;
}
// An evaluation of each group of width numbers in argument `in`, the answers into argument `out`.
using evaluationT = void (*)(autoObjectC& owner, const double* in, std::vector<double>& out);
autoMemberS evaluation(DISPID id, std::u16string name, size_t in, size_t out, size_t width, size_t arguments,
                       evaluationT answer) {
  // All arguments share one type, an array of doubles by reference, and `in` and `out` pick the
  // two that matter. The curve's GetParamAtPoint has three, reads 0 and writes 2; argument 1 is
  // still declared so that the call fits.
  std::vector<VARTYPE> types(arguments, VT_BYREF | VT_ARRAY | VT_R8);
  return {
      id, std::move(name), autoKindE::method, types, arguments, [in, out, width, answer](autoCallC& call) {
        std::vector<double> given, answers;
        if (!groupsIn(call, in, width, given)) return E_INVALIDARG;
        // The evaluator has no geometry; its parent, a face or an edge, is handed to the answer
        // function once for each group. The answers are appended one after another: two points (6
        // numbers) given to a face's GetParamAtPoint come back as 4 numbers, u and v of the first,
        // then of the second.
        for (size_t k = 0; k < given.size(); k += width)
          answer(*call.object().parent(), given.data() + k, answers);
        call.setOut(out, numbersValue(answers));
        return S_OK;
      }};
}

const autoClassS& surfaceEvaluatorClass() {
  static const autoClassS cls =
      plain("SurfaceEvaluator",
            cadauto::members(
                // GetParamRange(minimum out, maximum out): the face's parameter range box.
                autoMemberS{idGetParamRange,
                            u"GetParamRange",
                            autoKindE::method,
                            {VT_BYREF | VT_ARRAY | VT_R8, VT_BYREF | VT_ARRAY | VT_R8},
                            2,
                            [](autoCallC& call) {
                              // The box can be larger than the face. For a triangular cap it is
                              // the rectangle around the triangle, so a pair within it may still
                              // be off the face; IsParamOnFace answers that.
                              const faceS face = faceOf(*call.object().parent());
                              call.setOut(0, numbersValue({face.low[0], face.low[1]}));
                              call.setOut(1, numbersValue({face.high[0], face.high[1]}));
                              return S_OK;
                            }},
                evaluation(idGetFaceParamAtPoint, u"GetParamAtPoint", 0, 1, 3, 2,
                           [](autoObjectC& face, const double* p, std::vector<double>& out) {
                             const vec2T uv = faceOf(face).parameters({p[0], p[1], p[2]});
                             out.insert(out.end(), uv.begin(), uv.end());
                           }),
                // IsParamOnFace(parameters, answers out): whether each pair lies on the face.
                autoMemberS{idIsParamOnFace,
                            u"IsParamOnFace",
                            autoKindE::method,
                            {VT_BYREF | VT_ARRAY | VT_R8, VT_BYREF | VT_ARRAY | VT_BOOL},
                            2,
                            [](autoCallC& call) {
                              // Written out instead of using evaluation() because the answers are
                              // booleans, one for a pair of numbers. The face is decoded once and
                              // used for all pairs.
                              std::vector<double> given;
                              if (!groupsIn(call, 0, 2, given)) return E_INVALIDARG;
                              const faceS face = faceOf(*call.object().parent());
                              std::vector<_variant_t> answers;
                              for (size_t k = 0; k < given.size(); k += 2)
                                answers.emplace_back(face.holds({given[k], given[k + 1]}, boundsWithin));
                              call.setOut(1, cadauto::arrayOf(VT_BOOL, answers));
                              return S_OK;
                            }},
                evaluation(idGetFacePointAtParam, u"GetPointAtParam", 0, 1, 2, 2,
                           [](autoObjectC& face, const double* p, std::vector<double>& out) {
                             putVector(out, faceOf(face).point({p[0], p[1]}));
                           }),
                evaluation(idGetNormal, u"GetNormal", 0, 1, 2, 2,
                           [](autoObjectC& face, const double* p, std::vector<double>& out) {
                             putVector(out, faceOf(face).normal({p[0], p[1]}));
                           })));
  return cls;
}

const autoClassS& curveEvaluatorClass() {
  static const autoClassS cls =
      plain("CurveEvaluator",
            cadauto::members(
                // GetEndPoints(start out, end out).
                autoMemberS{idGetEndPoints,
                            u"GetEndPoints",
                            autoKindE::method,
                            {VT_BYREF | VT_ARRAY | VT_R8, VT_BYREF | VT_ARRAY | VT_R8},
                            2,
                            [](autoCallC& call) {
                              const edgeS edge = edgeOf(*call.object().parent());
                              // The ends are the curve at its first and last parameter, the same
                              // two values GetParamExtents answers, so feeding those into
                              // GetPointAtParam gives these points. On a full circle the two
                              // coincide.
                              const vec3T start = edge.point(edge.first()), end = edge.point(edge.last());
                              call.setOut(0, numbersValue({start[0], start[1], start[2]}));
                              call.setOut(1, numbersValue({end[0], end[1], end[2]}));
                              return S_OK;
                            }},
                // GetParamExtents(minimum out, maximum out).
                autoMemberS{idGetParamExtents,
                            u"GetParamExtents",
                            autoKindE::method,
                            {VT_BYREF | VT_R8, VT_BYREF | VT_R8},
                            2,
                            [](autoCallC& call) {
                              // The two parameters go out as single doubles, unlike the arrays of
                              // the other members.
                              const edgeS edge = edgeOf(*call.object().parent());
                              call.setOut(0, _variant_t(edge.first()));
                              call.setOut(1, _variant_t(edge.last()));
                              return S_OK;
                            }},
                // GetParamAtPoint(points, guesses, parameters out): the guesses are taken and not needed.
                evaluation(idGetCurveParamAtPoint, u"GetParamAtPoint", 0, 2, 3, 3,
                           [](autoObjectC& edge, const double* p, std::vector<double>& out) {
                             out.push_back(edgeOf(edge).parameter({p[0], p[1], p[2]}));
                           }),
                evaluation(idGetCurvePointAtParam, u"GetPointAtParam", 0, 1, 1, 2,
                           [](autoObjectC& edge, const double* p, std::vector<double>& out) {
                             putVector(out, edgeOf(edge).point(p[0]));
                           })));
  return cls;
}

// The geometries a face or edge answers by type, each with a point and a unit vector: a
// cylinder's base point and axis, a cone's apex and axis, a plane's root point and normal, a
// circle's centre and axis, a line's start and direction; kept as "Point" and "Vector".
vec3T geometryPoint(autoObjectC& o) { return vectorAt(numbersIn(o.property("Point")), 0); }
vec3T geometryVector(autoObjectC& o) { return vectorAt(numbersIn(o.property("Vector")), 0); }
autoMemberS geometryPointGetter(DISPID id, std::u16string name) {
  // "point" here is the name of the child the get makes; "Point" with a capital is the property
  // with the numbers it is filled from. Both lie on the same geometry object without touching each
  // other.
  return pointGetter(id, std::move(name), "point", pointClass, geometryPoint);
}
autoMemberS geometryVectorGetter(DISPID id, std::u16string name) {
  return pointGetter(id, std::move(name), "vector", unitVectorClass, geometryVector);
}
const autoClassS& cylinderClass() {
  // "Radius" is a property of its own because "Point" and "Vector" cannot carry it; addFace must
  // set it after making the geometry. BasePoint is the origin of the surface's frame: for an
  // extrusion the centre at the lower level, for a revolution the start of its axis.
  static const autoClassS cls{
      .name = "Cylinder",
      .interfaces = {IID_Cylinder},
      .members = cadauto::members(cadauto::bagProperty(idCylinderRadius, u"Radius", "Radius", VT_R8, true),
                                  geometryVectorGetter(idCylinderAxis, u"AxisVector"),
                                  geometryPointGetter(idBasePoint, u"BasePoint")),
  };
  return cls;
}
const autoClassS& coneClass() {
  // BasePoint answers the apex and not the centre of a base circle, since the cone's frame has its
  // origin there. AxisVector points from the apex towards the wide end.
  static const autoClassS cls{
      .name = "Cone",
      .interfaces = {IID_Cone},
      .members = cadauto::members(geometryVectorGetter(idConeAxis, u"AxisVector"),
                                  geometryPointGetter(idBasePoint, u"BasePoint"),
                                  cadauto::bagProperty(idHalfAngle, u"HalfAngle", "HalfAngle", VT_R8, true)),
  };
  return cls;
}
const autoClassS& planeSurfaceClass() {
  // Normal is the side of the face that faces away from the material; addFace has already reversed
  // it for a cut before it is kept here.
  static const autoClassS cls =
      plain("PlaneSurface", cadauto::members(geometryPointGetter(idRootPoint, u"RootPoint"),
                                             geometryVectorGetter(idNormal, u"Normal")));
  return cls;
}
const autoClassS& circleClass() {
  // This class serves arcs as well as closed circles. How much of the circle an edge covers is
  // told by its CurveType and its parameter range, not by this object.
  static const autoClassS cls{
      .name = "Circle",
      .interfaces = {IID_CircleGeometry},
      .members = cadauto::members(geometryPointGetter(idCenter, u"Center"),
                                  geometryVectorGetter(idNormal, u"Normal"),
                                  cadauto::bagProperty(idRadius, u"Radius", "Radius", VT_R8, true)),
  };
  return cls;
}
const autoClassS& lineSegmentClass() {
  // RootPoint is the edge's start, and Direction runs towards its end as a unit vector; the length
  // of the edge is not answered here.
  static const autoClassS cls{
      .name = "LineGeometry",
      .interfaces = {IID_LineGeometry},
      .members = cadauto::members(geometryPointGetter(idRootPoint, u"RootPoint"),
                                  geometryVectorGetter(idDirection, u"Direction")),
  };
  return cls;
}
void keepPointAndVector(autoObjectC& geometry, const vec3T& point, const vec3T& vector) {
  geometry.setProperty("Point", numbersValue({point[0], point[1], point[2]}));
  // The vector is brought to length 1 before it is kept, because callers pass differences: an edge
  // from (0,0,0) to (0,0,5) arrives with (0,0,5) and is kept as (0,0,1).
  const vec3T u = cadauto::unit(vector);
  geometry.setProperty("Vector", numbersValue({u[0], u[1], u[2]}));
}

// A get of the geometry of a type (its one argument): the object's geometry when the type is its
// own, E_INVALIDARG for another.
autoMemberS geometryByType(DISPID id, const char* typeKey) {
  return {id, u"Geometry", autoKindE::get, {VT_I4}, 1, [typeKey](autoCallC& call) {
            // The caller is expected to ask for the type first and pass it back. A face with
            // SurfaceType 5891 asked for 5890 fails and gives no wrong object. The type check on
            // `own` covers an object without that property. typeKey is captured as a pointer, so
            // it must be a string literal.
            const _variant_t own = call.object().property(typeKey);
            if (own.vt != VT_I4 || own.lVal != call.argument(0).lVal) return E_INVALIDARG;
            call.setResult(call.object().child("geometry"));
            return S_OK;
          }};
}

// Declared ahead because the face's members call them, while their bodies need renderStyleClass,
// which comes much later.
HRESULT setFaceStyle(autoCallC& call);
HRESULT getFaceStyle(autoCallC& call);
const autoClassS& bodyClass();
autoObjectC* bodyOf(autoObjectC& object) {
  // A part has its body as the first item of "bodies". When the collection is empty, as
  // applySavedBodies can leave it, the answer is null and SurfaceBody gives the null object.
  autoObjectC* document = documentOf(&object);
  autoObjectC* bodies = document ? document->child("bodies") : nullptr;
  return bodies ? bodies->item(1) : nullptr;
}

const autoClassS& edgeClass() {
  // Edges have no schema. They are made again with their faces from the feature's arguments, so an
  // edge's place depends on the order in which the building code adds edges.
  static const autoClassS cls{
      .name = "Edge",
      .members =
          cadauto::members(cadauto::bagProperty(idCurveType, u"CurveType", "CurveType", VT_I4, true),
                           pointGetter(idPointOnEdge, u"PointOnEdge", "pointOnEdge", pointClass,
                                       [](autoObjectC& o) {
                                         // The middle is taken in the parameter, not between the
                                         // two end points, which would lie off an arc. For a
                                         // quarter circle from 0 to pi/2 the parameter is pi/4.
                                         const edgeS e = edgeOf(o);
                                         return e.point((e.first() + e.last()) / 2);
                                       }),
                           cadauto::childGetter(idCurveEvaluator, u"Evaluator", "evaluator"),
                           cadauto::bagProperty(idGeometryType, u"GeometryType", "GeometryType", VT_I4, true),
                           geometryByType(idCurveGeometry, "GeometryType")),
  };
  return cls;
}
const autoClassS& edgesClass() {
  static const autoClassS cls = plain("Edges", {}, true);
  return cls;
}

void addEdge(autoObjectC& edges, const edgeS& edge) {
  // The edge is added first and then filled, as its child objects need it as their parent. The
  // evaluator reads the "Curve" that keepEdge writes.
  autoObjectC* object = edges.addItem(edgeClass());
  keepEdge(*object, edge);
  object->addChild("evaluator", curveEvaluatorClass());
  const bool line = edge.kind == edgeS::line;
  // A line is reported as 90600, a full turn as 5124, and a part of a circle as 5128. The next
  // property repeats the distinction more coarsely: 5126 for lines and 5124 for both round kinds.
  object->setProperty("CurveType", _variant_t(line                ? lineCurve
                                              : wholeCircle(edge) ? closedCircleCurve
                                                                  : arcCurve));
  object->setProperty("GeometryType", _variant_t(line ? lineGeometry : circleGeometry));
  // The class of the geometry must agree with the GeometryType set above, since geometryByType
  // hands this child out on the strength of that number alone.
  autoObjectC* geometry = object->addChild("geometry", line ? lineSegmentClass() : circleClass());
  if (line) {
    keepPointAndVector(*geometry, edge.start, edge.end - edge.start);
  } else {
    // For round edges the vector is the circle's axis, so a Normal is answered where a line has a
    // Direction. Along the level edges of an extrusion it is the sketch normal, also for the lower
    // one.
    keepPointAndVector(*geometry, edge.frame.origin, edge.frame.z);
    geometry->setProperty("Radius", _variant_t(edge.radius));
  }
}

const autoClassS& faceClass() {
  // Like edges, faces are not saved. A style set on a face is kept with the feature by the face's
  // position, as the face object itself does not last beyond the session.
  static const autoClassS cls{
      .name = "Face",
      .members =
          cadauto::members(cadauto::bagProperty(idSurfaceType, u"SurfaceType", "SurfaceType", VT_I4, true),
                           geometryByType(idSurfaceGeometry, "SurfaceType"),
                           // The geometry type of a face is its surface type.
                           cadauto::bagProperty(idGeometryType, u"GeometryType", "SurfaceType", VT_I4, true),
                           cadauto::childGetter(idFaceEdges, u"Edges", "edges"),
                           cadauto::childGetter(idEvaluator, u"Evaluator", "evaluator"),
                           getter(idSurfaceBody, u"SurfaceBody",
                                  [](autoCallC& call) {
                                    call.setResult(bodyOf(call.object()));
                                    return S_OK;
                                  }),
                           // SetRenderStyle(source, style): a render style of the document for the
                           // face, kept with its feature.
                           autoMemberS{idSetFaceStyle,
                                       u"SetRenderStyle",
                                       autoKindE::method,
                                       {VT_I4, VT_DISPATCH},
                                       2,
                                       [](autoCallC& call) { return setFaceStyle(call); }},
                           // GetRenderStyle(source out): the face's style and its source.
                           autoMemberS{idGetFaceStyle,
                                       u"GetRenderStyle",
                                       autoKindE::method,
                                       {VT_BYREF | VT_I4},
                                       1,
                                       [](autoCallC& call) { return getFaceStyle(call); }},
                           objectTypeMember(faceObjectType)),
  };
  return cls;
}
const autoClassS& facesClass() {
  static const autoClassS cls = plain("Faces", {}, true);
  return cls;
}

// A new face of the feature's faces, with its edges.
void addFace(autoObjectC& faces, const faceS& face, const std::vector<edgeS>& edges) {
  // The order of the calls to this function numbers the faces, and "FaceStyles" refers to those
  // numbers after a file was read. A change in the order of building would move saved styles to
  // other faces.
  autoObjectC* object = faces.addItem(faceClass());
  keepFace(*object, face);
  object->addChild("evaluator", surfaceEvaluatorClass());
  const surfaceS& s = face.surface;
  // Whatever is neither plane nor cylinder is taken for a cone, here and in the choice of the
  // geometry class below. A new kind of surface would need both places changed.
  const long type = s.kind == surfaceS::plane      ? planeSurface
                    : s.kind == surfaceS::cylinder ? cylinderSurface
                                                   : coneSurface;
  object->setProperty("SurfaceType", _variant_t(type));
  autoObjectC* geometry = object->addChild("geometry", s.kind == surfaceS::plane      ? planeSurfaceClass()
                                                       : s.kind == surfaceS::cylinder ? cylinderClass()
                                                                                      : coneClass());
  // The vector of a plane is its outward normal, so it is turned round when the face is not
  // outward: a frame with z (0,0,1) on a cut gives (0,0,-1). For cylinders and cones the vector is
  // the axis, which does not depend on the side and stays as it is.
  keepPointAndVector(*geometry, s.frame.origin,
                     face.outward || s.kind != surfaceS::plane ? s.frame.z : -1.0 * s.frame.z);
  // The properties exist just on the geometry whose class has a get for them.
  if (s.kind == surfaceS::cylinder) geometry->setProperty("Radius", _variant_t(s.radius));
  if (s.kind == surfaceS::cone) geometry->setProperty("HalfAngle", _variant_t(s.angle));
  autoObjectC* held = object->addChild("edges", edgesClass());
  for (const edgeS& edge : edges) addEdge(*held, edge);
}

// ---- building the features' faces ----

// The angle in [0, 2 pi).
double turned(double angle) {
  // floor rounds downwards also for negative numbers, which is what brings them up into the range:
  // -pi/2 is -0.25 turns, floor gives -1, and the result is 3 pi/2. 2 pi itself gives 0.
  const double full = 2 * std::numbers::pi;
  return angle - full * std::floor(angle / full);
}

// The range of the loop's points in (u, v).
void rangeOf(const loopT& loop, vec2T& low, vec2T& high) {
  // The starting values are such that the first point replaces all four. A loop without elements
  // would leave them infinite.
  low = {HUGE_VAL, HUGE_VAL};
  high = {-HUGE_VAL, -HUGE_VAL};
  auto take = [&](const vec2T& p) {
    for (int k = 0; k < 2; ++k) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  };
  for (const loopElementS& e : loop) {
    // The start points suffice for the corners because in a closed loop the end of an element is
    // the start of the next.
    take(e.start);
    if (e.kind == loopElementS::line) continue;
    // An arc can reach beyond its two ends, so the points of the circle furthest left, right, up
    // and down are taken as well where the sweep passes them. The sweep can be negative for a
    // clockwise arc, hence the ordering of the two angles.
    const double from = std::min(e.startAngle, e.startAngle + e.sweep),
                 to = std::max(e.startAngle, e.startAngle + e.sweep);
    // The multiples of a quarter turn from -4 pi to 4 pi are tried, since the angles are not
    // brought into one turn. An arc of radius 1 about the origin from 45 to 135 degrees has ends
    // at height 0.707; quarter 1 adds the point (0, 1), so the range goes up to 1.
    for (int quarter = -8; quarter <= 8; ++quarter) {
      const double angle = quarter * std::numbers::pi / 2;
      if (angle >= from && angle <= to)
        take({e.centre[0] + e.radius * std::cos(angle), e.centre[1] + e.radius * std::sin(angle)});
    }
  }
}

// The loop element's curve in the plane at the level along its normal.
edgeS elementEdge(const loopElementS& e, const frameS& plane, double level) {
  edgeS edge;
  // A line needs just its two ends and leaves here. The rest of the function treats arcs and full
  // circles.
  if (e.kind == loopElementS::line) {
    edge.start = plane.at(e.start[0], e.start[1], level);
    edge.end = plane.at(e.end[0], e.end[1], level);
    return edge;
  }
  edge.kind = edgeS::circle;
  // The edge has the plane's axes and its origin at the centre, so angles measured in the sketch
  // hold for the edge without conversion.
  edge.frame = {plane.x, plane.y, plane.z, plane.at(e.centre[0], e.centre[1], level)};
  edge.radius = e.radius;
  // Edges run counter-clockwise. A clockwise arc starting at 90 degrees with a sweep of -90
  // becomes the range 0 to 90, so its first point is the end of the sketch arc.
  const double from = e.kind == loopElementS::circle ? 0 : std::min(e.startAngle, e.startAngle + e.sweep);
  edge.low = e.kind == loopElementS::circle ? 0 : turned(from);
  // `low` lies within one turn but `high` may pass it: an arc from 270 degrees with a sweep of 180
  // gives 270 to 450. Cutting `high` back to 90 would turn the range round.
  edge.high = edge.low + (e.kind == loopElementS::circle ? 2 * std::numbers::pi : std::fabs(e.sweep));
  return edge;
}

// An extrusion of one loop of the plane from low to high along its normal: the cap against the
// normal, the cap along it, then one side face for each element.
void extrudeLoop(const loopT& loop, const frameS& plane, double low, double high, bool cut,
                 autoObjectC& faces) {
  // The sign of the area tells which way the loop was drawn, and with it on which side of a line
  // the material lies. A sketch may be drawn either way, so the side faces below depend on this. A
  // rectangle gives six faces: lower cap, upper cap, then the four sides in the order of the loop.
  const bool counter = cadauto::signedArea(loop) > 0;
  const vec3T n = plane.z;
  for (const double level : {low, high}) {
    faceS cap;
    // The lower cap has its z axis reversed so that it looks away from the body, while x and y
    // stay. Both caps can thus use the loop's (u, v) as they are. Comparing the level with `low`
    // exactly is sound because it is a copy of that same number.
    cap.surface.frame = {plane.x, plane.y, level == low ? -1.0 * n : n, plane.at(0, 0, level)};
    rangeOf(loop, cap.low, cap.high);
    // On a cut the material lies on the other side of the face, so the same surface is marked as
    // not outward.
    cap.outward = !cut;
    // The loop bounds the cap within its rectangular range; without it the corners of the
    // rectangle would count as part of the face.
    cap.loop = loop;
    std::vector<edgeS> edges;
    for (const loopElementS& e : loop) edges.push_back(elementEdge(e, plane, level));
    addFace(faces, cap, edges);
  }
  for (const loopElementS& e : loop) {
    faceS side;
    side.outward = !cut;
    // The edges at the two levels come first; the two along the normal are added further down. The
    // order is the one a caller sees in Edges.
    std::vector<edgeS> edges{elementEdge(e, plane, low), elementEdge(e, plane, high)};
    if (e.kind == loopElementS::line) {
      const vec3T a = plane.at(e.start[0], e.start[1], low), b = plane.at(e.end[0], e.end[1], low);
      const vec3T along = cadauto::unit(b - a);
      // The third axis must point out of the body. On a counter-clockwise loop the material is on
      // the left: for a lower side running along (1,0,0) with the normal (0,0,1), along times n is
      // (0,-1,0), away from the material. A clockwise loop needs the product the other way round.
      side.surface.frame = {along, n, counter ? cadauto::cross(along, n) : cadauto::cross(n, along), a};
      // u runs along the line from its start and v along the normal from the lower level, so the
      // far corner is the length and the height.
      side.high = {cadauto::length(b - a), high - low};
    } else {
      side.surface.kind = surfaceS::cylinder;
      side.surface.frame = {plane.x, plane.y, n, plane.at(e.centre[0], e.centre[1], low)};
      side.surface.radius = e.radius;
      // On an arc that bulges outwards the direction away from the axis is also away from the
      // material. On one that cuts into the outline, such as a clockwise arc in a
      // counter-clockwise loop, it points into the material, so the flag is reversed. With a cut
      // the two cases swap once more.
      side.outward = (e.sweep > 0) == counter ? !cut : cut;
      // The angles are taken from the same function that made the edges, so the face's range and
      // its round edges begin and end at the same angles.
      const edgeS curve = elementEdge(e, plane, low);
      side.low = {curve.low, 0};
      side.high = {curve.high, high - low};
    }
    // A circle has no corners, so its side has just the two round edges. Lines and arcs get one
    // more edge at each end, which makes four.
    if (e.kind != loopElementS::circle)
      for (const vec2T& p : {e.start, e.end}) {
        edgeS along;
        along.start = plane.at(p[0], p[1], low);
        along.end = plane.at(p[0], p[1], high);
        edges.push_back(along);
      }
    addFace(faces, side, edges);
  }
}

// A revolution of the loop's lines about the axis (through origin along direction) by the angles
// from low to high: a cylinder for a line parallel to the axis, a cone for one at an angle to it;
// lines across the axis and arcs get no face.
void revolveLoop(const loopT& loop, const frameS& plane, const vec3T& origin, const vec3T& direction,
                 double low, double high, bool cut, autoObjectC& faces) {
  for (const loopElementS& e : loop) {
    if (e.kind != loopElementS::line) continue;
    // The two ends are taken to space and then split into a height along the axis and a distance
    // from it. `direction` must have length 1 for that, as the heights are plain dot products;
    // buildFeature passes a unit vector.
    const vec3T p = plane.at(e.start[0], e.start[1]), q = plane.at(e.end[0], e.end[1]);
    const double hp = cadauto::dot(p - origin, direction), hq = cadauto::dot(q - origin, direction);
    const vec3T radialP = p - origin - hp * direction, radialQ = q - origin - hq * direction;
    const double rp = cadauto::length(radialP), rq = cadauto::length(radialQ);
    // A line across the axis, or on it, bounds no face of its own.
    if (std::fabs(hp - hq) < 1e-12 || (rp < 1e-12 && rq < 1e-12)) continue;
    faceS face;
    face.outward = !cut;
    // The longer of the two distances gives the direction of angle 0. A line that starts on the
    // axis has a zero vector at that end, from which no unit vector could be made.
    const vec3T radial = rp > rq ? radialP : radialQ;
    std::vector<edgeS> edges;
    // Equal distances mean a line parallel to the axis. The case has to be split off before the
    // cone's formulas, which divide by the difference of the distances.
    if (std::fabs(rp - rq) < 1e-12) {
      face.surface.kind = surfaceS::cylinder;
      face.surface.radius = rp;
      face.surface.frame = {cadauto::unit(radial), cadauto::cross(direction, cadauto::unit(radial)),
                            direction, origin};
      // u is the angle and v the height from the axis's start. The ends may come in either order,
      // depending on how the line was drawn, hence the minimum and maximum.
      face.low = {low, std::min(hp, hq)};
      face.high = {high, std::max(hp, hq)};
    } else {
      // The apex lies where the line meets the axis; the cone opens along its frame's Z.
      const double apex = hp - rp * (hq - hp) / (rq - rp);
      // For a line from height 0 at distance 2 to height 4 at distance 1, the apex is at 0 - 2 * 4
      // / (1 - 2) = 8. The distance shrinks along the axis, so the cone opens against the
      // direction.
      const bool opensAlong = (rq - rp) / (hq - hp) > 0;
      const vec3T z = opensAlong ? direction : -1.0 * direction;
      face.surface.kind = surfaceS::cone;
      // The half angle lies between the axis and the line. With the numbers above it is atan(1 /
      // 4). The divisor cannot be 0, since lines across the axis were skipped.
      face.surface.angle = std::atan(std::fabs(rq - rp) / std::fabs(hq - hp));
      face.surface.frame = {cadauto::unit(radial), cadauto::cross(z, cadauto::unit(radial)), z,
                            origin + apex * direction};
      // Heights on the cone are counted from the apex towards the wide end and so come out
      // positive. In the example the ends lie at 8 and 4, and 8 times 1/4 gives back the distance
      // 2.
      const double heightP = opensAlong ? hp - apex : apex - hp, heightQ = opensAlong ? hq - apex : apex - hq;
      face.low = {low, std::min(heightP, heightQ)};
      face.high = {high, std::max(heightP, heightQ)};
    }
    // The ends of the line describe one ring each. An end on the axis describes a point, so a cone
    // that reaches its apex has a single edge.
    for (const auto& [h, r] : {std::pair{hp, rp}, std::pair{hq, rq}}) {
      if (r < 1e-12) continue;
      edgeS ring;
      ring.kind = edgeS::circle;
      ring.frame = {face.surface.frame.x, face.surface.frame.y, direction, origin + h * direction};
      ring.frame.y = cadauto::cross(direction, ring.frame.x);
      ring.radius = r;
      ring.low = low;
      ring.high = high;
      edges.push_back(ring);
    }
    addFace(faces, face, edges);
  }
}

// The extent (low, high) of a feature from its size and extent direction.
bool extentOf(double size, long direction, double& low, double& high) {
  // The test refuses 0, negative sizes and NaN. `low` and `high` are left as they were when the
  // answer is false. A size of 10 gives 0 to 10, -10 to 0 or -5 to 5; for a revolution the same
  // arithmetic applies to angles in radians.
  if (!(size > 0)) return false;
  if (direction == positiveExtent)
    low = 0, high = size;
  else if (direction == negativeExtent)
    low = -size, high = 0;
  else if (direction == symmetricExtent)
    low = -size / 2, high = size / 2;
  else
    return false;
  return true;
}

// Builds a feature's faces from its kept arguments, once.
void buildFeature(autoObjectC& feature) {
  if (feature.hasProperty("Built")) return;
  // The mark is set before the work, so a feature whose arguments lead to nothing is not tried
  // again at each request, and a repeated call cannot add the faces twice. The mark is not among
  // featureFields, so a feature read from a file is built afresh.
  feature.setProperty("Built", _variant_t(true));
  autoObjectC* document = documentOf(&feature);
  std::vector<_variant_t> arguments;
  // The shortest list that can be built from has five entries, which makes the fixed positions
  // below valid.
  if (!document || !cadauto::arrayElements(feature.property("Arguments"), arguments) || arguments.size() < 5)
    return;
  autoObjectC* profile = cadauto::objectAt(*document, cadauto::valueText(arguments[0]));
  autoObjectC* profiles = profile ? profile->parent() : nullptr;
  autoObjectC* sketch = profiles ? profiles->parent() : nullptr;
  // The sketch is found by going up from the profile. This test is also what leaves other kinds of
  // features without faces: the first argument of a thread, for instance, is a face, and two steps
  // up from it lies a feature and not a sketch.
  if (!sketch || &sketch->cls() != &sketchClass()) return;
  const frameS plane = sketchFrame(*sketch);
  const bool revolution = feature.cls().name == "RevolveFeature";
  // An extrusion keeps (profile, distance, direction, operation, taper) and a revolution (profile,
  // axis, angle, direction, operation). The axis moves the rest by one, so size, direction and
  // operation are at 1, 2, 3 or at 2, 3, 4.
  const size_t sizeAt = revolution ? 2 : 1;
  const long direction = integerIn(arguments[sizeAt + 1]);
  // The operation influences just the side the faces look to. A cut adds faces like a join does
  // and removes none of those built earlier.
  const bool cut = integerIn(arguments[sizeAt + 2]) == cutOperation;
  double low = 0, high = 0;
  if (!extentOf(numberIn(arguments[sizeAt]), direction, low, high)) return;
  autoObjectC* faces = feature.child("faces");
  if (!revolution) {
    // Loops are extruded one by one with two caps of their own, also where one lies inside
    // another.
    for (const loopT& loop : sketchLoops(*sketch)) extrudeLoop(loop, plane, low, high, cut, *faces);
    return;
  }
  autoObjectC* axis = cadauto::objectAt(*document, cadauto::valueText(arguments[1]));
  // The axis has to belong to the profile's sketch, because its ends are positions that are looked
  // up among that sketch's points.
  if (!axis || &axis->cls() != &sketchLineClass() || sketchOf(*axis) != sketch) return;
  autoObjectC* start = sketchPointNumbered(*sketch, axis->property("Start"));
  autoObjectC* end = sketchPointNumbered(*sketch, axis->property("End"));
  if (!start || !end) return;
  const vec2T a = sketchPointAt(*start), b = sketchPointAt(*end);
  // The axis is taken to space by its two ends and runs from start to end. Its sense decides which
  // way positive angles turn, so swapping the ends mirrors a revolution of less than a full turn.
  const vec3T from = plane.at(a[0], a[1]), along = cadauto::unit(plane.at(b[0], b[1]) - from);
  // The axis may be a side of the outline or a separate centre line. The first try includes it and
  // finds the loop in the first case, where the axis itself then bounds no face. If no loop
  // closes, the second try leaves the line out.
  std::vector<loopT> loops = sketchLoops(*sketch);
  if (loops.empty()) loops = sketchLoops(*sketch, axis);
  for (const loopT& loop : loops) revolveLoop(loop, plane, from, along, low, high, cut, *faces);
}

// The features of the document in build order.
std::vector<autoObjectC*> featuresOf(autoObjectC& document) {
  // The features lie in one collection for each kind, so their common order is restored from
  // "Order". With extrusions of order 1 and 3 and a hole of order 2, the lists give 1, 3, 2 and
  // the sorting 1, 2, 3. Equal orders stay as listed by kind.
  std::vector<std::pair<long, autoObjectC*>> ordered;
  for (const char* kind : featureKinds) {
    autoObjectC* held = document.child(kind);
    for (size_t k = 1; held && k <= held->count(); ++k)
      ordered.emplace_back(integerIn(held->item(k)->property("Order")), held->item(k));
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<autoObjectC*> out;
  for (const auto& [order, feature] : ordered) {
    // Asking for the list builds what has not been built yet. Building happens in the sorted
    // order, though a single feature may have been built earlier through its own Faces.
    buildFeature(*feature);
    out.push_back(feature);
  }
  return out;
}
std::vector<autoObjectC*> bodyFaces(autoObjectC& document) {
  // The faces of all features are strung together, those of cuts included. "faces" is used
  // unchecked since each feature class adds it at creation.
  std::vector<autoObjectC*> out;
  for (autoObjectC* feature : featuresOf(document)) {
    autoObjectC* faces = feature->child("faces");
    for (size_t k = 1; k <= faces->count(); ++k) out.push_back(faces->item(k));
  }
  return out;
}

// ---- features ----

std::vector<autoFieldS> featureFields() {
  // The faces are absent because they follow from the arguments. "FaceStyles" is not derivable and
  // therefore kept, with positions that rely on the same faces being built again.
  return {{autoFieldS::property, "NAME", "Name"},
          {autoFieldS::property, "ORDER", "Order"},
          {autoFieldS::property, "TYPES", "Types"},
          {autoFieldS::property, "ARGUMENTS", "Arguments"},
          {autoFieldS::property, "FACESTYLES", "FaceStyles", nullptr, true}};
}
std::vector<autoMemberS> featureMembers() {
  return cadauto::members(cadauto::bagProperty(idFeatureName, u"Name", "Name", VT_BSTR),
                          getter(idFeatureFaces, u"Faces", [](autoCallC& call) {
                            // Building first and answering second is what makes the faces appear
                            // on demand. The collection itself is answered, so faces added later
                            // by attachFace show up in it, unlike the fixed list the body answers.
                            buildFeature(call.object());
                            call.setResult(call.object().child("faces"));
                            return S_OK;
                          }));
}
const autoClassS& extrudeFeatureClass() {
  // onCreate adds the empty "faces" before buildFeature or attachFace can run on the feature.
  static const autoClassS cls{
      .name = "ExtrudeFeature",
      .interfaces = {IID_PartFeature},
      .members = featureMembers(),
      .onCreate = [](autoObjectC& feature) { feature.addChild("faces", facesClass()); },
      .schema = {"EXTRUDEFEATURE", featureFields()},
  };
  return cls;
}
const autoClassS& revolveFeatureClass() {
  // buildFeature recognises a revolution by this name and treats the others as extrusions, so the
  // text must stay equal in both places.
  static const autoClassS cls{
      .name = "RevolveFeature",
      .interfaces = {IID_PartFeature},
      .members = featureMembers(),
      .onCreate = [](autoObjectC& feature) { feature.addChild("faces", facesClass()); },
      .schema = {"REVOLVEFEATURE", featureFields()},
  };
  return cls;
}

// A new feature of the class in the collection, keeping the call's arguments, named after its
// kind and number, last in build order.
autoObjectC* addFeature(autoCallC& call, const autoClassS& cls, const char* kind) {
  // The order is one more than the highest found in the collections of all kinds, so it is
  // comparable between them. Taking the highest and not the number of features keeps the new one
  // last after a deletion: with 1 and 3 left, it gets 4.
  autoObjectC* document = documentOf(&call.object());
  long order = 1;
  for (const char* kind : featureKinds) {
    autoObjectC* held = document->child(kind);
    for (size_t k = 1; held && k <= held->count(); ++k)
      order = std::max(order, integerIn(held->item(k)->property("Order")) + 1);
  }
  autoObjectC* feature = call.object().addItem(cls);
  // `kind` is the parameter again here; the loop's variable of the same name has ended. The count
  // already includes the new feature, so the first extrusion is "Extrusion1".
  feature->setProperty("Name", _variant_t((kind + std::to_string(call.object().count())).c_str()));
  feature->setProperty("Order", _variant_t(order));
  // Arguments are stored in the document's own terms, objects as places, so that the feature can
  // be built after the caller's objects are gone.
  cadauto::keepArguments(call, *feature, *document);
  // The result is set here, which is why the Add members return S_OK without setting one.
  call.setResult(feature);
  return feature;
}
// The call's argument k holds a size: a number.
bool sizeArgument(autoCallC& call, size_t k) {
  // The test is whether a number can be made of it, so the text "2" passes. The sign is not looked
  // at: a distance of -1 makes a feature, and extentOf later gives it no faces.
  _variant_t size;
  return SUCCEEDED(VariantChangeType(&size, &call.argument(k), 0, VT_R8));
}

const autoClassS& extrudeFeaturesClass() {
  static const autoClassS cls =
      plain("ExtrudeFeatures",
            cadauto::members(
                // AddByDistanceExtent(profile, distance, direction, operation, taper): the taper is a text
                // (an expression in degrees); a taper of another type fails as a wrong type.
                autoMemberS{idAddByDistanceExtent,
                            u"AddByDistanceExtent",
                            autoKindE::method,
                            {VT_DISPATCH, VT_VARIANT, VT_I4, VT_I4, VT_VARIANT},
                            4,
                            [](autoCallC& call) {
                              // The argument is declared as a variant so that the text arrives
                              // unconverted and its type can be checked here. A number is refused
                              // even where it would make sense as an angle. The caller learns
                              // which argument was wrong if it passed a place for that.
                              if (!call.missing(4) && call.argument(4).vt != VT_BSTR) {
                                if (call.argumentError()) *call.argumentError() = call.position(4);
                                return DISP_E_TYPEMISMATCH;
                              }
                              if (!ownArgument(call, 0, profileClass()) || !sizeArgument(call, 1))
                                return E_INVALIDARG;
                              addFeature(call, extrudeFeatureClass(), "Extrusion");
                              return S_OK;
                            }}),
            true);
  return cls;
}
const autoClassS& revolveFeaturesClass() {
  static const autoClassS cls =
      plain("RevolveFeatures",
            cadauto::members(
                // AddByAngle(profile, axis, angle in radians, direction, operation).
                autoMemberS{idAddByAngle,
                            u"AddByAngle",
                            autoKindE::method,
                            {VT_DISPATCH, VT_DISPATCH, VT_VARIANT, VT_I4, VT_I4},
                            5,
                            [](autoCallC& call) {
                              // The axis is checked to be a sketch line of this document. Whether
                              // it belongs to the profile's sketch is seen when the faces are
                              // built; a line of another sketch gives a revolution without faces.
                              if (!ownArgument(call, 0, profileClass()) ||
                                  !ownArgument(call, 1, sketchLineClass()) || !sizeArgument(call, 2))
                                return E_INVALIDARG;
                              addFeature(call, revolveFeatureClass(), "Revolution");
                              return S_OK;
                            }}),
            true);
  return cls;
}

// ---- holes and threads ----

// Tap information: the arguments it was asked with, kept where a hole takes it as its diameter.
const autoClassS& tapInfoClass() {
  // The object carries what CreateTapInfo was given under "Arguments". Being a class of its own
  // lets a hole tell tap information from other objects passed as the diameter.
  static const autoClassS cls = plain("HoleTapInfo");
  return cls;
}
// Thread information of a fixture row: its sheet, designation and class, and whether it is
// internal, right-handed or tapered.
const autoClassS& threadInfoClass() {
  // The object also answers IID_ThreadInfo; the data lies in "Arguments", as with tap information.
  static const autoClassS cls{.name = "ThreadInfo", .interfaces = {IID_ThreadInfo}};
  return cls;
}

const autoClassS& holeFeatureClass() {
  // No faces are built for a hole, since its first argument is a list of centres and not a
  // profile. Its "faces" can still be filled by attachFace.
  static const autoClassS cls{
      .name = "HoleFeature",
      .interfaces = {IID_PartFeature},
      .members = featureMembers(),
      .onCreate = [](autoObjectC& feature) { feature.addChild("faces", facesClass()); },
      .schema = {"HOLEFEATURE", featureFields()},
  };
  return cls;
}
const autoClassS& threadFeatureClass() {
  static const autoClassS cls{
      .name = "ThreadFeature",
      .interfaces = {IID_PartFeature},
      .members = featureMembers(),
      .onCreate = [](autoObjectC& feature) { feature.addChild("faces", facesClass()); },
      .schema = {"THREADFEATURE", featureFields()},
  };
  return cls;
}

// The kept form of an argument a hole or thread takes: an object collection as the places of its
// objects, tap or thread information as the arguments it was made with, else keptValue.
_variant_t heldArgument(autoObjectC& document, autoObjectC& caller, const VARIANT& value) {
  autoObjectC* given = objectIn(caller, value);
  if (given && given->cls().name == "ObjectCollection") {
    // The collection's objects lie in its bag as "Object1", "Object2" and so on, with "Count"
    // beside them. Its content is copied as a list of places, so objects the caller adds to the
    // collection afterwards do not reach the feature.
    std::vector<_variant_t> places;
    const long n = integerIn(given->property("Count"));
    for (long k = 1; k <= n; ++k)
      places.push_back(cadauto::keptValue(document, given->property("Object" + std::to_string(k))));
    return cadauto::arrayOf(VT_VARIANT, places);
  }
  // Such information lives in a "made" child that is not saved, so a place would lead nowhere
  // after reading. Its arguments are copied in whole, as an array within the array.
  if (given && (&given->cls() == &tapInfoClass() || &given->cls() == &threadInfoClass()))
    return given->property("Arguments");
  // Compared by name because transientBodyClass is defined further down. What is kept is the pair
  // of file and body name.
  if (given && given->cls().name == "TransientBody") return given->property("Kept");
  return cadauto::keptValue(document, value);
}
// A new hole or thread feature keeping the call's arguments in their held form.
autoObjectC* addHeldFeature(autoCallC& call, const autoClassS& cls, const char* kind) {
  // addFeature does the naming, the order and the result, and keeps the arguments in the plain
  // form. That "Arguments" is then replaced by the one with collections and information written
  // out.
  autoObjectC* feature = addFeature(call, cls, kind);
  autoObjectC* document = documentOf(&call.object());
  std::vector<_variant_t> values;
  // The loop runs over the declared arguments and not over those sent, so an omitted optional
  // still takes up a place. Readers such as occurrencesOf rely on the fixed positions.
  for (size_t k = 0; k < call.member().arguments.size(); ++k)
    values.push_back(heldArgument(*document, call.object(), call.sent(k)));
  feature->setProperty("Arguments", cadauto::arrayOf(VT_VARIANT, values));
  return feature;
}
// Information asked of the holes or threads: a new object keeping the call's arguments.
autoObjectC* madeInformation(autoCallC& call, const autoClassS& cls) {
  // The object is made on the shelf of the holes or threads and so does not count as one of them.
  // Two requests with equal arguments give two objects.
  autoObjectC* info = madeIn(call.object(), cls);
  std::vector<_variant_t> values;
  for (size_t k = 0; k < call.member().arguments.size(); ++k)
    values.push_back(cadauto::keptValue(*documentOf(&call.object()), call.sent(k)));
  info->setProperty("Arguments", cadauto::arrayOf(VT_VARIANT, values));
  return info;
}

// A hole add: centres (an object collection of sketch points), diameter (a number, or tap
// information), depth, direction, the kind's own values (none, or two numbers), flat bottom,
// optional tip angle.
autoMemberS holeAdd(DISPID id, std::u16string name, size_t own) {
  // The kind's own values stand between the direction and the flat-bottom flag. A drilled hole has
  // 4 + 0 + 2 = 6 arguments, a countersunk or counterbored one 4 + 2 + 2 = 8; the last is the
  // optional tip angle, so 5 and 7 are required.
  std::vector<VARTYPE> arguments{VT_DISPATCH, VT_VARIANT, VT_R8, VT_I4};
  arguments.insert(arguments.end(), own, VT_R8);
  arguments.insert(arguments.end(), {VT_BOOL, VT_VARIANT});
  const size_t required = arguments.size() - 1;
  return {id, name, autoKindE::method, arguments, required, [name](autoCallC& call) {
            // The refusal is looked up before the arguments are checked, so a refused add succeeds
            // even with wrong ones. The caller gets S_OK and no result, and must notice that no
            // hole came back.
            for (const std::u16string& refused : refusedHoleAdds())
              if (refused == name) return S_OK;
            // The diameter decides between two forms: with no object it must be a number, with an
            // object it must be tap information. At least one centre is needed. The centres may
            // lie in different sketches, as they are kept by their places in the document.
            autoObjectC* centres = objectIn(call.object(), call.argument(0));
            autoObjectC* tap = objectIn(call.object(), call.argument(1));
            if (!centres || centres->cls().name != "ObjectCollection" ||
                numberIn(centres->property("Count")) < 1 || (!tap && !sizeArgument(call, 1)) ||
                (tap && &tap->cls() != &tapInfoClass()))
              return E_INVALIDARG;
            addHeldFeature(call, holeFeatureClass(), "Hole");
            return S_OK;
          }};
}

const autoClassS& holeFeaturesClass() {
  static const autoClassS cls =
      plain("HoleFeatures",
            cadauto::members(holeAdd(idAddSimpleHole, u"AddDrilledByDistanceExtent", 0),
                             holeAdd(idAddCountersunkHole, u"AddCSinkByDistanceExtent", 2),
                             holeAdd(idAddCounterboredHole, u"AddCBoreByDistanceExtent", 2),
                             // CreateTapInfo(right-handed, sheets, designation, class, deep, length).
                             autoMemberS{idTapInfo,
                                         u"CreateTapInfo",
                                         autoKindE::method,
                                         {VT_BOOL, VT_BSTR, VT_BSTR, VT_BSTR, VT_BOOL, VT_VARIANT},
                                         6,
                                         [](autoCallC& call) {
                                           call.setResult(madeInformation(call, tapInfoClass()));
                                           return S_OK;
                                         }}),
            true);
  return cls;
}

// Thread information for (sheet, designation, class), or, tapered, for (sheet, designation): the
// fixture's row, else none.
autoMemberS threadInfo(DISPID id, std::u16string name, bool tapered) {
  // Two flags come before the texts, so sheet and designation are arguments 2 and 3 and the class
  // is 4. The tapered form has no argument 4, which is why the class is not read for it below.
  std::vector<VARTYPE> arguments{VT_BOOL, VT_BOOL, VT_BSTR, VT_BSTR};
  if (!tapered) arguments.push_back(VT_BSTR);
  const size_t required = arguments.size();
  return {id, std::move(name), autoKindE::method, arguments, required, [tapered](autoCallC& call) {
            const std::string sheet = cadauto::valueText(call.argument(2)),
                              designation = cadauto::valueText(call.argument(3)),
                              threadClass = tapered ? std::string() : cadauto::valueText(call.argument(4));
            // The texts must match exactly. For tapered threads the row's third text is passed
            // over, so a row with a class still serves. The object made keeps the call's
            // arguments, flags included, and not the row.
            for (const auto& row : threadRows())
              if (row[0] == sheet && row[1] == designation && (tapered || row[2] == threadClass)) {
                call.setResult(madeInformation(call, threadInfoClass()));
                return S_OK;
              }
            // An unknown thread is no error: the caller gets S_OK with the null object. The cast
            // picks the overload for objects.
            call.setResult(static_cast<autoObjectC*>(nullptr));
            return S_OK;
          }};
}

const autoClassS& threadFeaturesClass() {
  static const autoClassS cls =
      plain("ThreadFeatures",
            cadauto::members(
                threadInfo(idStandardThreadInfo, u"CreateStandardThreadInfo", false),
                threadInfo(idTaperedThreadInfo, u"CreateTaperedThreadInfo", true),
                // Add(face, start edge, thread information, reversed, full length, length, offset).
                autoMemberS{idAddThread,
                            u"Add",
                            autoKindE::method,
                            {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH, VT_BOOL, VT_BOOL, VT_VARIANT, VT_VARIANT},
                            5,
                            [](autoCallC& call) {
                              // The information is checked by class alone and not by ownArgument,
                              // unlike the face and the edge, which are kept as places. Its
                              // content is copied into the feature, so where it lies does not
                              // matter.
                              autoObjectC* info = objectIn(call.object(), call.argument(2));
                              if (!ownArgument(call, 0, faceClass()) || !ownArgument(call, 1, edgeClass()) ||
                                  !info || &info->cls() != &threadInfoClass())
                                return E_INVALIDARG;
                              addHeldFeature(call, threadFeatureClass(), "Thread");
                              return S_OK;
                            }}),
            true);
  return cls;
}

// ---- face styles ----

// A feature keeps its faces' styles as "FaceStyles": for each styled face ARRAY(position, source,
// style's place).
const autoClassS& renderStyleClass();
std::vector<_variant_t> faceStyles(autoObjectC& feature) {
  // A feature without styles has no such property; the failed read then leaves the list empty,
  // which is the right answer.
  std::vector<_variant_t> styles;
  (void)cadauto::arrayElements(feature.property("FaceStyles"), styles);
  return styles;
}
HRESULT setFaceStyle(autoCallC& call) {
  // A face lies in its feature's "faces", so the feature is two steps up. This holds also for
  // faces reached through the body, whose lists refer to the same objects.
  autoObjectC* faces = call.object().parent();
  autoObjectC* feature = faces ? faces->parent() : nullptr;
  if (!feature || !ownArgument(call, 1, renderStyleClass())) return E_INVALIDARG;
  const long position = positionOf(call.object());
  std::vector<_variant_t> kept;
  // The list is rebuilt without the old entry for this face, so a face has one entry at most: with
  // styles on faces 1 and 3, a new style for 3 leaves that of 1 and replaces the other. Entries
  // that cannot be read are dropped on the way.
  for (const _variant_t& entry : faceStyles(*feature)) {
    std::vector<_variant_t> parts;
    if (cadauto::arrayElements(entry, parts) && !parts.empty() && integerIn(parts[0]) != position)
      kept.push_back(entry);
  }
  // The style is kept as its place in the document, so changing the colour of that style changes
  // the face's colour as well.
  kept.push_back(cadauto::arrayOf(VT_VARIANT, {_variant_t(position), _variant_t(call.argument(0).lVal),
                                               cadauto::keptValue(*documentOf(feature), call.argument(1))}));
  feature->setProperty("FaceStyles", cadauto::arrayOf(VT_VARIANT, kept));
  return S_OK;
}
HRESULT getFaceStyle(autoCallC& call) {
  autoObjectC* faces = call.object().parent();
  autoObjectC* feature = faces ? faces->parent() : nullptr;
  if (!feature) return E_UNEXPECTED;
  const long position = positionOf(call.object());
  // The source is given back as it was sent to SetRenderStyle. The style is found through its
  // place, so the caller gets the document's own object and not a copy.
  for (const _variant_t& entry : faceStyles(*feature)) {
    std::vector<_variant_t> parts;
    if (cadauto::arrayElements(entry, parts) && parts.size() == 3 && integerIn(parts[0]) == position) {
      call.setOut(0, _variant_t(integerIn(parts[1])));
      call.setResult(cadauto::objectAt(*documentOf(feature), cadauto::valueText(parts[2])));
      return S_OK;
    }
  }
  // A face without an entry answers source 0 and no style, with success, so a caller can tell a
  // face without a style from a failure.
  call.setOut(0, _variant_t(0L));
  call.setResult(static_cast<autoObjectC*>(nullptr));
  return S_OK;
}

// ---- patterns ----

const autoClassS& patternElementClass() {
  // Suppressed appears twice under one id, once as a get from the element and once as a put,
  // because writing it has to update the pattern as well.
  static const autoClassS cls = plain(
      "FeaturePatternElement",
      cadauto::members(
          cadauto::bagProperty(idElementIndex, u"Index", "Index", VT_I4, true),
          cadauto::bagProperty(idElementSuppressed, u"Suppressed", "Suppressed", VT_BOOL, true),
          // Suppressed (put): kept with the pattern, by the element's index.
          autoMemberS{idElementSuppressed, u"Suppressed", autoKindE::put, {VT_BOOL}, 1, [](autoCallC& call) {
                        call.object().setProperty("Suppressed", _variant_t(call.argument(0).boolVal != 0));
                        autoObjectC* elements = call.object().parent();
                        autoObjectC* pattern = elements ? elements->parent() : nullptr;
                        if (!pattern) return E_UNEXPECTED;
                        // Elements are not saved, so the pattern keeps the numbers of the
                        // suppressed ones. The list is written anew from all elements at each
                        // change: with 2 and 5 suppressed it is {2, 5}, and releasing 2 leaves
                        // {5}.
                        std::vector<_variant_t> suppressed;
                        for (size_t k = 1; k <= elements->count(); ++k) {
                          const _variant_t held = elements->item(k)->property("Suppressed");
                          if (held.vt == VT_BOOL && held.boolVal)
                            suppressed.emplace_back(static_cast<long>(k));
                        }
                        pattern->setProperty("Suppressed", cadauto::arrayOf(VT_I4, suppressed));
                        return S_OK;
                      }}));
  return cls;
}
const autoClassS& patternElementsClass() {
  static const autoClassS cls = plain("FeaturePatternElements", {}, true);
  return cls;
}

// The elements of a pattern of that many occurrences, the suppressed ones as it keeps them.
void fillElements(autoObjectC& pattern, long occurrences) {
  autoObjectC* elements = pattern.child("elements");
  std::vector<_variant_t> suppressed;
  (void)cadauto::arrayElements(pattern.property("Suppressed"), suppressed);
  // The upper limit guards against a count from a file that would fill the memory. Elements are
  // numbered from 1, and their position in the collection equals their Index, which the put of
  // Suppressed relies on.
  for (long k = 1; k <= occurrences && k <= 100000; ++k) {
    autoObjectC* element = elements->addItem(patternElementClass());
    element->setProperty("Index", _variant_t(k));
    bool off = false;
    // An entry that is no number reads as 0 and matches no element, since k starts at 1.
    for (const _variant_t& index : suppressed) off = off || integerIn(index) == k;
    element->setProperty("Suppressed", _variant_t(off));
  }
}
// The occurrences a pattern's kept arguments give: count 1 by count 2, or the count.
long occurrencesOf(autoObjectC& pattern) {
  std::vector<_variant_t> arguments;
  (void)cadauto::arrayElements(pattern.property("Arguments"), arguments);
  // The positions are those of the Add call counted from 0: the counts are arguments 3 and 9 of a
  // rectangular pattern and argument 3 of a circular one. A pattern of 3 by 4 has 12 occurrences.
  if (pattern.cls().name == "RectangularPatternFeature" && arguments.size() >= 11)
    return integerIn(arguments[3]) * integerIn(arguments[9]);
  return arguments.size() >= 4 ? integerIn(arguments[3]) : 0;
}

std::vector<autoFieldS> patternFields() {
  // The suppressed numbers are added to the common fields; without them fillElements would show
  // all elements active after reading.
  std::vector<autoFieldS> fields = featureFields();
  fields.push_back({autoFieldS::property, "SUPPRESSED", "Suppressed", nullptr, true});
  return fields;
}
std::vector<autoMemberS> patternMembers() {
  return cadauto::members(
      featureMembers(),
      getter(idPatternElements, u"PatternElements",
             [](autoCallC& call) {
               autoObjectC* elements = call.object().child("elements");
               // Elements are made at the first request, from the kept arguments, which works the
               // same for a pattern read from a file. Later requests find them present and keep
               // the state the caller has set.
               if (!elements->count()) fillElements(call.object(), occurrencesOf(call.object()));
               call.setResult(elements);
               return S_OK;
             }),
      // Delete(three flags): the pattern leaves its collection.
      autoMemberS{
          idDeletePattern, u"Delete", autoKindE::method, {VT_BOOL, VT_BOOL, VT_BOOL}, 0, [](autoCallC& call) {
            // The flags are declared so that the call fits and are not read. The features the
            // pattern repeats are not touched.
            autoObjectC* collection = call.object().parent();
            return collection && collection->removeItem(&call.object()) ? S_OK : E_UNEXPECTED;
          }});
}
autoClassS patternClass(const char* name, const char* key) {
  // The class is answered by value, so each caller must store it in a static of its own for its
  // address to be stable.
  return {
      .name = name,
      .interfaces = {IID_PartFeature},
      .members = patternMembers(),
      .onCreate =
          [](autoObjectC& feature) {
            feature.addChild("faces", facesClass());
            feature.addChild("elements", patternElementsClass());
          },
      .schema = {key, patternFields()},
  };
}
const autoClassS& rectangularPatternClass() {
  // occurrencesOf compares the object's class with this name to know where the counts are.
  static const autoClassS cls = patternClass("RectangularPatternFeature", "RECTANGULARPATTERN");
  return cls;
}
const autoClassS& circularPatternClass() {
  static const autoClassS cls = patternClass("CircularPatternFeature", "CIRCULARPATTERN");
  return cls;
}

// A pattern add: the features (an object collection), then the pattern's own values; the compute
// type at computeAt. A compute type the control refuses answers none.
HRESULT addPattern(autoCallC& call, const autoClassS& cls, size_t computeAt, const char* kind) {
  autoObjectC* features = objectIn(call.object(), call.argument(0));
  if (!features || features->cls().name != "ObjectCollection" || numberIn(features->property("Count")) < 1)
    return E_INVALIDARG;
  // An omitted compute type cannot be refused. A refused one answers the null object with success
  // and adds no pattern, so the Count stays as it was.
  if (!call.missing(computeAt)) {
    const long type = integerIn(call.argument(computeAt));
    for (long refused : refusedComputeTypes())
      if (refused == type) {
        call.setResult(static_cast<autoObjectC*>(nullptr));
        return S_OK;
      }
  }
  addHeldFeature(call, cls, kind);
  return S_OK;
}

const autoClassS& rectangularPatternsClass() {
  static const autoClassS cls =
      plain("RectangularPatternFeatures",
            cadauto::members(
                // Add(features, axis 1, natural 1, count 1, spacing 1, spacing type 1, start 1, axis 2,
                // natural 2, count 2, spacing 2, spacing type 2, start 2, compute type, orientation).
                autoMemberS{
                    idAddPattern,
                    u"Add",
                    autoKindE::method,
                    {VT_DISPATCH, VT_DISPATCH, VT_BOOL, VT_VARIANT, VT_VARIANT, VT_I4, VT_VARIANT, VT_VARIANT,
                     VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
                    6,
                    [](autoCallC& call) {
                      // 13 is the place of the compute type in the list above, counted from 0.
                      // Should an argument be inserted before it, this number has to follow.
                      return addPattern(call, rectangularPatternClass(), 13, "Rectangular Pattern");
                    }}),
            true);
  return cls;
}
const autoClassS& circularPatternsClass() {
  static const autoClassS cls =
      plain("CircularPatternFeatures",
            cadauto::members(
                // Add(features, axis, natural, count, angle, fit within angle, compute type).
                autoMemberS{idAddPattern,
                            u"Add",
                            autoKindE::method,
                            {VT_DISPATCH, VT_DISPATCH, VT_BOOL, VT_VARIANT, VT_VARIANT, VT_BOOL, VT_VARIANT},
                            5,
                            [](autoCallC& call) {
                              // Here the compute type is argument 6, the last one and optional.
                              return addPattern(call, circularPatternClass(), 6, "Circular Pattern");
                            }}),
            true);
  return cls;
}

// ---- lofts ----

// A loft's point mapping: (section index, point) pairs, kept as "Points" (four numbers a point:
// index, x, y, z).
const autoClassS& mappingClass() {
  static const autoClassS cls = plain(
      "LoftPointMapping",
      cadauto::members(autoMemberS{
          idAddMappingPoint, u"AddPoint", autoKindE::method, {VT_I4, VT_DISPATCH}, 2, [](autoCallC& call) {
            vec3T at;
            if (!coordinatesOf(call, 1, at)) return E_INVALIDARG;
            // A property is read as a copy, so the longer list has to be written back. Two points
            // make eight numbers. The section index is stored as a double to fit into the same
            // array.
            std::vector<double> points = numbersIn(call.object().property("Points"));
            points.insert(points.end(), {static_cast<double>(call.argument(0).lVal), at[0], at[1], at[2]});
            call.object().setProperty("Points", numbersValue(points));
            return S_OK;
          }}));
  return cls;
}
const autoClassS& mappingsClass() {
  static const autoClassS cls =
      plain("LoftPointMappings",
            cadauto::members(autoMemberS{idCreateMapping,
                                         u"Add",
                                         autoKindE::method,
                                         {},
                                         0,
                                         [](autoCallC& call) {
                                           call.setResult(call.object().addItem(mappingClass()));
                                           return S_OK;
                                         }}),
            true);
  return cls;
}
const autoClassS& loftDefinitionClass() {
  static const autoClassS cls = plain(
      "LoftDefinition",
      cadauto::members(autoMemberS{idMappings,
                                   u"PointMappings",
                                   autoKindE::put,
                                   {VT_DISPATCH},
                                   1,
                                   [](autoCallC& call) {
                                     autoObjectC* mappings = objectIn(call.object(), call.argument(0));
                                     if (!mappings || &mappings->cls() != &mappingsClass())
                                       return E_INVALIDARG;
                                     // The points are copied when the mappings are assigned. A
                                     // point added to a mapping afterwards does not reach the
                                     // definition unless the property is put again.
                                     std::vector<_variant_t> entries;
                                     for (size_t k = 1; k <= mappings->count(); ++k)
                                       entries.push_back(mappings->item(k)->property("Points"));
                                     call.object().setProperty("Mappings",
                                                               cadauto::arrayOf(VT_VARIANT, entries));
                                     return S_OK;
                                   }},
                       cadauto::bagProperty(idLoftClosed, u"Closed", "Closed", VT_BOOL),
                       cadauto::bagProperty(idStartCondition, u"StartCondition", "StartCondition", VT_I4),
                       cadauto::bagProperty(idEndCondition, u"EndCondition", "EndCondition", VT_I4)));
  return cls;
}
const autoClassS& loftFeatureClass() {
  static const autoClassS cls{
      .name = "LoftFeature",
      .interfaces = {IID_PartFeature},
      .members = featureMembers(),
      .onCreate = [](autoObjectC& feature) { feature.addChild("faces", facesClass()); },
      .schema = {"LOFTFEATURE", featureFields()},
  };
  return cls;
}
const autoClassS& loftFeaturesClass() {
  static const autoClassS cls = plain(
      "LoftFeatures",
      cadauto::members(
          // CreateLoftDefinition(sections, operation): a definition of the sections (an object
          // collection of profiles).
          autoMemberS{idCreateLoftDefinition,
                      u"CreateLoftDefinition",
                      autoKindE::method,
                      {VT_DISPATCH, VT_I4},
                      2,
                      [](autoCallC& call) {
                        // The definition gets the sections as places, taken now, so the caller may
                        // reuse its collection for the next loft.
                        autoObjectC* sections = objectIn(call.object(), call.argument(0));
                        if (!sections || sections->cls().name != "ObjectCollection") return E_INVALIDARG;
                        // The definition is kept aside on the shelf of the loft features and is
                        // not a loft yet; their Count rises with Add.
                        autoObjectC* definition = madeIn(call.object(), loftDefinitionClass());
                        definition->setProperty("Sections", heldArgument(*documentOf(&call.object()),
                                                                         call.object(), call.argument(0)));
                        definition->setProperty("Operation", _variant_t(call.argument(1).lVal));
                        call.setResult(definition);
                        return S_OK;
                      }},
          // CreateLoftPointMappings(sections): an empty collection of mappings.
          autoMemberS{idCreatePointMappings,
                      u"CreateLoftPointMappings",
                      autoKindE::method,
                      {VT_DISPATCH},
                      1,
                      [](autoCallC& call) {
                        // The answered collection starts empty, whatever sections were passed. It
                        // is filled by its own Add and takes effect when it is put on a
                        // definition.
                        call.setResult(madeIn(call.object(), mappingsClass()));
                        return S_OK;
                      }},
          // Add(definition): a loft keeping the definition's sections, operation, options and
          // mappings.
          autoMemberS{idAddLoft,
                      u"Add",
                      autoKindE::method,
                      {VT_DISPATCH},
                      1,
                      [](autoCallC& call) {
                        autoObjectC* definition = objectIn(call.object(), call.argument(0));
                        if (!definition || &definition->cls() != &loftDefinitionClass()) return E_INVALIDARG;
                        // addFeature keeps the call's single argument, the definition, which would
                        // not survive saving. "Arguments" is therefore replaced by the content of
                        // the definition, and changing the definition later leaves the loft as it
                        // is.
                        autoObjectC* loft = addFeature(call, loftFeatureClass(), "Loft");
                        std::vector<_variant_t> kept;
                        // The order of the keys is the order in the file: sections at 0, operation
                        // at 1, mappings at 5. A property the caller did not set still takes up
                        // its place.
                        for (const char* key : {"Sections", "Operation", "Closed", "StartCondition",
                                                "EndCondition", "Mappings"})
                          kept.push_back(definition->property(key));
                        loft->setProperty("Arguments", cadauto::arrayOf(VT_VARIANT, kept));
                        return S_OK;
                      }}),
      true);
  return cls;
}

// ---- render styles and materials ----

// The session's style library: each render style given its colour, by name, with that colour.
// A document that asks its render styles for a name it lacks gets a copy of the library's style.
struct libraryStyleS {
  std::u16string name;
  _variant_t colour;
};
std::vector<libraryStyleS>& styleLibrary() {
  // The library belongs to the process and not to a document, which is how a style coloured in one
  // document can be found from another.
  static std::vector<libraryStyleS> styles;
  return styles;
}
void rememberStyle(const autoObjectC& style) {
  const _variant_t name = style.property("Name");
  // The length is taken from the BSTR itself, as such a text may contain zero characters and need
  // not end at the first. A name that is no text becomes the empty name.
  const std::u16string text(name.vt == VT_BSTR && name.bstrVal ? name.bstrVal : u"",
                            name.vt == VT_BSTR ? SysStringLen(name.bstrVal) : 0);
  // A known name gets the new colour and is not entered again, so a name occurs once. Copies that
  // documents have already taken keep their old colour.
  for (libraryStyleS& known : styleLibrary())
    if (known.name == text) {
      known.colour = style.property("Color");
      return;
    }
  styleLibrary().push_back({text, style.property("Color")});
}

const autoClassS& renderStyleClass() {
  static const autoClassS cls{
      .name = "RenderStyle",
      .members = cadauto::members(
          cadauto::bagProperty(idStyleName, u"Name", "Name", VT_BSTR, true),
          // SetDiffuseColor(red, green, blue): bytes from 0 to 255.
          autoMemberS{idSetColor,
                      u"SetDiffuseColor",
                      autoKindE::method,
                      {VT_I4, VT_I4, VT_I4},
                      3,
                      [](autoCallC& call) {
                        // The three values are collected before the property is written. If the
                        // third is out of range, the style keeps its old colour as a whole.
                        std::vector<_variant_t> bytes;
                        for (size_t k = 0; k < 3; ++k) {
                          const long value = call.argument(k).lVal;
                          if (value < 0 || value > 255) return E_INVALIDARG;
                          bytes.emplace_back(value);
                        }
                        call.object().setProperty("Color", cadauto::arrayOf(VT_I4, bytes));
                        // The style enters the library here and not when it is added, so a style
                        // without a colour is not offered to other documents.
                        rememberStyle(call.object());
                        return S_OK;
                      }},
          // GetDiffuseColor(red out, green out, blue out).
          autoMemberS{idGetColor,
                      u"GetDiffuseColor",
                      autoKindE::method,
                      {VT_BYREF | VT_I4, VT_BYREF | VT_I4, VT_BYREF | VT_I4},
                      3,
                      [](autoCallC& call) {
                        const std::vector<double> bytes = numbersIn(call.object().property("Color"));
                        // A style without a colour, or with fewer than three numbers, answers 0
                        // for what is missing, so it reads as black.
                        for (size_t k = 0; k < 3; ++k)
                          call.setOut(k, _variant_t(static_cast<long>(k < bytes.size() ? bytes[k] : 0)));
                        return S_OK;
                      }}),
      .schema = {"RENDERSTYLE",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "COLOR", "Color", nullptr, true}}},
  };
  return cls;
}
const autoClassS& renderStylesClass() {
  static const autoClassS cls =
      plain("RenderStyles",
            cadauto::members(
                // Item(position or name): a name the document lacks finds the library's style,
                // copied into the document with its colour.
                autoMemberS{idItem,
                            u"Item",
                            autoKindE::method,
                            {VT_VARIANT},
                            1,
                            [](autoCallC& call) {
                              autoObjectC& styles = call.object();
                              const VARIANT& index = call.argument(0);
                              autoObjectC* found = nullptr;
                              // A text is a name, even "2"; other types are converted to a
                              // position. Item is defined here instead of being left to the
                              // collection, because the lookup may have to add a style.
                              if (index.vt == VT_BSTR) {
                                const std::u16string name(index.bstrVal ? index.bstrVal : u"",
                                                          SysStringLen(index.bstrVal));
                                found = styles.itemNamed(name);
                                for (const libraryStyleS& known : styleLibrary()) {
                                  // The document's own style comes first. The library is asked
                                  // when that finds nothing, and `found` also ends the search
                                  // after the copy is made.
                                  if (found || known.name != name) continue;
                                  // Reading can thus enlarge the collection: asking for a library
                                  // style by name raises Count by one, and the style is saved with
                                  // the document.
                                  found = styles.addItem(renderStyleClass());
                                  found->setProperty("Name", _variant_t(index.bstrVal));
                                  found->setProperty("Color", known.colour);
                                }
                              } else {
                                // The target is a plain VARIANT, which is enough since a VT_I4
                                // holds nothing to be freed.
                                VARIANT position;
                                VariantInit(&position);
                                if (FAILED(VariantChangeType(&position, &index, 0, VT_I4)))
                                  return DISP_E_TYPEMISMATCH;
                                // 0 and negative positions leave `found` null and end in
                                // DISP_E_BADINDEX, like a position or name that is not there.
                                if (position.lVal >= 1)
                                  found = styles.item(static_cast<size_t>(position.lVal));
                              }
                              if (!found) return DISP_E_BADINDEX;
                              call.setResult(found);
                              return S_OK;
                            }},
                autoMemberS{idAddRenderStyle,
                            u"Add",
                            autoKindE::method,
                            {VT_BSTR},
                            1,
                            [](autoCallC& call) {
                              if (cadauto::valueText(call.argument(0)).empty()) return E_INVALIDARG;
                              // The new style has a name and no colour. It becomes part of the
                              // library with its first SetDiffuseColor.
                              autoObjectC* style = call.object().addItem(renderStyleClass());
                              style->setProperty("Name", _variant_t(call.argument(0)));
                              call.setResult(style);
                              return S_OK;
                            }}),
            true);
  return cls;
}
const autoClassS& materialClass() {
  static const autoClassS cls{
      .name = "Material",
      .members =
          cadauto::members(cadauto::bagProperty(idMaterialName, u"Name", "Name", VT_BSTR, true),
                           cadauto::bagProperty(idMaterialDensity, u"Density", "Density", VT_R8, true)),
      .schema = {"MATERIAL",
                 {{autoFieldS::property, "NAME", "Name"}, {autoFieldS::property, "DENSITY", "Density"}}},
  };
  return cls;
}
const autoClassS& materialsClass() {
  static const autoClassS cls = plain(
      "Materials",
      cadauto::members(autoMemberS{idAddMaterial,
                                   u"Add",
                                   autoKindE::method,
                                   {VT_BSTR, VT_R8},
                                   2,
                                   [](autoCallC& call) {
                                     // A density of 0 is allowed, a negative one is not. The form
                                     // !(x >= 0) refuses a NaN too.
                                     if (cadauto::valueText(call.argument(0)).empty() ||
                                         !(call.argument(1).dblVal >= 0))
                                       return E_INVALIDARG;
                                     autoObjectC* material = call.object().addItem(materialClass());
                                     material->setProperty("Name", _variant_t(call.argument(0)));
                                     material->setProperty("Density", _variant_t(call.argument(1).dblVal));
                                     call.setResult(material);
                                     return S_OK;
                                   }}),
      true);
  return cls;
}

// A get and a put of an object of the class in this document, kept in the document's bag under
// key as its place.
std::vector<autoMemberS> placedObject(DISPID id, std::u16string name, std::string key,
                                      const autoClassS& (*cls)()) {
  return cadauto::members(
      getter(id, name,
             [key](autoCallC& call) {
               // The document's bag holds a place text. An empty one means nothing was chosen and
               // gives the null object; a place that no longer leads anywhere is left to objectAt.
               autoObjectC* document = documentOf(&call.object());
               const std::string place = cadauto::valueText(document->property(key));
               call.setResult(place.empty() ? nullptr : cadauto::objectAt(*document, place));
               return S_OK;
             }),
      autoMemberS{id, name, autoKindE::put, {VT_DISPATCH}, 1, [key, cls](autoCallC& call) {
                    // The object must belong to this document, since just its place is kept.
                    // Assigning a style of another document fails; the caller has to fetch a copy
                    // through RenderStyles first.
                    if (!ownArgument(call, 0, cls())) return E_INVALIDARG;
                    autoObjectC* document = documentOf(&call.object());
                    document->setProperty(key, cadauto::keptValue(*document, call.argument(0)));
                    return S_OK;
                  }});
}

// ---- derived parts, iMates, base features from bodies read from a file ----

const autoClassS& derivedDefinitionClass() {
  // The object's one piece of data is "File", set by CreateDefinition and copied by Add.
  static const autoClassS cls{.name = "DerivedPartUniformScaleDef", .interfaces = {IID_DerivedDefinition}};
  return cls;
}
const autoClassS& derivedComponentClass() {
  static const autoClassS cls{
      .name = "DerivedPartComponent",
      .members =
          cadauto::members(cadauto::countedOperation(idBreakLink, u"BreakLinkToFile", {}, "LinkBroken")),
      .schema = {"DERIVEDPART",
                 {{autoFieldS::property, "FILE", "File"},
                  {autoFieldS::property, "LINKBROKEN", "LinkBroken", nullptr, true}}},
  };
  return cls;
}
const autoClassS& derivedComponentsClass() {
  static const autoClassS cls =
      plain("DerivedPartComponents",
            cadauto::members(
                // CreateDefinition(full file name): a definition deriving that part.
                autoMemberS{idCreateDerivedDefinition,
                            u"CreateDefinition",
                            autoKindE::method,
                            {VT_BSTR},
                            1,
                            [](autoCallC& call) {
                              // The name is taken as it is. The file is not opened, so a
                              // definition can be made for a file that does not exist.
                              if (cadauto::valueText(call.argument(0)).empty()) return E_INVALIDARG;
                              autoObjectC* definition = madeIn(call.object(), derivedDefinitionClass());
                              definition->setProperty("File", _variant_t(call.argument(0)));
                              call.setResult(definition);
                              return S_OK;
                            }},
                // Add(definition): a derived component of its part.
                autoMemberS{idAddDerived,
                            u"Add",
                            autoKindE::method,
                            {VT_DISPATCH},
                            1,
                            [](autoCallC& call) {
                              autoObjectC* definition = objectIn(call.object(), call.argument(0));
                              if (!definition || &definition->cls() != &derivedDefinitionClass())
                                return E_INVALIDARG;
                              autoObjectC* component = call.object().addItem(derivedComponentClass());
                              // The text is copied, so the component does not depend on the
                              // definition, which is not saved.
                              component->setProperty("File", definition->property("File"));
                              call.setResult(component);
                              return S_OK;
                            }}),
            true);
  return cls;
}
const autoClassS& referenceComponentsClass() {
  // The object is a step on the caller's way and holds nothing: its one member answers the
  // document's "derivedParts".
  static const autoClassS cls = plain(
      "ReferenceComponents",
      cadauto::members(documentChild(idDerivedPartComponents, u"DerivedPartComponents", "derivedParts")));
  return cls;
}

const autoClassS& iMateDefinitionClass() {
  // The definition is a record of the call that made it, with no members for a caller to read.
  static const autoClassS cls{
      .name = "iMateDefinition",
      .schema = {"IMATE",
                 {{autoFieldS::property, "TYPES", "Types"},
                  {autoFieldS::property, "ARGUMENTS", "Arguments"}}},
  };
  return cls;
}
const autoClassS& iMateDefinitionsClass() {
  static const autoClassS cls =
      plain("iMateDefinitions",
            cadauto::members(
                // AddInsertiMateDefinition(face, aligned, distance, object, name, reserved): kept as sent.
                autoMemberS{idAddIMate,
                            u"AddInsertiMateDefinition",
                            autoKindE::method,
                            {VT_DISPATCH, VT_BOOL, VT_VARIANT, VT_VARIANT, VT_BSTR, VT_VARIANT},
                            6,
                            [](autoCallC& call) {
                              // A face of the part, or a face proxy of the assembly's occurrences.
                              if (!ownArgument(call, 0, faceClass()) &&
                                  !isFaceProxyOf(*documentOf(&call.object()),
                                                 objectIn(call.object(), call.argument(0))))
                                return E_INVALIDARG;
                              // The arguments are checked just for the face; distance, name and
                              // the others are stored as given. A proxy is accepted too, because
                              // the same collection serves assemblies.
                              autoObjectC* definition = call.object().addItem(iMateDefinitionClass());
                              cadauto::keepArguments(call, *definition, *documentOf(&call.object()));
                              call.setResult(definition);
                              return S_OK;
                            }}),
            true);
  return cls;
}

// A body read from a file by the transient B-rep: its file and name ("Kept").
const autoClassS& transientBodyClass() {
  // The name is what a caller can read. "Kept" is the pair that ends up in a base feature's
  // arguments.
  static const autoClassS cls = plain(
      "TransientBody", cadauto::members(cadauto::bagProperty(idBodyName, u"Name", "Name", VT_BSTR, true)));
  return cls;
}
const autoClassS& transientBodiesClass() {
  static const autoClassS cls = plain("TransientBodies", {}, true);
  return cls;
}

// The bodies a stub file names: BREP( BODY("name") ... ); false with a message for another file.
bool bodiesIn(autoObjectC& caller, const std::string& path, std::vector<std::string>& names,
              std::string& error) {
  IMetaTreeApi* store = caller.control().store();
  metaTreePtrT root = nullptr;
  if (!store || !cadauto::readTreeFile(*store, path, root, error)) return false;
  const cadauto::autoTreeReaderS reader{*store, error};
  // The file must hold a single root named BREP; a second root next to it makes the file unusable.
  // A BREP without bodies is accepted and gives no names.
  bool good = root && !reader.next(root) && reader.key(root) == "BREP";
  // The loop ends at the first child that is no BODY or has no text. `names` may then hold some
  // entries, so callers must not use it when the answer is false.
  for (metaTreePtrT body = good ? reader.first(root) : nullptr; good && body; body = reader.next(body)) {
    std::string name;
    good = reader.key(body) == "BODY" && reader.text(body, "BODY", name);
    names.push_back(name);
  }
  // The tree belongs to the store and has to be given back on success and failure alike, and so
  // before the function can return. The names are copies and stay.
  if (root) cadauto::releaseChain(*store, root);
  // A message from the reader says more and is kept; the general one fills in when the form of the
  // file was wrong without the reader having noticed.
  if (!good && error.empty()) error = path + ": holds no BREP( BODY(\"name\") ... )";
  return good;
}

const autoClassS& baseFeatureClass() {
  static const autoClassS cls{
      .name = "NonParametricBaseFeature",
      .interfaces = {IID_PartFeature},
      .members = featureMembers(),
      .onCreate = [](autoObjectC& feature) { feature.addChild("faces", facesClass()); },
      .schema = {"BASEFEATURE", featureFields()},
  };
  return cls;
}
const autoClassS& baseFeaturesClass() {
  static const autoClassS cls =
      plain("NonParametricBaseFeatures",
            cadauto::members(
                // Add(body, optional definition): a base feature of a body the transient B-rep read.
                autoMemberS{idAddBaseFeature,
                            u"Add",
                            autoKindE::method,
                            {VT_DISPATCH, VT_VARIANT},
                            1,
                            [](autoCallC& call) {
                              // The body lies under the transient B-rep and not in this document,
                              // so ownArgument would refuse it. Its class is enough, because the
                              // feature keeps file and name and no reference to it.
                              autoObjectC* body = objectIn(call.object(), call.argument(0));
                              if (!body || &body->cls() != &transientBodyClass()) return E_INVALIDARG;
                              addHeldFeature(call, baseFeatureClass(), "Base");
                              return S_OK;
                            }}),
            true);
  return cls;
}

// ---- document settings ----

// A get and a put of a value of the type kept in the document's bag under key.
std::vector<autoMemberS> documentValue(DISPID id, std::u16string name, std::string key, VARTYPE type) {
  // The value lives in the document and not on the object asked, so objects such as MassProperties
  // have no state. Two members of the same key would share one value.
  return cadauto::members(
      getter(id, name,
             [key](autoCallC& call) {
               call.setResult(documentOf(&call.object())->property(key));
               return S_OK;
             }),
      autoMemberS{id, name, autoKindE::put, {type}, 1, [key](autoCallC& call) {
                    documentOf(&call.object())->setProperty(key, _variant_t(call.argument(0)));
                    return S_OK;
                  }});
}
const autoClassS& massPropertiesClass() {
  // Mass and volume are not computed: the gets answer what was put or read from the file. A change
  // to the features does not alter them.
  static const autoClassS cls =
      plain("MassProperties",
            cadauto::members(documentValue(idCacheResults, u"CacheResultsOnCompute", "MassCached", VT_BOOL),
                             documentValue(idAccuracy, u"Accuracy", "MassAccuracy", VT_I4),
                             documentValue(idMass, u"Mass", "Mass", VT_R8),
                             documentValue(idVolume, u"Volume", "Volume", VT_R8)));
  return cls;
}
const autoClassS& modelingSettingsClass() {
  static const autoClassS cls =
      plain("ModelingSettings",
            cadauto::members(documentValue(idSectioning, u"AllowSectioningThruPart", "Sectioning", VT_BOOL)));
  return cls;
}

const autoClassS& partFeaturesClass() {
  // The object hangs beside the collections it answers, not above them: its gets go up to the
  // document and down again. The collections' places in the document therefore do not mention it.
  static const autoClassS cls =
      plain("PartFeatures",
            cadauto::members(
                documentChild(idExtrudeFeatures, u"ExtrudeFeatures", "extrudeFeatures"),
                documentChild(idRevolveFeatures, u"RevolveFeatures", "revolveFeatures"),
                documentChild(idHoleFeatures, u"HoleFeatures", "holeFeatures"),
                documentChild(idThreadFeatures, u"ThreadFeatures", "threadFeatures"),
                documentChild(idLoftFeatures, u"LoftFeatures", "loftFeatures"),
                documentChild(idRectangularPatterns, u"RectangularPatternFeatures", "rectangularPatterns"),
                documentChild(idCircularPatterns, u"CircularPatternFeatures", "circularPatterns"),
                documentChild(idNonParametricBaseFeatures, u"NonParametricBaseFeatures", "baseFeatures")));
  return cls;
}

// ---- bodies, found objects and the ray ----

// Objects found by a query, fixed when it was made ("Found", an array of objects).
const autoClassS& objectsEnumeratorClass() {
  // The list holds references to the objects, in the order found, and does not change when
  // features are added later. It is no collection class, since its entries are not its children:
  // they keep their own parents.
  static const autoClassS cls = plain(
      "ObjectsEnumerator",
      cadauto::members(getter(idCount, u"Count",
                              [](autoCallC& call) {
                                std::vector<_variant_t> found;
                                (void)cadauto::arrayElements(call.object().property("Found"), found);
                                call.setResult(_variant_t(static_cast<long>(found.size())));
                                return S_OK;
                              }),
                       autoMemberS{idItem, u"Item", autoKindE::method, {VT_I4}, 1, [](autoCallC& call) {
                                     std::vector<_variant_t> found;
                                     (void)cadauto::arrayElements(call.object().property("Found"), found);
                                     const long k = call.argument(0).lVal;
                                     if (k < 1 || k > static_cast<long>(found.size())) return DISP_E_BADINDEX;
                                     call.setResult(found[static_cast<size_t>(k - 1)]);
                                     return S_OK;
                                   }}));
  return cls;
}
autoObjectC* foundObjects(autoObjectC& holder, const std::vector<autoObjectC*>& objects) {
  // An enumerator is made for each query, also for one without results, so the caller gets a list
  // with Count 0 and not the null object.
  autoObjectC* list = madeIn(holder, objectsEnumeratorClass());
  std::vector<_variant_t> found;
  for (autoObjectC* object : objects) found.emplace_back(object->dispatch());
  list->setProperty("Found", cadauto::arrayOf(VT_DISPATCH, found));
  return list;
}

// The faces of the body, in build order: of the body itself and of its one shell.
autoMemberS bodyFacesGetter() {
  return getter(idBodyFaces, u"Faces", [](autoCallC& call) {
    // This builds the features that are not built yet and then fixes the list. The body and its
    // shell answer lists of their own with the same faces.
    call.setResult(foundObjects(call.object(), bodyFaces(*documentOf(&call.object()))));
    return S_OK;
  });
}
const autoClassS& shellClass() {
  static const autoClassS cls = plain("FaceShell", cadauto::members(bodyFacesGetter()));
  return cls;
}
const autoClassS& shellsClass() {
  static const autoClassS cls = plain("FaceShells", {}, true);
  return cls;
}
const autoClassS& bodyClass() {
  // The shell is made with the body, so a caller that goes through FaceShells finds exactly one
  // and reaches the same faces as through the body.
  static const autoClassS cls{
      .name = "SurfaceBody",
      .members =
          cadauto::members(bodyFacesGetter(), cadauto::childGetter(idFaceShells, u"FaceShells", "shells")),
      .onCreate = [](autoObjectC& body) { body.addChild("shells", shellsClass())->addItem(shellClass()); },
  };
  return cls;
}
const autoClassS& bodiesClass() {
  static const autoClassS cls = plain("SurfaceBodies", {}, true);
  return cls;
}

const autoClassS& componentDefinitionClass() {
  // The definition owns none of the collections; its gets fetch them from the document, of which
  // it is a child itself. The ray member takes a function because the same member is built with
  // another source of faces elsewhere; here it goes from the definition to its document.
  static const autoClassS cls = plain(
      "PartComponentDefinition",
      cadauto::members(documentChild(idWorkPlanes, u"WorkPlanes", "workPlanes"),
                       documentChild(idWorkAxes, u"WorkAxes", "workAxes"),
                       documentChild(idWorkPoints, u"WorkPoints", "workPoints"),
                       documentChild(idSketches, u"Sketches", "sketches"),
                       documentChild(idPartFeatures, u"Features", "features"),
                       documentChild(idSurfaceBodies, u"SurfaceBodies", "bodies"),
                       placedObject(idPartMaterial, u"Material", "Material", materialClass),
                       documentChild(idReferenceComponents, u"ReferenceComponents", "referenceComponents"),
                       definitionSettingMembers(), definitionMembers(90850), familyMembers(false),
                       findUsingRayMember([](autoObjectC& definition, const vec3T& origin,
                                             const vec3T& direction, double radius) {
                         return partRayHits(*documentOf(&definition), origin, direction, radius);
                       })));
  return cls;
}

// The distance from the point to the face: to its projection where the face holds it, else to
// the nearest point of its bounds.
double distanceToFace(autoObjectC& face, const vec3T& point) {
  return cadauto::length(point - faceOf(face).nearest(point));
}

}  // namespace

const autoClassS& measureToolsClass() {
  static const autoClassS cls =
      plain("MeasureTools",
            cadauto::members(
                // GetMinimumDistance(face, point, two kinds, context): the distance between the
                // face and the point; the kinds and the context are kept in the journal only.
                autoMemberS{idGetMinimumDistance,
                            u"GetMinimumDistance",
                            autoKindE::method,
                            {VT_DISPATCH, VT_DISPATCH, VT_I4, VT_I4, VT_VARIANT},
                            2,
                            [](autoCallC& call) {
                              // The tools lie outside the documents, so there is no common
                              // document to check and a face of any open part is accepted.
                              autoObjectC* face = objectIn(call.object(), call.argument(0));
                              vec3T point;
                              if (!face || &face->cls() != &faceClass() || !coordinatesOf(call, 1, point))
                                return E_INVALIDARG;
                              call.setResult(_variant_t(distanceToFace(*face, point)));
                              return S_OK;
                            }}));
  return cls;
}

void addThreadRow(const std::string& sheet, const std::string& designation, const std::string& threadClass) {
  threadRows().push_back({sheet, designation, threadClass});
}
void clearThreadRows() {
  // The name mentions the thread rows, but the style library and both refusal lists are emptied
  // too. Together these are the lists of this file that outlast a document, so this is the call
  // that separates one test from the next.
  threadRows().clear();
  styleLibrary().clear();
  refusedComputeTypes().clear();
  refusedHoleAdds().clear();
}
// The text must equal the member's name, for instance "AddCSinkByDistanceExtent". A name that
// matches no member has no effect.
void refuseHoleAdd(const std::u16string& member) { refusedHoleAdds().push_back(member); }
void refuseComputeType(long type) { refusedComputeTypes().push_back(type); }

const autoClassS& transientBRepClass() {
  static const autoClassS cls = plain(
      "TransientBRep",
      cadauto::members(
          // ReadFromFile(path): the bodies the stub file names, held by the transient B-rep.
          autoMemberS{idReadBodies, u"ReadFromFile", autoKindE::method, {VT_BSTR}, 1, [](autoCallC& call) {
                        // The file is read completely before an object is made, so a bad file adds
                        // no empty collection. The reason goes to the error stream, since the
                        // caller just sees E_FAIL.
                        const std::string path = cadauto::valueText(call.argument(0));
                        std::vector<std::string> names;
                        std::string error;
                        if (!bodiesIn(call.object(), path, names, error)) {
                          std::fprintf(stderr, "inventor: %s\n", error.c_str());
                          return E_FAIL;
                        }
                        // Each reading adds a collection of its own; bodies from an earlier file
                        // stay usable.
                        autoObjectC* bodies = call.object().addItem(transientBodiesClass());
                        for (const std::string& name : names) {
                          autoObjectC* body = bodies->addItem(transientBodyClass());
                          body->setProperty("Name", _variant_t(name.c_str()));
                          body->setProperty("Kept", cadauto::arrayOf(VT_VARIANT, {_variant_t(path.c_str()),
                                                                                  _variant_t(name.c_str())}));
                        }
                        call.setResult(bodies);
                        return S_OK;
                      }}));
  return cls;
}

// The environment of the application's active document: its sketch environment while a sketch is
// in edit, else its part environment.
const autoClassS& environmentClass() {
  static const autoClassS cls =
      plain("Environment", cadauto::members(getter(idEnvironmentName, u"InternalName", [](autoCallC& call) {
              // The environment hangs under the application, whose "Active" holds the document in
              // front. Without one the name is empty, and the call still succeeds.
              autoObjectC* app = call.object().parent();
              autoObjectC* document = app ? objectIn(call.object(), app->property("Active")) : nullptr;
              // The state is read at each call, so the name changes by itself when a sketch is
              // added or left.
              const bool sketching = document && !cadauto::valueText(document->property("Editing")).empty();
              call.setResult(_variant_t(!document   ? ""
                                        : sketching ? "PMxPartSketchEnvironment"
                                                    : "PartEnvironment"));
              return S_OK;
            })));
  return cls;
}

bool attachFace(autoObjectC& documents, const std::string& feature, const std::vector<double>& numbers) {
  constexpr size_t attachedNumbers = 19;
  // The length is checked first because the form is completed by appending below, and that fits
  // just this length.
  if (numbers.size() != attachedNumbers) return false;
  // Documents are searched in their order and the kinds in that of featureKinds; the first feature
  // of the name gets the face and the search ends.
  for (size_t d = 1; d <= documents.count(); ++d) {
    autoObjectC* document = documents.item(d);
    for (const char* kind : featureKinds) {
      autoObjectC* held = document->child(kind);
      for (size_t k = 1; held && k <= held->count(); ++k) {
        autoObjectC* found = held->item(k);
        if (found->name() != feature) continue;
        // The feature's own faces are built before the new one is added. Otherwise a later build
        // would append them behind it, and the positions would depend on who asked first.
        buildFeature(*found);
        // The core's number form of the face: outward, with neither loop nor holes.
        std::vector<double> form = numbers;
        // The first number is the kind of surface. It is brought into 0 to 2 so that it names one
        // of the kinds a face can have: a 7 becomes 2.
        form[0] = std::clamp(static_cast<int>(numbers[0]), 0, 2);
        form.insert(form.end(), {1, 0, 0});
        // The face is added without edges, so its Edges is an empty collection. It is not among
        // the feature's saved fields and has to be attached again after reading.
        addFace(*found->child("faces"), cadauto::faceOf(form), {});
        return true;
      }
    }
  }
  return false;
}

namespace {

// The object a part document edits: its sketch in edit, else its component definition.
autoObjectC* editObjectOf(autoObjectC& document) {
  // A place that leads to nothing, as after its sketch was removed, counts like no editing at all:
  // the component definition is answered.
  const std::string place = cadauto::valueText(document.property("Editing"));
  autoObjectC* editing = place.empty() ? nullptr : cadauto::objectAt(document, place);
  return editing ? editing : document.child("componentDefinition");
}

}  // namespace

autoMemberS applicationEditObjectMember() {
  return getter(idActiveEditObject, u"ActiveEditObject", [](autoCallC& call) {
    // The member works on the application, so it first goes to the active document. Without one it
    // answers an object value that is null and not an empty variant, so the caller's type check
    // holds.
    autoObjectC* document = objectIn(call.object(), call.object().property("Active"));
    autoObjectC* edited = document ? editObjectOf(*document) : nullptr;
    call.setResult(edited ? _variant_t(edited->dispatch()) : _variant_t(static_cast<IDispatch*>(nullptr)));
    return S_OK;
  });
}

std::vector<autoMemberS> partDocumentMembers() {
  // The child getters here need addPartChildren to have run on the document. The remaining members
  // read the document's bag and work without it.
  return cadauto::members(
      cadauto::childGetter(idRenderStyles, u"RenderStyles", "renderStyles"),
      cadauto::childGetter(idMaterials, u"Materials", "materials"),
      placedObject(idActiveRenderStyle, u"ActiveRenderStyle", "ActiveRenderStyle", renderStyleClass),
      documentValue(idCatalogMarker, u"SubType", "SubType", VT_BSTR),
      documentValue(idPendingUpdates, u"PendingUpdates", "PendingUpdates", VT_I4),
      cadauto::childGetter(idModelingSettings, u"ModelingSettings", "modelingSettings"),
      // ActiveEditObject: the sketch in edit, else the component definition.
      getter(idActiveEditObject, u"ActiveEditObject",
             [](autoCallC& call) {
               call.setResult(editObjectOf(call.object()));
               return S_OK;
             }),

      cadauto::childGetter(idPartDefinition, u"ComponentDefinition", "componentDefinition"));
}

std::vector<autoFieldS> partDocumentFields() {
  // A collection row joins a key in the file, a child's name and the class of its items, so these
  // names must agree with those in addPartChildren. Children that can be derived, such as the
  // bodies, the component definition and the features' faces, have no row.
  return {{autoFieldS::collection, "WORKPLANES", "workPlanes", &workPlaneClass(), true},
          {autoFieldS::collection, "WORKAXES", "workAxes", &workAxisClass(), true},
          {autoFieldS::collection, "WORKPOINTS", "workPoints", &workPointClass(), true},
          {autoFieldS::collection, "SKETCHES", "sketches", &sketchClass(), true},
          {autoFieldS::collection, "EXTRUDEFEATURES", "extrudeFeatures", &extrudeFeatureClass(), true},
          {autoFieldS::collection, "REVOLVEFEATURES", "revolveFeatures", &revolveFeatureClass(), true},
          {autoFieldS::collection, "HOLEFEATURES", "holeFeatures", &holeFeatureClass(), true},
          {autoFieldS::collection, "THREADFEATURES", "threadFeatures", &threadFeatureClass(), true},
          {autoFieldS::collection, "LOFTFEATURES", "loftFeatures", &loftFeatureClass(), true},
          {autoFieldS::collection, "RECTANGULARPATTERNS", "rectangularPatterns", &rectangularPatternClass(),
           true},
          {autoFieldS::collection, "CIRCULARPATTERNS", "circularPatterns", &circularPatternClass(), true},
          {autoFieldS::collection, "RENDERSTYLES", "renderStyles", &renderStyleClass(), true},
          {autoFieldS::collection, "MATERIALS", "materials", &materialClass(), true},
          {autoFieldS::property, "ACTIVERENDERSTYLE", "ActiveRenderStyle", nullptr, true},
          {autoFieldS::property, "MATERIAL", "Material", nullptr, true},
          {autoFieldS::collection, "BASEFEATURES", "baseFeatures", &baseFeatureClass(), true},
          {autoFieldS::collection, "DERIVEDPARTS", "derivedParts", &derivedComponentClass(), true},
          {autoFieldS::collection, "IMATES", "iMates", &iMateDefinitionClass(), true},
          {autoFieldS::property, "BOMSTRUCTURE", "BOMStructure", nullptr, true},
          {autoFieldS::property, "SUBTYPE", "SubType", nullptr, true},
          {autoFieldS::property, "SECTIONING", "Sectioning", nullptr, true},
          {autoFieldS::property, "MASSCACHED", "MassCached", nullptr, true},
          {autoFieldS::property, "MASSACCURACY", "MassAccuracy", nullptr, true},
          {autoFieldS::property, "MASS", "Mass", nullptr, true},
          {autoFieldS::property, "VOLUME", "Volume", nullptr, true},
          {autoFieldS::property, "FOREIGNFILE", "ForeignFile", nullptr, true},
          {autoFieldS::property, "FOREIGNSIZE", "ForeignSize", nullptr, true}};
}

void addPartChildren(autoObjectC& document) {
  // Members answer E_UNEXPECTED or use null for a child that is missing, so this has to run before
  // a caller can reach the document.
  document.addChild("componentDefinition", componentDefinitionClass());
  document.setProperty("PendingUpdates", _variant_t(0L));
  autoObjectC* planes = document.addChild("workPlanes", workPlanesClass());
  // The origin planes: their frames' X, Y and normal.
  const std::pair<const char*, frameS> origin[] = {
      {"YZ Plane", {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}}},
      {"XZ Plane", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
      {"XY Plane", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
  };
  // The three planes are added directly and not by addWorkItem, as they have fixed names and start
  // hidden. Their axes are right-handed: for the YZ plane (0,1,0) times (0,0,1) is (1,0,0).
  for (const auto& [name, frame] : origin) {
    autoObjectC* plane = planes->addItem(workPlaneClass());
    plane->setProperty("Name", _variant_t(name));
    plane->setProperty("Visible", _variant_t(false));
    plane->setProperty("Frame", numbersValue(frameNumbers(frame)));
  }
  document.addChild("workAxes", workAxesClass());
  document.addChild("workPoints", workPointsClass());
  document.addChild("sketches", sketchesClass());
  document.addChild("features", partFeaturesClass());
  // The names of the eight feature collections are repeated in featureKinds. A collection missing
  // there would be skipped by the build order, the body's faces and the clearing.
  document.addChild("extrudeFeatures", extrudeFeaturesClass());
  document.addChild("revolveFeatures", revolveFeaturesClass());
  document.addChild("holeFeatures", holeFeaturesClass());
  document.addChild("threadFeatures", threadFeaturesClass());
  document.addChild("loftFeatures", loftFeaturesClass());
  document.addChild("rectangularPatterns", rectangularPatternsClass());
  document.addChild("circularPatterns", circularPatternsClass());
  document.addChild("renderStyles", renderStylesClass());
  document.addChild("materials", materialsClass());
  document.addChild("baseFeatures", baseFeaturesClass());
  document.addChild("derivedParts", derivedComponentsClass());
  addDefinitionSettingChildren(document);
  addFamilyChildren(document, false);
  document.addChild("referenceComponents", referenceComponentsClass());
  document.addChild("modelingSettings", modelingSettingsClass());
  // The body exists from the start, also in a part without features, where it answers an empty
  // list of faces.
  document.addChild("bodies", bodiesClass())->addItem(bodyClass());
}

std::vector<std::pair<double, autoObjectC*>> partRayHits(autoObjectC& part, const vec3T& origin,
                                                         const vec3T& direction, double radius) {
  // Asking for the faces builds what is outstanding, so a ray can be the first thing asked of a
  // part just read.
  std::vector<std::pair<double, autoObjectC*>> met;
  for (autoObjectC* face : bodyFaces(part)) {
    // The radius is raised to at least 1e-9 so that a ray of radius 0 still meets a face whose
    // edge it touches but for rounding. A face enters once with its first distance, even if the
    // ray goes in and out of the same cylinder.
    const std::vector<double> along = faceOf(*face).hits(origin, direction, std::max(radius, boundsWithin));
    if (!along.empty()) met.emplace_back(along.front(), face);
  }
  // Faces at equal distance, such as two that share the edge the ray goes through, stay in build
  // order, which makes the answer repeatable.
  std::stable_sort(met.begin(), met.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return met;
}

autoMemberS findUsingRayMember(rayHitsT hits) {
  // FindUsingRay(point, unit vector, radius, found out, hit points out, flag): the faces the ray
  // meets within the radius, nearest first, and where it meets them.
  return {idFindUsingRay,
          u"FindUsingRay",
          autoKindE::method,
          {VT_DISPATCH, VT_DISPATCH, VT_R8, VT_BYREF | VT_DISPATCH, VT_BYREF | VT_DISPATCH, VT_BOOL},
          5,
          [hits](autoCallC& call) {
            // The arguments are checked before the two out places are touched. A negative or NaN
            // radius is refused; 0 is allowed.
            vec3T origin, direction;
            const double radius = call.argument(2).dblVal;
            if (!coordinatesOf(call, 0, origin) || !coordinatesOf(call, 1, direction) ||
                cadauto::length(direction) < 1e-12 || !(radius >= 0))
              return E_INVALIDARG;
            // With a direction of length 1 the distances are true lengths. Given (0,0,-2) the ray
            // uses (0,0,-1), and a hit at 4 from (0,0,10) lies at (0,0,6).
            direction = cadauto::unit(direction);
            std::vector<autoObjectC*> faces, points;
            // Both lists grow together, so hit point k belongs to face k. The point lies on the
            // ray itself; for a face met just within the radius it is beside the face and not on
            // it.
            for (const auto& [t, face] : hits(call.object(), origin, direction, radius)) {
              faces.push_back(face);
              points.push_back(madeGeometry(call.object(), pointClass(), origin + t * direction));
            }
            // Both places get a list even when nothing was met, so the caller reads Count 0 there.
            call.setOut(3, _variant_t(foundObjects(call.object(), faces)->dispatch()));
            call.setOut(4, _variant_t(foundObjects(call.object(), points)->dispatch()));
            return S_OK;
          }};
}

std::vector<autoMemberS> definitionSettingMembers() {
  // The first two members answer children of the document, so a document whose definition has them
  // needs addDefinitionSettingChildren too. The third reads the document's bag and needs no child.
  return cadauto::members(documentChild(idIMateDefinitions, u"iMateDefinitions", "iMates"),
                          documentChild(idMassProperties, u"MassProperties", "massProperties"),
                          documentValue(idBomStructure, u"BOMStructure", "BOMStructure", VT_I4));
}

void addDefinitionSettingChildren(autoObjectC& document) {
  // These two names are the ones definitionSettingMembers asks for.
  document.addChild("iMates", iMateDefinitionsClass());
  document.addChild("massProperties", massPropertiesClass());
}

std::vector<autoFieldS> definitionSettingFields() {
  // partDocumentFields contains these same eight rows itself, so this list is for documents other
  // than parts; adding it to a part's fields would give each key twice.
  return {{autoFieldS::collection, "IMATES", "iMates", &iMateDefinitionClass(), true},
          {autoFieldS::property, "BOMSTRUCTURE", "BOMStructure", nullptr, true},
          {autoFieldS::property, "MASSCACHED", "MassCached", nullptr, true},
          {autoFieldS::property, "MASSACCURACY", "MassAccuracy", nullptr, true},
          {autoFieldS::property, "MASS", "Mass", nullptr, true},
          {autoFieldS::property, "VOLUME", "Volume", nullptr, true},
          {autoFieldS::property, "FOREIGNFILE", "ForeignFile", nullptr, true},
          {autoFieldS::property, "FOREIGNSIZE", "ForeignSize", nullptr, true}};
}

void clearPartChildren(autoObjectC& document) {
  // The list holds the saved collections, the origin planes among them. What a file brings is
  // added to the collections, so planes left standing would be there twice after reading.
  std::vector<const char*> names{"workPlanes",   "workAxes",  "workPoints",   "sketches",
                                 "renderStyles", "materials", "derivedParts", "iMates"};
  names.insert(names.end(), std::begin(featureKinds), std::end(featureKinds));
  // Items are removed from the end until none is left. The collections themselves stay, as members
  // and places refer to them. A document lacking one of them is passed over.
  for (const char* name : names)
    if (autoObjectC* held = document.child(name))
      while (held->count()) held->removeItem(held->item(held->count()));
}

bool translateBodies(autoObjectC& document, const std::string& path, std::string& error) {
  std::vector<std::string> names;
  // The file is judged before a body is removed, so a failure leaves the document as it was, with
  // the reason in `error`.
  if (!bodiesIn(document, path, names, error)) return false;
  autoObjectC* bodies = document.child("bodies");
  if (!bodies) {
    error = "the document has no bodies";
    return false;
  }
  while (bodies->count()) bodies->removeItem(bodies->item(1));
  // The new items are bodies known by file and name, of another class than the body
  // addPartChildren makes: they have a Name, but no Faces or FaceShells.
  for (const std::string& name : names) {
    autoObjectC* body = bodies->addItem(transientBodyClass());
    body->setProperty("Name", _variant_t(name.c_str()));
    body->setProperty("Kept",
                      cadauto::arrayOf(VT_VARIANT, {_variant_t(path.c_str()), _variant_t(name.c_str())}));
  }
  return true;
}

bool applySavedBodies(autoObjectC& document, std::string& error) {
  // An absent count is no error and changes nothing, so the body made with the document stays.
  const _variant_t saved = document.property("BodyCount");
  if (saved.vt == VT_EMPTY) return true;
  autoObjectC* bodies = document.child("bodies");
  if (!bodies || saved.vt != VT_I4 || (saved.lVal != 0 && saved.lVal != 1)) {
    error = "BODIES: 0 or 1 (a part's number of bodies) is expected";
    return false;
  }
  // 0 empties the collection, after which a face's SurfaceBody is the null object. 1 needs no
  // action, because addPartChildren has already put one body there.
  if (saved.lVal == 0)
    while (bodies->count()) bodies->removeItem(bodies->item(bodies->count()));
  return true;
}

}  // namespace invstandin
