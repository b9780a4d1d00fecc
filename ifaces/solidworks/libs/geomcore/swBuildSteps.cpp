// The steps the SolidWorks part and assembly builders share.
#include "solidworks/swBuildSteps.h"

#include <cmath>
#include <new>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadXchg/hostCallbacks.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "QuilMetaApi/metaObjValue.h"
#include "solidworks/swDocuments.h"
#include "solidworks/swReleaseYear.h"
#include "solidworks/swtools.h"

using swcom::call;
using swlink::errorC;

namespace swbuild {

namespace {

// The variant service's kind code of a truth value.
constexpr int32_t boolKind = 3;

// A view, zoom or rebuild call whose failure is logged and passed over.
template <class Call>
void passOverFailure(const char* failure, Call&& step) {
  // Only _com_error is caught, so any other exception, such as std::bad_alloc, still leaves
  // through here and ends the build step.
  try {
    step();
  } catch (const _com_error&) {
    mzLogMessage(failure);
  }
}

// SaveAs4 to the target path: saved when it answered true without errors, else failed (also when
// the call raised).
int32_t saveDocument(ISwModelDoc* document, const mzComStringC& target) {
  // A COM failure becomes a return value instead of an exception, so the caller can still raise
  // "DocAfterSave" before raiseAfterSave decides whether the build has failed.
  try {
    LONG errors = 0, warnings = 0;
    VARIANT_BOOL done = VARIANT_FALSE;
    (void)call(document, &ISwModelDoc::SaveAs4, target.toBSTR().GetBSTR(), 0L, 1L, &errors, &warnings, &done);
    // Both answers must agree: done true with errors 1 still counts as failed. The warnings are
    // fetched because the call needs the argument, but they do not change the result.
    return swcom::isTrue(done) && errors == 0 ? saved : saveFailed;
  } catch (const _com_error&) {
    mzLogMessage("Exception MethodSaveAs4");
    return saveFailed;
  }
}

// Whether the "DocOnSave" call-back took the save over: its answer is a number other than 0. A
// truth value is the call-back's go-on (every call-back answers true to let the build go on), so
// true does not take the save over.
bool savedByCallback(const mzComVariantC& answer) { return answer.type() != boolKind && answer.toInt() != 0; }

// Both branches hand over the same eventValue, which carries the answer back. They differ only in
// what the call-back gets as "sysobj": the value itself or an empty dispatch object.
void raiseSaveEvent(const char* setting, const char* stopText, metaTreePtrT node, mzComVariantC& eventValue,
                    eventSysobjE sysobj) {
  if (sysobj == eventSysobjE::eventValue)
    raiseDocumentEvent(setting, stopText, node, eventValue);
  else
    raiseDocumentEvent(setting, stopText, node, mzIDispatchC(), eventValue);
}

}  // namespace

mzComStringC settingText(const mDocumentCreationOptionsC& options, const char* name) {
  return options.getSetting(mzComStringC(name), 0).getVal();
}

// The answer stays in eventValue after the call. saveUnlessTakenOver depends on that when it reads
// the "DocOnSave" answer, so the value must go through by reference.
void raiseDocumentEvent(const char* setting, const char* stopText, metaTreePtrT document,
                        const mzIDispatchC& system, mzComVariantC& eventValue) {
  if (!QuilCadXchg::raiseCreationOptionEvent(setting, document, system, eventValue))
    throw errorC(mzComStringC(stopText));
}

void raiseDocumentEvent(const char* setting, const char* stopText, metaTreePtrT document,
                        mzComVariantC& eventValue) {
  if (!QuilCadXchg::raiseCreationOptionEventOnValue(setting, document, eventValue))
    throw errorC(mzComStringC(stopText));
}

mzComStringC openDocumentPath(ISwApplication* application, const mzComStringC& name) {
  // The copy goes in as the file name and holds the full path after a hit. After a miss it is
  // dropped, so the caller gets an empty string and not the name it passed.
  mzComStringC path = name;
  return findOpenDocumentPath(application, path) ? path : mzComStringC();
}

void addProducedPath(creation3dS& context, const mzComStringC& path) {
  if (!context.producedPaths.add(path)) throw std::bad_alloc();
}

void produceOpenDocument(creation3dS& context, const mzComStringC& path) {
  // The path is marked as open before it is reported as produced, so a failed add cannot leave a
  // produced path without its mark. A second call with the same path adds no second mark.
  if (!wasOpenBefore(context, path) && !context.openBefore.add(path)) throw std::bad_alloc();
  addProducedPath(context, path);
}

bool wasOpenBefore(const creation3dS& context, const mzComStringC& path) {
  // Whole strings are compared, so a bare file name does not match the full path that
  // produceOpenDocument stored.
  for (uint32_t k = 0; k < context.openBefore.count(); ++k)
    if (context.openBefore[k] == path) return true;
  return false;
}

bool closeOpenDocumentByName(creation3dS& context, const mzComStringC& name) {
  try {
    ISwApplication* application = context.application.get();
    const swcom::swPtrC<IDispatch> found = swcom::answerOf<IDispatch>(
        application, &ISwApplication::GetOpenDocumentByName, name.toBSTR().GetBSTR());
    if (!found) return false;
    ISwModelDoc* typed = nullptr;
    // QueryInterface hands out a reference of its own, which the smart pointer below takes over,
    // while found keeps and releases the first one.
    if (FAILED(found->QueryInterface(ISwModelDoc::iid, reinterpret_cast<void**>(&typed))) || !typed)
      return false;
    const swcom::swPtrC<ISwModelDoc> document(typed);
    BSTR pathText = nullptr;
    (void)call(document, &ISwModelDoc::GetPathName, &pathText);
    // With false the _bstr_t takes over the string without copying it and frees it later. The path
    // has to be read before CloseDocument, which needs it and ends the document.
    const _bstr_t path(pathText, false);
    mzLogMessage("file has already been loaded");
    (void)call(application, &ISwApplication::CloseDocument, path.GetBSTR());
    // Unlike produceOpenDocument, this does not mark the path in openBefore, because the document
    // is closed by now.
    addProducedPath(context, mzComStringC(path));
    return true;
  } catch (...) {
    // A failure after CloseDocument ends here too, so false does not prove that the document is
    // still open.
    return false;
  }
}

bool foundOpenDocument(creation3dS& context, const mzComStringC& fileName) {
  if (swcom::linkIs2007()) return closeOpenDocumentByName(context, fileName);
  const mzComStringC open = openDocumentPath(context.application.get(), fileName);
  if (open.isEmpty()) return false;
  produceOpenDocument(context, open);
  return true;
}

swcom::swPtrC<ISwModelDoc> documentOpenAt(ISwApplication* application, const mzComStringC& target) {
  swcom::swPtrC<ISwModelDoc> document = openDocumentAt(application, target);
  // Raising here means that callers get a usable pointer or a _com_error, and need no null test of
  // their own.
  if (!document) _com_issue_error(E_POINTER);
  return document;
}

std::pair<LONG, LONG> unitCodes(const mDocumentPrefsC& prefs) {
  metaObjectC::attrStateE state = metaObjectC::attrNotFound;
  const double base = metaObjDoubleC(prefs.getSafeAttr(mzComStringC("DESIGNUNITBASE")), false).get(state);
  // The state is tested first, so the number of a missing attribute is not looked at. For example,
  // 25.40005 is 0.00005 away and gives {3, 2}, while 25.0 or 1.0 gives {0, 1}.
  if (state == metaObjectC::attrFound && std::fabs(base - 25.4) < 0.0001) return {3, 2};
  return {0, 1};
}

void switchDisplay(ISwModelDoc* document, bool on) {
  // VARIANT_TRUE is -1 and not 1, so the bool is translated instead of being cast. Neither call
  // below is wrapped in passOverFailure, so a _com_error from the first leaves the second switch
  // untouched.
  const VARIANT_BOOL flag = on ? VARIANT_TRUE : VARIANT_FALSE;
  (void)call(swcom::answerOf<ISwModelView>(document, &ISwModelDoc::ActiveView), &ISwModelView::SetViewFlag,
             flag);
  (void)call(swcom::answerOf<ISwFeatureManager>(document, &ISwModelDoc::FeatureManager),
             &ISwFeatureManager::SetCreationFlag, flag);
}

// Each step has its own wrapper, so a view that cannot be shown does not keep the zoom or the
// rebuilds from running. The rebuilds come last.
void showAndRebuild(ISwModelDoc* document) {
  mzLogMessage("Show named view");
  passOverFailure("Exception in MethodShowNamedView2", [&] {
    (void)call(document, &ISwModelDoc::ShowNamedView, _bstr_t(u"*Isometric").GetBSTR(), 7L);
  });
  mzLogMessage("Fit to view");
  passOverFailure("Exception in MethodViewZoomtofit2",
                  [&] { (void)call(document, &ISwModelDoc::ViewZoomToFit); });
  mzLogMessage("Rebuild document");
  passOverFailure("Exception in MethodEditRebuild3", [&] {
    // The call needs this out argument, but nobody reads it: a rebuild that answers false without
    // raising an error is not logged.
    VARIANT_BOOL done = VARIANT_FALSE;
    (void)call(document, &ISwModelDoc::EditRebuild3, &done);
  });
  passOverFailure("Exception in MethodRebuild",
                  [&] { (void)call(document, &ISwModelDoc::DocumentCall410, 1L); });
}

int32_t saveUnlessTakenOver(ISwModelDoc* document, metaTreePtrT node, mzComVariantC& eventValue,
                            const mzComStringC& target, const mzComStringC& onSaveLine, bool& takenOver,
                            eventSysobjE sysobj) {
  // A call-back that answers false throws here or at "DocOnSave", before anything is saved and
  // before takenOver is assigned.
  raiseSaveEvent("DocBeforeSafe", "Stop in DocBeforeSafe", node, eventValue, sysobj);
  if (!onSaveLine.isEmpty()) mzLogMessage(onSaveLine);
  raiseSaveEvent("DocOnSave", "Stop in DocOnSave", node, eventValue, sysobj);
  // This must directly follow "DocOnSave", since the next event reuses the same value. A numeric
  // answer of 1 sets takenOver and gives notSaved, while 0 or a truth value lets SaveAs4 run.
  takenOver = savedByCallback(eventValue);
  return takenOver ? notSaved : saveDocument(document, target);
}

void raiseAfterSave(metaTreePtrT node, mzComVariantC& eventValue, int32_t saveResult,
                    const mzComStringC& target, const char* failure, eventSysobjE sysobj) {
  // The event comes before the check, so call-backs hear of a failed save as well. A result of
  // notSaved does not raise the failure text, even when no file is at the target.
  raiseSaveEvent("DocAfterSave", "Stop in DocAfterSafe", node, eventValue, sysobj);
  // A save that failed and left no file is a failed build: the document is not reported.
  if (saveResult == saveFailed && !FileExists(target)) throw errorC(mzComStringC(failure));
}

}  // namespace swbuild
