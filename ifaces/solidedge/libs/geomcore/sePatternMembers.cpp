// Typed members the pattern builder calls.

#include <utility>

#include "solidedge/seFeatures.h"
#include "solidedge/seModels.h"
#include "solidedge/sePartMembers.h"
#include "solidedge/seProfiles.h"
#include "solidedge/secomtools.h"

namespace secomtools {

namespace {

// Makes late-bound calls for building patterns. A profile gives the collections of 2D patterns,
// whose add turns a parameter struct into a rectangular or circular pattern; patterns::add then
// takes a profile together with the features to make the model's pattern. Single occurrences of
// both 2D kinds are switched through putSuppressed, which puts a property indexed by the
// occurrence: the index goes first, the new value last.
void putSuppressed(IDispatch* pattern, DISPID id, int32_t occurrence, bool on) {
  (void)callById(pattern, id, DISPATCH_PROPERTYPUT, {integer(occurrence), vbool(on)});
}

}  // namespace

namespace profile {
dispPtrT rectangularPatterns2d(IDispatch* profile) { return getObject(profile, ids.rectangularPatterns2d); }
dispPtrT circularPatterns2d(IDispatch* profile) { return getObject(profile, ids.circularPatterns2d); }
}  // namespace profile

namespace rectangularPatterns2d {
dispPtrT add(IDispatch* patterns, const rectangularPattern2dS& p) {
  // One VARIANT for an omitted argument, used for the last three of the fourteen. Arguments count
  // by position, so the fixed 0 before them has to stay.
  const _variant_t left = missing();
  return dispatchOf(
      callById(patterns, ids.add, DISPATCH_METHOD,
               {_variant_t(p.x), _variant_t(p.y), _variant_t(p.width), _variant_t(p.height),
                _variant_t(p.angle), integer(p.kind), integer(p.firstCount), integer(p.secondCount),
                _variant_t(p.firstSpacing), _variant_t(p.secondSpacing), integer(0), left, left, left}));
}
}  // namespace rectangularPatterns2d
namespace rectangularPattern2d {
std::vector<dispPtrT> definingObjects(IDispatch* pattern) {
  IDispatch* objects[4] = {nullptr, nullptr, nullptr, nullptr};
  // The references the call hands out are the caller's, also when it fails after some.
  struct heldS {
    // A reference to the array, not a copy, so that the destructor sees the slots as the call and
    // the loop below left them.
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
  // Each slot is emptied as its pointer moves into the vector, so held does not release it a
  // second time. The vector gets four entries; a slot the call left null becomes an empty pointer
  // at its own position.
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
dispPtrT add(IDispatch* patterns, const circularPattern2dS& p) {
  return dispatchOf(
      callById(patterns, ids.add, DISPATCH_METHOD,
               {_variant_t(p.centreX), _variant_t(p.centreY), _variant_t(p.firstX), _variant_t(p.firstY),
                integer(p.direction), integer(p.kind), integer(p.count), _variant_t(p.angle)}));
}
}  // namespace circularPatterns2d
namespace circularPattern2d {
dispPtrT definingObject(IDispatch* pattern) {
  // The one defining object is the call's return value, so the release guard of the rectangular
  // pattern's four out-arguments is not needed here.
  return dispatchOf(callById(pattern, ids.definingObject, DISPATCH_METHOD));
}
int32_t count(IDispatch* pattern) { return getLong(pattern, ids.count); }
void suppress(IDispatch* pattern, int32_t occurrence, bool on) {
  putSuppressed(pattern, ids.suppress, occurrence, on);
}
}  // namespace circularPattern2d

namespace model {
dispPtrT patterns(IDispatch* model) { return getObject(model, ids.patterns); }
}  // namespace model
namespace patterns {
dispPtrT add(IDispatch* patterns, int32_t count, const _variant_t& features, IDispatch* profile,
             int32_t kind) {
  // features goes on as it is, so the caller must already have packed it in the form the call
  // takes.
  return dispatchOf(callById(patterns, ids.add, DISPATCH_METHOD,
                             {integer(count), features, _variant_t(profile), integer(kind)}));
}
}  // namespace patterns
namespace pattern {
int32_t status(IDispatch* pattern) {
  // This property is read with one argument, marked as omitted, unlike the status of a face
  // removal, which is read with none.
  return static_cast<LONG>(callById(pattern, ids.status, DISPATCH_PROPERTYGET, {missing()}));
}
void remove(IDispatch* pattern) { (void)callById(pattern, ids.remove, DISPATCH_METHOD); }
}  // namespace pattern

}  // namespace secomtools
