// Reference planes and coordinate systems of the Solid Edge stand-in. A plane keeps its unit
// normal and its root point, a coordinate system its placement (16 doubles, rows X, Y, Z and
// origin); the planes and the axis a coordinate system answers follow from that placement.

#include "cad/solidedge/seModel.h"

#include <array>
#include <cmath>
#include <vector>

#include "cad/automation/autoValue.h"
#include "cad/solidedge/seFeatures.h"
#include "cad/solidedge/seGeometry.h"

namespace sestandin {

// The doubles an array value holds (of doubles or of variants, also by reference); empty for
// any other value.
_variant_t doubleArray(const double* values, size_t count) {
  // The array is a zero-based vector of exactly count doubles. Its length matters to the readers:
  // vector3Of accepts only 3 numbers and frameOf only 16, so a wrong count here turns into their
  // fallback values and not into an error.
  SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(count));
  double* data = nullptr;
  (void)SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
  for (size_t k = 0; k < count; ++k) data[k] = values[k];
  (void)SafeArrayUnaccessData(array);
  // The array has to be unaccessed by this point, because accessing it holds a lock and a locked
  // SAFEARRAY cannot be destroyed or resized.
  return cadauto::arrayValue(array, VT_R8);
}

// Reads back what setVector stores. A property that does not hold exactly three numbers gives (0,
// 0, 0), so a caller cannot tell a missing vector from a stored zero one.
std::array<double, 3> vector3Of(const cadauto::autoObjectC& object, const char* key) {
  const std::vector<double> values = doublesOf(object.property(key));
  return values.size() == 3 ? std::array<double, 3>{values[0], values[1], values[2]}
                            : std::array<double, 3>{};
}

// The lambda keeps the child pointer and not a copy of the text, so the name must live as long as
// the member does; a string literal does. The child is looked up at each call, so a child made
// anew under the same name is the one answered.
cadauto::autoMemberS childGetter(DISPID id, std::u16string name, const char* child) {
  return {id, std::move(name), cadauto::autoKindE::get, {}, 0, [child](cadauto::autoCallC& call) {
            call.setResult(call.object().child(child));
            return S_OK;
          }};
}

// Works on its own copy of the text and changes only the bytes A to Z. Accented and other
// non-ASCII letters pass through as they are, so a comparison built on this ignores case for ASCII
// letters only.
std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoMemberS;
using cadauto::autoObjectC;

using vec3T = std::array<double, 3>;

constexpr IID IID_AttributeSets{0x89694166, 0x9634, 0x11D3, {0xA3, 0xFE, 0x00, 0x04, 0xAC, 0x96, 0x96, 0x02}};

// The stand-in's own dispatch ids of members reached by name only.
enum : DISPID { idAddByMatrix = 90101 };

void setVector(autoObjectC& object, const char* key, const vec3T& value) {
  object.setProperty(key, doubleArray(value.data(), 3));
}

// Makes or moves a plane: the normal is scaled to length 1, so (0, 0, 2) is stored as (0, 0, 1).
// AddParallelByDistance depends on this, since it multiplies the stored normal by a distance. A
// zero normal is stored unchanged, which avoids a division by zero.
void setPlane(autoObjectC& plane, const vec3T& normal, const vec3T& root) {
  const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  setVector(plane, "Normal",
            length > 0 ? vec3T{normal[0] / length, normal[1] / length, normal[2] / length} : normal);
  setVector(plane, "RootPoint", root);
  // Only a plane without the flag gets the default. coordinateSystemElement places the same plane
  // again at each request, and setting the flag every time would undo a client's choice to hide
  // it.
  if (!plane.hasProperty("Visible")) plane.setProperty("Visible", _variant_t(true));
}

// Members 5 and 6 of a plane: its normal and root point into an array of doubles.
cadauto::autoMemberS vectorGetter(DISPID id, std::u16string name, const char* key) {
  // Answers through the caller's by-reference array and not through the result. The key pointer is
  // captured uncopied, so it must outlive the member. axisClass uses the same getter for its
  // direction and origin.
  return {id, std::move(name), autoKindE::method, {VT_BYREF | VT_ARRAY | VT_R8}, 1, [key](autoCallC& call) {
            call.setOut(0, call.object().property(key));
            return S_OK;
          }};
}

