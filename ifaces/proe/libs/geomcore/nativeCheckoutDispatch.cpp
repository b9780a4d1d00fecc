// The entry of the native check-out: the description's creation options filled by the host, the
// branch its document's native file name asks for (UDF, symbol, table, section, or the part and
// assembly roads between the application events), the result regenerated and handed to the job.
#include <cstdint>

#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "proe/nativeCheckout.h"

namespace ProENativeCheckout {

namespace {

// The branch by the last extension without version of CADIDENT, lower-cased.
enum class branchE { udf, symbol, table, section, assembly, part };

branchE branchOf(const mzComStringC& cadIdent) {
  const mzComStringC extension = lastExtensionWithoutVersion(cadIdent).toLowerCase();
  if (extension == mzComStringC("gph") || extension == mzComStringC("udf")) return branchE::udf;
  if (extension == mzComStringC("sym")) return branchE::symbol;
  if (extension == mzComStringC("tbl")) return branchE::table;
  if (extension == mzComStringC("sec")) return branchE::section;
  if (extension == mzComStringC("asm")) return branchE::assembly;
  return branchE::part;
}

}  // namespace

int checkoutC::Checkout(metaTreePtrT obj, ProMdl* mdlRet) {
  return tkTraceResult("Checkout(obj, mdlRet)", [&]() -> int {
    const pShellHeaderC header(obj, false);
    const pShellDocCheckoutC document(header.getDocument().getThis(), false);
    *mdlRet = nullptr;
    const mzComStringC cadIdent = document.getCadIdent().toLowerCase();
    if (!QuilCadXchg::setupMetaCreationOptions(header.getThis())) return -1;
    const branchE branch = branchOf(cadIdent);
    int status = 0;
    // The one context both application events share.
    mzComVariantC context;
    switch (branch) {
      case branchE::udf:
        status = tkCheckedCall("error = CheckoutUdf(header)",
                               [&] { return static_cast<ProError>(CheckoutUdf(header)); });
        break;
      case branchE::symbol:
        status = tkCheckedCall("error = CheckoutSymbol(this, header)",
                               [&] { return static_cast<ProError>(CheckoutSymbol(io_, header)); });
        break;
      case branchE::table:
        status = tkCheckedCall("error = CheckoutDrawingTable(this, header)",
                               [&] { return static_cast<ProError>(CheckoutDrawingTable(io_, header)); });
        break;
      case branchE::section:
        status = tkCheckedCall("error = CheckoutSection(this, header)",
                               [&] { return static_cast<ProError>(CheckoutSection(io_, header)); });
        break;
      case branchE::assembly:
      case branchE::part:
        if (!QuilCadXchg::raiseCreationOptionEvent("AppBeforeCreate", document.getThis(), mzIDispatchC(),
                                                   context))
          return -1;
        if (branch == branchE::assembly)
          status = tkCheckedCall("error = CheckoutAssembly(document, mdlRet)",
                                 [&] { return static_cast<ProError>(CheckoutAssembly(document, mdlRet)); });
        else
          status = tkCheckedCall("error = DocumentCheckout(header, mdlRet)",
                                 [&] { return static_cast<ProError>(DocumentCheckout(header, mdlRet)); });
        // A failed branch is the check-out's failure: no event after it, no regeneration.
        if (status) return status;
        if (!QuilCadXchg::raiseCreationOptionEvent("AppAfterCreate", document.getThis(), mzIDispatchC(),
                                                   context))
          return -1;
        break;
    }
    if (status) return status;
    (void)tkLoggedCall("error = RegenerateModel(*mdlRet, false)",
                       [&] { return RegenerateModel(*mdlRet, false); });
    return 0;
  });
}

int NativeCheckoutModel(checkoutJobC& io, const pShellHeaderC& header) {
  return tkTraceResult("NativeCheckoutModel(io, header)", [&]() -> int {
    checkoutC nativeCheckout(io);
    ProMdl model = nullptr;
    if (const ProError status = tkCheckedCall(
            "error = nativeCheckout.Checkout(header.getThis(), &model)",
            [&] { return static_cast<ProError>(nativeCheckout.Checkout(header.getThis(), &model)); }))
      return status;
    io.setResultModel(model);
    return 0;
  });
}

}  // namespace ProENativeCheckout
