#include "natcheckio/natCheckoutDoc.h"

#include "QuilCadComm/environment.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/scriptingProxy.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzFileName.h"
#include "QuilMetaApi/pshell/pShellDoc.h"
#include "natcheckio/natCheckoutFamily.h"
#include "natcheckio/natCheckoutVars.h"
#include "natcheckio/natcheckio.h"
#include "solidedge/seApplication.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocuments.h"
#include "solidedge/seFamilies.h"
#include "solidedge/seOpenDocuments.h"
#include "solidedge/sePartSteps.h"

using secomtools::callById;
using secomtools::dispatchOf;
using secomtools::dispPtrT;
using selink::errorC;

namespace {

// Opens a file through the application's documents: the path and five left-out arguments.
dispPtrT openFile(IDispatch* application, const mzComPathC& path) {
  return secomtools::documents::open(secomtools::application::documents(application).get(),
                                     path.native().toBSTR());
}

// Opens the target through the application's documents: the path, a 16-bit 0 and four left out.
dispPtrT openTargetFile(IDispatch* application, const mzComPathC& path) {
  const dispPtrT documents = secomtools::application::documents(application);
  return dispatchOf(
      callById(documents.get(), 6, DISPATCH_METHOD,
               {_variant_t(path.native().toBSTR()), _variant_t(static_cast<short>(0)), secomtools::missing(),
                secomtools::missing(), secomtools::missing(), secomtools::missing()}));
}

// A family's members when the collection has any (its count is not 0), else empty; every failure
// of the reads counts as no family.
template <class Read>
dispPtrT familyMembersOr(Read&& read, int32_t (*count)(IDispatch*)) {
  try {
    dispPtrT members = read();
    if (members && count(members.get()) != 0) return members;
  } catch (const _com_error&) {
  }
  return dispPtrT();
}

// Late-bound calls on the new document, whose outcome the check-out does not test.
long longByName(IDispatch* document, const char16_t* name) {
  long value = 0;
  (void)selink::dispatchCallC().getLongProperty(document, _bstr_t(name), value);
  return value;
}
short readOnlyOf(IDispatch* document) {
  _variant_t value;
  if (selink::dispatchCallC().getVariantProperty(document, _bstr_t(u"ReadOnly"), value)) return 0;
  try {
    return static_cast<short>(static_cast<LONG>(value));
  } catch (const _com_error&) {
    return 0;
  }
}
void callWith(IDispatch* document, const char16_t* name, short argument) {
  selink::dispatchCallC call;
  call.add(argument);
  _variant_t ignored;
  (void)call.callMethod(document, _bstr_t(name), ignored);
}
void callPlain(IDispatch* document, const char16_t* name) {
  _variant_t ignored;
  (void)selink::dispatchCallC().callMethod(document, _bstr_t(name), ignored);
}
void putStatus(IDispatch* document, int32_t state) {
  (void)selink::dispatchCallC().putProperty(document, _bstr_t(u"Status"),
                                            _variant_t(static_cast<long>(state)));
}

// One call of createDocument: what the set-ups decide and the common steps use.
struct creationS {
  const pShellDocCheckoutC& checkoutDoc;
  natCheckOut& seApp;
  mzComPathC& resultFile;
  int level;
  mDocumentCreationOptionsC options;
  mzComPathC target;
  mzComPathC master;
  dispPtrT newDoc;
  bool closeAtEnd = false;
  bool allMembersCreated = true;