// The object of the stand-in a VT_DISPATCH argument holds, or null.
autoObjectC* objectArgument(autoCallC& call, size_t k) {
  // Only a plain VT_DISPATCH that is not null is looked at; a by-reference or VT_UNKNOWN argument
  // counts as no object. The callers turn a null answer into E_INVALIDARG.
  const VARIANT& value = call.argument(k);
  if (value.vt != VT_DISPATCH || !value.pdispVal) return nullptr;
  return autoObjectC::fromDispatch(standinControl(), value.pdispVal);
}

// The placement of a coordinate system: axes X, Y, Z and origin, each a row of four.
struct frameS {
  // Index 0 is X, 1 is Y and 2 is Z, the same order as the matrix rows; coordinateSystemElement
  // picks its normals by these indices.
  vec3T axis[3];
  vec3T origin;
};
// Splits the flat matrix into rows of four: X is m[0] to m[2], Y is m[4] to m[6], Z is m[8] to
// m[10] and the origin m[12] to m[14]. The fourth number of each row is not read.
frameS frameOf(const autoObjectC& system) {
  const std::vector<double> m = doublesOf(system.property("Matrix"));
  frameS frame{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
  // A system whose matrix is absent or of another length counts as unrotated at the origin, so its
  // planes and axis can still be answered.
  if (m.size() != 16) return frame;
  for (int row = 0; row < 3; ++row) frame.axis[row] = {m[row * 4], m[row * 4 + 1], m[row * 4 + 2]};
  frame.origin = {m[12], m[13], m[14]};
  return frame;
}

// The static object is the class's identity as well as its description: AddNormalToCurve
// recognises an axis by comparing the address of its class with this one. It must therefore stay a
// single object returned by reference.
const autoClassS& axisClass() {
  static const autoClassS cls{
      .name = "RefAxis",
      .members = cadauto::members(vectorGetter(1, u"GetDirection", "Direction"),
                                  vectorGetter(2, u"GetOrigin", "Origin")),
  };
  return cls;
}

// Value is a VARIANT, so an attribute can hold whatever type setAttribute is given, while the name
// is text.
const autoClassS& attributeClass() {
  static const autoClassS cls{
      .name = "Attribute",
      .members = cadauto::members(cadauto::bagProperty(1, u"Name", "Name", VT_BSTR, true),
                                  cadauto::bagProperty(2, u"Value", "Value", VT_VARIANT)),
      .schema = {"ATTRIBUTE",
                 {{autoFieldS::property, "NAME", "Name"}, {autoFieldS::property, "VALUE", "Value"}}},
  };
  return cls;
}

const autoClassS& attributeSetClass() {
  static const autoClassS cls{
      .name = "AttributeSet",
      .members = cadauto::members(cadauto::bagProperty(1, u"SetName", "Name", VT_BSTR, true)),
      .collection = cadauto::autoCollectionS{3, 0, true},
      .schema = {"ATTRIBUTESET",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::collection, "ATTRIBUTES", "", &attributeClass()}}},
  };
  return cls;
}

// There is no schema here because the sets are read and written through the ATTRIBUTESETS entry of
// coordinateSystemClass, which names this object as the child "attributeSets".
const autoClassS& attributeSetsClass() {
  static const autoClassS cls{
      .name = "AttributeSets",
      .interfaces = {IID_AttributeSets},
      .collection = cadauto::autoCollectionS{3, 0, true},
  };
  return cls;
}

// The child plane or axis of a coordinate system under name, placed by its frame now.
autoObjectC* frameChild(autoObjectC& system, const char* name, const autoClassS& cls) {
  // Reusing the child keeps one object per name, so a client that asked earlier holds the same
  // plane or axis that a later request updates. The placement itself is written by the caller
  // after this returns.
  autoObjectC* child = system.child(name);
  return child ? child : system.addChild(name, cls);
}

}  // namespace

