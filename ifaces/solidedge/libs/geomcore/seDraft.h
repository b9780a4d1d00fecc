// The Solid Edge draft document: the active sheet, its size, its groups and the 2D element
// collections of a sheet or a group, whose Add answers the new element; an element's line style. Each class's
// members with the dispatch ids Solid Edge gives them, as one table beside them. A failing call raises
// _com_error, a null object _com_error(E_POINTER).
#pragma once

#include <cstdint>

#include "solidedge/seLateBound.h"

namespace secomtools {

namespace draft {
inline constexpr struct {
  DISPID sheetWidth = 11;
  DISPID sheetHeight = 13;
  DISPID add = 100;
  DISPID sheetSetup = 123;
  DISPID groups = 2049;
  DISPID activeSheet = 4198;
  // A group's element collections, at these ids instead of the sheet's (elementsE).
  DISPID groupLines = 8203;
  DISPID groupCircles = 8204;
  DISPID groupArcs = 8205;
  DISPID groupEllipses = 8206;
  DISPID groupEllipticalArcs = 8209;
  // An element's style, and the style's line style name.
  DISPID elementStyle = 1;
  DISPID lineStyleName = 10;
} ids{};
// Draft documents: the active sheet, its size, its groups and the 2D element collections of a
// sheet or a group, whose Add (100) answers the new element; an element's line style by name.
dispPtrT activeSheet(IDispatch* doc);
dispPtrT sheetSetup(IDispatch* sheet);
double sheetWidth(IDispatch* setup);
double sheetHeight(IDispatch* setup);
dispPtrT groups(IDispatch* sheet);
dispPtrT addGroup(IDispatch* groups, const _bstr_t& name);  // the name as a VARIANT
// The element collections with their ids on a sheet and in a group.
enum class elementsE : DISPID {
  lines = 4097,
  circles = 4098,
  arcs = 4099,
  ellipses = 4100,
  ellipticalArcs = 4106
};
// In a group at the group's ids (ids.groupLines, …).
dispPtrT elements(IDispatch* sheetOrGroup, elementsE kind, bool inGroup);
dispPtrT addLine(IDispatch* lines, double x1, double y1, double x2, double y2);
dispPtrT addCircle(IDispatch* circles, double x, double y, double radius);
dispPtrT addArc(IDispatch* arcs, double x1, double y1, double x2, double y2, double x3, double y3);
// The major axis as a vector from the centre; ratio minor / major; the integer 1 follows.
dispPtrT addEllipse(IDispatch* ellipses, double x, double y, double majorX, double majorY, double ratio);
// Angles in radians.
dispPtrT addEllipticalArc(IDispatch* arcs, double x, double y, double majorX, double majorY, double ratio,
                          double start, double end);
// The element's style (1) gets the line style name (10).
void setLineStyle(IDispatch* element, const _bstr_t& name);
}  // namespace draft

}  // namespace secomtools
