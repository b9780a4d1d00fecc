/*
 * Answers an ERP field in two steps: the link's provider fills the item, then the field is read
 * back from that same item, so a call can change the item it is given.
 */
#include "variables/ErpVariableResolverC.h"

#include "geomcore/DisplayIndexC.h"
#include "geomcore/IndexTreeC.h"
#include "geomcore/prxLinkDbIfaceC.h"

ErpVariableResolverC::ErpVariableResolverC(VariableResolverSetC* owner) : VariableResolverI(owner) {}

ErpVariableResolverC::~ErpVariableResolverC() = default;

PString ErpVariableResolverC::resolve(const PRefPtr<IndexTreeDisplayItemI>& item, const PString& name,
                                      const PString&) {
  if (!item) return PString();
  if (!linked_) {
    // Set before the outcome is known, so a catalog without a link is not asked again by later
    // calls.
    linked_ = true;
    link_ = IndexTreeC::instance()->getLinkDbIface();
    if (link_)
      provider_ = std::make_unique<ErpDataProviderC>(link_->getMainModule(), link_->getTableModule());
  }
  if (provider_) {
    const PRefPtr<IndexTreeDisplayItemListC> items(new IndexTreeDisplayItemListC);
    items->addItem(item);
    provider_->provideErpData(items, true);
  }
  return fieldValue(*item, name);
}

PString ErpVariableResolverC::fieldValue(const IndexTreeDisplayItemI& item, const PString& field) {
  return PString(
      item.getValue(PRefPtr<DisplayIndexC>(new DisplayIndexC(10, field.toQString(), 0))).toString());
}