// Recomputes the element from the matrix at each call, so it follows a changed placement once it
// is asked for again. An element obtained earlier keeps its old numbers until then. Names other
// than axisZ, planeXY and planeZX give null, and nothing is added for them.
autoObjectC* coordinateSystemElement(autoObjectC& system, std::string_view name) {
  const frameS frame = frameOf(system);
  if (name == "axisZ") {
    autoObjectC* axis = frameChild(system, "axisZ", axisClass());
    // The direction is stored as the matrix row gives it, without scaling, unlike a plane's
    // normal. For a Z row of (0, 0, 2) the axis answers (0, 0, 2) while planeXY answers (0, 0, 1).
    setVector(*axis, "Direction", frame.axis[2]);
    setVector(*axis, "Origin", frame.origin);
    return axis;
  }
  if (name != "planeXY" && name != "planeZX") return nullptr;
  // The literals are passed on in place of name because frameChild takes a C string and a
  // string_view need not end in a null character.
  autoObjectC* plane = frameChild(system, name == "planeXY" ? "planeXY" : "planeZX", refPlaneClass());
  // The normal is the axis the plane does not contain: Z for XY, Y for ZX. An unrotated system
  // with origin (0, 0, 10) gives planeXY the normal (0, 0, 1) and the root point (0, 0, 10).
  setPlane(*plane, frame.axis[name == "planeXY" ? 2 : 1], frame.origin);
  return plane;
}

// The same class serves the items of RefPlanes and the planes of a coordinate system, so either
// kind passes the class check in AddParallelByDistance and can be the base of a new plane.
const autoClassS& refPlaneClass() {
  static const autoClassS cls{
      .name = "RefPlane",
      .members = cadauto::members(vectorGetter(5, u"GetNormal", "Normal"),
                                  vectorGetter(6, u"GetRootPoint", "RootPoint"),
                                  cadauto::bagProperty(9, u"Visible", "Visible", VT_BOOL),
                                  // An assembly's planes (its collection 24578) show the same flag as 8.
                                  cadauto::bagProperty(8, u"VisibleInAssembly", "Visible", VT_BOOL)),
      .schema = {"REFPLANE",
                 {{autoFieldS::property, "NORMAL", "Normal"},
                  {autoFieldS::property, "ROOTPOINT", "RootPoint"},
                  {autoFieldS::property, "VISIBLE", "Visible"}}},
  };
  return cls;
}

// Adds three planes at each call without looking for existing ones, so it belongs on a new, empty
// collection. The order fixes their places there: XY first, YZ second, ZX third.
void addBasePlanes(autoObjectC& refPlanes) {
  // XY, YZ, ZX: normals Z, X, Y through the origin.
  for (const vec3T& normal : {vec3T{0, 0, 1}, vec3T{1, 0, 0}, vec3T{0, 1, 0}})
    setPlane(*refPlanes.addItem(refPlaneClass()), normal, {0, 0, 0});
}

