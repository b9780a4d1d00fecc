// Render styles named after a colour, shared by the part colour and the face colours: the style of
// the part document named "RGB(r,g,b)" (makeRgbText), else a new one of that name coloured with the
// colour's bytes. Colours are three doubles from 0 to 255.
#pragma once

#include <cstdint>

#include "inventor/invcomtools.h"

namespace invcolour {

// The byte Inventor takes for a colour component: truncated towards zero and reduced to its low
// 8 bits (306 gives 50); a component that is not finite or lies beyond the 32-bit integers gives
// 0 (converting it as it is would be undefined).
int32_t colourByte(double component);

// The document's render style named after the colour; when its render styles have none of that
// name (a failing lookup counts as none), a new style of that name with the colour's bytes. A
// found style is used unchanged. Failures of the other calls raise _com_error.
invcomtools::dispPtrT renderStyleFor(IDispatch* partDocument, double red, double green, double blue);

// Members of the render styles (the stand-in's ids, MEMBERS.md "Parts").
inline constexpr DISPID renderStyles = 90240;
inline constexpr DISPID addRenderStyle = 90241;
inline constexpr DISPID setDiffuseColor = 90243;

}  // namespace invcolour
