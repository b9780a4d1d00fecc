/*
 * Reads an open Solid Edge document through COM and writes what it finds into a DOCUMENT element,
 * with a nested DOCUMENT for each accepted occurrence of an assembly. checkInDocument starts a new
 * tree in the caller's header and picks the part or the assembly path by document type. The
 * assembly path calls both paths again with level + 1, and families are looked for at level 0
 * alone. Variables or family tables come first, then members, view files and the document's own
 * file, because an element keeps the place where it was first written.
 */
#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/comWindows.h"
#include "QuilCadWin/dispatchInvoker.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "natcheckio/natCheckinDoc.h"
#include "natcheckio/natCheckinFamily.h"
#include "natcheckio/natCheckinVars.h"
#include "natcheckio/natcheckio.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocumentKinds.h"
#include "solidedge/seFamilies.h"

using secomtools::callById;
using secomtools::dispatchOf;
using secomtools::dispPtrT;
using secomtools::getLong;
using secomtools::getObject;
using secomtools::getText;
using secomtools::referenceTo;

namespace {

// The assembly interface of the kind that holds no family (the other: secomtools::assemblyDocument::iid).
constexpr IID IID_AssemblyDocument10{
    0x213A04B0, 0x815B, 0x4ADE, {0x97, 0xD6, 0x85, 0x9B, 0xDA, 0x68, 0x34, 0x13}};

// The document members the check-in reads by id.
constexpr DISPID kFileName = 9;
constexpr DISPID kPartVariables = 8193;
constexpr DISPID kAssemblyVariables = 24577;
constexpr DISPID kCollectionCount = 3;
// The application's status text.
constexpr DISPID kStatusText = 46;

// Type 6 counts as an assembly only for the document handed in; isMemberAssemblyType leaves it
// out, so an occurrence of type 6 gets no DOCUMENT.
bool isTopLevelAssemblyType(int32_t type) { return type == 3 || type == 6 || type == 10; }
bool isSheetMetalType(int32_t type) { return type == 4 || type == 9; }
bool isMemberPartType(int32_t type) { return type == 1 || type == 4 || type == 8; }
bool isMemberAssemblyType(int32_t type) { return type == 3 || type == 10; }

// A family's members when it has any (count greater than 0), else empty.
dispPtrT withMembers(dispPtrT members, int32_t (*count)(IDispatch* members)) {
  // The null test comes first, so count is not called without a collection, and a family with 0
  // members is treated like a document without a family.
  return members && count(members.get()) > 0 ? members : dispPtrT();
}

// An object property read by name; empty when the call fails or answers none.
dispPtrT objectByName(IDispatch* object, const char16_t* name) {
  dispPtrT found;
  if (selink::dispatchCallC().getDispatchProperty(object, _bstr_t(name), found)) return dispPtrT();
  return found;
}

// "Item"(index) of a collection, by name; a failing call raises its status.
dispPtrT itemByName(IDispatch* collection, int32_t index) {
  QuilCadWin::dispatchInvokerC invoker;
  invoker.addArgument(_variant_t(static_cast<long>(index)));
  const HRESULT status = invoker.invoke(collection, u"Item", DISPATCH_METHOD);
  if (FAILED(status)) _com_issue_error(status);
  return dispatchOf(_variant_t(invoker.result()));
}

// The preview bitmap and the STL copy (made by the caller into stl) of document into checkinDoc.
void writeViewFiles(const pShellDocCheckinC& checkinDoc, IDispatch* document, const mzComStringC& path,
                    const mzComStringC& stl, natCheckinFilesC& files) {
  // Only the three view fields are set, since writeCheckinViewFiles reads no others. FileExists
  // decides on the STL entry because the callers ignore what saveAsStl answers: a copy that is not
  // on disk leaves the DOCUMENT without a 3D view.
  checkinDocContentS content;
  content.stl = stl;
  content.bitmap = makePreviewBitmap(document, path, files);
  content.stlExists = FileExists(stl);
  writeCheckinViewFiles(checkinDoc, content);
}

// The document's own file: WANTFILES the file name, USEDFILES the full path, CADIDENT the file name.
void writeOwnFile(const pShellDocCheckinC& checkinDoc, const mzComPathC& path) {
  checkinDocContentS content;
  content.fileName = path.getName();
  content.cadIdent = content.fileName;
  content.fullPath = path.native();
  writeCheckinIdentity(checkinDoc, content);
}

}  // namespace