const autoClassS& refPlanesClass() {
  static const autoClassS cls{
      .name = "RefPlanes",
      .members = cadauto::members(
          // AddParallelByDistance(plane, distance, side, four optionals): side 2
          // along the plane's
          // normal, 1 against it; the third optional, when given, an integer 0 or 1.
          cadauto::autoMemberS{
              101,
              u"AddParallelByDistance",
              autoKindE::method,
              {VT_DISPATCH, VT_R8, VT_I4, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
              3,
              [](autoCallC& call) {
                autoObjectC* base = objectArgument(call, 0);
                const long side = call.argument(2).lVal;
                vec3T n{}, p{};
                // Classes are compared by address, which works because refPlaneClass returns one
                // static object. A reference plane supplies its stored normal and root point; any
                // other object has to pass planarFace, which fills n and p instead.
                if (base && &base->cls() == &refPlaneClass()) {
                  n = vector3Of(*base, "Normal");
                  p = vector3Of(*base, "RootPoint");
                } else if (!base || !planarFace(*base, n, p)) {
                  return E_INVALIDARG;
                }
                // All argument checks stand before addItem, so a refused call leaves no half-made
                // plane in the collection.
                if (side != 1 && side != 2) return E_INVALIDARG;
                // Argument 5 is the third optional, as arguments 0 to 2 are the required ones. It
                // is checked but has no effect on the new plane. The conversion turns a boolean
                // true into -1, so true is refused where the integer 1 is accepted.
                if (!call.missing(5)) {
                  _variant_t flag;
                  if (FAILED(VariantChangeType(&flag, &call.argument(5), 0, VT_I4)) ||
                      (flag.lVal != 0 && flag.lVal != 1))
                    return E_INVALIDARG;
                }
                // The side becomes the sign of the distance, and a negative distance reverses it
                // again. With normal (0, 0, 1), root (0, 0, 2), distance 5 and side 1, the signed
                // distance is -5 and the new root is (0, 0, -3). The new plane keeps the base's
                // normal on both sides.
                const double distance = (side == 2 ? 1 : -1) * call.argument(1).dblVal;
                autoObjectC* plane = call.object().addItem(refPlaneClass());
                setPlane(*plane, n, {p[0] + distance * n[0], p[1] + distance * n[1], p[2] + distance * n[2]});
                call.setResult(plane);
                return S_OK;
              }},
          // AddNormalToCurve(curve, end, coordinate system, orientation, pivot, optional): the plane
          // through the curve's origin, normal to its direction.
          cadauto::autoMemberS{104,
                               u"AddNormalToCurve",
                               autoKindE::method,
                               {VT_DISPATCH, VT_I4, VT_VARIANT, VT_I4, VT_VARIANT, VT_VARIANT},
                               5,
                               [](autoCallC& call) {
                                 autoObjectC* curve = objectArgument(call, 0);
                                 if (!curve || &curve->cls() != &axisClass()) return E_INVALIDARG;
                                 autoObjectC* plane = call.object().addItem(refPlaneClass());
                                 // The numbers are copied from the axis now, so the plane stays
                                 // where it is if the coordinate system is placed elsewhere later.
                                 setPlane(*plane, vector3Of(*curve, "Direction"),
                                          vector3Of(*curve, "Origin"));
                                 call.setResult(plane);
                                 return S_OK;
                               }}),
      .collection = cadauto::autoCollectionS{5, 0, false},
  };
  return cls;
}

// The matrix is kept as a property without a member of its own: clients see it only through Plane
// and Axis, and it is set by addCoordinateSystem or from a file's MATRIX field.
const autoClassS& coordinateSystemClass() {
  static const autoClassS cls{
      .name = "CoordinateSystem",
      .members = cadauto::members(
          cadauto::bagProperty(5, u"Name", "Name", VT_BSTR),
          cadauto::bagProperty(10, u"Visible", "Visible", VT_BOOL),
          // Plane(index): 4 the XY plane (normal Z), 6 the ZX plane (normal Y, holding Z).
          cadauto::autoMemberS{18,
                               u"Plane",
                               autoKindE::method,
                               {VT_I4},
                               1,
                               [](autoCallC& call) {
                                 const long index = call.argument(0).lVal;
                                 // The check has to come first, because the choice below would
                                 // treat any index other than 4 as the ZX plane.
                                 if (index != 4 && index != 6) return E_INVALIDARG;
                                 call.setResult(coordinateSystemElement(call.object(),
                                                                        index == 4 ? "planeXY" : "planeZX"));
                                 return S_OK;
                               }},
          // Axis(index): 3 the Z axis.
          cadauto::autoMemberS{6,
                               u"Axis",
                               autoKindE::method,
                               {VT_I4},
                               1,
                               [](autoCallC& call) {
                                 if (call.argument(0).lVal != 3) return E_INVALIDARG;
                                 call.setResult(coordinateSystemElement(call.object(), "axisZ"));
                                 return S_OK;
                               }},
          // IsAttributeSetPresent(name).
          cadauto::autoMemberS{65532,
                               u"IsAttributeSetPresent",
                               autoKindE::method,
                               {VT_BSTR},
                               1,
                               [](autoCallC& call) {
                                 // COM allows a null BSTR to stand for an empty string, so GetBSTR
                                 // may give null here; the empty literal takes its place when the
                                 // search name is built.
                                 const _bstr_t name(call.argument(0).bstrVal);
                                 const std::u16string wanted(name.GetBSTR() ? name.GetBSTR() : u"",
                                                             name.length());
                                 call.setResult(_variant_t(
                                     call.object().child("attributeSets")->itemNamed(wanted) != nullptr));
                                 return S_OK;
                               }},
          childGetter(65529, u"AttributeSets", "attributeSets")),
      .onCreate =
          [](autoObjectC& system) {
            // Runs for each new system. The child "attributeSets" has to exist from the start,
            // since setAttribute and IsAttributeSetPresent use it without testing for null. No
            // matrix is set here, so until one is stored frameOf answers the unrotated frame.
            system.setProperty("Name", _variant_t(""));
            system.setProperty("Visible", _variant_t(true));
            system.addChild("attributeSets", attributeSetsClass());
          },
      .schema = {"COORDINATESYSTEM",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "VISIBLE", "Visible"},
                  {autoFieldS::property, "MATRIX", "Matrix"},
                  {autoFieldS::collection, "ATTRIBUTESETS", "attributeSets", &attributeSetClass()}}},
  };
  return cls;
}

