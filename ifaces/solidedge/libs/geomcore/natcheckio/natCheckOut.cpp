/*
 * Creates a native document from an exchange file: checkoutDocument loads the tree, resolves the
 * creation options, raises a host event before and after, and leaves the building to
 * createDocument. The options come first because folder and target are derived from them. Either
 * host event can end the run with an errorC.
 */
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/metaObject.h"
#include "natcheckio/natCheckoutDoc.h"
#include "natcheckio/natcheckio.h"
#include "solidedge/sePartSteps.h"

natCheckOut::natCheckOut(IDispatch* application) : application_(application) {
  mzLogTrace(mzLogTraceEnter, "natCheckOut ctor");
  if (application) application->AddRef();
}

int natCheckOut::checkoutDocument(mzComPathC& resultFile, mzComPathC xchgFile) {
  return selink::traced("checkoutDocument(resultFile,xchgFile)", [&]() -> int {
    const metaObjectC tree = metaObjectC::createFromFile(xchgFile.native(), true, 1);
    const pShellHeaderC header(tree.getThis(), false);
    const pShellDocCheckoutC document(header.getDocument().getThis(), false);
    (void)QuilCadXchg::setupMetaCreationOptions(document.getThis(), mzComStringC());
    const mDocumentCreationOptionsC options = document.getCreationOptions();
    const auto raise = [&](const char* event) {
      mzComVariantC context;
      return QuilCadXchg::raiseCreationOptionEvent(event, document.getThis(), mzIDispatchC(), context);
    };
    // A refusal here comes before the folder is made or resultFile set.
    if (!raise("AppBeforeCreate")) throw selink::errorC(mzComStringC("App before create abort"));
    const mzComPathC folder = natCheckoutFolder(options);
    if (!folder.native().isEmpty()) (void)folder.makeDirectory();
    resultFile = natCheckoutTarget(folder, options);
    const int result = createDocument(document, *this, resultFile, 0);
    // createDocument has already run by now, so a refusal loses result, but resultFile keeps the
    // path.
    if (!raise("AppAfterCreate")) throw selink::errorC(mzComStringC("App after create abort"));
    return result;
  });
}