  IDispatch* application() const { return seApp.application(); }
  // "DocOnOpen", raised before the target is opened: no system object, a context of its own.
  void docOnOpen() const {
    mzComVariantC context;
    if (!QuilCadXchg::raiseCreationOptionEvent("DocOnOpen", checkoutDoc.getThis(), mzIDispatchC(), context))
      throw errorC(mzComStringC("DocOnOpen:Abort"));
  }
  // The target open in Solid Edge becomes the new document.
  bool targetLoaded() { return selink::docIsLoaded(application(), target.native(), newDoc); }
  // The target file on disk is opened as the new document, which the call closes at the end.
  bool targetOnDisk() {
    if (!target.exists()) return false;
    mzLogMessage("result file exists");
    openTarget();
    return true;
  }
  // The master saved as the target through the interface of its kind, and the target opened as
  // the new document, which the call closes at the end.
  void copyAndOpen(IDispatch* kindInterface) {
    secomtools::document::saveCopy(kindInterface, target.native().toBSTR());
    mzLogMessage("copy done");
    openTarget();
  }
  // After "DocOnOpen" the target file is opened as the new document, which the call closes at the
  // end.
  void openTarget() {
    docOnOpen();
    newDoc = openTargetFile(application(), target);
    closeAtEnd = true;
  }
};

void setupPart(creationS& c) {
  if (c.targetLoaded() || c.targetOnDisk()) return;
  mzLogMessage("open base part");
  const dispPtrT base = openFile(c.application(), c.master);
  const int32_t type = getDispatchType(base.get());
  const dispPtrT kind = secomtools::document::ofKind(base.get());
  const dispPtrT family =
      type == 1 ? familyMembersOr([&] { return secomtools::document::partFamilyMembers(kind.get()); },
                                  secomtools::partFamily::count)
                : dispPtrT();
  if (family) {
    createFamilyMember(family.get(), c.checkoutDoc, c.target.native(), base.get());
    c.docOnOpen();
    c.newDoc = openFile(c.application(), c.target);
    c.closeAtEnd = true;
  } else {
    const mzComTraceScopeC scope("Setup Native Part");
    c.copyAndOpen(kind.get());
    mzLogMessage("load part done");
  }
  secomtools::document::closeWithoutSaving(kind.get());
}

// False when the second open of the master gives no document: createDocument then answers 0.
bool setupAssembly(creationS& c) {
  dispPtrT base = openFile(c.application(), c.master);
  if (c.level > 1) c.closeAtEnd = true;
  const int32_t type = getDispatchType(base.get());
  const dispPtrT family =
      type == 3 ? familyMembersOr(
                      [&]() -> dispPtrT {
                        const dispPtrT assembly = secomtools::document::assemblyOfKind(base.get(), type);
                        if (!secomtools::document::isAssemblyFamily(assembly.get())) return dispPtrT();
                        return secomtools::document::assemblyFamilyMembers(assembly.get());
                      },
                      secomtools::assemblyFamily::count)
                : dispPtrT();
  if (family) {
    const mzComStringC masterName = c.master.getBaseName();
    if (c.checkoutDoc.getNormIdent() != masterName) {
      c.resultFile = c.resultFile.getPath().append(masterName + mzComStringC("_") + c.resultFile.getName());
      (void)createAsmFamilyMember(family.get(), c.checkoutDoc, c.resultFile.native(), base.get());
    }
    {
      const selink::seAppFlagGuardC off(false, c.seApp.applicationRef());
      callPlain(base.get(), u"Close");
    }
    c.docOnOpen();
    c.newDoc = openFile(c.application(), c.resultFile);
    return true;
  }
  const mzComTraceScopeC scope("Setup Native Asm");
  const pShellMemberSetC members = c.checkoutDoc.getMembers();
  for (int32_t i = 0; i < members.countItems(); ++i) {
    const pShellDocCheckoutC member(members.getItem(i).getThis(), false);
    mzComPathC memberResult;
    if (createDocument(member, c.seApp, memberResult, c.level) == 0) c.allMembersCreated = false;
  }
  if (c.targetLoaded() || c.targetOnDisk()) return true;
  mzLogMessage(mzComStringC("open base asm: ") + c.master.native());
  base = openFile(c.application(), c.master);
  if (!base) {
    mzLogMessage("base document open failed");
    return false;
  }
  const dispPtrT kind = secomtools::document::assemblyOfKind(base.get(), getDispatchType(base.get()));
  c.copyAndOpen(kind.get());
  mzLogMessage("Done loading assembly");
  secomtools::document::closeWithoutSaving(kind.get());
  return true;
}

// Applies the values and properties to the new document unless it is write protected, saves it
// between the save events when something changed, and closes it when this call opened it.
void finishDocument(creationS& c, int32_t documentState) {
  IDispatch* document = c.newDoc.get();
  const long status = longByName(document, u"Status");
  if (status == 3 || status == 4) {
    mzLogMessage("Document is write protected, attribute mapping can`t be applied");
  } else {
    const short readOnly = readOnlyOf(document);
    callWith(document, u"SeekWriteAccess", -1);
    const bool unchanged = setupPropsAndVars(c.checkoutDoc, document);
    putStatus(document, documentState);
    callWith(document, u"SeekWriteAccess", readOnly);
    if (!unchanged) {
      mzLogMessage("before save doc");
      mzComVariantC context;
      const auto raise = [&](const char* event, const char* refusal) {
        if (!QuilCadXchg::raiseCreationOptionEvent(event, c.checkoutDoc.getThis(),
                                                   QuilCadWin::createScriptingProxy(document), context))
          throw errorC(mzComStringC(refusal));
      };
      raise("DocBeforeSave", "Doc before save abort");
      raise("DocOnSave", "Doc on save abort");
      callPlain(document, u"Save");
      mzLogMessage("after save doc");
      raise("DocAfterSave", "Doc after save abort");
    }
  }
  if (c.closeAtEnd) callWith(document, u"Close", 0);
}

// A name the exchange file gives that is no plain file name: logged, and the document answers 0.
bool refusedName(const char* what, const mzComStringC& name) {
  if (isPlainFileName(name)) return false;
  mzLogMessage(mzComStringC("check-out: the ") + mzComStringC(what) + mzComStringC(" \"") + name +
               mzComStringC("\" is no plain file name; the document is not checked out"));
  return true;
}

}  // namespace

