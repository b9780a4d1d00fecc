// The Inventor tools (invtools.h).
#include "inventor/invtools.h"

#include <cmath>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/docattr/mExtAttr.h"
#include "invArrayPlace.h"
#include "inventor/invRelease.h"
#include "win32/oleauto.h"

namespace ids = invcomtools;
using ids::dispPtrT;
using invarrays::arrayPlaceC;

namespace {

// A point or vector of Inventor as three doubles.
void readCoordinates(IDispatch* object, double out[3]) {
  // One automation call per coordinate, and points and vectors share the same three ids. There is
  // no null check here; readInvCoordinates makes it before calling.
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
  // Inventor collections count from 1, so item 1 is the first view. An existing view is returned
  // as it is: neither activated nor made visible, whatever show says.
  if (ids::collection::countOf(views) > 0) return ids::collection::itemOf(views, 1);
  const dispPtrT view = callObject(views, ids::view::add);
  if (show) ids::putProperty(view.get(), ids::view::visible, ids::vbool(true));
  (void)ids::callById(view.get(), ids::view::activate, DISPATCH_METHOD);
  return view;
}

// An empty or null variant counts as empty text. The test has to come first, because converting
// VT_NULL to a string raises a COM error.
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

// The automation call takes the value first and the name second, the reverse of this function's
// parameters.
void addTextProperty(IDispatch* set, const mzComStringC& name, const mzComStringC& value) {
  (void)ids::callById(set, ids::propertySet::add, DISPATCH_METHOD, {textValue(value), textValue(name)});
}

// Deletes the property of that name; a failing lookup deletes nothing. True when one was deleted.
bool deleteIfPresent(IDispatch* set, const mzComStringC& name) {
  dispPtrT found;
  try {
    found = findProperty(set, name);
  } catch (const _com_error&) {
    // Only the lookup is guarded. An error from the deletion below goes on to the caller, so false
    // always means that nothing was deleted.
    return false;
  }
  if (!found) return false;
  (void)ids::callById(found.get(), ids::property::remove, DISPATCH_METHOD);
  return true;
}

// Gives the name of chunk k, counted from 0: "QUIL_IDENT" with k = 2 becomes "QUIL_IDENT_2".
mzComStringC numberedName(const mzComStringC& name, int32_t k) {
  return name + "_" + mzComStringC::number(k, 10);
}

// The user-defined property set, which holds the identification text.
const char* const userDefinedSet = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
constexpr int32_t longTextChunk = 100;

// Writes one attribute into the set: put when the property holds another text, added when the set
// has none of that name.
void writeAttribute(IDispatch* set, const mzComStringC& name, const mzComStringC& value) {
  // addInvProperties relies on this error: when a set could not be opened it still calls here with
  // null, and the raised E_POINTER turns each attribute into a log line.
  if (!set) _com_issue_error(E_POINTER);
  const dispPtrT property = findProperty(set, name);
  if (!property) {
    addTextProperty(set, name, value);
    return;
  }
  // The property is written only when its text differs, so running the same attributes again
  // changes nothing.
  if (textOf(ids::callById(property.get(), ids::property::value, DISPATCH_PROPERTYGET)) != value)
    ids::putProperty(property.get(), ids::property::value, textValue(value));
}

}  // namespace

// ---- names and texts ----

mzComStringC makeValidInvName(const mzComStringC& text) {
  // The replacement works on UTF-16 units, so a character outside the basic plane becomes two
  // underscores. "Ø10-A" gives "_10_A". Different inputs can meet in one name ("a-b" and "a b"
  // both give "a_b"), so callers can't count on the result being unique. A leading digit stays.
  std::u16string units = text.toUtf16();
  for (char16_t& c : units) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter && !(c >= u'0' && c <= u'9')) c = u'_';
  }
  return mzComStringC::fromUtf16(units.data(), static_cast<int32_t>(units.size()));
}

mzComStringC translateModuleText(const char* text) { return invlink::translated(text); }

mzComStringC makeRgbText(double red, double green, double blue) {
  // The components are written as passed, with no scaling or clamping, so the caller chooses their
  // range.
  return "RGB(" + mzComStringC::number(red, '.', 14) + "," + mzComStringC::number(green, '.', 14) + "," +
         mzComStringC::number(blue, '.', 14) + ")";
}

// ---- views and documents ----

void showFirstView(IDispatch* views, bool visible) {
  // Passing false leaves the visibility of a new view to the next line, which sets it for new and
  // existing views alike.
  const dispPtrT view = firstView(views, false);
  ids::putProperty(view.get(), ids::view::visible, ids::vbool(visible));
}

void setFirstViewOrientation(IDispatch* views, int32_t orientation) {
  // Passing true shows a view that had to be created; a view that was already there keeps its
  // visibility.
  const dispPtrT view = firstView(views, true);
  const dispPtrT camera = ids::getObject(view.get(), ids::view::camera);
  // Setting the orientation changes only the camera object. The view follows once the camera is
  // applied, so the apply call must come after it.
  ids::putProperty(camera.get(), ids::camera::orientation, ids::integer(orientation));
  (void)ids::callById(camera.get(), ids::camera::apply, DISPATCH_METHOD);
}

