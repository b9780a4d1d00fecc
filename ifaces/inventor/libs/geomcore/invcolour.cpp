// Render styles named after a colour (invcolour.h).
#include "inventor/invcolour.h"

#include <cmath>
#include <limits>

#include "inventor/invtools.h"

namespace ids = invcomtools;

namespace invcolour {

int32_t colourByte(double component) {
  if (!std::isfinite(component)) return 0;
  const double whole = std::trunc(component);
  // The range is tested after truncation and before the cast, because converting a double outside
  // the integer's range is undefined behaviour.
  if (whole < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      whole > static_cast<double>(std::numeric_limits<int32_t>::max()))
    return 0;
  // Going through unsigned makes the mask well defined for negative values: -1 gives 255.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(whole)) & 0xffu);
}

ids::dispPtrT renderStyleFor(IDispatch* partDocument, double red, double green, double blue) {
  const mzComStringC name = makeRgbText(red, green, blue);
  const ids::dispPtrT styles = ids::getObject(partDocument, renderStyles);
  if (!styles) _com_issue_error(E_POINTER);
  const _variant_t wanted(name.toBSTR());
  ids::dispPtrT style;
  // A lookup that raises is taken as "no such style" and leaves style empty, which leads on to the
  // creation below. The new style is added under the same text, so a later call for this colour
  // can find it.
  try {
    style = ids::dispatchOf(ids::callById(styles.get(), ids::collection::item, DISPATCH_METHOD, {wanted}));
  } catch (const _com_error&) {
  }
  if (style) return style;
  style = ids::dispatchOf(ids::callById(styles.get(), addRenderStyle, DISPATCH_METHOD, {wanted}));
  if (!style) _com_issue_error(E_POINTER);
  (void)ids::callById(
      style.get(), setDiffuseColor, DISPATCH_METHOD,
      {ids::integer(colourByte(red)), ids::integer(colourByte(green)), ids::integer(colourByte(blue))});
  return style;
}

}  // namespace invcolour
