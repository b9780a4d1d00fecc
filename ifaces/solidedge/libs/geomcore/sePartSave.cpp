// The save of a finished part between the host's save events.
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/scriptingProxy.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzFileName.h"
#include "solidedge/sePartSteps.h"

namespace selink {

namespace {

// Decides where a finished document goes, writes it there between the host's save events, and
// cleans up when a build fails. The folder and full name come from documentTarget; savePart hands
// the part's texts to saveWithDocumentEvents, which stops at the first event that answers false,
// so the steps after it do not run. On a failing build rethrowBuildFailure closes the document
// first and then lets the failure go on, using the target to explain a missing file name.
constexpr IID IID_Window{0xE68F7241, 0xC6A7, 0x11CE, {0xA4, 0x34, 0x08, 0x00, 0x36, 0x7E, 0x05, 0x02}};

// Fits the document's first window; any failure leaves it as it is.
void fitFirstWindow(IDispatch* document) {
  try {
    const dispPtrT windows = dispatchOf(callById(document, 48, DISPATCH_PROPERTYGET));
    if (!windows || collection::count(windows.get()) <= 0) return;
    const dispPtrT first = collection::item(windows.get(), 1);
    IDispatch* window = nullptr;
    if (!first || FAILED(first->QueryInterface(IID_Window, reinterpret_cast<void**>(&window))) || !window)
      return;
    // Takes over the reference QueryInterface gave, so the window is released on every way out,
    // also when a call below raises.
    const dispPtrT held(window);
    const dispPtrT view = dispatchOf(callById(window, 4, DISPATCH_PROPERTYGET));
    if (view) (void)callById(view.get(), 1, DISPATCH_METHOD);
  } catch (const _com_error&) {
  }
}

// The context value holds the boolean true.
bool holdsTrue(const mzComVariantC& context) {
  bool value = false;
  // A value of another type counts as false: a handler that leaves the number 1 does not stop the
  // write.
  return context.type() == mzVariantBool && context.getExt(value) == 0 && value;
}

}  // namespace

void closeAfterFailure(IDispatch* document, void (*close)(IDispatch*)) {
  if (!document) return;
  try {
    close(document);
  } catch (const _com_error&) {
  }
}

seDocumentTargetS documentTarget(const mDocumentCreationOptionsC& options) {
  const mzComPathC folder(Resolve(options.getSetting(mzComStringC("poolPath"), 0).getVal()));
  const mzComStringC fileName = options.getSetting(mzComStringC("FileName"), 0).getVal();
  // Checked before the join, because normalising would hide the step upwards: "../x.par" under
  // "C:/pool" would simply read "C:/x.par".
  if (!fileName.isEmpty() && !mzIsPlainFileName(fileName))
    throw errorC(mzComStringC("file name \"") + fileName + mzComStringC("\" leaves the folder \"") +
                 folder.native() + mzComStringC("\""));
  return {folder, folder.append(fileName).normalized().native(), fileName.isEmpty()};
}

void rethrowBuildFailure(IDispatch* document, void (*close)(IDispatch*), const seDocumentTargetS& target) {
  // Closing may raise and catch a _com_error of its own; that handler has ended before the bare
  // throw below, which therefore still means the build's failure.
  closeAfterFailure(document, close);
  try {
    // Needs an exception in flight, else the program terminates. Throwing it again here sorts it
    // by type: an errorC is caught below, while a _com_error passes through unchanged.
    throw;
  } catch (const errorC& error) {
    if (!target.fileNameMissing) throw;
    throw errorC(error.text() + mzComStringC(": creation option \"FileName\" missing"));
  }
}

bool saveWithDocumentEvents(IDispatch* document, metaTreePtrT node, const mzComStringC& fullName,
                            const mzComPathC& folder, const mDocumentCreationOptionsC& opts,
                            const seSaveTextsS& texts, mzSourceLocation where) {
  fitFirstWindow(document);
  // The status is put before the first event, so the handlers and the write already meet the
  // document with it.
  const int32_t state = opts.getSetting(mzComStringC("documentState"), 0).getValueInt();
  (void)callById(document, 57, DISPATCH_PROPERTYPUT, {_variant_t(static_cast<long>(state))});
  mzLogMessage(texts.nameLog + fullName, where);
  if (texts.nextLog) mzLogMessage(texts.nextLog, where);
  // Captured by reference and not reset here between the events, so all three are given the same
  // value.
  mzComVariantC context;
  const auto raise = [&](const char* event) {
    return QuilCadXchg::raiseCreationOptionEvent(event, node, QuilCadWin::createScriptingProxy(document),
                                                 context);
  };
  if (!raise("DocBeforeSave")) throw errorC(mzComStringC(texts.beforeSaveAbort));
  if (!folder.isDirectory()) (void)folder.makeDirectory();
  if (!raise("DocOnSave")) throw errorC(mzComStringC(texts.onSaveAbort));
  if (!holdsTrue(context)) {
    HRESULT status = S_OK;
    try {
      _variant_t ignored;
      status = callByIdStatus(document, 35, DISPATCH_METHOD,
                              {_variant_t(fullName.toBSTR()), missing(), missing(), missing(), missing(),
                               missing(), missing(), missing(), missing()},
                              ignored);
    } catch (const _com_error&) {
      throw errorC(mzComStringC(texts.saveAsFailed));
    }
    // Success codes such as S_FALSE end here too: the call did not raise, but anything except S_OK
    // counts as not saved.
    if (status != S_OK) throw errorC(mzComStringC(texts.saveAsStatus));
  }
  if (!raise("DocAfterSave")) throw errorC(mzComStringC(texts.afterSaveAbort));
  return true;
}

bool savePart(IDispatch* partDocument, const m3dPartC& part, const mzComStringC& partFullName,
              const mzComPathC& partPath, const mDocumentCreationOptionsC& opts, seGenContextC&) {
  static constexpr seSaveTextsS texts{"Partname for save operation: ",
                                      "before save part",
                                      "Part before save abort",
                                      "Part on save abort",
                                      "error in SaveAs",
                                      "error on saveAs",
                                      "Part after save abort"};
  return traced("savePart(partDocument,part,partFullName,partPath,opts,creation3dS)", [&] {
    return saveWithDocumentEvents(partDocument, part.getThis(), partFullName, partPath, opts, texts,
                                  mzSourceLocation::current());
  });
}

}  // namespace selink