// Finds or makes the set, then the attribute in it, and writes the value in either case, so a
// second call with the same names replaces the value. The system must be of coordinateSystemClass,
// whose onCreate supplies the child used here.
void setAttribute(autoObjectC& system, const std::u16string& set, const std::u16string& attribute,
                  const _variant_t& value) {
  autoObjectC* sets = system.child("attributeSets");
  autoObjectC* found = sets->itemNamed(set);
  if (!found) {
    found = sets->addItem(attributeSetClass());
    // The cast only changes the character type from char16_t to OLECHAR, both 16 bits wide. The
    // text is passed as a C string, so a name ends at its first null character.
    found->setProperty("Name", _variant_t(_bstr_t(reinterpret_cast<const OLECHAR*>(set.c_str()))));
  }
  autoObjectC* entry = found->itemNamed(attribute);
  if (!entry) {
    entry = found->addItem(attributeClass());
    entry->setProperty("Name", _variant_t(_bstr_t(reinterpret_cast<const OLECHAR*>(attribute.c_str()))));
  }
  entry->setProperty("Value", value);
}

namespace {

// AddByMatrix of 16 doubles (rows X, Y, Z, origin): a new coordinate system at that placement.
HRESULT addCoordinateSystem(autoCallC& call) {
  // Serves both AddByMatrixReference and AddByMatrix; doublesOf evens out the by-reference array
  // and the VARIANT form.
  const std::vector<double> matrix = doublesOf(call.argument(0));
  // Only the count is checked, before anything is added. Whether the rows are unit length or
  // perpendicular is not tested, so the numbers are kept as given.
  if (matrix.size() != 16) return E_INVALIDARG;
  autoObjectC* system = call.object().addItem(coordinateSystemClass());
  // The numbers go into a new array of doubles, so the stored matrix has one form whichever kind
  // of array the client passed.
  system->setProperty("Matrix", doubleArray(matrix.data(), matrix.size()));
  call.setResult(system);
  return S_OK;
}

}  // namespace

const autoClassS& coordinateSystemsClass() {
  static const autoClassS cls{
      .name = "CoordinateSystems",
      // AddByMatrix of 16 doubles, by reference or as a VARIANT array.
      .members = cadauto::members(
          autoMemberS{16,
                      u"AddByMatrixReference",
                      autoKindE::method,
                      {VT_BYREF | VT_ARRAY | VT_R8},
                      1,
                      addCoordinateSystem},
          autoMemberS{
              idAddByMatrix, u"AddByMatrix", autoKindE::method, {VT_VARIANT}, 1, addCoordinateSystem}),
      .collection = cadauto::autoCollectionS{5, 0, false},
  };
  return cls;
}

namespace {

// A colour operation's call (three 32-bit floats) kept in order in keeper's "ColourCalls": four
// numbers a call, its dispatch id and the red, green and blue.
cadauto::autoMemberS colourOperation(DISPID id, std::u16string name, bool onParent) {
  // Records the call and applies no colour. The id is captured so that one function can serve
  // several members and the log still tells them apart.
  return {id, std::move(name), autoKindE::method, {VT_R4, VT_R4, VT_R4}, 3, [id, onParent](autoCallC& call) {
            // With onParent the log lives on the owner and not on the object called, so an object
            // without a parent has nowhere to write and the call fails.
            autoObjectC* keeper = onParent ? call.object().parent() : &call.object();
            if (!keeper) return E_UNEXPECTED;
            // The whole log is read, extended and stored again; a property not yet set reads as
            // empty, so the first call needs no special case. A call of id 1610678331 with 1, 0.5
            // and 0 appends those four numbers, and after two calls the log holds eight.
            std::vector<double> calls = doublesOf(keeper->property("ColourCalls"));
            calls.push_back(static_cast<double>(id));
            // Floats widen to doubles without being rounded or limited to a range, so 0.1 arrives
            // as about 0.10000000149. A comparison with a logged component should allow for that.
            for (size_t k = 0; k < 3; ++k) calls.push_back(call.argument(k).fltVal);
            keeper->setProperty("ColourCalls", doubleArray(calls.data(), calls.size()));
            return S_OK;
          }};
}

constexpr IID IID_Variable{0x7647EDC3, 0x19D6, 0x11CF, {0xBC, 0xFB, 0x08, 0x00, 0x36, 0x8A, 0x11, 0x02}};

// The query result of the variables: the dimensions and variables found, fixed when it was made.
const autoClassS& variableListClass() {
  static const autoClassS cls{
      .name = "VariableList",
      .members = cadauto::members(
          cadauto::autoMemberS{50,
                               u"Count",
                               autoKindE::get,
                               {},
                               0,
                               [](autoCallC& call) {
                                 call.setResult(_variant_t(arrayLength(call.object().property("Found"))));
                                 return S_OK;
                               }},
          cadauto::autoMemberS{0,
                               u"Item",
                               autoKindE::method,
                               {VT_I4},
                               1,
                               [](autoCallC& call) {
                                 std::vector<_variant_t> found;
                                 (void)arrayElements(call.object().property("Found"), found);
                                 const long index = call.argument(0).lVal;
                                 // Indices start at 1: with three found, 1 to 3 are valid while 0
                                 // and 4 give DISP_E_BADINDEX. The check also protects the
                                 // subtraction below, which would otherwise wrap for index 0.
                                 if (index < 1 || index > static_cast<long>(found.size()))
                                   return DISP_E_BADINDEX;
                                 call.setResult(found[static_cast<size_t>(index - 1)]);
                                 return S_OK;
                               }}),
  };
  return cls;
}

// Has no members of its own and serves only as the owner of the lists that Query makes.
const autoClassS& queriesClass() {
  static const autoClassS cls{
      .name = "VariableQueries",
  };
  return cls;
}

}  // namespace

