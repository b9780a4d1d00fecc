// The members of the Solid Edge material table (seApplication.h).
#include "solidedge/seApplication.h"

#include "solidedge/seLink.h"

using namespace selink;

namespace secomtools {

namespace materialTable {
void apply(IDispatch* table, IDispatch* document, const _bstr_t& name) {
  (void)callById(table, ids.apply, DISPATCH_METHOD, {_variant_t(document), _variant_t(name)});
}
}  // namespace materialTable

}  // namespace secomtools
