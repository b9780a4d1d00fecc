// The members of the Solid Edge body, face, edge and face-style classes (seFaces.h).
#include "solidedge/seFaces.h"

#include <vector>

#include "solidedge/seCallArguments.h"

using namespace selink;

namespace secomtools {

namespace faceStyles {
// Reads geometry from bodies, faces and edges and assigns face styles, all by dispatch id. Scalars
// and objects come straight from the call's result, while points, normals and parameters travel as
// arrays of doubles passed by reference and are copied out afterwards. On a face, paramAtPoint
// turns a point into the parameter pair that normalAt and pointAt take; edges work likewise with
// single parameters.
int32_t count(IDispatch* styles) {
  return static_cast<LONG>(callById(styles, ids.count, DISPATCH_PROPERTYGET));
}
dispPtrT item(IDispatch* styles, int32_t index) {
  return dispatchOf(callById(styles, ids.item, DISPATCH_METHOD, {integer(index)}));
}
dispPtrT add(IDispatch* styles, const _bstr_t& name, const _bstr_t& parent) {
  return dispatchOf(callById(styles, ids.add, DISPATCH_METHOD, {_variant_t(name), _variant_t(parent)}));
}
}  // namespace faceStyles

namespace faceStyle {
_bstr_t name(IDispatch* style) {
  return static_cast<_bstr_t>(callById(style, ids.name, DISPATCH_PROPERTYGET));
}
void putColours(IDispatch* style, float red, float green, float blue) {
  // The field names carry the ids in hexadecimal: 0x6001003F is 1610678335. An operation that
  // raises keeps the later ones from being called.
  for (const DISPID id : {ids.colour6001003F, ids.colour6001003B, ids.colour60010041, ids.colour6001003D})
    (void)callById(style, id, DISPATCH_METHOD, {vsingle(red), vsingle(green), vsingle(blue)});
}
}  // namespace faceStyle

namespace body {
dispPtrT facesByRay(IDispatch* body, const double (&point)[3], const double (&direction)[3]) {
  return dispatchOf(callById(body, ids.facesByRay, DISPATCH_METHOD,
                             {_variant_t(point[0]), _variant_t(point[1]), _variant_t(point[2]),
                              _variant_t(direction[0]), _variant_t(direction[1]), _variant_t(direction[2])}));
}

double volume(IDispatch* body) {
  return static_cast<double>(callById(body, ids.volume, DISPATCH_PROPERTYGET));
}

dispPtrT faces(IDispatch* body, int32_t kind) {
  return dispatchOf(callById(body, ids.faces, DISPATCH_PROPERTYGET, {integer(kind)}));
}
}  // namespace body

namespace face {
void putStyle(IDispatch* face, IDispatch* style) {
  (void)callById(face, ids.style, DISPATCH_PROPERTYPUT, {_variant_t(style)});
}

dispPtrT geometry(IDispatch* face) { return getObject(face, ids.geometry); }

void paramRange(IDispatch* face, double (&min)[2], double (&max)[2]) {
  // These arrays carry no input; the call fills them through the references, so they must live
  // until copyTo has read them.
  doubleArrayRefC low, high;
  (void)callById(face, ids.paramRange, DISPATCH_METHOD, {low.reference(), high.reference()});
  low.copyTo(min);
  high.copyTo(max);
}
void paramAtPoint(IDispatch* face, const double (&point)[3], double (&param)[2]) {
  // The three coordinates go in as one flat array, and integer(1) tells the call that they make up
  // one point.
  doubleArrayRefC in(point), out;
  (void)callById(face, ids.paramAtPoint, DISPATCH_METHOD, {integer(1), in.reference(), out.reference()});
  out.copyTo(param);
}
void normalAt(IDispatch* face, const double (&param)[2], double (&normal)[3]) {
  doubleArrayRefC in(param), out;
  (void)callById(face, ids.normalAt, DISPATCH_METHOD, {integer(1), in.reference(), out.reference()});
  out.copyTo(normal);
}
void pointAt(IDispatch* face, const double (&param)[2], double (&point)[3]) {
  // The reverse of paramAtPoint: one parameter pair goes in and three coordinates come back.
  doubleArrayRefC in(param), out;
  (void)callById(face, ids.pointAt, DISPATCH_METHOD, {integer(1), in.reference(), out.reference()});
  out.copyTo(point);
}
}  // namespace face

namespace edge {
dispPtrT geometry(IDispatch* edge) { return getObject(edge, ids.geometry); }
std::vector<double> paramsAtPoint(IDispatch* edge, const double (&point)[3]) {
  doubleArrayRefC in(point), out;
  (void)callById(edge, ids.paramsAtPoint, DISPATCH_METHOD, {integer(1), in.reference(), out.reference()});
  CComSafeArray<double> answer;
  // One point can give several parameters, so the answer is taken as an array of its own length
  // instead of being copied into a fixed one.
  out.takeAnswer(answer);
  std::vector<double> params;
  // A SAFEARRAY counts from its own lower bound: with bound 1 and two values, k = 0 and 1 read
  // elements 1 and 2.
  for (ULONG k = 0; k < answer.GetCount(); ++k) params.push_back(answer.GetAt(answer.GetLowerBound() + k));
  return params;
}
void pointAt(IDispatch* edge, double param, double (&point)[3]) {
  // The call takes an array of parameters, so a single one is wrapped: 0.25 goes in as {0.25} with
  // a count of 1.
  const double params[1] = {param};
  doubleArrayRefC in(params), out;
  (void)callById(edge, ids.pointAt, DISPATCH_METHOD, {integer(1), in.reference(), out.reference()});
  out.copyTo(point);
}
}  // namespace edge

namespace faces {
int32_t count(IDispatch* faces) { return getLong(faces, ids.count); }
dispPtrT item(IDispatch* faces, int32_t index) {
  return dispatchOf(callById(faces, ids.item, DISPATCH_METHOD, {integer(index)}));
}
}  // namespace faces

}  // namespace secomtools
