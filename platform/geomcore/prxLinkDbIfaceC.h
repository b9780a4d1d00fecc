// The ERP link of the catalog (the fixture's ERPLINK, CATALOG.md "ERP link"): whether it is on
// and logged in, and its modules over the index's ERP data (PLinkDbC.h). The link is a component
// object handed out counted (IndexTreeC::getLinkDbIface), made on the first call and then held by
// the index too; its modules live as long as it does. It belongs to the search module's own copy
// of the base library's lower two layers (QuilGeomCoreSearch), so the header is for callers that
// carry their own copy of them. The link is made, freed and its memory taken and given back by
// that module's code, whichever module releases it last.
#pragma once

#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComObjPtr.h"
#include "geomcore/PLinkDbC.h"
#include "geomcore/geomcoreExport.h"

class QUILGEOMCORE_CLASS prxLinkDbIfaceC : public mzComBaseC {
 public:
  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;
  ~prxLinkDbIfaceC() override;

  bool getErpEnabled() const { return enabled_; }
  bool getLoginValid() const { return main_.isLoginValid(); }
  // The modules, valid while the link lives; not counted.
  PLinkDbC* getMainModule() { return &main_; }
  PLinkDbTableModuleC* getTableModule() { return &tables_; }

 private:
  friend class IndexTreeC;
  prxLinkDbIfaceC(bool enabled, const PLinkDbC& main);
  bool enabled_ = false;
  PLinkDbC main_;
  PLinkDbTableModuleC tables_;
};
