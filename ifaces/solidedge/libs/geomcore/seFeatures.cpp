// The members of the Solid Edge feature classes (seFeatures.h).
#include "solidedge/seFeatures.h"

#include "solidedge/seCallArguments.h"
#include "solidedge/seFeatureAdds.h"
#include "solidedge/seLink.h"

using namespace selink;

namespace secomtools {

namespace holeDataCollection {
// Late-bound calls on Solid Edge feature objects. A wrapper takes its dispatch id from the ids
// table of its own namespace, lists its arguments first to last and hands them to callById or, for
// the long extrusion, revolution and sweep lists, to a shared call helper. The VARIANT that comes
// back becomes an object pointer through dispatchOf, an integer by conversion, or is dropped. The
// put functions of holeData are the exception: their caller supplies the id. No state is kept
// between calls, so order matters only to the Solid Edge objects themselves.
dispPtrT addHoleData(IDispatch* collection, int32_t type, double diameter) {
  // One missing-argument VARIANT stands in all eighteen optional places. With type and diameter
  // that makes twenty arguments, and the positions must stay complete because they are matched by
  // place, not by name.
  const _variant_t left = missing();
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
  return _bstr_t(callById(data, ids.description, DISPATCH_PROPERTYGET));
}

// The id comes from the caller, so one function serves every integer property;
// fillHoleDataFromThread passes the id stored in each threadWriteS.
void putInteger(IDispatch* data, DISPID id, int32_t value) {
  (void)callById(data, id, DISPATCH_PROPERTYPUT, {integer(value)});
}
void putDouble(IDispatch* data, DISPID id, double value) {
  (void)callById(data, id, DISPATCH_PROPERTYPUT, {_variant_t(value)});
}
void putText(IDispatch* data, DISPID id, const _bstr_t& value) {
  (void)callById(data, id, DISPATCH_PROPERTYPUT, {_variant_t(value)});
}
}  // namespace holeData

namespace threads {
dispPtrT add(IDispatch* threads, IDispatch* holeData, int32_t kind, const _variant_t& faces,
             const _variant_t& faceKinds, const _variant_t& edges) {
  // faces, faceKinds and edges are already arrays inside VARIANTs and go through unchanged. The
  // last place is filled with a missing argument, not dropped, to keep the list at six.
  return dispatchOf(callById(threads, ids.add, DISPATCH_METHOD,
                             {_variant_t(holeData), integer(kind), faces, faceKinds, edges, missing()}));
}
}  // namespace threads

namespace thread {
dispPtrT threadData(IDispatch* thread) { return getObject(thread, ids.threadData); }
int32_t status(IDispatch* thread) {
  // The cast runs the conversion of _variant_t to long, which raises _com_error when the returned
  // value cannot be converted.
  return static_cast<LONG>(callById(thread, ids.status, DISPATCH_PROPERTYGET, {missing()}));
}
// Deletes the thread in the document only; the caller's pointer keeps its reference and must still
// be released.
void remove(IDispatch* thread) { (void)callById(thread, ids.remove, DISPATCH_METHOD); }
}  // namespace thread

namespace threadData {
void putText(IDispatch* data, const _bstr_t& text) {
  (void)callById(data, ids.text, DISPATCH_PROPERTYPUT, {_variant_t(text)});
}
}  // namespace threadData

namespace extrudedFeatures {
dispPtrT addFinite(IDispatch* collection, const featureProfilesS& profiles, const featureExtentS& first,
                   const featureExtentS& second) {
  // The same id serves protrusion and cutout collections, so the collection passed in decides
  // whether material is added or removed.
  return dispatchOf(callExtrusionAdd(collection, ids.addFinite, profiles, first, second));
}
}  // namespace extrudedFeatures

namespace revolvedFeatures {
dispPtrT addFinite(IDispatch* collection, const featureProfilesS& profiles, IDispatch* axis,
                   const featureExtentS& first, const featureExtentS& second) {
  return dispatchOf(callRevolutionAdd(collection, ids.addFinite, profiles, axis, first, second));
}
}  // namespace revolvedFeatures

namespace feature {
int32_t status(IDispatch* feature) {
  return static_cast<LONG>(callById(feature, ids.status, DISPATCH_PROPERTYGET, {missing()}));
}
void getDimensions(IDispatch* feature, SAFEARRAY*& dimensions) {
  // The call writes through a pointer to this local, so it must live until callById returns. The
  // count is then dropped, as the array carries its own bounds.
  long count = 0;
  (void)callById(feature, ids.getDimensions, DISPATCH_METHOD,
                 {byReference(VT_I4, &count), byReference(VT_ARRAY | VT_DISPATCH, &dimensions)});
}

dispPtrT faceFeatures(IDispatch* feature) { return getObject(feature, ids.faceFeatures); }
}  // namespace feature

namespace patterns {
dispPtrT add(IDispatch* patterns, int32_t count, const _variant_t& features, IDispatch* profile,
             int32_t kind) {
  // The pattern features travel as one VARIANT array, while the profile is wrapped as a single
  // object.
  return dispatchOf(callById(patterns, ids.add, DISPATCH_METHOD,
                             {integer(count), features, _variant_t(profile), integer(kind)}));
}
}  // namespace patterns

namespace pattern {
int32_t status(IDispatch* pattern) {
  // Status is read as a property with one argument, so the optional one is passed explicitly as
  // missing.
  return static_cast<LONG>(callById(pattern, ids.status, DISPATCH_PROPERTYGET, {missing()}));
}
void remove(IDispatch* pattern) { (void)callById(pattern, ids.remove, DISPATCH_METHOD); }
}  // namespace pattern

namespace sweptFeatures {
dispPtrT add(IDispatch* collection, const sweepProfilesS& profiles) {
  // profiles holds references to the caller's VARIANTs, not copies, so those must outlive this
  // call.
  return dispatchOf(callSweepAdd(collection, ids.add, profiles));
}
}  // namespace sweptFeatures

namespace faceFeatures {
dispPtrT addFromFaces(IDispatch* faceFeatures, IDispatch* plane, int32_t count, const _variant_t& faces,
                      const _variant_t& distances, int32_t side) {
  // One count is passed for both arrays, so faces and distances have to be of the same length.
  return dispatchOf(callById(faceFeatures, ids.addFromFaces, DISPATCH_METHOD,
                             {_variant_t(plane), integer(count), faces, distances, integer(side)}));
}
}  // namespace faceFeatures

}  // namespace secomtools