// Name and Formula each appear under two dispatch ids that share one stored property, so a value
// written through either id is read back through both.
const autoClassS& variableClass() {
  static const autoClassS cls{
      .name = "Variable",
      // The members the check-in reads a variable by: its name, formula and text (a formula that is
      // not empty drives the value), and its unit type (1, a length).
      .interfaces = {IID_Variable},
      .members = cadauto::members(cadauto::bagProperty(90102, u"Name", "Name", VT_BSTR, true),
                                  cadauto::bagProperty(90103, u"Formula", "Formula", VT_BSTR, true),
                                  cadauto::bagProperty(3, u"Value", "Value", VT_R8),
                                  cadauto::bagProperty(12, u"Name", "Name", VT_BSTR, true),
                                  cadauto::bagProperty(5, u"Formula", "Formula", VT_BSTR, true),
                                  cadauto::autoMemberS{16,
                                                       u"Text",
                                                       autoKindE::get,
                                                       {},
                                                       0,
                                                       [](autoCallC& call) {
                                                         // Text is a constant empty string and does not
                                                         // reflect the formula or value stored on the
                                                         // variable.
                                                         call.setResult(_variant_t(""));
                                                         return S_OK;
                                                       }},
                                  cadauto::autoMemberS{2,
                                                       u"UnitsType",
                                                       autoKindE::get,
                                                       {},
                                                       0,
                                                       [](autoCallC& call) {
                                                         call.setResult(_variant_t(1L));
                                                         return S_OK;
                                                       }}),
      .schema = {"VARIABLE",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "FORMULA", "Formula"},
                  {autoFieldS::property, "VALUE", "Value"}}},
  };
  return cls;
}

