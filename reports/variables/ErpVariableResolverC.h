// Custom variables from the catalog's ERP link ("erp"): the value of an ERP field for the part
// line of a display item, as the link's data provider puts it into the item (display value
// (10, field name, 0)). The link and its data provider are made on first use and kept until the
// resolver set goes; without a link nothing is filled and the item's own value is answered. GUI
// thread only.
#pragma once

#include <memory>

#include "QuilCore/loader/mzComObjPtr.h"
#include "variables/VariableResolverI.h"

class ErpDataProviderC;
class prxLinkDbIfaceC;

class ErpVariableResolverC : public VariableResolverI {
 public:
  explicit ErpVariableResolverC(VariableResolverSetC* owner);
  ~ErpVariableResolverC() override;

  // The provider fills the item's ERP values, then the field's value (fieldValue); empty
  // without item. The unit is not used.
  PString resolve(const PRefPtr<IndexTreeDisplayItemI>& item, const PString& name,
                  const PString& unit) override;

  // The item's value of the ERP field, the display value (10, field, 0), as text.
  static PString fieldValue(const IndexTreeDisplayItemI& item, const PString& field);

 private:
  bool linked_ = false;  // the catalog was asked for its link
  // The provider works on the link's modules, which live as long as the link: the link is
  // released (mzComObjPtrT) only after the provider has gone.
  mzComObjPtrT<prxLinkDbIfaceC> link_;
  std::unique_ptr<ErpDataProviderC> provider_;  // null without a link
};
