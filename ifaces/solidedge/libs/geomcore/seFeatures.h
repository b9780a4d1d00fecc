// The Solid Edge features of a model: the extruded, revolved and swept feature collections' adds,
// one feature, face features, pattern features, threads and their hole data. Each class's members with the
// dispatch ids Solid Edge gives them, as one table beside them. A failing call raises _com_error, a null
// object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seLateBound.h"

namespace secomtools {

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

// The profiles of a sweep as its adds take them: the number of sketches and three VARIANTs, each
// holding an array: the profiles (VT_DISPATCH), one curve type for each profile (VT_I4) and one
// start point for each sketch (VT_VARIANT, each an array of two doubles).
struct sweepProfilesS {
  int32_t sketches;
  const _variant_t& profiles;
  const _variant_t& curveTypes;
  const _variant_t& startPoints;
};

namespace feature {
inline constexpr struct {
  DISPID faceFeatures = 17;
  DISPID status = 4123;
  DISPID getDimensions = 4128;
} ids{};
dispPtrT faceFeatures(IDispatch* feature);
int32_t status(IDispatch* feature);  // its optional argument left out
// The dimensions into the array (made by the call; the caller destroys it).
void getDimensions(IDispatch* feature, SAFEARRAY*& dimensions);  // count and array by reference
}  // namespace feature

namespace faceFeatures {
inline constexpr struct { DISPID addFromFaces = 230; } ids{};
// Faces and distances as arrays of VARIANTs.
dispPtrT addFromFaces(IDispatch* faceFeatures, IDispatch* plane, int32_t count, const _variant_t& faces,
                      const _variant_t& distances, int32_t side);
}  // namespace faceFeatures

namespace holeData {
inline constexpr struct { DISPID description = 25; } ids{};
void putInteger(IDispatch* data, DISPID id, int32_t value);
void putDouble(IDispatch* data, DISPID id, double value);
void putText(IDispatch* data, DISPID id, const _bstr_t& value);
_bstr_t description(IDispatch* data);
}  // namespace holeData

namespace holeDataCollection {
inline constexpr struct { DISPID addHoleData = 10; } ids{};
// Hole data of the type and diameter, its eighteen optional arguments left out.
dispPtrT addHoleData(IDispatch* collection, int32_t type, double diameter);
}  // namespace holeDataCollection

namespace threads {
inline constexpr struct { DISPID add = 11; } ids{};
// The faces, one integer for each face and the edges as arrays in VARIANTs; the optional sixth
// argument left out.
dispPtrT add(IDispatch* threads, IDispatch* holeData, int32_t kind, const _variant_t& faces,
             const _variant_t& faceKinds, const _variant_t& edges);
}  // namespace threads

namespace thread {
inline constexpr struct {
  DISPID remove = 16404;
  DISPID status = 16411;
  DISPID threadData = 16412;
} ids{};
dispPtrT threadData(IDispatch* thread);
int32_t status(IDispatch* thread);  // its optional argument left out
void remove(IDispatch* thread);     // "Delete"
}  // namespace thread

namespace threadData {
inline constexpr struct { DISPID text = 39; } ids{};
void putText(IDispatch* data, const _bstr_t& text);
}  // namespace threadData

namespace extrudedFeatures {
inline constexpr struct { DISPID addFinite = 20; } ids{};
// The extrusion adds of the protrusion and cutout collections, and the revolution adds, with the
// arguments of the model adds.
dispPtrT addFinite(IDispatch* collection, const featureProfilesS& profiles, const featureExtentS& first,
                   const featureExtentS& second);
}  // namespace extrudedFeatures

namespace revolvedFeatures {
inline constexpr struct { DISPID addFinite = 14; } ids{};
dispPtrT addFinite(IDispatch* collection, const featureProfilesS& profiles, IDispatch* axis,
                   const featureExtentS& first, const featureExtentS& second);
}  // namespace revolvedFeatures

namespace patterns {
inline constexpr struct { DISPID add = 2; } ids{};
// A pattern of the features (a VARIANT holding their array) along the profile, of the kind.
dispPtrT add(IDispatch* patterns, int32_t count, const _variant_t& features, IDispatch* profile,
             int32_t kind);
}  // namespace patterns

namespace pattern {
inline constexpr struct {
  DISPID status = 13;
  DISPID remove = 16;
} ids{};
int32_t status(IDispatch* pattern);  // its optional argument left out
void remove(IDispatch* pattern);     // "Delete"
}  // namespace pattern

namespace sweptFeatures {
inline constexpr struct { DISPID add = 12; } ids{};
// The add of the swept protrusion and cutout collections, with the arguments of the model's add.
dispPtrT add(IDispatch* collection, const sweepProfilesS& profiles);
}  // namespace sweptFeatures

}  // namespace secomtools