const autoClassS& variablesClass() {
  static const autoClassS cls{
      .name = "Variables",
      .members = cadauto::members(
          // Query(name or "*" for every one, three optionals): the dimensions, then
          // the variables, of
          // that name (any case), as they are now.
          cadauto::autoMemberS{27,
                               u"Query",
                               autoKindE::method,
                               {VT_BSTR, VT_VARIANT, VT_VARIANT, VT_VARIANT},
                               1,
                               [](autoCallC& call) {
                                 autoObjectC& variables = call.object();
                                 // The wanted name is lowered once here and each candidate's name
                                 // below, which makes the match ignore ASCII case.
                                 const std::string wanted = lowerAscii(cadauto::valueText(call.argument(0)));
                                 std::vector<autoObjectC*> candidates;
                                 // The dimensions come from the owning document and go in first,
                                 // which fixes their place ahead of the variables in the list.
                                 // Without a parent only the variables are searched.
                                 if (autoObjectC* document = variables.parent())
                                   candidates = documentDimensions(*document);
                                 for (size_t k = 1; k <= variables.count(); ++k)
                                   candidates.push_back(variables.item(k));
                                 std::vector<_variant_t> found;
                                 // A variable is matched by its Name and a dimension by its Text,
                                 // chosen by the candidate's class. "*" skips the comparison, so
                                 // even a candidate with an empty name is found.
                                 for (autoObjectC* candidate : candidates)
                                   if (wanted == "*" ||
                                       lowerAscii(cadauto::valueText(candidate->property(
                                           &candidate->cls() == &variableClass() ? "Name" : "Text"))) ==
                                           wanted)
                                     found.emplace_back(candidate->dispatch());
                                 // The lists go under a separate child, made at the first query.
                                 // As items of the variables object itself they would be counted
                                 // by the loop above and become candidates of the next query.
                                 autoObjectC* queries = variables.child("queries");
                                 if (!queries) queries = variables.addChild("queries", queriesClass());
                                 // Each query adds a list of its own, so an earlier result is not
                                 // disturbed by a later one. When nothing matches the client still
                                 // gets a list object and not an error.
                                 autoObjectC* list = queries->addItem(variableListClass());
                                 // The list holds the objects themselves and not copies: a
                                 // variable renamed later stays in the list and shows its new
                                 // name.
                                 list->setProperty("Found", arrayOf(VT_DISPATCH, found));
                                 call.setResult(list);
                                 return S_OK;
                               }},
          // Add(name, formula, optional): a new variable.
          cadauto::autoMemberS{22,
                               u"Add",
                               autoKindE::method,
                               {VT_BSTR, VT_BSTR, VT_VARIANT},
                               2,
                               [](autoCallC& call) {
                                 // No check is made for an existing variable of that name, so
                                 // adding it twice gives two variables and Query finds both. The
                                 // formula is stored as text without being evaluated, and the
                                 // value starts at 0 whatever it says.
                                 autoObjectC* variable = call.object().addItem(variableClass());
                                 variable->setProperty("Name", _variant_t(call.argument(0)));
                                 variable->setProperty("Formula", _variant_t(call.argument(1)));
                                 variable->setProperty("Value", _variant_t(0.0));
                                 call.setResult(variable);
                                 return S_OK;
                               }}),
  };
  return cls;
}

// The colour operations log on the style itself, and the schema's COLOURCALLS field carries that
// log into a file along with the name and parent.
const autoClassS& faceStyleClass() {
  static const autoClassS cls{
      .name = "FaceStyle",
      .members = cadauto::members(cadauto::bagProperty(1, u"Name", "Name", VT_BSTR, true),
                                  cadauto::bagProperty(90104, u"Parent", "Parent", VT_BSTR, true),
                                  colourOperation(1610678335, u"Colour6001003F", false),
                                  colourOperation(1610678331, u"Colour6001003B", false),
                                  colourOperation(1610678337, u"Colour60010041", false),
                                  colourOperation(1610678333, u"Colour6001003D", false)),
      .schema = {"FACESTYLE",
                 {{autoFieldS::property, "NAME", "Name"},
                  {autoFieldS::property, "PARENT", "Parent"},
                  {autoFieldS::property, "COLOURCALLS", "ColourCalls"}}},
  };
  return cls;
}

// Keeps no state and has no schema: its one operation logs on the parent object, so it must be a
// child of the object whose colour is meant.
const autoClassS& partColourClass() {
  static const autoClassS cls{
      .name = "PartColour",
      .members = cadauto::members(colourOperation(1610678331, u"Colour6001003B", true)),
  };
  return cls;
}

// Adds a style at each call without looking for one already there, so a second call on the same
// collection gives two styles named "Default".
void addDefaultStyle(autoObjectC& faceStyles) {
  autoObjectC* style = faceStyles.addItem(faceStyleClass());
  style->setProperty("Name", _variant_t("Default"));
  style->setProperty("Parent", _variant_t(""));
}

const autoClassS& faceStylesClass() {
  static const autoClassS cls{
      .name = "FaceStyles",
      .members = cadauto::members(
          // Add(name, parent name): a new style.
          cadauto::autoMemberS{6,
                               u"Add",
                               autoKindE::method,
                               {VT_BSTR, VT_BSTR},
                               2,
                               [](autoCallC& call) {
                                 // The parent is kept as a name only and is not looked up, so an
                                 // unknown parent is accepted, as is a style name already in use.
                                 autoObjectC* style = call.object().addItem(faceStyleClass());
                                 style->setProperty("Name", _variant_t(call.argument(0)));
                                 style->setProperty("Parent", _variant_t(call.argument(1)));
                                 call.setResult(style);
                                 return S_OK;
                               }}),
      .collection = cadauto::autoCollectionS{3, 0, true},
  };
  return cls;
}

}  // namespace sestandin
