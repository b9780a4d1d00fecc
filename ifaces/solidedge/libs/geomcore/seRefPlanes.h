// The Solid Edge reference planes of a document, one reference plane, and the counted reference
// geometry (planes and coordinate systems alike). Each class's members with the dispatch ids
// Solid Edge gives them, as one table beside them. A failing call raises _com_error, a null
// object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seLateBound.h"

namespace secomtools {

namespace refPlanes {
inline constexpr struct {
  DISPID addParallelByDistance = 101;
  DISPID addNormalToCurve = 104;
} ids{};
// The five arguments given and a missing sixth.
dispPtrT addNormalToCurve(IDispatch* planes, IDispatch* curve, int32_t end, IDispatch* system,
                          int32_t orientation, const _variant_t& pivot);
// The plane (or planar face) moved by distance on side (2 along its normal, 1 against it); of the
// four optional arguments only the third is given.
dispPtrT addParallelByDistance(IDispatch* planes, IDispatch* plane, double distance, int32_t side,
                               int32_t third);
}  // namespace refPlanes

namespace referenceGeometry {
inline constexpr struct {
  DISPID item = 0;
  DISPID count = 5;
} ids{};
// The reference planes and the coordinate systems alike: Count 5 and Item 0 (index from 1).
int32_t count(IDispatch* items);
dispPtrT item(IDispatch* items, int32_t index);
}  // namespace referenceGeometry

namespace refPlane {
inline constexpr struct {
  DISPID normal = 5;
  DISPID rootPoint = 6;
  DISPID visible = 9;
} ids{};
void putVisible(IDispatch* plane, bool visible);
void normal(IDispatch* plane, double (&normal)[3]);
void rootPoint(IDispatch* plane, double (&point)[3]);
}  // namespace refPlane

}  // namespace secomtools
