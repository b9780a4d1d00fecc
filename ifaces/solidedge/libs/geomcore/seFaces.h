// The Solid Edge bodies, faces and edges of a model, and the face styles that colour them. Each class's
// members with the dispatch ids Solid Edge gives them, as one table beside them. A failing call raises
// _com_error, a null object _com_error(E_POINTER).
#pragma once

#include <cstdint>
#include <vector>

#include "solidedge/seLateBound.h"

namespace secomtools {

namespace faces {
inline constexpr struct {
  DISPID item = 0;
  DISPID count = 23;
} ids{};
int32_t count(IDispatch* faces);
dispPtrT item(IDispatch* faces, int32_t index);  // index from 1
}  // namespace faces

namespace faceStyles {
inline constexpr struct {
  DISPID item = 0;
  DISPID count = 3;
  DISPID add = 6;
} ids{};
// Count 3, Item 0 (index from 1), Add 6.
int32_t count(IDispatch* styles);
dispPtrT item(IDispatch* styles, int32_t index);
// A new style of that name derived from the style named parent; may answer none.
dispPtrT add(IDispatch* styles, const _bstr_t& name, const _bstr_t& parent);
}  // namespace faceStyles

namespace faceStyle {
inline constexpr struct {
  DISPID name = 1;
  // The four colour operations, in the order putColours calls them.
  DISPID colour6001003F = 1610678335;
  DISPID colour6001003B = 1610678331;
  DISPID colour60010041 = 1610678337;
  DISPID colour6001003D = 1610678333;
} ids{};
_bstr_t name(IDispatch* style);
// The four colour operations (ids.colour…), in this order, each with red, green and blue as
// single-precision floats.
void putColours(IDispatch* style, float red, float green, float blue);
}  // namespace faceStyle

namespace body {
inline constexpr struct {
  DISPID faces = 53;
  DISPID volume = 59;
  DISPID facesByRay = 68;
} ids{};
// The faces the ray from the point along the direction meets (six doubles).
dispPtrT facesByRay(IDispatch* body, const double (&point)[3], const double (&direction)[3]);
double volume(IDispatch* body);
dispPtrT faces(IDispatch* body, int32_t kind);
}  // namespace body

namespace face {
inline constexpr struct {
  DISPID geometry = 39;
  DISPID normalAt = 229;
  DISPID paramRange = 232;
  DISPID pointAt = 233;
  DISPID paramAtPoint = 234;
  DISPID style = 605;
} ids{};
void putStyle(IDispatch* face, IDispatch* style);
dispPtrT geometry(IDispatch* face);
// Minimum and maximum parameter pairs.
void paramRange(IDispatch* face, double (&min)[2], double (&max)[2]);
void paramAtPoint(IDispatch* face, const double (&point)[3], double (&param)[2]);  // one point
void normalAt(IDispatch* face, const double (&param)[2], double (&normal)[3]);     // one pair
void pointAt(IDispatch* face, const double (&param)[2], double (&point)[3]);       // one pair
}  // namespace face

namespace edge {
inline constexpr struct {
  DISPID geometry = 76;
  DISPID paramsAtPoint = 270;
  DISPID pointAt = 273;
} ids{};
dispPtrT geometry(IDispatch* edge);
// Every parameter the edge answers for the one point.
std::vector<double> paramsAtPoint(IDispatch* edge, const double (&point)[3]);  // one point
void pointAt(IDispatch* edge, double param, double (&point)[3]);               // one parameter
}  // namespace edge

}  // namespace secomtools
