// Typed members of the documents' family tables and windows the native check-in reads, and the
// property sets' and documents' members the native check-out writes.
#include "secomtools.h"
#include "solidedge/seDocument.h"

namespace secomtools {

namespace document {
dispPtrT partFamilyMembers(IDispatch* doc) { return dispatchOf(getProperty(doc, ids.partFamilyMembers)); }
dispPtrT assemblyFamilyMembers(IDispatch* doc) {
  return dispatchOf(getProperty(doc, ids.assemblyFamilyMembers));
}
bool isAssemblyFamily(IDispatch* doc) { return static_cast<bool>(getProperty(doc, ids.isAssemblyFamily)); }
bool setting74(IDispatch* doc) { return static_cast<bool>(getProperty(doc, ids.setting74)); }
void operation34(IDispatch* doc) { (void)callById(doc, ids.operation34, DISPATCH_METHOD); }
dispPtrT windows(IDispatch* doc) { return dispatchOf(getProperty(doc, ids.windows)); }
}  // namespace document

namespace window {
_bstr_t caption(IDispatch* window) { return getText(window, ids.caption); }
}  // namespace window

namespace document {
void saveCopy(IDispatch* doc, const _bstr_t& path) {
  (void)callById(doc, ids.saveCopy, DISPATCH_METHOD, {_variant_t(path)});
}
void closeWithoutSaving(IDispatch* doc) {
  (void)callById(doc, 6, DISPATCH_METHOD, {_variant_t(static_cast<short>(0)), missing(), missing()});
}
}  // namespace document

}  // namespace secomtools
