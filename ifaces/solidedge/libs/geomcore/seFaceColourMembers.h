// Typed members that give faces of a part their colour, with the ids Solid Edge gives them: the
// document's face styles and the parent style new ones derive from, a style's name and colour
// operations, the faces a ray meets on a body and a face's style. A failing call raises
// _com_error, a null object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/secomtools.h"

namespace secomtools {

namespace document {
dispPtrT faceStyles(IDispatch* doc);  // 24711
// The style new face styles derive from: 24708 with the integer 1; a document that answers none
// raises E_POINTER.
dispPtrT parentFaceStyle(IDispatch* doc);  // 24708
}  // namespace document
// Count 3, Item 0 (index from 1), Add 6.
namespace faceStyles {
int32_t count(IDispatch* styles);
dispPtrT item(IDispatch* styles, int32_t index);
// A new style of that name derived from the style named parent; may answer none.
dispPtrT add(IDispatch* styles, const _bstr_t& name, const _bstr_t& parent);
}  // namespace faceStyles
namespace faceStyle {
_bstr_t name(IDispatch* style);  // 1
// The four colour operations 1610678335, 1610678331, 1610678337 and 1610678333, in this order,
// each with red, green and blue as single-precision floats.
void putColours(IDispatch* style, float red, float green, float blue);
}  // namespace faceStyle
// The model's body (49) is in sePartMembers.h.
namespace body {
// The faces the ray from the point along the direction meets (six doubles).
dispPtrT facesByRay(IDispatch* body, const double (&point)[3], const double (&direction)[3]);  // 68
}  // namespace body
namespace face {
void putStyle(IDispatch* face, IDispatch* style);  // 605
}  // namespace face

}  // namespace secomtools
