// The members of the Solid Edge documents class (seDocuments.h).
#include "solidedge/seDocuments.h"

#include "solidedge/seLateBound.h"
#include "solidedge/seLink.h"

using namespace selink;

namespace secomtools {

namespace documents {
// Works on a documents collection through late-bound calls, leaving count and index lookup to the
// shared collection helpers and using the ids of its own table for the rest.
int32_t count(IDispatch* docs) { return collection::count(docs); }
dispPtrT item(IDispatch* docs, int32_t index) { return collection::item(docs, index); }
dispPtrT open(IDispatch* docs, const _bstr_t& path) {
  // The path is the first of six positional arguments.
  return dispatchOf(callById(docs, ids.open, DISPATCH_METHOD,
                             {_variant_t(path), missing(), missing(), missing(), missing(), missing()}));
}
_bstr_t templateFolder(IDispatch* docs) { return getText(docs, ids.templateFolder); }
}  // namespace documents

}  // namespace secomtools
