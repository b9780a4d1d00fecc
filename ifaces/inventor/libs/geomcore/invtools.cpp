// The Inventor tools (invtools.h).
#include "inventor/invtools.h"

#include <cmath>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "QuilMetaApi/m3d/m3dAnnotation.h"
#include "QuilMetaApi/m3d/m3dPlane.h"
#include "QuilMetaApi/m3d/m3dSketch.h"
#include "invArrayPlace.h"
#include "inventor/invRelease.h"
#include "inventor/invprimitives.h"
#include "inventor/invthread.h"
#include "win32/oleauto.h"

namespace ids = invcomtools;
using ids::dispPtrT;
using invarrays::arrayPlaceC;

namespace {

// A point or vector of Inventor as three doubles.
void readCoordinates(IDispatch* object, double out[3]) {
  out[0] = QuilCadWin::getDouble(object, ids::coordinates::x);
  out[1] = QuilCadWin::getDouble(object, ids::coordinates::y);
  out[2] = QuilCadWin::getDouble(object, ids::coordinates::z);
}

dispPtrT callObject(IDispatch* object, DISPID id, std::initializer_list<_variant_t> arguments = {}) {
  return ids::dispatchOf(ids::callById(object, id, DISPATCH_METHOD, arguments));
}

// The first view of the collection; an empty one gets a new view, activated (and made visible
// before when show is set).
dispPtrT firstView(IDispatch* views, bool show) {
  if (ids::collection::countOf(views) > 0) return ids::collection::itemOf(views, 1);
  const dispPtrT view = callObject(views, ids::view::add);
  if (show) ids::putProperty(view.get(), ids::view::visible, ids::vbool(true));
  (void)ids::callById(view.get(), ids::view::activate, DISPATCH_METHOD);
  return view;
}

mzComStringC textOf(const _variant_t& value) {
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return mzComStringC();
  return QuilCadWin::text(static_cast<_bstr_t>(value));
}

_variant_t textValue(const mzComStringC& text) { return _variant_t(text.toBSTR()); }

// The property of that name in the set, or empty, by the lookup that does not fail for a missing
// name.
dispPtrT findProperty(IDispatch* set, const mzComStringC& name) {
  return callObject(set, ids::propertySet::find, {textValue(name)});
}

void addTextProperty(IDispatch* set, const mzComStringC& name, const mzComStringC& value) {
  (void)ids::callById(set, ids::propertySet::add, DISPATCH_METHOD, {textValue(value), textValue(name)});
}

// Deletes the property of that name; a failing lookup deletes nothing. True when one was deleted.
bool deleteIfPresent(IDispatch* set, const mzComStringC& name) {
  dispPtrT found;
  try {
    found = findProperty(set, name);
  } catch (const _com_error&) {
    return false;
  }
  if (!found) return false;
  (void)ids::callById(found.get(), ids::property::remove, DISPATCH_METHOD);
  return true;
}

mzComStringC numberedName(const mzComStringC& name, int32_t k) {
  return name + "_" + mzComStringC::number(k, 10);
}

// The user-defined property set, which holds the identification text.
const char* const userDefinedSet = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
constexpr int32_t longTextChunk = 100;

// Writes one attribute into the set: put when the property holds another text, added when the set
// has none of that name.
void writeAttribute(IDispatch* set, const mzComStringC& name, const mzComStringC& value) {
  if (!set) _com_issue_error(E_POINTER);
  const dispPtrT property = findProperty(set, name);
  if (!property) {
    addTextProperty(set, name, value);
    return;
  }
  if (textOf(ids::callById(property.get(), ids::property::value, DISPATCH_PROPERTYGET)) != value)
    ids::putProperty(property.get(), ids::property::value, textValue(value));
}

}  // namespace

// ---- names and texts ----

mzComStringC makeValidInvName(const mzComStringC& text) {
  std::u16string units = text.toUtf16();
  for (char16_t& c : units) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter && !(c >= u'0' && c <= u'9')) c = u'_';
  }
  return mzComStringC::fromUtf16(units.data(), static_cast<int32_t>(units.size()));
}

mzComStringC translateModuleText(const char* text) { return invlink::translated(text); }

mzComStringC makeRgbText(double red, double green, double blue) {
  return "RGB(" + mzComStringC::number(red, '.', 14) + "," + mzComStringC::number(green, '.', 14) + "," +
         mzComStringC::number(blue, '.', 14) + ")";
}