// Counts by recursion: a part answers the size of its body collection, an assembly the sum over
// its occurrences, any other document 0. A part placed several times counts each time: two
// placements of a one-body part and one of a three-body part give 1 + 1 + 3 = 5.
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
    // Virtual components carry no geometry, so they are passed over before their document is asked
    // for.
    if (ids::getLong(held.get(), ids::object::type) == ids::object::virtualDefinitionType) continue;
    const dispPtrT member = ids::getObject(held.get(), ids::definition::document);
    // The member may itself be an assembly; the recursion then goes down one more level and ends
    // at the parts.
    sum += countSolidBodies(member.get());
  }
  return sum;
}

// Walks the axes in collection order and answers the first whose name equals the text, or an empty
// pointer when none does. Callers must test the result.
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
  // This return comes before the null check, so a null set raises an error only when there is text
  // to write.
  if (text.isEmpty()) return;
  if (!propertySet) _com_issue_error(E_POINTER);
  int32_t k = 0;
  // Cuts the text into pieces of longTextChunk characters. 250 characters give name_0 and name_1
  // with 100 each and name_2 with 50. After the loop k is the number of pieces, here 3, which is
  // the first number the clean-up below tries; that stops at the first number with no property.
  for (mzComStringC rest = text; !rest.isEmpty(); ++k) {
    const mzComStringC propertyName = numberedName(name, k);
    (void)deleteIfPresent(propertySet, propertyName);
    // The property of this name was deleted just before, so the add doesn't meet one left by an
    // earlier run.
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
      // The map's key names a property set. A failure here stays with this key, and the loop goes
      // on to the next one.
      try {
        set = ids::dispatchOf(
            ids::callById(sets.get(), ids::collection::item, DISPATCH_METHOD, {textValue(key)}));
        // The identification text is written only when the map holds the user-defined set as a
        // key; without that key ident is not stored.
        if (key == mzComStringC(userDefinedSet))
          setLongTextProperty(set.get(), mzComStringC("QUIL_IDENT"), ident);
      } catch (const _com_error&) {
        // Reached when the set can't be opened and also when writing the identification text
        // fails. In both cases the pointer is now empty, so every attribute of this key ends up in
        // the log instead of in the document.
        set.reset();
      }
      const mExtAttrListC attributes = pair.getValue();
      bool found = true;
      // The list is read without asking for its length: getItem reports through found whether
      // index j exists, and the first miss ends the loop.
      for (int32_t j = 0;; ++j) {
        const mExtAttrBaseC attribute = attributes.getItem(j, found);
        if (!found) break;
        const mzComStringC name = attribute.getName();
        const mzComStringC value = attribute.getValueString();
        try {
          // Each attribute has its own try, so one that Inventor refuses doesn't keep the rest
          // from being written.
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
  // The call fills four places in the order origin, x axis, y axis, z axis, which is why the axes
  // are read from parts[k + 1].
  callWithOutObjects(matrix, ids::matrix::getCoordinateSystem, parts, 4);
  double origin[3], axes[3][3];
  readInvCoordinates(parts[0].get(), origin);
  for (int k = 0; k < 3; ++k) readInvCoordinates(parts[k + 1].get(), axes[k]);
  // Sets the fourth column to 0, 0, 0, 1; the loops below overwrite only the first three columns.
  out.setIdentity();
  // The axes become rows, not columns, and the origin goes into row 3. An origin of (5, 0, 0) with
  // unrotated axes gives the identity with 5 at (3, 0). metaMatrixToInv reads the same layout, so
  // the two must be changed together.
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
  // With four values per row, elements 12 to 14 are row 3, where invMatrixToMeta puts the origin.
  const double at[3] = {matrix[12], matrix[13], matrix[14]};
  createInvPoint(origin, at, transientGeometry);
  const dispPtrT x = vector(0), y = vector(1), z = vector(2);
  dispPtrT made = callObject(transientGeometry, ids::transientGeometry::createMatrix);
  (void)ids::callById(
      made.get(), ids::matrix::setCoordinateSystem, DISPATCH_METHOD,
      {_variant_t(origin.get()), _variant_t(x.get()), _variant_t(y.get()), _variant_t(z.get())});
  // The output is assigned last, so when one of the calls raises an error the caller's pointer
  // keeps what it held.
  out = made;
}

void createInvPoint(dispPtrT& out, const double point[3], IDispatch* transientGeometry) {
  out = callObject(transientGeometry, ids::transientGeometry::createPoint,
                   {_variant_t(point[0]), _variant_t(point[1]), _variant_t(point[2])});
}

void modelToSketchPoint(dispPtrT& out, IDispatch* sketch, const double point[3],
                        IDispatch* transientGeometry) {
  // The sketch's conversion takes a point object, so the three coordinates are first wrapped in a
  // model-space point.
  dispPtrT model;
  createInvPoint(model, point, transientGeometry);
  out = callObject(sketch, ids::sketch::modelToSketchSpace, {_variant_t(model.get())});
}

void addSketchLineByPoints(IDispatch* sketch, IDispatch* first, IDispatch* second) {
  // Both ends are first added as sketch points and the line is then drawn between those. The
  // inputs must already be in sketch space, as modelToSketchPoint returns them. The false passed
  // with each point keeps it from being a hole centre.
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
  // The middle of the parameter range may fall in a hole or outside the trimmed face, so the
  // function tries several parameter pairs and evaluates point and normal at the first one the
  // face accepts.
  const dispPtrT evaluator = ids::getObject(face, ids::face::evaluator);
  arrayPlaceC low(VT_R8), high(VT_R8);
  (void)ids::callById(evaluator.get(), ids::surfaceEvaluator::getParamRange, DISPATCH_METHOD,
                      {low.reference(), high.reference()});
  // Element 0 of each array is the u bound and element 1 the v bound.
  const double u0 = low.number(0), v0 = low.number(1);
  // Ten steps across the range, whatever side of zero it lies on.
  const double du = (high.number(0) - u0) / 10, dv = (high.number(1) - v0) / 10;
  std::vector<double> candidate;
  for (int k = 0; k < 10; ++k) {
    // The pairs run along the diagonal of the range, starting at its low corner. For u from 0 to
    // 10 and v from 0 to 5 they are (0, 0), (1, 0.5) and so on to (9, 4.5); the high corner is not
    // tried.
    candidate = {u0 + k * du, v0 + k * dv};
    arrayPlaceC parameters(VT_R8, candidate), answers(VT_BOOL);
    (void)ids::callById(evaluator.get(), ids::surfaceEvaluator::isParamOnFace, DISPATCH_METHOD,
                        {parameters.reference(), answers.reference()});
    // The candidate keeps its value after the loop. When no pair is accepted, the last one tried
    // (k = 9) is evaluated.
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
  // Works in three steps: find the parameters for the point, check that they lie within the face's
  // boundary, then evaluate them back to a point and compare.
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
  // The comparison is needed because a point off the surface can still yield parameters inside the
  // face. One lying 2 above a plane comes back 2 away and gives 0.
  return std::sqrt(dx * dx + dy * dy + dz * dz) < 1e-6 ? 1 : 0;
}

double distancePointToEdge(IDispatch* edge, const double point[3]) {
  const dispPtrT evaluator = ids::getObject(edge, ids::edge::evaluator);
  double minimum = 0, maximum = 0;
  VARIANT low, high;
  VariantInit(&low);
  VariantInit(&high);
  // The call writes through these addresses into minimum and maximum. Copying a by-reference
  // variant copies the address and not the number, so the copies passed below still reach the two
  // locals.
  low.vt = high.vt = VT_BYREF | VT_R8;
  low.byref = &minimum;
  high.byref = &maximum;
  (void)ids::callById(evaluator.get(), ids::curveEvaluator::getParamExtents, DISPATCH_METHOD,
                      {_variant_t(low), _variant_t(high)});
  // The solver wants a starting guess, and the middle of the edge's parameter range serves: for a
  // range of 0 to 6 it is 3.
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
  // Catches a place that callWithOutObjects left empty, so invMatrixToMeta fails with a COM error
  // instead of calling through null.
  if (!object) _com_issue_error(E_POINTER);
  readCoordinates(object, out);
}

void callWithOutObjects(IDispatch* object, DISPID id, dispPtrT* out, int count) {
  // Starting from null means a place the call doesn't fill becomes an empty pointer in out.
  std::vector<IDispatch*> parts(static_cast<size_t>(count), nullptr);
  std::vector<_variant_t> places(static_cast<size_t>(count));
  for (size_t k = 0; k < parts.size(); ++k) {
    VARIANT place;
    VariantInit(&place);
    place.vt = VT_BYREF | VT_DISPATCH;
    // The variant holds the address of this vector element, so parts must not be resized before
    // the call has returned.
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
  // Must exist before the call: its destructor fills out on the normal path and while an exception
  // unwinds. Whatever out held before is replaced in both cases.
  const handOverS handOver{parts, out};
  // The argument list is written out at compile time, so each supported count needs its own
  // branch. Counts other than 3 and 4 raise E_INVALIDARG, and out is then left with empty
  // pointers.
  if (count == 3)
    (void)ids::callById(object, id, DISPATCH_METHOD, {places[0], places[1], places[2]});
  else if (count == 4)
    (void)ids::callById(object, id, DISPATCH_METHOD, {places[0], places[1], places[2], places[3]});
  else
    _com_issue_error(E_INVALIDARG);
}