mzComStringC natCheckoutSetting(const mDocumentCreationOptionsC& options, const char* name) {
  return options.getSetting(mzComStringC(name), 0).getVal();
}

mzComPathC natCheckoutFolder(const mDocumentCreationOptionsC& options) {
  return mzComPathC(Resolve(natCheckoutSetting(options, "poolPath")));
}

mzComPathC natCheckoutTarget(const mzComPathC& folder, const mDocumentCreationOptionsC& options) {
  const mzComStringC fileName = natCheckoutSetting(options, "FileName");
  if (folder.native().isEmpty()) return mzComPathC(fileName).normalized();
  return folder.append(fileName).normalized();
}

int32_t natCheckoutKind(const mzComStringC& fileName) {
  const mzComStringC extension = mzComPathC(fileName).getExtension();
  const struct {
    const char* extension;
    int32_t kind;
  } kinds[] = {{"par", 1}, {"psm", 4}, {"asm", 3}, {"pwd", 6}};
  for (const auto& k : kinds)
    if (extension.compare(mzComStringC(k.extension), mzComStringC::caseInsensitive) == 0) return k.kind;
  return 0;
}

int createDocument(const pShellDocCheckoutC& checkoutDoc, natCheckOut& seApp, mzComPathC& resultFile,
                   int level) {
  return selink::traced("createDocument(checkoutDoc,seApp,resultFile,level)", [&]() -> int {
    ++level;
    const selink::seAppFlagGuardC memberFlag(false, seApp.applicationRef(), level);
    creationS c{checkoutDoc, seApp, resultFile, level, checkoutDoc.getCreationOptions(), {}, {}, {}};
    const mzComPathC folder = natCheckoutFolder(c.options);
    const mzComPathC pool(
        Resolve(QuilCadComm::getGlobalOption(QuilCadComm::getGlobalOptions(mzComStringC("seiface")),
                                             mzComStringC("Interface"), mzComStringC("NativeCheckoutPool"),
                                             mzComVariantC())
                    .toString()));
    const int32_t documentState = c.options.getSetting(mzComStringC("documentState"), 0).getValueInt();
    const mzComStringC fileName = natCheckoutSetting(c.options, "FileName");
    if (refusedName("file name", fileName)) return 0;
    c.target = natCheckoutTarget(folder, c.options);
    // A member's result is its own target, so that its answer tests its own file.
    if (level > 1) resultFile = c.target;
    const int32_t kind = natCheckoutKind(fileName);
    if (kind == 0) return 0;
    const mzComStringC masterName = checkoutDoc.getCadIdent();
    if (refusedName("master", masterName)) return 0;
    c.master = pool.append(masterName);
    if (kind == 1 || kind == 4)
      setupPart(c);
    else if (!setupAssembly(c))
      return 0;
    finishDocument(c, documentState);
    return resultFile.isFile() && c.allMembersCreated ? 1 : 0;
  });
}
