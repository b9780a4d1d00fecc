// Typed members the feature builders call.
#include "solidedge/seFeatureMembers.h"

#include "solidedge/seDocument.h"
#include "solidedge/seFaces.h"
#include "solidedge/seFeatures.h"
#include "solidedge/seModels.h"
#include "solidedge/sePartMembers.h"

namespace secomtools {

namespace holeDataCollection {
// Gives the feature builders typed calls for holes, threads, extrusions and revolutions, plus the
// arrays those calls take. A first feature is added through the models collection; on an existing
// model, the caller fetches one of its protrusion or cutout collections and calls addFinite on
// that. Both routes use the same two argument builders, callExtrusionAdd and callRevolutionAdd. A
// new feature or thread can then be asked for its status. Most failures surface as _com_error, but
// geometryType reports a failed read as 0.
dispPtrT addHoleData(IDispatch* collection, int32_t type, double diameter) {
  const _variant_t left = missing();
  // Type and diameter are followed by 17 optional arguments left out, 19 in all; to supply one of
  // them, replace the entry at its position.
  return dispatchOf(
      callById(collection, ids.addHoleData, DISPATCH_METHOD, {integer(type), _variant_t(diameter),
                                                              left,          left,
                                                              left,          left,
                                                              left,          left,
                                                              left,          left,
                                                              left,          left,
                                                              left,          left,
                                                              left,          left,
                                                              left,          left,
                                                              left,          left}));
}
}  // namespace holeDataCollection
namespace holeData {
_bstr_t description(IDispatch* data) {
  // The conversion to _bstr_t raises _com_error if the VARIANT cannot be turned into a string.
  return _bstr_t(callById(data, ids.description, DISPATCH_PROPERTYGET));
}
}  // namespace holeData
namespace model {
dispPtrT threads(IDispatch* model) { return getObject(model, ids.threads); }
}  // namespace model
namespace threads {
dispPtrT add(IDispatch* threads, IDispatch* holeData, int32_t kind, const _variant_t& faces,
             const _variant_t& faceKinds, const _variant_t& edges) {
  // faces, faceKinds and edges are passed on as they come, so the caller must already have packed
  // them as arrays; objectArray and integerArray below build such VARIANTs.
  return dispatchOf(callById(threads, ids.add, DISPATCH_METHOD,
                             {_variant_t(holeData), integer(kind), faces, faceKinds, edges, missing()}));
}
}  // namespace threads
namespace thread {
dispPtrT threadData(IDispatch* thread) { return getObject(thread, ids.threadData); }
int32_t status(IDispatch* thread) {
  // This property takes an argument, which is passed explicitly as left out.
  return static_cast<LONG>(callById(thread, ids.status, DISPATCH_PROPERTYGET, {missing()}));
}
void remove(IDispatch* thread) { (void)callById(thread, ids.remove, DISPATCH_METHOD); }
}  // namespace thread
namespace threadData {
void putText(IDispatch* data, const _bstr_t& text) {
  (void)callById(data, ids.text, DISPATCH_PROPERTYPUT, {_variant_t(text)});
}
}  // namespace threadData
namespace face {
dispPtrT geometry(IDispatch* face) { return getObject(face, ids.geometry); }
}  // namespace face
namespace edge {
dispPtrT geometry(IDispatch* edge) { return getObject(edge, ids.geometry); }
std::vector<double> paramsAtPoint(IDispatch* edge, const double (&point)[3]) {
  doubleArrayRefC in(point), out;
  (void)callById(edge, ids.paramsAtPoint, DISPATCH_METHOD, {integer(1), in.reference(), out.reference()});
  // The number of parameters is known only after the call, so the array is taken over whole and
  // measured with GetCount.
  CComSafeArray<double> answer;
  out.takeAnswer(answer);
  std::vector<double> params;
  // Indexes are offset by the array's lower bound, which need not be 0: with bound 1 and three
  // values, elements 1 to 3 are read.
  for (ULONG k = 0; k < answer.GetCount(); ++k) params.push_back(answer.GetAt(answer.GetLowerBound() + k));
  return params;
}
void pointAt(IDispatch* edge, double param, double (&point)[3]) {
  // Wrapped as a one-element array to match the count of 1 in the call; the answer is the three
  // coordinates of that one point.
  const double params[1] = {param};
  doubleArrayRefC in(params), out;
  (void)callById(edge, ids.pointAt, DISPATCH_METHOD, {integer(1), in.reference(), out.reference()});
  out.copyTo(point);
}
}  // namespace edge

_variant_t callExtrusionAdd(IDispatch* target, DISPID id, const featureProfilesS& profiles,
                            const featureExtentS& first, const featureExtentS& second) {
  long keyPointFlags = 1;
  // Passed by reference, so the VARIANT holds the address of keyPointFlags and is valid only while
  // this function runs. The same VARIANT serves both extents, and whatever the call stores there
  // is dropped on return.
  const _variant_t flags = byReference(VT_I4, &keyPointFlags);
  // Built once because they recur in both extents. i0 and i44 are integers while r0 is a double,
  // so i0 and r0 are not interchangeable although both hold zero.
  const _variant_t none = noObject(), i0 = integer(0), i44 = integer(44), r0(0.0);
  // clang-format off
  return callById(target, id, DISPATCH_METHOD,
                  {integer(profiles.count), byReference(VT_ARRAY | VT_DISPATCH, profiles.array),
                   integer(profiles.side),
                   integer(first.type), integer(first.side), _variant_t(first.extent), none, flags, none, i44, r0,
                   integer(first.treatment), integer(first.draftSide), _variant_t(first.draftAngle),
                   i0, i44, i44, r0, r0,
                   integer(second.type), integer(second.side), _variant_t(second.extent), none, flags, none, i44,
                   r0, integer(second.treatment), integer(second.draftSide), _variant_t(second.draftAngle),
                   i0, i44, i44, r0, r0});
  // clang-format on
}

_variant_t callRevolutionAdd(IDispatch* target, DISPID id, const featureProfilesS& profiles, IDispatch* axis,
                             const featureExtentS& first, const featureExtentS& second) {
  long keyPointFlags = 1;
  const _variant_t flags = byReference(VT_I4, &keyPointFlags);
  // The null object fills the key point slot of each extent. The axis, by contrast, comes from the
  // caller and sits between the profile array and the plane side.
  const _variant_t none = noObject();
  return callById(
      target, id, DISPATCH_METHOD,
      {integer(profiles.count), byReference(VT_ARRAY | VT_DISPATCH, profiles.array), _variant_t(axis),
       integer(profiles.side), integer(first.type), integer(first.side), _variant_t(first.extent), none,
       flags, integer(second.type), integer(second.side), _variant_t(second.extent), none, flags});
}

namespace models {
dispPtrT addFiniteExtrudedProtrusion(IDispatch* models, const featureProfilesS& profiles,
                                     const featureExtentS& first, const featureExtentS& second) {
  // The argument list is the one extrudedFeatures::addFinite sends; only the receiver and the id
  // differ.
  return dispatchOf(callExtrusionAdd(models, ids.addFiniteExtrudedProtrusion, profiles, first, second));
}
dispPtrT addFiniteRevolvedProtrusion(IDispatch* models, const featureProfilesS& profiles, IDispatch* axis,
                                     const featureExtentS& first, const featureExtentS& second) {
  return dispatchOf(
      callRevolutionAdd(models, ids.addFiniteRevolvedProtrusion, profiles, axis, first, second));
}
}  // namespace models
namespace model {
// The collection chosen here decides whether material is added or cut away, since addFinite uses
// one id for whichever collection it is given.
dispPtrT extrudedProtrusions(IDispatch* model) { return getObject(model, ids.extrudedProtrusions); }
dispPtrT revolvedProtrusions(IDispatch* model) { return getObject(model, ids.revolvedProtrusions); }
dispPtrT extrudedCutouts(IDispatch* model) { return getObject(model, ids.extrudedCutouts); }
dispPtrT revolvedCutouts(IDispatch* model) { return getObject(model, ids.revolvedCutouts); }
}  // namespace model
namespace extrudedFeatures {
dispPtrT addFinite(IDispatch* collection, const featureProfilesS& profiles, const featureExtentS& first,
                   const featureExtentS& second) {
  return dispatchOf(callExtrusionAdd(collection, ids.addFinite, profiles, first, second));
}
}  // namespace extrudedFeatures
namespace revolvedFeatures {
dispPtrT addFinite(IDispatch* collection, const featureProfilesS& profiles, IDispatch* axis,
                   const featureExtentS& first, const featureExtentS& second) {
  // An axis must be supplied here, unlike for the extruded addFinite, and both extents are angles
  // instead of depths.
  return dispatchOf(callRevolutionAdd(collection, ids.addFinite, profiles, axis, first, second));
}
}  // namespace revolvedFeatures
namespace feature {
int32_t status(IDispatch* feature) {
  return static_cast<LONG>(callById(feature, ids.status, DISPATCH_PROPERTYGET, {missing()}));
}
void getDimensions(IDispatch* feature, SAFEARRAY*& dimensions) {
  // The call needs somewhere to put its count, but callers do not get it and take the size from
  // the array itself. The array pointer is written straight into the caller's variable, so
  // releasing the array falls to the caller.
  long count = 0;
  (void)callById(feature, ids.getDimensions, DISPATCH_METHOD,
                 {byReference(VT_I4, &count), byReference(VT_ARRAY | VT_DISPATCH, &dimensions)});
}
}  // namespace feature

namespace document {
dispPtrT variables(IDispatch* doc) { return getObject(doc, ids.variables); }
}  // namespace document

int32_t geometryType(IDispatch* geometry) {
  long type = 0;
  // Read by name instead of by id, so one function serves geometry objects of different classes. A
  // non-zero result means the read failed; callers see 0 then and cannot tell it from a Type that
  // is really 0.
  if (dispatchCallC().getLongProperty(geometry, _bstr_t(u"Type"), type) != 0) return 0;
  return static_cast<int32_t>(type);
}

_variant_t objectArray(std::initializer_list<IDispatch*> objects) {
  // For objects the callback returns the interface pointer itself, not its address, which is the
  // convention SafeArrayPutElement has for VT_DISPATCH. An initializer_list has no operator[],
  // hence begin()[k].
  return arrayOf(VT_DISPATCH, static_cast<ULONG>(objects.size()),
                 [&](LONG k) { return static_cast<void*>(objects.begin()[k]); });
}
_variant_t objectArray(const std::vector<IDispatch*>& objects) {
  // k counts from 0 and indexes the vector directly, so the array keeps the caller's order.
  return arrayOf(VT_DISPATCH, static_cast<ULONG>(objects.size()),
                 [&](LONG k) { return static_cast<void*>(objects[k]); });
}
_variant_t integerArray(std::initializer_list<int32_t> values) {
  // Copied into LONG, the element type of VT_I4, because the callback hands out addresses of these
  // elements; held therefore has to stay alive and unchanged while arrayOf runs.
  std::vector<LONG> held(values.begin(), values.end());
  // Unlike in objectArray, each element is given by address: for {5, 7}, k = 1 yields a pointer to
  // the 7.
  return arrayOf(VT_I4, static_cast<ULONG>(held.size()),
                 [&](LONG k) { return static_cast<void*>(&held[k]); });
}

}  // namespace secomtools
