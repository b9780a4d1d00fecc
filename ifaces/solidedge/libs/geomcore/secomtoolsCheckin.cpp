// Typed members of the documents' family tables and windows the native check-in reads, and the
// property sets' and documents' members the native check-out writes.
#include "secomtools.h"

namespace secomtools {

namespace document {
dispPtrT partFamilyMembers(IDispatch* doc) { return dispatchOf(getProperty(doc, 24687)); }
dispPtrT assemblyFamilyMembers(IDispatch* doc) { return dispatchOf(getProperty(doc, 24596)); }
bool isAssemblyFamily(IDispatch* doc) { return static_cast<bool>(getProperty(doc, 24597)); }
bool setting74(IDispatch* doc) { return static_cast<bool>(getProperty(doc, 74)); }
void operation34(IDispatch* doc) { (void)callById(doc, 34, DISPATCH_METHOD); }
dispPtrT windows(IDispatch* doc) { return dispatchOf(getProperty(doc, 48)); }
}  // namespace document

namespace window {
_bstr_t caption(IDispatch* window) { return getText(window, 16389); }
}  // namespace window

namespace document {
void saveCopy(IDispatch* doc, const _bstr_t& path) {
  (void)callById(doc, 36, DISPATCH_METHOD, {_variant_t(path)});
}
void closeWithoutSaving(IDispatch* doc) {
  (void)callById(doc, 6, DISPATCH_METHOD, {_variant_t(static_cast<short>(0)), missing(), missing()});
}
}  // namespace document

}  // namespace secomtools