// ---- views and documents ----

void showFirstView(IDispatch* views, bool visible) {
  const dispPtrT view = firstView(views, false);
  ids::putProperty(view.get(), ids::view::visible, ids::vbool(visible));
}

void setFirstViewOrientation(IDispatch* views, int32_t orientation) {
  const dispPtrT view = firstView(views, true);
  const dispPtrT camera = ids::getObject(view.get(), ids::view::camera);
  ids::putProperty(camera.get(), ids::camera::orientation, ids::integer(orientation));
  (void)ids::callById(camera.get(), ids::camera::apply, DISPATCH_METHOD);
}

int32_t countSolidBodies(IDispatch* document) {
  const int32_t type = ids::getLong(document, ids::object::type);
  if (type != ids::document::partType && type != ids::document::assemblyType) return 0;
  const dispPtrT definition = ids::getObject(document, ids::document::componentDefinition);
  if (type == ids::document::partType) {
    const dispPtrT bodies = ids::getObject(definition.get(), ids::definition::surfaceBodies);
    return ids::collection::countOf(bodies.get());
  }
  const dispPtrT occurrences = ids::getObject(definition.get(), ids::definition::occurrences);
  int32_t sum = 0;
  const int32_t count = ids::collection::countOf(occurrences.get());
  for (int32_t k = 1; k <= count; ++k) {
    const dispPtrT occurrence = ids::collection::itemOf(occurrences.get(), k);
    const dispPtrT held = ids::getObject(occurrence.get(), ids::occurrence::definition);
    if (ids::getLong(held.get(), ids::object::type) == ids::object::virtualDefinitionType) continue;
    const dispPtrT member = ids::getObject(held.get(), ids::definition::document);
    sum += countSolidBodies(member.get());
  }
  return sum;
}

dispPtrT findWorkAxisByName(IDispatch* partDocument, const mzComStringC& name) {
  const dispPtrT definition = ids::getObject(partDocument, ids::document::componentDefinition);
  const dispPtrT axes = ids::getObject(definition.get(), ids::definition::workAxes);
  const int32_t count = ids::collection::countOf(axes.get());
  for (int32_t k = 1; k <= count; ++k) {
    dispPtrT axis = ids::collection::itemOf(axes.get(), k);
    if (QuilCadWin::text(ids::getText(axis.get(), ids::workGeometry::name)) == name) return axis;
  }
  return dispPtrT();
}

// ---- properties ----

void setLongTextProperty(IDispatch* propertySet, const mzComStringC& name, const mzComStringC& text) {
  if (text.isEmpty()) return;
  if (!propertySet) _com_issue_error(E_POINTER);
  int32_t k = 0;
  for (mzComStringC rest = text; !rest.isEmpty(); ++k) {
    const mzComStringC propertyName = numberedName(name, k);
    (void)deleteIfPresent(propertySet, propertyName);
    addTextProperty(propertySet, propertyName, rest.left(longTextChunk));
    rest = rest.mid(longTextChunk);
  }
  // The chunks of an earlier, longer text would be read back as part of this one.
  while (deleteIfPresent(propertySet, numberedName(name, k))) ++k;
}

void addInvProperties(const mDocumentCreationOptionsC& opts, const mzComStringC& ident, IDispatch* propSets) {
  const dispPtrT sets(propSets);
  mzComTraceOperation("addInvProperties(opts,ident,propSets)", [&] {
    const mDocumentCreationOptionAttrMapC map = opts.getAttrMap();
    const int32_t pairs = map.countItems();
    for (int32_t i = 0; i < pairs; ++i) {
      const mDocumentCreationOptionAttrPairC pair = map.getItem(i);
      const mzComStringC key = map.pairKey(pair).getOrEmpty();
      dispPtrT set;
      try {
        set = ids::dispatchOf(
            ids::callById(sets.get(), ids::collection::item, DISPATCH_METHOD, {textValue(key)}));
        if (key == mzComStringC(userDefinedSet))
          setLongTextProperty(set.get(), mzComStringC("QUIL_IDENT"), ident);
      } catch (const _com_error&) {
        set.reset();
      }
      const mExtAttrListC attributes = pair.getValue();
      bool found = true;
      for (int32_t j = 0;; ++j) {
        const mExtAttrBaseC attribute = attributes.getItem(j, found);
        if (!found) break;
        const mzComStringC name = attribute.getName();
        const mzComStringC value = attribute.getValueString();
        try {
          writeAttribute(set.get(), name, value);
        } catch (const _com_error&) {
          mzLogMessage("Attr '" + name + "' error with value'" + value);
        }
      }
    }
  });
}

