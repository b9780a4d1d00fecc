/*
 * Turns paged lists of interface references into one VARIANT holding an array of objects, and
 * finds an attribute list by key in a creation-option map. Both list overloads go through one
 * template and differ only in the small function that gives an element's raw pointer. The map
 * lookup stands apart and works on views of tree nodes.
 */
#include "solidworks/swRecords.h"

namespace swcom {

namespace {

template <class Pointer>
void dispatchArray(const pageMemC<Pointer, 8>& list, int32_t count, _variant_t& array,
                   IDispatch* (*get)(const Pointer&)) {
  array.Clear();
  const uint32_t wanted = count > 0 ? static_cast<uint32_t>(count) : 0;
  // Tested after the clear, so a refused count leaves array empty: count 3 with 2 records raises
  // here.
  if (wanted > list.count()) _com_issue_error(E_INVALIDARG);
  SAFEARRAY* made = SafeArrayCreateVector(VT_DISPATCH, 0, wanted);
  if (!made) _com_issue_error(E_OUTOFMEMORY);
  for (LONG k = 0; k < static_cast<LONG>(wanted); ++k) {
    // SafeArrayPutElement adds a reference of its own, so the list keeps its references.
    const HRESULT put = SafeArrayPutElement(made, &k, get(list[static_cast<uint32_t>(k)]));
    if (FAILED(put)) {
      (void)SafeArrayDestroy(made);
      _com_issue_error(put);
    }
  }
  VARIANT held;
  VariantInit(&held);
  held.vt = VT_ARRAY | VT_DISPATCH;
  held.parray = made;
  // Attach hands the SAFEARRAY over to array, which destroys it from now on.
  array.Attach(held);
}

}  // namespace

void listToDispatchArray(const pageMemC<QuilCadWin::dispPtrT, 8>& list, int32_t count, _variant_t& array) {
  dispatchArray<QuilCadWin::dispPtrT>(list, count, array,
                                      [](const QuilCadWin::dispPtrT& held) { return held.get(); });
}

void listToDispatchArray(const pageMemC<IDispatch*, 8>& list, int32_t count, _variant_t& array) {
  dispatchArray<IDispatch*>(list, count, array, [](IDispatch* const& held) { return held; });
}

mExtAttrListC attributeListForKey(const mDocumentCreationOptionAttrMapC& map, const mzComStringC& key) {
  for (int32_t k = 0; k < map.countItems(); ++k) {
    const mDocumentCreationOptionAttrPairC pair = map.getItem(k);
    const metaTreePtrT held = pair.findAttr(mDocumentCreationOptionAttrMapKeyC::getClassKey());
    const metaTreePtrT list = pair.findAttr(mExtAttrListC::getClassKey());
    // A pair with the right key but no attribute list is passed over, and the search goes on.
    if (held && list && mDocumentCreationOptionAttrMapKeyC(held, false).getOrEmpty() == key)
      return mExtAttrListC(list, false);
  }
  return mExtAttrListC();
}

}  // namespace swcom
