// Typed members the feature builders call: the hole data and threads put onto built features, and
// the faces and edges searched for them; with the ids Solid Edge gives them. A failing call raises
// _com_error, a null object _com_error(E_POINTER).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "solidedge/secomtools.h"

namespace secomtools {

namespace holeDataCollection {
// Hole data of the type and diameter, its eighteen optional arguments left out.
dispPtrT addHoleData(IDispatch* collection, int32_t type, double diameter);  // 10
}  // namespace holeDataCollection
namespace holeData {
_bstr_t description(IDispatch* data);  // 25
}  // namespace holeData
namespace model {
dispPtrT threads(IDispatch* model);  // 54
}  // namespace model
namespace threads {
// The faces, one integer for each face and the edges as arrays in VARIANTs; the optional sixth
// argument left out.
dispPtrT add(IDispatch* threads, IDispatch* holeData, int32_t kind, const _variant_t& faces,
             const _variant_t& faceKinds, const _variant_t& edges);  // 11
}  // namespace threads
namespace thread {
dispPtrT threadData(IDispatch* thread);  // 16412
int32_t status(IDispatch* thread);       // 16411, its optional argument left out
void remove(IDispatch* thread);          // 16404, "Delete"
}  // namespace thread
namespace threadData {
void putText(IDispatch* data, const _bstr_t& text);  // 39
}  // namespace threadData
namespace face {
dispPtrT geometry(IDispatch* face);  // 39
}  // namespace face
namespace edge {
dispPtrT geometry(IDispatch* edge);  // 76
// Every parameter the edge answers for the one point.
std::vector<double> paramsAtPoint(IDispatch* edge, const double (&point)[3]);  // 270, one point
void pointAt(IDispatch* edge, double param, double (&point)[3]);               // 273, one parameter
}  // namespace edge

// One extent of an extrusion or a revolution as the feature adds take it: 44 stands for none.
struct featureExtentS {
  int32_t type = 44;        // 13 finite
  int32_t side = 44;        // 1 or 2
  double extent = 0.0;      // a depth, or an angle in radians
  int32_t treatment = 44;   // 173 a draft (extrusions only)
  int32_t draftSide = 44;   // 4 or 5
  double draftAngle = 0.0;  // radians
};
// The profiles of a feature add: count and the array of them, lent by reference.
struct featureProfilesS {
  int32_t count = 0;
  SAFEARRAY** array = nullptr;
  int32_t side = 1;  // the profile-plane side
};

namespace models {
// A new model whose first feature is the extruded protrusion (the 35 arguments, below).
dispPtrT addFiniteExtrudedProtrusion(IDispatch* models, const featureProfilesS& profiles,
                                     const featureExtentS& first, const featureExtentS& second);  // 254
// A new model whose first feature is the revolved protrusion about axis (the 14 arguments, below).
dispPtrT addFiniteRevolvedProtrusion(IDispatch* models, const featureProfilesS& profiles, IDispatch* axis,
                                     const featureExtentS& first, const featureExtentS& second);  // 255
}  // namespace models
namespace model {
dispPtrT extrudedProtrusions(IDispatch* model);  // 8
dispPtrT revolvedProtrusions(IDispatch* model);  // 9
dispPtrT extrudedCutouts(IDispatch* model);      // 10
dispPtrT revolvedCutouts(IDispatch* model);      // 11
}  // namespace model
// The extrusion adds of the protrusion and cutout collections, and the revolution adds, with the
// arguments of the model adds.
namespace extrudedFeatures {
dispPtrT addFinite(IDispatch* collection, const featureProfilesS& profiles, const featureExtentS& first,
                   const featureExtentS& second);  // 20
}  // namespace extrudedFeatures
namespace revolvedFeatures {
dispPtrT addFinite(IDispatch* collection, const featureProfilesS& profiles, IDispatch* axis,
                   const featureExtentS& first, const featureExtentS& second);  // 14
}  // namespace revolvedFeatures
namespace feature {
int32_t status(IDispatch* feature);  // 4123, its optional argument left out
// The dimensions into the array (made by the call; the caller destroys it).
void getDimensions(IDispatch* feature, SAFEARRAY*& dimensions);  // 4128, count and array by reference
}  // namespace feature

namespace document {
dispPtrT variables(IDispatch* doc);  // 8193
}  // namespace document

// The 35 arguments of an extrusion add: the profiles (count, array by reference, plane side); per
// extent its type, side, depth, key point (none), key-point flags (by reference to an integer
// holding 1), face (none), offset side 44, offset 0.0, treatment, draft side, draft angle, 0, 44,
// 44, 0.0, 0.0.
_variant_t callExtrusionAdd(IDispatch* target, DISPID id, const featureProfilesS& profiles,
                            const featureExtentS& first, const featureExtentS& second);
// The 14 arguments of a revolution add: the profiles' count and array, the axis, the plane side,
// then per extent its type, side, angle, key point (none) and key-point flags (as above).
_variant_t callRevolutionAdd(IDispatch* target, DISPID id, const featureProfilesS& profiles, IDispatch* axis,
                             const featureExtentS& first, const featureExtentS& second);

// The "Type" of a face's surface or an edge's curve, read by name; 0 when it cannot be read.
int32_t geometryType(IDispatch* geometry);

// A VARIANT that owns a new one-dimensional array of the type, element k taken from place(k) (for
// VT_DISPATCH the object itself, which the array adds a reference to; for VT_VARIANT a VARIANT,
// which the array copies).
template <class PlaceOf>
_variant_t arrayOf(VARTYPE type, ULONG count, PlaceOf place) {
  SAFEARRAY* array = SafeArrayCreateVector(type, 0, count);
  if (!array) _com_issue_error(E_OUTOFMEMORY);
  for (LONG index = 0; index < static_cast<LONG>(count); ++index) {
    const HRESULT status = SafeArrayPutElement(array, &index, place(index));
    if (FAILED(status)) {
      (void)SafeArrayDestroy(array);
      _com_issue_error(status);
    }
  }
  _variant_t result;
  result.vt = static_cast<VARTYPE>(VT_ARRAY | type);
  result.parray = array;
  return result;
}
// A VARIANT holding a new one-dimensional array of the objects (VT_DISPATCH), or of the integers
// (VT_I4); each object with a reference of the array's own.
_variant_t objectArray(std::initializer_list<IDispatch*> objects);
_variant_t objectArray(const std::vector<IDispatch*>& objects);
_variant_t integerArray(std::initializer_list<int32_t> values);

}  // namespace secomtools