// ---- geometry ----

void invMatrixToMeta(matrixC4x4<double>& out, IDispatch* matrix) {
  dispPtrT parts[4];
  callWithOutObjects(matrix, ids::matrix::getCoordinateSystem, parts, 4);
  double origin[3], axes[3][3];
  readInvCoordinates(parts[0].get(), origin);
  for (int k = 0; k < 3; ++k) readInvCoordinates(parts[k + 1].get(), axes[k]);
  out.setIdentity();
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) out.at(row, column) = axes[row][column];
  for (int column = 0; column < 3; ++column) out.at(3, column) = origin[column];
}

void metaMatrixToInv(dispPtrT& out, const matrixC4x4<double>& matrix, IDispatch* transientGeometry) {
  const auto vector = [&](int row) {
    return callObject(
        transientGeometry, ids::transientGeometry::createVector,
        {_variant_t(matrix.at(row, 0)), _variant_t(matrix.at(row, 1)), _variant_t(matrix.at(row, 2))});
  };
  dispPtrT origin;
  const double at[3] = {matrix[12], matrix[13], matrix[14]};
  createInvPoint(origin, at, transientGeometry);
  const dispPtrT x = vector(0), y = vector(1), z = vector(2);
  dispPtrT made = callObject(transientGeometry, ids::transientGeometry::createMatrix);
  (void)ids::callById(
      made.get(), ids::matrix::setCoordinateSystem, DISPATCH_METHOD,
      {_variant_t(origin.get()), _variant_t(x.get()), _variant_t(y.get()), _variant_t(z.get())});
  out = made;
}

void createInvPoint(dispPtrT& out, const double point[3], IDispatch* transientGeometry) {
  out = callObject(transientGeometry, ids::transientGeometry::createPoint,
                   {_variant_t(point[0]), _variant_t(point[1]), _variant_t(point[2])});
}

void modelToSketchPoint(dispPtrT& out, IDispatch* sketch, const double point[3],
                        IDispatch* transientGeometry) {
  dispPtrT model;
  createInvPoint(model, point, transientGeometry);
  out = callObject(sketch, ids::sketch::modelToSketchSpace, {_variant_t(model.get())});
}

void addSketchLineByPoints(IDispatch* sketch, IDispatch* first, IDispatch* second) {
  const dispPtrT points = ids::getObject(sketch, ids::sketch::sketchPoints);
  const dispPtrT start =
      callObject(points.get(), ids::sketch::addPoint, {_variant_t(first), ids::vbool(false)});
  const dispPtrT end =
      callObject(points.get(), ids::sketch::addPoint, {_variant_t(second), ids::vbool(false)});
  const dispPtrT lines = ids::getObject(sketch, ids::sketch::sketchLines);
  (void)callObject(lines.get(), ids::sketch::addLineByTwoPoints,
                   {_variant_t(start.get()), _variant_t(end.get())});
}

void sampleFacePointAndNormal(IDispatch* face, double point[3], double normal[3]) {
  const dispPtrT evaluator = ids::getObject(face, ids::face::evaluator);
  arrayPlaceC low(VT_R8), high(VT_R8);
  (void)ids::callById(evaluator.get(), ids::surfaceEvaluator::getParamRange, DISPATCH_METHOD,
                      {low.reference(), high.reference()});
  const double u0 = low.number(0), v0 = low.number(1);
  // Ten steps across the range, whatever side of zero it lies on.
  const double du = (high.number(0) - u0) / 10, dv = (high.number(1) - v0) / 10;
  std::vector<double> candidate;
  for (int k = 0; k < 10; ++k) {
    candidate = {u0 + k * du, v0 + k * dv};
    arrayPlaceC parameters(VT_R8, candidate), answers(VT_BOOL);
    (void)ids::callById(evaluator.get(), ids::surfaceEvaluator::isParamOnFace, DISPATCH_METHOD,
                        {parameters.reference(), answers.reference()});
    if (answers.at<VARIANT_BOOL>(0) != VARIANT_FALSE) break;
  }
  arrayPlaceC atPoint(VT_R8, candidate), points(VT_R8);
  (void)ids::callById(evaluator.get(), ids::surfaceEvaluator::getPointAtParam, DISPATCH_METHOD,
                      {atPoint.reference(), points.reference()});
  arrayPlaceC atNormal(VT_R8, candidate), normals(VT_R8);
  (void)ids::callById(evaluator.get(), ids::surfaceEvaluator::getNormal, DISPATCH_METHOD,
                      {atNormal.reference(), normals.reference()});
  for (LONG k = 0; k < 3; ++k) {
    point[k] = points.number(k);
    normal[k] = normals.number(k);
  }
}

