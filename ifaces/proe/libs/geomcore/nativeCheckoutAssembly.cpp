// The native check-out of an assembly and of its members: every member document first, in the
// description's order and recursively, then the assembly itself. A member goes the road of the
// part document with four differences: spaces in its file name become "_", a missing target is
// made from the source file as a template, no family table is asked and nothing is regenerated.
// The job object the check-out's callers hand over is defined here as well.
#include <cstdint>

#include "QuilCadComm/environment.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilMetaApi/metaObject.h"
#include "proe/nativeCheckout.h"

namespace ProENativeCheckout {

mzComStringC checkoutJobC::globalOption(const mzComStringC& section, const mzComStringC& key) {
  if (!optionsOpened_) {
    options_ = QuilCadComm::getGlobalOptions(mzComStringC("proeiface"));
    optionsOpened_ = true;
  }
  const mzComVariantC value = QuilCadComm::getGlobalOption(options_, section, key, mzComVariantC());
  mzComStringC text;
  if (value.getExtStrict(text) != 0) return mzComStringC();
  return text;
}

namespace {

// The kind of a member by the last extension of its CADIDENT without version, in any case.
enum class memberKindE { assembly, part, other };

memberKindE memberKind(const mzComStringC& cadIdent) {
  const mzComStringC extension = lastExtensionWithoutVersion(cadIdent).toLowerCase();
  if (extension == mzComStringC("asm")) return memberKindE::assembly;
  if (extension == mzComStringC("prt")) return memberKindE::part;
  return memberKindE::other;
}

// The member documents in their stored order, checked out before their assembly: 0 or the first
// failing status. MEMBERS is read, never made.
int checkoutMembers(const pShellDocCheckoutC& document) {
  const metaTreePtrT members = document.findAttr(mzComStringC(pShellMemberSetC::classKey));
  if (!members) return 0;
  const pShellMemberSetC set(members, false);
  for (int32_t i = 0; i < set.countItems(); ++i) {
    const pShellDocCheckoutC child(set.getItem(i).getThis(), false);
    ProMdl subModel = nullptr;
    int status = 0;
    switch (memberKind(child.getCadIdent())) {
      case memberKindE::assembly:
        status = tkCheckedCall("error = CheckoutAssembly(child, &subModel)",
                               [&] { return CheckoutAssembly(child, &subModel); });
        break;
      case memberKindE::part:
        status = tkCheckedCall("error = CheckoutPart(child, &subModel)",
                               [&] { return CheckoutPart(child, &subModel); });
        break;
      case memberKindE::other:
        break;
    }
    if (status) return status;
  }
  return 0;
}

// The member road; withMembers runs the member loop after the pool folder is made.
int checkoutMember(const pShellDocCheckoutC& document, bool withMembers, ProMdl* outResult) {
  road::documentS doc = road::readDocument(document);
  road::setFileName(doc, mzComStringC(doc.fileName).replace(mzComStringC(" "), mzComStringC("_")));
  doc.normIdent.replace(mzComStringC(" "), mzComStringC("_"));
  road::logDocument(doc);
  // A host's file name leaving the pool folder is refused before any member is touched.
  if (!road::plainTargetName(doc) || !road::makePoolFolder(doc)) return -1;
  if (withMembers) {
    if (const int status = checkoutMembers(document)) return status;
  }
  ProMdl targetModel = nullptr;
  if (tkLoggedCall("error = OpenDocumentFromFile(targetPath, (ProMdlType)-1, &targetModel)", [&] {
        return OpenDocumentFromFile(doc.targetPath, static_cast<ProMdlType>(-1), &targetModel);
      }) != PRO_TK_NO_ERROR) {
    mzComStringC errorMsg;
    tkUnkeptCall(
        "OpenTemplateDocumentFromFileNative(sourcePath, targetPath, \"\", (ProMdlType)-1, &targetModel, 0, "
        "&errorMsg)",
        [&] {
          return OpenTemplateDocumentFromFileNative(doc.sourcePath, doc.targetPath, mzComStringC(),
                                                    static_cast<ProMdlType>(-1), &targetModel, nullptr,
                                                    &errorMsg);
        });
    doc.created = doc.cadIdent != doc.targetName;
  }
  if (!road::raiseEvent(doc, "DocOnOpen")) return -1;
  if (const int status = road::mapVariablesAndAttributes(doc, targetModel)) return status;
  if (!road::saveWhenChanged(doc, targetModel)) return -1;
  *outResult = targetModel;
  return 0;
}

}  // namespace

int CheckoutAssembly(const pShellDocCheckoutC& document, ProMdl* outResult) {
  return tkTraceResult("CheckoutAssembly(document, outResult)",
                       [&]() -> int { return checkoutMember(document, true, outResult); });
}

int CheckoutPart(const pShellDocCheckoutC& document, ProMdl* outResult) {
  return tkTraceResult("CheckoutPart(document, outResult)",
                       [&]() -> int { return checkoutMember(document, false, outResult); });
}

}  // namespace ProENativeCheckout