natCheckIn::natCheckIn(IDispatch* application, const mzComStringC& key)
    : application_(application), key_(key), files_(referenceTo(application)) {
  mzLogMessage("natCheckIn ctor");
}

// The application's reference goes with files_.
natCheckIn::~natCheckIn() = default;

int natCheckIn::checkInDocument(IDispatch* activeDocDisp, pShellHeaderC& header) {
  return selink::traced("checkInDocument( activeDocDisp, header )", [&]() -> int {
    header.ovrThis(pShellHeaderC::create(false).getThis(), true);
    const pShellDocCheckinC document(header.appendAttr(pShellDocBaseC::createNode().getThis(), 0), false);
    (void)header.getGlobalHeader();
    // CADSYSTEM gets its place here, ahead of the other children; a part later overwrites the
    // value with SOLIDEDGE without moving the element.
    document.setCadSystem(key_);
    const int32_t type = getDispatchType(activeDocDisp);
    // A document in inches gets 25.4, the millimetres in one inch; any other, and a null one, gets
    // 1.0.
    document.setUnitBase(activeDocDisp && isDocumentInInch(activeDocDisp) ? 25.4 : 1.0);
    if (isTopLevelAssemblyType(type)) {
      if (checkinAsmDocument(0, document, activeDocDisp)) return 1;
      mzLogMessage("Assembly family check in failed");
      const mzComStringC shown =
          QuilCadComm::translateModuleText("Baugruppenfamilien werden noch nicht unterst\xfctzt.");
      (void)callById(application_, kStatusText, DISPATCH_PROPERTYPUT, {_variant_t(shown.toBSTR())});
      return 0;
    }
    return checkinPartDocument(0, document, activeDocDisp);
  });
}

int natCheckIn::checkinPartDocument(int32_t level, const pShellDocCheckinC& checkinDoc,
                                    IDispatch* partDocument) {
  return selink::traced("checkinPartDocument(level,checkinDoc,partDocument)", [&]() -> int {
    if (!partDocument) return 0;
    checkinDoc.setExtension(mzComStringC(isSheetMetalType(getDispatchType(partDocument)) ? ".psm" : ".par"));
    const mzComPathC path(QuilCadWin::text(getText(partDocument, kFileName)));
    // A part inside an assembly (level 1 and deeper) is written with its own current variables
    // even when it has a family.
    const dispPtrT family = level == 0 ? withMembers(secomtools::document::partFamilyMembers(partDocument),
                                                     secomtools::partFamily::count)
                                       : dispPtrT();
    if (family) {
      (void)checkinPartFamily(checkinDoc, family.get(), partDocument);
    } else {
      const dispPtrT variables = getObject(partDocument, kPartVariables);
      (void)buildDocumentVar(variables.get(), checkinDoc, partDocument);
      processNBandIDNR(checkinDoc, path.getBaseName());
    }
    mzComStringC stl;
    // For a feature library stl stays empty, which writeCheckinViewFiles takes as no 3D view.
    if (!selink::isFeatureLibrary(referenceTo(partDocument))) (void)saveAsStl(partDocument, stl, files_);
    // The view files go before the own file, so USEDFILES reads bitmap, STL copy, full path.
    writeViewFiles(checkinDoc, partDocument, path.native(), stl, files_);
    writeOwnFile(checkinDoc, path);
    checkinDoc.setCadSystem(mzComStringC("SOLIDEDGE"));
    return 1;
  });
}