int32_t isPointOnFace(const double point[3], IDispatch* face) {
  const dispPtrT evaluator = ids::getObject(face, ids::face::evaluator);
  arrayPlaceC given(VT_R8, {point[0], point[1], point[2]}), parameters(VT_R8);
  (void)ids::callById(evaluator.get(), ids::surfaceEvaluator::getParamAtPoint, DISPATCH_METHOD,
                      {given.reference(), parameters.reference()});
  const std::vector<double> found = {parameters.number(0), parameters.number(1)};
  arrayPlaceC tested(VT_R8, found), answers(VT_BOOL);
  (void)ids::callById(evaluator.get(), ids::surfaceEvaluator::isParamOnFace, DISPATCH_METHOD,
                      {tested.reference(), answers.reference()});
  if (answers.at<VARIANT_BOOL>(0) == VARIANT_FALSE) return 0;
  arrayPlaceC at(VT_R8, found), points(VT_R8);
  (void)ids::callById(evaluator.get(), ids::surfaceEvaluator::getPointAtParam, DISPATCH_METHOD,
                      {at.reference(), points.reference()});
  const double dx = points.number(0) - point[0], dy = points.number(1) - point[1],
               dz = points.number(2) - point[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz) < 1e-6 ? 1 : 0;
}

double distancePointToEdge(IDispatch* edge, const double point[3]) {
  const dispPtrT evaluator = ids::getObject(edge, ids::edge::evaluator);
  double minimum = 0, maximum = 0;
  VARIANT low, high;
  VariantInit(&low);
  VariantInit(&high);
  low.vt = high.vt = VT_BYREF | VT_R8;
  low.byref = &minimum;
  high.byref = &maximum;
  (void)ids::callById(evaluator.get(), ids::curveEvaluator::getParamExtents, DISPATCH_METHOD,
                      {_variant_t(low), _variant_t(high)});
  arrayPlaceC given(VT_R8, {point[0], point[1], point[2]}), guess(VT_R8, {(minimum + maximum) * 0.5}),
      parameters(VT_R8);
  (void)ids::callById(evaluator.get(), ids::curveEvaluator::getParamAtPoint, DISPATCH_METHOD,
                      {given.reference(), guess.reference(), parameters.reference()});
  arrayPlaceC at(VT_R8, {parameters.number(0)}), points(VT_R8);
  (void)ids::callById(evaluator.get(), ids::curveEvaluator::getPointAtParam, DISPATCH_METHOD,
                      {at.reference(), points.reference()});
  const double dx = points.number(0) - point[0], dy = points.number(1) - point[1],
               dz = points.number(2) - point[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---- calls answering objects by reference ----

void readInvCoordinates(IDispatch* object, double out[3]) {
  if (!object) _com_issue_error(E_POINTER);
  readCoordinates(object, out);
}

void callWithOutObjects(IDispatch* object, DISPID id, dispPtrT* out, int count) {
  std::vector<IDispatch*> parts(static_cast<size_t>(count), nullptr);
  std::vector<_variant_t> places(static_cast<size_t>(count));
  for (size_t k = 0; k < parts.size(); ++k) {
    VARIANT place;
    VariantInit(&place);
    place.vt = VT_BYREF | VT_DISPATCH;
    place.byref = &parts[k];
    places[k] = _variant_t(place);
  }
  // Whatever the call leaves in the places is handed over or released, also when it fails.
  struct handOverS {
    std::vector<IDispatch*>& parts;
    dispPtrT* out;
    ~handOverS() {
      for (size_t k = 0; k < parts.size(); ++k) out[k] = dispPtrT(parts[k]);
    }
  };
  const handOverS handOver{parts, out};
  if (count == 3)
    (void)ids::callById(object, id, DISPATCH_METHOD, {places[0], places[1], places[2]});
  else if (count == 4)
    (void)ids::callById(object, id, DISPATCH_METHOD, {places[0], places[1], places[2], places[3]});
  else
    _com_issue_error(E_INVALIDARG);
}

// ---- hole features ----

namespace {

namespace holing = ids::holing;

// Degrees in radians, with π as the builders have always written it.
double radians(double degrees) { return degrees * 3.1415926 / 180; }

// The two texts of a refused drilling: the log line, and the message translated for the user.
void refuseHole(const char* logText, const mzComStringC& userText, mzComStringC& message) {
  mzLogMessage(logText);
  message = userText;
}
// No face at the drilling's start point.
void refuseFace(mzComStringC& message) {
  refuseHole("Planar sketch for hole feature was not found.",
             translateModuleText("Eine planare Fl\344che f\374r Bohrung wurde nicht gefunden."), message);
}

// The ray query of a component definition: the objects the ray meets within the radius, nearest
// first (the hit points are released).
dispPtrT objectsOnRay(IDispatch* definition, IDispatch* origin, IDispatch* direction) {
  if (!definition) _com_issue_error(E_POINTER);
  IDispatch* foundPlace = nullptr;
  IDispatch* pointsPlace = nullptr;
  VARIANT found, points;
  VariantInit(&found);
  VariantInit(&points);
  found.vt = points.vt = VT_BYREF | VT_DISPATCH;
  found.byref = &foundPlace;
  points.byref = &pointsPlace;
  dispPtrT objects, hitPoints;
  {
    // What the query left in the places is taken over, also when it fails.
    struct takeS {
      IDispatch*& from;
      dispPtrT& to;
      ~takeS() { to = dispPtrT(from); }
    };
    const takeS takeFound{foundPlace, objects}, takePoints{pointsPlace, hitPoints};
    (void)ids::callById(definition, holing::definition::findUsingRay, DISPATCH_METHOD,
                        {_variant_t(origin), _variant_t(direction), _variant_t(1e-6), _variant_t(found),
                         _variant_t(points), ids::vbool(true)});
  }
  return objects;
}

// The direction turned by the 3x3 block of the matrix (no translation).
vectorC3d<double> turned(const matrixC4x4<double>& matrix, const vectorC3d<double>& v) {
  return matrix.transformPoint(v) - matrix.transformPoint(vectorC3d<double>());
}

// The hole of the kind (0 to 5; another answers none) through the hole collection.
dispPtrT addHole(IDispatch* holes, int kind, IDispatch* centres, const _variant_t& diameter, double depth,
                 double cylindricalDepth, double tipAngle, double counterboreDiameter,
                 double counterboreDepth, double countersinkDiameter, double countersinkAngle) {
  const _variant_t direction = ids::integer(holing::holeFeatures::direction);
  const _variant_t flat = ids::vbool(true), pointed = ids::vbool(false), tip(tipAngle);
  const _variant_t at(centres);
  switch (kind) {
    case 0:
      return callObject(holes, holing::holeFeatures::addSimple,
                        {at, diameter, _variant_t(depth), direction, flat});
    case 1:
      return callObject(holes, holing::holeFeatures::addSimple,
                        {at, diameter, _variant_t(cylindricalDepth), direction, pointed, tip});
    case 2:
      return callObject(holes, holing::holeFeatures::addCounterbored,
                        {at, diameter, _variant_t(depth), direction, _variant_t(counterboreDiameter),
                         _variant_t(counterboreDepth), flat});
    case 3:
      return callObject(holes, holing::holeFeatures::addCounterbored,
                        {at, diameter, _variant_t(cylindricalDepth), direction,
                         _variant_t(counterboreDiameter), _variant_t(counterboreDepth), pointed, tip});
    case 4:
      return callObject(holes, holing::holeFeatures::addCountersunk,
                        {at, diameter, _variant_t(depth), direction, _variant_t(countersinkDiameter),
                         _variant_t(countersinkAngle), flat});
    case 5:
      return callObject(holes, holing::holeFeatures::addCountersunk,
                        {at, diameter, _variant_t(cylindricalDepth), direction,
                         _variant_t(countersinkDiameter), _variant_t(countersinkAngle), pointed, tip});
    default:
      return dispPtrT();
  }
}

// A work plane at the plane the history's sketch lies on, when the history holds that plane;
// released at once.
void placeHistoryPlane(const m3dFeatDrillingC& drilling, IDispatch* definition, IDispatch* geometry) {
  if (!drilling.hasHistory()) return;
  const m3dFeatDrillingHistoryC history = drilling.getHistory();
  const m3dFeatGenC sketchItem = history.findChild(mzComStringC("SKETCH"));
  const m3dFeatGenC planeItem = history.findChild(mzComStringC("PLANE"));
  if (!sketchItem.isValidObj() || !planeItem.isValidObj()) return;
  const mzComStringC onPlane = m3dSketchC(sketchItem.getThis(), false).getSketchOn().getPlaneName();
  metaObjectC::attrStateE state = metaObjectC::attrNotFound;
  const m3dPlaneC plane(planeItem.getThis(), false);
  if (!(plane.getName(state) == onPlane)) return;
  const matrixC4x4<double> frame = plane.getPlaneMatrix();
  double cells[16];
  for (int32_t k = 0; k < 16; ++k) cells[k] = frame[k];
  dispPtrT made;
  invPlaneFromMatrix(made, cells, definition, geometry, -1);
}

}  // namespace

dispPtrT invCreateHoleFeature(dispPtrT& result, IDispatch* application, IDispatch* document,
                              const m3dFeatDrillingC& drilling,
                              const mDocumentCreationOptionsC& threadOptions, double unitFactor,
                              mzComStringC& message) {
  result.reset();
  // The hole's values; a missing one reads as 0.
  const double depth = drilling.getDepth(), diameter = drilling.getDiameter();
  bool found = false;
  const double sinkAngle = drilling.getSinkAngle(found);
  const int32_t conic = drilling.isConic(found);
  const double countersinkDepth = drilling.getCountersinkDepth();
  const double countersinkAngle = drilling.getCountersinkAngle();
  const double counterboreDepth = drilling.getCounterboreDepth();
  const double counterboreDiameter = drilling.getCounterboreDiameter();
  const bool tipped = sinkAngle > 0;
  double cylindricalDepth = depth, tipAngle = 0;
  if (tipped) {
    // The drill point's cone is not part of the cylindrical depth.
    const double half = sinkAngle / 2;
    cylindricalDepth = depth - (diameter / 2) * std::sin(radians(90 - half)) / std::sin(radians(half));
    tipAngle = radians(sinkAngle);
  }
  const bool counterbored = counterboreDepth != 0, countersunk = countersinkDepth != 0;
  if (conic != 0 || (counterbored && countersunk)) {
    refuseHole("Inventor does not support this holetype.",
               translateModuleText("Inentor unterst\374tzt diese Bohrungstype nicht."), message);
    return result;
  }
  const int kind = (counterbored ? 2 : countersunk ? 4 : 0) + (tipped ? 1 : 0);

  // The face the drilling starts on.
  const dispPtrT geometry = ids::getObject(application, ids::application::transientGeometry);
  const dispPtrT objects = ids::getObject(application, ids::application::transientObjects);
  const dispPtrT centres = callObject(objects.get(), ids::transientObjects::createObjectCollection);
  const vectorC3d<double> start = drilling.getStartPoint(), direction = drilling.getDirection();
  const double startAt[3] = {start.x, start.y, start.z};
  dispPtrT origin;
  createInvPoint(origin, startAt, geometry.get());
  const dispPtrT along =
      callObject(geometry.get(), ids::transientGeometry::createUnitVector,
                 {_variant_t(direction.x), _variant_t(direction.y), _variant_t(direction.z)});
  dispPtrT definition = ids::getObject(document, ids::document::componentDefinition);
  const dispPtrT hits = objectsOnRay(definition.get(), origin.get(), along.get());
  if (!hits || ids::collection::countOf(hits.get()) == 0) {
    refuseFace(message);
    return result;
  }
  dispPtrT face = ids::collection::itemOf(hits.get(), 1);
  const int32_t type = getDispatchType(face.get());
  if (type != holing::faceType && type != holing::faceProxyType) return result;
  // In an assembly the hole goes into the part of the occurrence that shows the face, at the
  // start point and along the direction in that part's space.
  vectorC3d<double> at = start, inward = direction;
  dispPtrT measuredFrom = origin;
  if (type == holing::faceProxyType) {
    const dispPtrT native = ids::getObject(face.get(), holing::proxy::nativeObject);
    const dispPtrT occurrence = ids::getObject(face.get(), holing::proxy::containingOccurrence);
    face = native;
    definition = ids::getObject(occurrence.get(), holing::occurrence::definition);
    const dispPtrT placement = ids::getObject(occurrence.get(), holing::occurrence::transformation);
    matrixC4x4<double> placed;
    invMatrixToMeta(placed, placement.get());
    const matrixC4x4<double> inverse = placed.invertRigid();
    at = inverse.transformPoint(start);
    inward = turned(inverse, direction);
    const double mapped[3] = {at.x, at.y, at.z};
    createInvPoint(measuredFrom, mapped, geometry.get());
  }
  const dispPtrT measure = ids::getObject(application, holing::application::measureTools);
  const double distance = static_cast<double>(ids::callById(
      measure.get(), holing::measureTools::getMinimumDistance, DISPATCH_METHOD,
      {_variant_t(face.get()), _variant_t(measuredFrom.get()), ids::integer(holing::measureTools::firstKind),
       ids::integer(holing::measureTools::secondKind), ids::missing()}));
  if (distance > 1e-6) {
    refuseFace(message);
    return result;
  }
  if (ids::getLong(face.get(), holing::face::surfaceType) != holing::face::planarSurface) return result;
  double point[3], normal[3];
  sampleFacePointAndNormal(face.get(), point, normal);
  if (normal[0] * inward.x + normal[1] * inward.y + normal[2] * inward.z >= 0.9999) return result;

  // The thread's tap information stands for the diameter.
  const dispPtrT features = ids::getObject(definition.get(), ids::definition::features);
  const dispPtrT holes = ids::getObject(features.get(), holing::features::holeFeatures);
  _variant_t diameterArgument(diameter);
  const m3dAnnotationSetThreadC threads = drilling.buildThreadAnnotationSet();
  dispPtrT tap;
  if (threads.isValidObj()) {
    invThreadSettingsC settings(threadOptions.getSettings());
    double factor = unitFactor;
    (void)settings.createTapDescription(tap, holes.get(), factor, threads);
    if (tap) diameterArgument = _variant_t(tap.get());
  }

  // One hole centre in a sketch on the face.
  const dispPtrT sketches = ids::getObject(definition.get(), holing::definition::sketches);
  const dispPtrT sketch =
      callObject(sketches.get(), holing::sketches::add, {_variant_t(face.get()), ids::vbool(true)});
  dispPtrT flat;
  const double centreAt[3] = {at.x, at.y, at.z};
  modelToSketchPoint(flat, sketch.get(), centreAt, geometry.get());
  const dispPtrT points = ids::getObject(sketch.get(), ids::sketch::sketchPoints);
  const dispPtrT centre =
      callObject(points.get(), ids::sketch::addPoint, {_variant_t(flat.get()), ids::vbool(true)});
  (void)ids::callById(centres.get(), holing::objectCollection::add, DISPATCH_METHOD,
                      {_variant_t(centre.get())});

  const double half = countersinkAngle / 2;
  const double countersinkDiameter =
      diameter + 2 * countersinkDepth * std::sin(radians(half)) / std::sin(radians(90 - half));
  result = addHole(holes.get(), kind, centres.get(), diameterArgument, depth, cylindricalDepth, tipAngle,
                   counterboreDiameter, counterboreDepth, countersinkDiameter, radians(countersinkAngle));
  if (!result) placeHistoryPlane(drilling, definition.get(), geometry.get());
  return result;
}

void leavePartSketchEnvironment(IDispatch* application) {
  const dispPtrT environment = ids::getObject(application, holing::application::activeEnvironment);
  const mzComStringC name =
      QuilCadWin::text(ids::getText(environment.get(), holing::environment::internalName));
  if (!(name == mzComStringC(holing::partSketchEnvironment))) return;
  try {
    const dispPtrT edited = ids::getObject(application, holing::application::activeEditObject);
    if (edited && getDispatchType(edited.get()) == holing::planarSketchType)
      (void)ids::callById(edited.get(), holing::sketch::exitEdit, DISPATCH_METHOD);
  } catch (const _com_error&) {
    // The sketch stays in edit; the build goes on.
  }
}
