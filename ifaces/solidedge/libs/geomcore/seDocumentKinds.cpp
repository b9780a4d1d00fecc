// Document kinds of the Solid Edge link (seDocumentKinds.h).
#include "solidedge/seDocumentKinds.h"

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComLog.h"
#include "solidedge/seDocument.h"

namespace selink {

// Sorts documents by the kind number getDispatchType reads from them, with 0 standing for a null
// document and so matching neither parts nor assemblies; the feature library flag is read only
// once the kind has passed as a part.
bool isPartDocType(int32_t kind) { return kind == 1 || kind == 8; }
bool isAssemblyDocType(int32_t kind) { return kind == 3 || kind == 10; }
bool isPartDocument(dispPtrT document) {
  return isPartDocType(document ? getDispatchType(document.get()) : 0);
}

bool isFeatureLibrary(dispPtrT document) {
  const mzComTraceScopeC scope("isFeatureLibrary");
  const int32_t kind = document ? getDispatchType(document.get()) : 0;
  if (!isPartDocType(kind)) return false;
  try {
    // The two part kinds are asked for different interfaces: kind 1 for iid, kind 8 for laterIid.
    const dispPtrT part = asInterface(document.get(), kind == 1 ? partDocument::iid : partDocument::laterIid);
    return partDocument::featureLibrary(part.get());
  } catch (const _com_error&) {
    mzLogMessage("Why do we come here while native checkin of assemblies");
    return false;
  }
}

bool isAssemblyTypeName(const mzComStringC& typeName) {
  return typeName == mzComStringC("Assembly") || typeName == mzComStringC("DMAssembly");
}

}  // namespace selink
