// Sketch containers and profiles of the Solid Edge stand-in. A profile lies on a reference plane
// whose frame is: origin the plane's root point, U the model X axis projected into the plane (the
// model Y axis when X is normal to it), V the normal crossed with U. Its 2D elements, relations and
// patterns are kept as given; closing checks that the lines and arcs form closed chains.

#include <array>
#include <cmath>
#include <deque>
#include <set>
#include <vector>

#include "cad/automation/autoGeometry.h"
#include "cad/automation/autoValue.h"
#include "cad/solidedge/seModel.h"

namespace sestandin {

namespace {

using cadauto::autoCallC;
using cadauto::autoClassS;
using cadauto::autoFieldS;
using cadauto::autoKindE;
using cadauto::autoObjectC;
using vec3T = std::array<double, 3>;

constexpr IID IID_ProfileAxis{0xC6B68A90, 0x62ED, 0x11CE, {0x95, 0x56, 0x08, 0x00, 0x36, 0x1F, 0xFA, 0x01}};
// The stand-in's own id of the collections' count.
constexpr DISPID idCount = 90105;
// A distance in the units of the stored points. The test in chainState is inclusive, so ends
// exactly this far apart still meet.
constexpr double closedWithin = 1e-9;

// Numbers kept as an array of doubles.
void setNumbers(autoObjectC& object, const char* key, const std::vector<double>& values) {
  object.setProperty(key, doubleArray(values.data(), values.size()));
}

// The arguments from..to (exclusive) of a call as doubles.
std::vector<double> numbers(autoCallC& call, size_t from, size_t to) {
  std::vector<double> out;
  // Reads dblVal directly, so the range must cover arguments declared VT_R8; integer arguments are
  // read by lVal at their own place. The end is left out: 8 to 10 reads arguments 8 and 9.
  for (size_t k = from; k < to; ++k) out.push_back(call.argument(k).dblVal);
  return out;
}

// A 2D element class: its points kept under "Points", made by add 100 with count doubles.
const autoClassS& elementClass(const char* name, const char* key) {
  // Four fixed classes, one per element kind.
  struct heldS {
    std::string name;
    autoClassS cls;
  };
  // References to the stored classes are handed out and kept, so they must not move: a deque
  // leaves its elements in place on push_back, where a vector could reallocate. The deque is never
  // deleted, so the classes stay valid while other statics are being destroyed.
  static std::deque<heldS>* held = new std::deque<heldS>;  // stable places
  // The name alone is the lookup key. A second call with the same name returns the first class,
  // whatever key it passes.
  for (const heldS& h : *held)
    if (h.name == name) return h.cls;
  autoClassS c;
  c.name = name;
  c.schema = {key, {{autoFieldS::property, "POINTS", "Points"}}};
  held->push_back({name, std::move(c)});
  return held->back().cls;
}

const autoClassS& lineClass() { return elementClass("Line2d", "LINE"); }
const autoClassS& arcClass() { return elementClass("Arc2d", "ARC"); }
const autoClassS& circleClass() { return elementClass("Circle2d", "CIRCLE"); }
const autoClassS& holeClass() { return elementClass("Hole2d", "HOLE"); }

// The collection of one element kind: Count, Item 0, add 100 with `count` doubles.
const autoClassS& elementsClass(const char* name, const autoClassS& item, size_t count) {
  struct heldS {
    std::string name;
    autoClassS cls;
  };
  // Kept for the life of the program for the same reason as the element classes. The item class
  // and count of the first call for a name are the ones that stay.
  static std::deque<heldS>* held = new std::deque<heldS>;  // stable places
  for (const heldS& h : *held)
    if (h.name == name) return h.cls;
  autoClassS c;
  c.name = name;
  c.collection = cadauto::autoCollectionS{idCount, 0, false};
  const std::vector<VARTYPE> arguments(count, VT_R8);
  // The item class is captured by reference, which holds because element classes are never freed;
  // count is copied, since the parameter is gone when Add is called.
  c.add({100, u"Add", autoKindE::method, arguments, count, [&item, count](autoCallC& call) {
           autoObjectC* element = call.object().addItem(item);
           setNumbers(*element, "Points", numbers(call, 0, count));
           call.setResult(element);
           return S_OK;
         }});
  held->push_back({name, std::move(c)});
  return held->back().cls;
}

// The numbers are how many doubles Add takes. chainState depends on their layout for lines and
// arcs: the first two and the last two are read as the ends, so of an arc's six the middle pair
// plays no part in closing.
const autoClassS& linesClass() { return elementsClass("Lines2d", lineClass(), 4); }
const autoClassS& arcsClass() { return elementsClass("Arcs2d", arcClass(), 6); }
const autoClassS& circlesClass() { return elementsClass("Circles2d", circleClass(), 3); }
const autoClassS& holesClass() { return elementsClass("Holes2d", holeClass(), 2); }

// Where an element of the profile lies, "lines.2"; empty when it is none of the profile's.
std::string elementPlace(autoObjectC& profile, const VARIANT& value) {
  // The type is tested before pdispVal is read, as the union holds something else for other types.
  // An empty result is the sign of refusal that callers test for.
  if (value.vt != VT_DISPATCH || !value.pdispVal) return {};
  autoObjectC* element = autoObjectC::fromDispatch(standinControl(), value.pdispVal);
  for (const char* kind : {"lines", "arcs", "circles", "holes"}) {
    autoObjectC* elements = profile.child(kind);
    // Items count from 1, and so do the places: the second line gives "lines.2". Elements are
    // matched by object identity, not by their points, so two equal lines have different places. A
    // null element ends the loop at once and falls through to the empty result.
    for (size_t k = 1; element && k <= elements->count(); ++k)
      if (elements->item(k) == element) return std::string(kind) + "." + std::to_string(k);
  }
  return {};
}

// A relation stores its elements as place strings rather than object references, which makes the
// record plain text. A keypoint relation fills all three properties, a ground relation leaves
// Keypoints empty.
const autoClassS& relationClass() {
  static const autoClassS cls{
      .name = "Relation2d",
      .schema = {"RELATION",
                 {{autoFieldS::property, "KIND", "Kind"},
                  {autoFieldS::property, "ELEMENTS", "Elements"},
                  {autoFieldS::property, "KEYPOINTS", "Keypoints"}}},
  };
  return cls;
}

// The keypoints an element has: a line 0 (start) and 1 (end), an arc 1 (start) and 2 (end).
bool keypointOf(const std::string& place, long keypoint) {
  // Called with position 0, rfind can match at the start alone, so this is a prefix test. Circles,
  // holes and an empty place fall through to false, which is why AddKeypoint needs no separate
  // test for a foreign element.
  if (place.rfind("lines.", 0) == 0) return keypoint == 0 || keypoint == 1;
  if (place.rfind("arcs.", 0) == 0) return keypoint == 1 || keypoint == 2;
  return false;
}

const autoClassS& relationsClass() {
  static const autoClassS cls{
      .name = "Relations2d",
      .members = cadauto::members(
          // AddKeypoint(element 1, keypoint 1, element 2, keypoint 2, optional).
          cadauto::autoMemberS{
              719,
              u"AddKeypoint",
              autoKindE::method,
              {VT_DISPATCH, VT_I4, VT_DISPATCH, VT_I4, VT_VARIANT},
              4,
              [](autoCallC& call) {
                // The collection is a child that a profile makes in onCreate, so its parent is the
                // profile whose elements may be joined.
                autoObjectC& profile = *call.object().parent();
                const std::string first = elementPlace(profile, call.argument(0));
                const std::string second = elementPlace(profile, call.argument(2));
                const long key1 = call.argument(1).lVal, key2 = call.argument(3).lVal;
                // Both ends are checked before addItem, so a wrong keypoint, such as 0 on an arc,
                // leaves no relation behind.
                if (!keypointOf(first, key1) || !keypointOf(second, key2)) return E_INVALIDARG;
                autoObjectC* relation = call.object().addItem(relationClass());
                relation->setProperty("Kind", _variant_t("KEYPOINT"));
                // Elements and keypoints are written in the same order, separated by a space:
                // joining keypoint 1 of the first line to 0 of the second gives "lines.1 lines.2"
                // and "1 0".
                relation->setProperty("Elements", _variant_t((first + " " + second).c_str()));
                relation->setProperty(
                    "Keypoints", _variant_t((std::to_string(key1) + " " + std::to_string(key2)).c_str()));
                call.setResult(relation);
                return S_OK;
              }},
          // AddGround(element, optional).
          cadauto::autoMemberS{711,
                               u"AddGround",
                               autoKindE::method,
                               {VT_DISPATCH, VT_VARIANT},
                               1,
                               [](autoCallC& call) {
                                 const std::string place =
                                     elementPlace(*call.object().parent(), call.argument(0));
                                 if (place.empty()) return E_INVALIDARG;
                                 autoObjectC* relation = call.object().addItem(relationClass());
                                 relation->setProperty("Kind", _variant_t("GROUND"));
                                 relation->setProperty("Elements", _variant_t(place.c_str()));
                                 relation->setProperty("Keypoints", _variant_t(""));
                                 call.setResult(relation);
                                 return S_OK;
                               }}),
      .collection = cadauto::autoCollectionS{idCount, 0, false},
  };
  return cls;
}

// Suppress(occurrence, flag): an indexed put; the suppressed occurrences kept in order of number.
HRESULT suppress(autoObjectC& pattern, long occurrence, bool suppressed, long occurrences) {
  // Occurrences count from 1. A limit of 0, which integerOf gives for a missing number, refuses
  // all of them.
  if (occurrence < 1 || occurrence > occurrences) return E_INVALIDARG;
  // The set sorts and drops duplicates: suppressing 5, 2 and 5 again stores 2, 5, and releasing 2
  // then stores 5. Releasing an occurrence that was not suppressed changes nothing. Doubles are
  // used because that is how the array is kept, and they hold these whole numbers exactly.
  std::set<double> kept;
  for (double k : doublesOf(pattern.property("Suppressed"))) kept.insert(k);
  if (suppressed) {
    kept.insert(occurrence);
  } else {
    kept.erase(occurrence);
  }
  setNumbers(pattern, "Suppressed", std::vector<double>(kept.begin(), kept.end()));
  return S_OK;
}

// An object without members or schema. The patterns hand it out where a caller expects a defining
// element, and it carries nothing but its identity.
const autoClassS& definingClass() {
  static const autoClassS cls{
      .name = "PatternElement",
  };
  return cls;
}

long integerOf(const autoObjectC& object, const char* key) {
  const _variant_t value = object.property(key);
  return value.vt == VT_I4 ? value.lVal : 0;
}

const autoClassS& rectangularPatternClass() {
  static const autoClassS cls{
      .name = "RectangularPattern2d",
      .members = cadauto::members(
          // The four defining objects, by reference.
          cadauto::autoMemberS{16,
                               u"GetDefiningObjects",
                               autoKindE::method,
                               {VT_BYREF | VT_DISPATCH, VT_BYREF | VT_DISPATCH, VT_BYREF | VT_DISPATCH,
                                VT_BYREF | VT_DISPATCH},
                               4,
                               [](autoCallC& call) {
                                 for (size_t k = 0; k < 4; ++k) {
                                   // The four objects are made on the first request and found by
                                   // name after that, so repeated calls answer the same ones.
                                   // Names run from defining1 to defining4 while the out arguments
                                   // run from 0 to 3.
                                   const std::string name = "defining" + std::to_string(k + 1);
                                   autoObjectC* element = call.object().child(name);
                                   if (!element) element = call.object().addChild(name, definingClass());
                                   call.setOut(k, _variant_t(element->dispatch()));
                                 }
                                 return S_OK;
                               }},
          cadauto::bagProperty(12, u"Rows", "Rows", VT_I4, true),
          cadauto::bagProperty(13, u"Columns", "Columns", VT_I4, true),
          cadauto::autoMemberS{15,
                               u"Suppress",
                               autoKindE::put,
                               {VT_I4, VT_BOOL},
                               2,
                               [](autoCallC& call) {
                                 // The limit is worked out from the properties at the time of the
                                 // call: with 3 rows and 4 columns, occurrence 12 is accepted and
                                 // 13 refused. Any flag but VARIANT_FALSE counts as suppressing.
                                 return suppress(
                                     call.object(), call.argument(0).lVal,
                                     call.argument(1).boolVal != VARIANT_FALSE,
                                     integerOf(call.object(), "Rows") * integerOf(call.object(), "Columns"));
                               }}),
      .schema = {"RECTANGULARPATTERN",
                 {{autoFieldS::property, "ARGUMENTS", "Arguments"},
                  {autoFieldS::property, "ROWS", "Rows"},
                  {autoFieldS::property, "COLUMNS", "Columns"},
                  {autoFieldS::property, "SUPPRESSED", "Suppressed"}}},
  };
  return cls;
}

const autoClassS& circularPatternClass() {
  static const autoClassS cls{
      .name = "CircularPattern2d",
      .members = cadauto::members(
          cadauto::autoMemberS{1,
                               u"GetDefiningObject",
                               autoKindE::method,
                               {},
                               0,
                               [](autoCallC& call) {
                                 autoObjectC* element = call.object().child("defining");
                                 if (!element) element = call.object().addChild("defining", definingClass());
                                 call.setResult(element);
                                 return S_OK;
                               }},
          cadauto::bagProperty(6, u"Count", "Count", VT_I4, true),
          cadauto::autoMemberS{9,
                               u"Suppress",
                               autoKindE::put,
                               {VT_I4, VT_BOOL},
                               2,
                               [](autoCallC& call) {
                                 // Here the limit is the single count, so a pattern of 6 takes
                                 // occurrences 1 to 6.
                                 return suppress(call.object(), call.argument(0).lVal,
                                                 call.argument(1).boolVal != VARIANT_FALSE,
                                                 integerOf(call.object(), "Count"));
                               }}),
      .schema = {"CIRCULARPATTERN",
                 {{autoFieldS::property, "ARGUMENTS", "Arguments"},
                  {autoFieldS::property, "COUNT", "Count"},
                  {autoFieldS::property, "SUPPRESSED", "Suppressed"}}},
  };
  return cls;
}

const autoClassS& rectangularPatternsClass() {
  static const autoClassS cls{
      .name = "RectangularPatterns2d",
      .members = cadauto::members(
          // Add(x, y, width, height, angle, kind, count 1, count 2, spacing 1,
          // spacing 2, variant,
          // three optionals): count 1 columns along the first direction, count 2 rows.
          cadauto::autoMemberS{1,
                               u"Add",
                               autoKindE::method,
                               {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_I4, VT_I4, VT_I4, VT_R8, VT_R8,
                                VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT},
                               11,
                               [](autoCallC& call) {
                                 // Columns come before rows in the call. A count below 1 is
                                 // refused before addItem, so a new pattern has at least one
                                 // occurrence for Suppress to work on.
                                 const long columns = call.argument(6).lVal, rows = call.argument(7).lVal;
                                 if (columns < 1 || rows < 1) return E_INVALIDARG;
                                 autoObjectC* pattern = call.object().addItem(rectangularPatternClass());
                                 // Arguments holds the first ten arguments in call order as
                                 // doubles: five read as doubles, three integers widened, then two
                                 // doubles. The integers go through lVal because numbers reads
                                 // dblVal, which would misread a VT_I4. The variant and the
                                 // optionals are not kept.
                                 std::vector<double> arguments = numbers(call, 0, 5);
                                 for (size_t k = 5; k < 8; ++k) arguments.push_back(call.argument(k).lVal);
                                 for (double value : numbers(call, 8, 10)) arguments.push_back(value);
                                 setNumbers(*pattern, "Arguments", arguments);
                                 pattern->setProperty("Rows", _variant_t(rows));
                                 pattern->setProperty("Columns", _variant_t(columns));
                                 setNumbers(*pattern, "Suppressed", {});
                                 call.setResult(pattern);
                                 return S_OK;
                               }}),
      .collection = cadauto::autoCollectionS{idCount, 0, false},
  };
  return cls;
}

const autoClassS& circularPatternsClass() {
  static const autoClassS cls{
      .name = "CircularPatterns2d",
      .members = cadauto::members(
          // Add(centre x, centre y, first x, first y, direction, kind, count, angle).
          cadauto::autoMemberS{6,
                               u"Add",
                               autoKindE::method,
                               {VT_R8, VT_R8, VT_R8, VT_R8, VT_I4, VT_I4, VT_I4, VT_R8},
                               8,
                               [](autoCallC& call) {
                                 const long count = call.argument(6).lVal;
                                 if (count < 1) return E_INVALIDARG;
                                 autoObjectC* pattern = call.object().addItem(circularPatternClass());
                                 std::vector<double> arguments = numbers(call, 0, 4);
                                 for (size_t k = 4; k < 7; ++k) arguments.push_back(call.argument(k).lVal);
                                 arguments.push_back(call.argument(7).dblVal);
                                 setNumbers(*pattern, "Arguments", arguments);
                                 pattern->setProperty("Count", _variant_t(count));
                                 setNumbers(*pattern, "Suppressed", {});
                                 call.setResult(pattern);
                                 return S_OK;
                               }}),
      .collection = cadauto::autoCollectionS{idCount, 0, false},
  };
  return cls;
}

// Has no members or schema; what it offers is its class, exported as revolutionAxisClass, and the
// interface id it lists. Which line is the axis is kept on the profile.
const autoClassS& profileAxisClass() {
  static const autoClassS cls{
      .name = "ProfileAxis",
      .interfaces = {IID_ProfileAxis},
  };
  return cls;
}

// 0 when the lines and arcs (the element at skipped, "lines.2", left out) form closed chains (every
// end meets exactly one other end within closedWithin), or when only circles and holes exist; else 1.
long chainState(autoObjectC& profile, const std::string& skipped) {
  std::vector<std::array<double, 2>> ends;
  for (const char* kind : {"lines", "arcs"}) {
    autoObjectC* elements = profile.child(kind);
    for (size_t k = 1; k <= elements->count(); ++k) {
      // Builds the same string as elementPlace, so the stored axis can be compared directly. An
      // empty skipped matches no element.
      if (std::string(kind) + "." + std::to_string(k) == skipped) continue;
      const std::vector<double> p = doublesOf(elements->item(k)->property("Points"));
      // Two ends need four numbers; an element with fewer cannot be judged and makes the profile
      // open.
      if (p.size() < 4) return 1;
      ends.push_back({p[0], p[1]});
      ends.push_back({p[p.size() - 2], p[p.size() - 1]});
    }
  }
  // There are no ends when the profile has no lines or arcs, or when its one line is the skipped
  // axis. A circle beside its axis line is thus closed, while an empty profile is open. The
  // conditional binds after the ||, so either kind is enough.
  if (ends.empty()) return profile.child("circles")->count() || profile.child("holes")->count() ? 0 : 1;
  for (size_t a = 0; a < ends.size(); ++a) {
    size_t meets = 0;
    // Compares each end with all others, so element order and direction do not matter and several
    // separate loops pass. A triangle has six ends, each meeting one other. An extra line starting
    // at a corner makes the ends there meet two, and a loose end meets none; both give 1.
    for (size_t b = 0; b < ends.size(); ++b)
      if (a != b && std::hypot(ends[a][0] - ends[b][0], ends[a][1] - ends[b][1]) <= closedWithin) ++meets;
    if (meets != 1) return 1;
  }
  return 0;
}

// The chains with every line, or else without the line set as the axis of revolution, which may
// stand beside them.
long closedState(autoObjectC& profile) {
  // The full set is tried first because the axis may itself be a side: a rectangle turned about
  // one of its sides is closed with all four lines and would be open without that one.
  if (chainState(profile, std::string()) == 0) return 0;
  const _variant_t axis = profile.property("Axis");
  return axis.vt == VT_BSTR ? chainState(profile, cadauto::valueText(axis)) : 1;
}

// Normal and RootPoint are not set here but by the Add of the profiles collection; Closed first
// appears when End is called, and Axis when an axis is set.
const autoClassS& profileClass() {
  static const autoClassS cls{
      .name = "Profile",
      .members = cadauto::members(
          cadauto::bagProperty(8, u"Visible", "Visible", VT_BOOL), childGetter(10, u"Lines2d", "lines"),
          childGetter(11, u"Arcs2d", "arcs"), childGetter(12, u"Circles2d", "circles"),
          childGetter(9, u"Holes2d", "holes"), childGetter(17, u"Relations2d", "relations"),
          childGetter(98, u"RectangularPatterns2d", "rectangularPatterns"),
          childGetter(99, u"CircularPatterns2d", "circularPatterns"),
          // SetAxisOfRevolution(line): the axis, held as a profile axis.
          cadauto::autoMemberS{103,
                               u"SetAxisOfRevolution",
                               autoKindE::method,
                               {VT_DISPATCH},
                               1,
                               [](autoCallC& call) {
                                 const std::string place = elementPlace(call.object(), call.argument(0));
                                 if (place.rfind("lines.", 0) != 0) return E_INVALIDARG;
                                 // A profile has one axis object. Setting another line answers the
                                 // same object and overwrites the place, so the last call decides
                                 // which line closedState leaves out.
                                 autoObjectC* axis = call.object().child("axis");
                                 if (!axis) axis = call.object().addChild("axis", profileAxisClass());
                                 call.object().setProperty("Axis", _variant_t(place.c_str()));
                                 call.setResult(axis);
                                 return S_OK;
                               }},
          // ConvertToProfileCoordinates(x, y, z, u out, v out): the model point in the plane's frame.
          cadauto::autoMemberS{101,
                               u"ConvertToProfileCoordinates",
                               autoKindE::method,
                               {VT_R8, VT_R8, VT_R8, VT_BYREF | VT_R8, VT_BYREF | VT_R8},
                               5,
                               [](autoCallC& call) {
                                 const std::vector<double> p = numbers(call, 0, 3);
                                 // The frame is worked out anew from the two stored vectors at
                                 // each call. With the frame rule given at the top of the file, a
                                 // plane through the origin with normal Z has U along X and V
                                 // along Y, so (2, 3, 5) gives 2 and 3; the third local number,
                                 // the distance off the plane, is dropped.
                                 const vec3T local =
                                     cadauto::frameS::ofPlane(vector3Of(call.object(), "Normal"),
                                                              vector3Of(call.object(), "RootPoint"))
                                         .local({p[0], p[1], p[2]});
                                 call.setOut(3, _variant_t(local[0]));
                                 call.setOut(4, _variant_t(local[1]));
                                 return S_OK;
                               }},
          // End(mode): 1 checks the chains (0 closed, 1 open), 4 finishes the profile.
          cadauto::autoMemberS{100,
                               u"End",
                               autoKindE::method,
                               {VT_I4},
                               1,
                               [](autoCallC& call) {
                                 const long mode = call.argument(0).lVal;
                                 if (mode != 1 && mode != 4) return E_INVALIDARG;
                                 // An open profile is not a failed call: the method returns S_OK
                                 // and reports 1 as its result. Mode 4 sets Finished even then, so
                                 // a caller has to look at the result.
                                 const long state = closedState(call.object());
                                 // A record of this moment: elements added later do not update it,
                                 // whereas isClosedProfile works the state out again.
                                 call.object().setProperty("Closed", _variant_t(state));
                                 if (mode == 4) call.object().setProperty("Finished", _variant_t(true));
                                 call.setResult(_variant_t(state));
                                 return S_OK;
                               }}),
      .onCreate =
          [](autoObjectC& profile) {
            profile.setProperty("Visible", _variant_t(true));
            profile.setProperty("Finished", _variant_t(false));
            // These children have to exist from the start. elementPlace and chainState use the
            // four element collections without a null test, and the getters above look the
            // children up by these names.
            profile.addChild("lines", linesClass());
            profile.addChild("arcs", arcsClass());
            profile.addChild("circles", circlesClass());
            profile.addChild("holes", holesClass());
            profile.addChild("relations", relationsClass());
            profile.addChild("rectangularPatterns", rectangularPatternsClass());
            profile.addChild("circularPatterns", circularPatternsClass());
          },
      .schema = {"PROFILE",
                 {{autoFieldS::property, "NORMAL", "Normal"},
                  {autoFieldS::property, "ROOTPOINT", "RootPoint"},
                  {autoFieldS::property, "VISIBLE", "Visible"},
                  {autoFieldS::property, "CLOSED", "Closed"},
                  {autoFieldS::property, "FINISHED", "Finished"},
                  {autoFieldS::property, "AXIS", "Axis"},
                  {autoFieldS::collection, "LINES", "lines", &lineClass()},
                  {autoFieldS::collection, "ARCS", "arcs", &arcClass()},
                  {autoFieldS::collection, "CIRCLES", "circles", &circleClass()},
                  {autoFieldS::collection, "HOLES", "holes", &holeClass()},
                  {autoFieldS::collection, "RELATIONS", "relations", &relationClass()},
                  {autoFieldS::collection, "RECTANGULARPATTERNS", "rectangularPatterns",
                   &rectangularPatternClass()},
                  {autoFieldS::collection, "CIRCULARPATTERNS", "circularPatterns", &circularPatternClass()}}},
  };
  return cls;
}

const autoClassS& profilesClass() {
  static const autoClassS cls{
      .name = "Profiles",
      .members = cadauto::members(
          // Count under the id the feature builders read it by as well.
          cadauto::autoMemberS{5,
                               u"Count",
                               autoKindE::get,
                               {},
                               0,
                               [](autoCallC& call) {
                                 call.setResult(_variant_t(static_cast<long>(call.object().count())));
                                 return S_OK;
                               }},
          // Add(reference plane): a profile on it.
          cadauto::autoMemberS{102,
                               u"Add",
                               autoKindE::method,
                               {VT_DISPATCH},
                               1,
                               [](autoCallC& call) {
                                 autoObjectC* plane =
                                     autoObjectC::fromDispatch(standinControl(), call.argument(0).pdispVal);
                                 if (!plane || &plane->cls() != &refPlaneClass()) return E_INVALIDARG;
                                 autoObjectC* profile = call.object().addItem(profileClass());
                                 // The plane's frame data is read once here, and the profile keeps
                                 // no link to the plane; a plane changed later does not carry the
                                 // profile with it.
                                 profile->setProperty("Normal", plane->property("Normal"));
                                 profile->setProperty("RootPoint", plane->property("RootPoint"));
                                 call.setResult(profile);
                                 return S_OK;
                               }}),
      .collection = cadauto::autoCollectionS{idCount, 0, false},
  };
  return cls;
}

// A container starts with an empty profiles collection made in onCreate, which the getter and the
// schema reach by the same child name.
const autoClassS& containerClass() {
  static const autoClassS cls{
      .name = "ProfileSet",
      .members = cadauto::members(childGetter(5, u"Profiles", "profiles")),
      .onCreate = [](autoObjectC& container) { container.addChild("profiles", profilesClass()); },
      .schema = {"PROFILESET", {{autoFieldS::collection, "PROFILES", "profiles", &profileClass()}}},
  };
  return cls;
}

}  // namespace

const autoClassS& sketchContainerClass() { return containerClass(); }

// The exported names return the very objects used inside this file, so comparing class addresses
// works across files.
const autoClassS& profileObjectClass() { return profileClass(); }
const autoClassS& revolutionAxisClass() { return profileAxisClass(); }
// Works the state out afresh and changes nothing on the profile, so it may be called before End.
bool isClosedProfile(autoObjectC& profile) { return closedState(profile) == 0; }

const autoClassS& sketchContainersClass() {
  static const autoClassS cls{
      .name = "ProfileSets",
      .members =
          cadauto::members(cadauto::autoMemberS{100,
                                                u"Add",
                                                autoKindE::method,
                                                {},
                                                0,
                                                [](autoCallC& call) {
                                                  // No plane is asked for here; it is chosen when a
                                                  // profile is added to the container's profiles.
                                                  call.setResult(call.object().addItem(containerClass()));
                                                  return S_OK;
                                                }}),
      .collection = cadauto::autoCollectionS{idCount, 0, false},
  };
  return cls;
}

}  // namespace sestandin