int natCheckIn::checkinAsmDocument(int32_t level, const pShellDocCheckinC& checkinDoc,
                                   IDispatch* asmDocument) {
  return selink::traced("checkinAsmDocument(level,checkinDoc,asmDocument)", [&]() -> int {
    // Every step that answers must succeed: a family that was not written, or a member that was
    // not checked in, leaves the assembly not checked in.
    bool checkedIn = true;
    mzComPathC path(QuilCadWin::text(getText(asmDocument, kFileName)));
    if (level == 0) {
      _variant_t ignored;
      (void)selink::dispatchCallC().callMethod(asmDocument, _bstr_t(u"ActivateAll"), ignored);
    }
    const bool assemblyInterface =
        QuilCadWin::TestObjectGUIDCOM(asmDocument, secomtools::assemblyDocument::iid);
    // Either interface gives .asm and a walk over the occurrences, but only the first allows a
    // family; a document with neither is written as .pwd without members.
    const bool offersAssembly =
        assemblyInterface || QuilCadWin::TestObjectGUIDCOM(asmDocument, IID_AssemblyDocument10);
    checkinDoc.setExtension(mzComStringC(offersAssembly ? ".asm" : ".pwd"));
    // The stored extension has a dot and the path's has none. Changing path here carries over to
    // the file name, identity and full path written at the end.
    path.setExtension(mzComStringC(offersAssembly ? "asm" : "pwd"));
    dispPtrT family;
    if (level == 0 && assemblyInterface && secomtools::document::isAssemblyFamily(asmDocument))
      family = withMembers(secomtools::document::assemblyFamilyMembers(asmDocument),
                           secomtools::assemblyFamily::count);
    if (family) {
      // checkinAssemblyFamily answers 0 when the STL copy of a family member fails; the rest of
      // the assembly is still written and only the result turns to 0.
      checkedIn = checkinAssemblyFamily(checkinDoc, family.get(), asmDocument, files_) != 0;
    } else {
      const int32_t type = getDispatchType(asmDocument);
      const dispPtrT variables = getObject(asmDocument, type == 6 ? kPartVariables : kAssemblyVariables);
      (void)buildDocumentVar(variables.get(), checkinDoc, asmDocument);
    }
    const dispPtrT occurrences = offersAssembly ? objectByName(asmDocument, u"Occurrences") : dispPtrT();
    if (occurrences) {
      const int32_t count = getLong(occurrences.get(), kCollectionCount);
      // The collection counts from 1, so 3 occurrences are items 1, 2 and 3. A document placed
      // twice gets two member entries.
      for (int32_t i = 1; i <= count; ++i) {
        const dispPtrT occurrence = itemByName(occurrences.get(), i);
        const dispPtrT shown = objectByName(occurrence.get(), u"OccurrenceDocument");
        if (!shown) continue;
        const int32_t type = getDispatchType(shown.get());
        if (!isMemberPartType(type) && !isMemberAssemblyType(type)) continue;
        // The entry is added only after the document and its type were accepted, so a skipped
        // occurrence leaves no empty DOCUMENT and does not spoil the result.
        const pShellDocCheckinC member(checkinDoc.getMembers().addItem().getThis(), false);
        const int memberResult = isMemberPartType(type) ? checkinPartDocument(level + 1, member, shown.get())
                                                        : checkinAsmDocument(level + 1, member, shown.get());
        if (!memberResult) checkedIn = false;
      }
    }
    mzComStringC stl;
    (void)saveAsStl(asmDocument, stl, files_);
    writeViewFiles(checkinDoc, asmDocument, path.native(), stl, files_);
    // CADIDENT takes its place ahead of the own file's entries; writeOwnFile sets the same name
    // again, which does not move it.
    checkinDoc.setCadIdent(path.getName());
    checkinDoc.setCadSystem(key_);
    processNBandIDNR(checkinDoc, path.getBaseName());
    writeOwnFile(checkinDoc, path);
    return checkedIn ? 1 : 0;
  });
}
