// The members of the Solid Edge draft class (seDraft.h).
#include "solidedge/seDraft.h"

#include "solidedge/seLink.h"

using namespace selink;

namespace secomtools {

namespace draft {
namespace {
// Draws on a Solid Edge draft by late-bound calls: from a document to its active sheet, from the
// sheet or a group to one collection per element type, and from there to new elements. The add
// functions share a single Add id, so the collection passed in decides what is created. Sheet size
// is read from the setup object, not from the sheet.
dispPtrT add(IDispatch* collection, std::initializer_list<_variant_t> arguments) {
  return dispatchOf(callById(collection, ids.add, DISPATCH_METHOD, arguments));
}
// A group's collections lie at these ids instead of the sheet's.
DISPID groupId(elementsE kind) {
  switch (kind) {
    case elementsE::lines:
      return ids.groupLines;
    case elementsE::circles:
      return ids.groupCircles;
    case elementsE::arcs:
      return ids.groupArcs;
    case elementsE::ellipses:
      return ids.groupEllipses;
    case elementsE::ellipticalArcs:
      return ids.groupEllipticalArcs;
  }
  // The switch covers every enumerator, so only a value cast into elementsE gets here.
  return 0;
}
}  // namespace

dispPtrT activeSheet(IDispatch* doc) { return getObject(doc, ids.activeSheet); }
dispPtrT sheetSetup(IDispatch* sheet) { return getObject(sheet, ids.sheetSetup); }
double sheetWidth(IDispatch* setup) { return getDouble(setup, ids.sheetWidth); }
double sheetHeight(IDispatch* setup) { return getDouble(setup, ids.sheetHeight); }
dispPtrT groups(IDispatch* sheet) { return getObject(sheet, ids.groups); }
dispPtrT addGroup(IDispatch* groups, const _bstr_t& name) { return add(groups, {_variant_t(name)}); }
dispPtrT elements(IDispatch* sheetOrGroup, elementsE kind, bool inGroup) {
  // The enumerator is itself the sheet's id. Group ids need the switch because they lie at no
  // fixed distance: lines go from 4097 to 8203, a step of 4106, but elliptical arcs from 4106 to
  // 8209, a step of 4103.
  return getObject(sheetOrGroup, inGroup ? groupId(kind) : static_cast<DISPID>(kind));
}
dispPtrT addLine(IDispatch* lines, double x1, double y1, double x2, double y2) {
  return add(lines, {_variant_t(x1), _variant_t(y1), _variant_t(x2), _variant_t(y2)});
}
dispPtrT addCircle(IDispatch* circles, double x, double y, double radius) {
  return add(circles, {_variant_t(x), _variant_t(y), _variant_t(radius)});
}
dispPtrT addArc(IDispatch* arcs, double x1, double y1, double x2, double y2, double x3, double y3) {
  return add(
      arcs, {_variant_t(x1), _variant_t(y1), _variant_t(x2), _variant_t(y2), _variant_t(x3), _variant_t(y3)});
}
dispPtrT addEllipse(IDispatch* ellipses, double x, double y, double majorX, double majorY, double ratio) {
  // A major vector of (0.03, 0) with ratio 0.5 gives half axes of 0.03 and 0.015.
  return add(ellipses, {_variant_t(x), _variant_t(y), _variant_t(majorX), _variant_t(majorY),
                        _variant_t(ratio), _variant_t(static_cast<long>(1))});
}
dispPtrT addEllipticalArc(IDispatch* arcs, double x, double y, double majorX, double majorY, double ratio,
                          double start, double end) {
  return add(arcs, {_variant_t(x), _variant_t(y), _variant_t(majorX), _variant_t(majorY), _variant_t(ratio),
                    _variant_t(static_cast<long>(1)), _variant_t(start), _variant_t(end)});
}
void setLineStyle(IDispatch* element, const _bstr_t& name) {
  // The name is written to the style object, not to the element, so the style has to be fetched
  // first.
  const dispPtrT style = getObject(element, ids.elementStyle);
  (void)callById(style.get(), ids.lineStyleName, DISPATCH_PROPERTYPUT, {_variant_t(name)});
}
}  // namespace draft

}  // namespace secomtools
