// Typed members that give faces of a part their colour.
#include "solidedge/seDocument.h"
#include "solidedge/seFaces.h"
#include "solidedge/secomtools.h"

namespace secomtools {

namespace document {
// Colours faces through late-bound calls. Styles come from the document's collection, where one
// can be looked up by index and name or added under a parent's name, which parentFaceStyle and
// faceStyle::name can supply. putColours then sets the style's colours, and face::putStyle assigns
// it to a face, for instance one found by facesByRay.
dispPtrT faceStyles(IDispatch* doc) {
  return dispatchOf(callById(doc, ids.faceStyles, DISPATCH_PROPERTYGET));
}
dispPtrT parentFaceStyle(IDispatch* doc) {
  dispPtrT style = dispatchOf(callById(doc, ids.parentFaceStyle, DISPATCH_METHOD, {integer(1)}));
  // The call can succeed and still answer no object; raising here spares callers a null check.
  if (!style) _com_issue_error(E_POINTER);
  return style;
}
}  // namespace document

namespace faceStyles {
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
  // The ids run in the listed order, and a call that raises ends the loop with the earlier
  // operations already made.
  for (const DISPID id : {1610678335, 1610678331, 1610678337, 1610678333})
    (void)callById(style, id, DISPATCH_METHOD, {vsingle(red), vsingle(green), vsingle(blue)});
}
}  // namespace faceStyle

namespace body {
dispPtrT facesByRay(IDispatch* body, const double (&point)[3], const double (&direction)[3]) {
  return dispatchOf(callById(body, ids.facesByRay, DISPATCH_METHOD,
                             {_variant_t(point[0]), _variant_t(point[1]), _variant_t(point[2]),
                              _variant_t(direction[0]), _variant_t(direction[1]), _variant_t(direction[2])}));
}
}  // namespace body

namespace face {
void putStyle(IDispatch* face, IDispatch* style) {
  (void)callById(face, ids.style, DISPATCH_PROPERTYPUT, {_variant_t(style)});
}
}  // namespace face

}  // namespace secomtools
