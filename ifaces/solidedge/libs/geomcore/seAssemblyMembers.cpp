// Typed members that build an assembly document.

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "solidedge/seDocument.h"
#include "solidedge/seOccurrences.h"
#include "solidedge/secomtools.h"

namespace secomtools {

namespace {

constexpr IID IID_AssemblyDocument6{
    0x98CCDF9C, 0x213B, 0x11D4, {0xB6, 0x4C, 0x00, 0xC0, 0x4F, 0x79, 0xB2, 0xBF}};
constexpr IID IID_AssemblyDocument10{
    0x213A04B0, 0x815B, 0x4ADE, {0x97, 0xD6, 0x85, 0x9B, 0xDA, 0x68, 0x34, 0x13}};

dispPtrT property(IDispatch* object, DISPID id) {
  return dispatchOf(callById(object, id, DISPATCH_PROPERTYGET));
}

void putBoolean(IDispatch* object, DISPID id, bool value) {
  (void)callById(object, id, DISPATCH_PROPERTYPUT, {vbool(value)});
}

}  // namespace

namespace assemblyDocument {
dispPtrT occurrences(IDispatch* doc) { return property(doc, ids.occurrences); }
dispPtrT refPlanes(IDispatch* doc) { return property(doc, ids.refPlanes); }
void operation24613(IDispatch* doc) { (void)callById(doc, ids.operation24613, DISPATCH_METHOD); }
void operation24614(IDispatch* doc) { (void)callById(doc, ids.operation24614, DISPATCH_METHOD); }
// Kind 3 closes the document itself, not its assembly interface.
void closeOfKind(IDispatch* doc) {
  // The type is read once and serves both the test and the choice of interface. Type 6, for
  // example, takes the else branch and closes through IID_AssemblyDocument6. The pointer from
  // assemblyOfKind is a temporary that lives until the end of that statement, so the interface
  // stays referenced while close runs.
  const int32_t kind = getDispatchType(doc);
  if (kind == 3)
    document::close(doc);
  else
    document::close(document::assemblyOfKind(doc, kind).get());
}
}  // namespace assemblyDocument

namespace document {
// Every kind other than 3 and 6 ends at IID_AssemblyDocument10, so an unexpected number is not
// rejected here. closeOfKind handles 3 itself and does not come here with it.
dispPtrT assemblyOfKind(IDispatch* doc, int32_t kind) {
  return asInterface(doc, kind == 3   ? assemblyDocumentIid
                          : kind == 6 ? IID_AssemblyDocument6
                                      : IID_AssemblyDocument10);
}
}  // namespace document

namespace occurrences {
dispPtrT addWithMatrix(IDispatch* occurrences, const _bstr_t& file, const matrixC4x4<double>& placement) {
  // The call is given the address of this variant, so it has to be a local that outlives the call.
  const _variant_t name(file);
  return callWithPlacement(occurrences, ids.addWithMatrix, &name, placement);
}
}  // namespace occurrences

namespace occurrence {
void putIncludeInBom(IDispatch* occurrence, bool included) {
  putBoolean(occurrence, ids.includeInBom, included);
}
void putSetting54(IDispatch* occurrence, bool value) { putBoolean(occurrence, ids.setting54, value); }
}  // namespace occurrence

namespace assemblyPlanes {
int32_t count(IDispatch* planes) {
  // The conversion to LONG is that of _variant_t, which raises _com_error when the answer cannot
  // be turned into a number.
  return static_cast<LONG>(callById(planes, ids.count, DISPATCH_PROPERTYGET));
}
dispPtrT item(IDispatch* planes, int32_t index) {
  // The cast picks the long constructor of _variant_t, so the index travels as a VT_I4.
  return dispatchOf(callById(planes, ids.item, DISPATCH_METHOD, {_variant_t(static_cast<long>(index))}));
}
}  // namespace assemblyPlanes

namespace assemblyPlane {
void putVisible(IDispatch* plane, bool visible) { putBoolean(plane, ids.visible, visible); }
}  // namespace assemblyPlane

}  // namespace secomtools
