// The members of the Solid Edge profile classes (seProfiles.h).
#include "solidedge/seProfiles.h"

#include <vector>

#include "solidedge/seCallArguments.h"

using namespace selink;

namespace {
// The cast to short matters: it makes a 16-bit VT_I2 VARIANT, where a plain int or long would make
// a 32-bit one.
_variant_t shortMinusOne() { return _variant_t(static_cast<short>(-1)); }

// An indexed property put: the occurrence is the index and comes first, the new value comes last.
// Both pattern kinds share it, each passing the dispatch id from its own table.
void putSuppressed(IDispatch* pattern, DISPID id, int32_t occurrence, bool on) {
  (void)callById(pattern, id, DISPATCH_PROPERTYPUT, {integer(occurrence), vbool(on)});
}
}  // namespace

namespace secomtools {

namespace profileSets {
// ids is the table of the enclosing namespace, so the same name gives a different number
// elsewhere: add is 100 here, 102 in profiles and 1 in rectangularPatterns2d. Moving a function to
// another namespace changes the member it calls.
dispPtrT add(IDispatch* sets) { return dispatchOf(callById(sets, ids.add, DISPATCH_METHOD)); }
}  // namespace profileSets

namespace profileSet {
dispPtrT profiles(IDispatch* set) { return getObject(set, ids.profiles); }
}  // namespace profileSet

namespace profiles {
dispPtrT add(IDispatch* profiles, IDispatch* plane) {
  return dispatchOf(callById(profiles, ids.add, DISPATCH_METHOD, {_variant_t(plane)}));
}
}  // namespace profiles

namespace profile {
void putVisible(IDispatch* profile, bool visible) {
  (void)callById(profile, ids.visible, DISPATCH_PROPERTYPUT, {vbool(visible)});
}
dispPtrT holes2d(IDispatch* profile) { return getObject(profile, ids.holes2d); }
int32_t end(IDispatch* profile, int32_t how) {
  // The argument goes as a 32-bit VT_I4. The answer is converted to LONG, and _variant_t raises
  // _com_error when it holds something that cannot be converted.
  return static_cast<LONG>(callById(profile, ids.end, DISPATCH_METHOD, {_variant_t(static_cast<long>(how))}));
}

dispPtrT rectangularPatterns2d(IDispatch* profile) { return getObject(profile, ids.rectangularPatterns2d); }
dispPtrT circularPatterns2d(IDispatch* profile) { return getObject(profile, ids.circularPatterns2d); }

dispPtrT lines2d(IDispatch* profile) { return getObject(profile, ids.lines2d); }
dispPtrT arcs2d(IDispatch* profile) { return getObject(profile, ids.arcs2d); }
dispPtrT circles2d(IDispatch* profile) { return getObject(profile, ids.circles2d); }
dispPtrT relations2d(IDispatch* profile) { return getObject(profile, ids.relations2d); }
dispPtrT setAxisOfRevolution(IDispatch* profile, IDispatch* line) {
  return dispatchOf(callById(profile, ids.setAxisOfRevolution, DISPATCH_METHOD, {_variant_t(line)}));
}

// The callee writes straight into the caller's u and v through by-reference doubles. The inputs
// are copied into VARIANTs by value, so u and v may be the same storage the caller read x and y
// from.
void convertToProfileCoordinates(IDispatch* profile, double x, double y, double z, double& u, double& v) {
  VARIANT uOut, vOut;
  VariantInit(&uOut);
  VariantInit(&vOut);
  uOut.vt = vOut.vt = VT_BYREF | VT_R8;
  // Copying a by-reference VARIANT copies the address and not the double, so the _variant_t copies
  // made for the call still point at u and v, and clearing them frees nothing.
  uOut.byref = &u;
  vOut.byref = &v;
  (void)callById(profile, ids.convertToProfileCoordinates, DISPATCH_METHOD,
                 {_variant_t(x), _variant_t(y), _variant_t(z), _variant_t(uOut), _variant_t(vOut)});
}
}  // namespace profile

namespace holes2d {
dispPtrT add(IDispatch* holes, double x, double y) {
  return dispatchOf(callById(holes, ids.add, DISPATCH_METHOD, {_variant_t(x), _variant_t(y)}));
}
}  // namespace holes2d

namespace rectangularPatterns2d {
dispPtrT add(IDispatch* patterns, const rectangularPattern2dS& p) {
  // One value stands for all three omitted trailing arguments, which makes fourteen in total: ten
  // from p, the integer 0 and these.
  const _variant_t left = missing();
  return dispatchOf(
      callById(patterns, ids.add, DISPATCH_METHOD,
               {_variant_t(p.x), _variant_t(p.y), _variant_t(p.width), _variant_t(p.height),
                _variant_t(p.angle), integer(p.kind), integer(p.firstCount), integer(p.secondCount),
                _variant_t(p.firstSpacing), _variant_t(p.secondSpacing), integer(0), left, left, left}));
}
}  // namespace rectangularPatterns2d

namespace rectangularPattern2d {
// Passes four empty places by reference and moves what they receive into the result. The vector
// has four entries in argument order, and a place the call left null becomes an empty pointer, so
// callers should test each entry before use.
std::vector<dispPtrT> definingObjects(IDispatch* pattern) {
  IDispatch* objects[4] = {nullptr, nullptr, nullptr, nullptr};
  // The references the call hands out are the caller's, also when it fails after some.
  struct heldS {
    // Refers to the array itself and is declared before the call, so its destructor runs when the
    // call or the filling of the vector raises, and releases what is still in the places.
    IDispatch* (&objects)[4];
    ~heldS() {
      for (IDispatch* object : objects)
        if (object) object->Release();
    }
  } held{objects};
  (void)callById(pattern, ids.definingObjects, DISPATCH_METHOD,
                 {byReference(VT_DISPATCH, &objects[0]), byReference(VT_DISPATCH, &objects[1]),
                  byReference(VT_DISPATCH, &objects[2]), byReference(VT_DISPATCH, &objects[3])});
  std::vector<dispPtrT> taken;
  // Clearing the place as its pointer is handed over leaves a single owner; otherwise held would
  // release the same reference a second time on return.
  for (IDispatch*& object : objects) taken.emplace_back(std::exchange(object, nullptr));
  return taken;
}
int32_t rows(IDispatch* pattern) { return getLong(pattern, ids.rows); }
int32_t columns(IDispatch* pattern) { return getLong(pattern, ids.columns); }
void suppress(IDispatch* pattern, int32_t occurrence, bool on) {
  putSuppressed(pattern, ids.suppress, occurrence, on);
}
}  // namespace rectangularPattern2d

namespace circularPatterns2d {
// The eight values go in the order the call declares. The angle is the step between occurrences,
// not the total: six spread evenly over a full circle need count 6 and an angle of 2π/6, about
// 1.0472.
dispPtrT add(IDispatch* patterns, const circularPattern2dS& p) {
  return dispatchOf(
      callById(patterns, ids.add, DISPATCH_METHOD,
               {_variant_t(p.centreX), _variant_t(p.centreY), _variant_t(p.firstX), _variant_t(p.firstY),
                integer(p.direction), integer(p.kind), integer(p.count), _variant_t(p.angle)}));
}
}  // namespace circularPatterns2d

namespace circularPattern2d {
// There is one defining object here, and it comes back as the call's result, unlike the four
// by-reference places of the rectangular pattern.
dispPtrT definingObject(IDispatch* pattern) {
  return dispatchOf(callById(pattern, ids.definingObject, DISPATCH_METHOD));
}
int32_t count(IDispatch* pattern) { return getLong(pattern, ids.count); }
void suppress(IDispatch* pattern, int32_t occurrence, bool on) {
  putSuppressed(pattern, ids.suppress, occurrence, on);
}
}  // namespace circularPattern2d

namespace elements2d {
// addLine, addArc and addCircle all use id 100, so only the object passed decides what is drawn.
// It must be the matching collection from lines2d, arcs2d or circles2d of the profile; another one
// would be asked for its own member 100.
dispPtrT addLine(IDispatch* lines, double x1, double y1, double x2, double y2) {
  return dispatchOf(callById(lines, ids.addLine, DISPATCH_METHOD,
                             {_variant_t(x1), _variant_t(y1), _variant_t(x2), _variant_t(y2)}));
}
dispPtrT addArc(IDispatch* arcs, double x0, double y0, double x1, double y1, double x2, double y2) {
  return dispatchOf(callById(
      arcs, ids.addArc, DISPATCH_METHOD,
      {_variant_t(x0), _variant_t(y0), _variant_t(x1), _variant_t(y1), _variant_t(x2), _variant_t(y2)}));
}
dispPtrT addCircle(IDispatch* circles, double x, double y, double radius) {
  return dispatchOf(
      callById(circles, ids.addCircle, DISPATCH_METHOD, {_variant_t(x), _variant_t(y), _variant_t(radius)}));
}
}  // namespace elements2d

namespace relations2d {
// Each element is followed directly by its own keypoint number, so swapping the two elements means
// swapping their keypoints as well.
dispPtrT addKeypoint(IDispatch* relations, IDispatch* first, int32_t firstKeypoint, IDispatch* second,
                     int32_t secondKeypoint) {
  return dispatchOf(callById(relations, ids.addKeypoint, DISPATCH_METHOD,
                             {_variant_t(first), integer(firstKeypoint), _variant_t(second),
                              integer(secondKeypoint), shortMinusOne()}));
}
dispPtrT addGround(IDispatch* relations, IDispatch* element) {
  return dispatchOf(
      callById(relations, ids.addGround, DISPATCH_METHOD, {_variant_t(element), shortMinusOne()}));
}
}  // namespace relations2d

}  // namespace secomtools
