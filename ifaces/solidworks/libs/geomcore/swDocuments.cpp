/*
 * Looks up documents open in SolidWorks, opens files there, and picks the path of an exchange
 * file. The open-document queries run through firstOpenDocument, which follows the application's
 * document chain and puts each path to a test: findOpenDocumentPath tests the file name,
 * openDocumentAt the whole path, and isDocumentOpen and isFileLoadedOrPresent build on the latter.
 */
#include "solidworks/swDocuments.h"

#include <utility>

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"

namespace {

// The full path of the document.
mzComStringC documentPath(ISwModelDoc* document) {
  BSTR path = nullptr;
  (void)swcom::call(document, &ISwModelDoc::GetPathName, &path);
  return mzComStringC(_bstr_t(path, false));
}

// The first open document whose full path the test accepts (the path of the one found into
// found), or empty.
template <class Test>
swcom::swPtrC<ISwModelDoc> firstOpenDocument(ISwApplication* application, Test&& test) {
  ISwModelDoc* first = nullptr;
  (void)swcom::call(application, &ISwApplication::GetFirstDocument, &first);
  swcom::swPtrC<ISwModelDoc> document(first);
  // The current document is held until GetNext has answered on it; past the last one the pointer
  // is empty, which is also the not-found result.
  while (document) {
    if (test(documentPath(document.get()))) return document;
    ISwModelDoc* next = nullptr;
    (void)swcom::call(document, &ISwModelDoc::GetNext, &next);
    document = swcom::swPtrC<ISwModelDoc>(next);
  }
  return document;
}

// The document type SolidWorks opens a file of the extension as.
LONG documentType(const mzComStringC& path) {
  if (path.isEmpty()) return 0;
  // Lower-casing makes "A.SLDPRT" answer 1 like "a.sldprt"; an unlisted extension gives 0, which
  // openDocument still passes on.
  const mzComStringC extension = mzComPathC(path).getExtension().toLowerCase();
  if (extension == mzComStringC("sldasm")) return 2;
  if (extension == mzComStringC("sldprt") || extension == mzComStringC("sldlfp")) return 1;
  return 0;
}

}  // namespace

// name goes in as a file name and comes back as the full path of the first match; with no match it
// keeps its value.
int32_t findOpenDocumentPath(ISwApplication* application, mzComStringC& name) {
  mzComStringC found;
  const auto named = [&](const mzComStringC& path) {
    const mzComPathC held(path);
    if (!(held.getName() == name)) return false;
    found = held.toString();
    return true;
  };
  if (!firstOpenDocument(application, named)) return 0;
  name = found;
  return 1;
}

swcom::swPtrC<ISwModelDoc> openDocumentAt(ISwApplication* application, const mzComStringC& path) {
  return firstOpenDocument(application, [&](const mzComStringC& open) { return open == path; });
}

int32_t isDocumentOpen(ISwApplication* application, const mzComStringC& path) {
  return openDocumentAt(application, path) ? 1 : 0;
}

int32_t isFileLoadedOrPresent(ISwApplication* application, const mzComStringC& path) {
  // The disk is asked only when no open document has the path, so an open document counts even if
  // its file is gone.
  return isDocumentOpen(application, path) || FileExists(path) ? 1 : 0;
}

int32_t isFileLoadedOrPresent(ISwApplication* application, const mzComStringC& path, int32_t) {
  return isFileLoadedOrPresent(application, path);
}

// Tells whether another entry of the list uses the component's file: 1 at the first such entry, 0
// for none or for a variant that is not an array of objects or variants.
int32_t isComponentFileSharedInList(const VARIANT& components, ISwComponent* component) {
  ISwModelDoc* shown = nullptr;
  (void)swcom::call(component, &ISwComponent::GetModelDoc, &shown);
  const swcom::swPtrC<ISwModelDoc> document(shown);
  const mzComStringC path = documentPath(document.get());
  const bool ofObjects =
      components.vt == (VT_ARRAY | VT_DISPATCH) || components.vt == (VT_ARRAY | VT_VARIANT);
  if (!ofObjects || !components.parray) return 0;
  // With these starting bounds the loop runs zero times if the real ones cannot be read.
  LONG low = 0, high = -1;
  (void)SafeArrayGetLBound(components.parray, 1, &low);
  (void)SafeArrayGetUBound(components.parray, 1, &high);
  for (LONG k = low; k <= high; ++k) {
    VARIANT element;
    VariantInit(&element);
    // A dispatch array yields a bare pointer, so its type tag is set by hand afterwards; a variant
    // array fills the whole element, tag included.
    const HRESULT read = components.vt == (VT_ARRAY | VT_DISPATCH)
                             ? SafeArrayGetElement(components.parray, &k, &element.pdispVal)
                             : SafeArrayGetElement(components.parray, &k, &element);
    if (components.vt == (VT_ARRAY | VT_DISPATCH)) element.vt = VT_DISPATCH;
    _variant_t held;
    held.Attach(element);
    if (FAILED(read)) _com_issue_error(read);
    IUnknown* object = held.vt == VT_DISPATCH || held.vt == VT_UNKNOWN ? held.punkVal : nullptr;
    ISwComponent* other = nullptr;
    if (!object || FAILED(object->QueryInterface(ISwComponent::iid, reinterpret_cast<void**>(&other))) ||
        !other)
      _com_issue_error(E_POINTER);
    const swcom::swPtrC<ISwComponent> entry(other);
    // The given component itself is the same object.
    IUnknown* identity = nullptr;
    // COM promises equal pointers for one object only for IUnknown, so both sides are queried for
    // it before comparing.
    IUnknown* given = nullptr;
    (void)other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    (void)component->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&given));
    const bool same = identity == given;
    if (identity) identity->Release();
    if (given) given->Release();
    if (same) continue;
    BSTR file = nullptr;
    (void)swcom::call(entry, &ISwComponent::GetPathName, &file);
    // Case is ignored, so "C:\A.SLDPRT" matches "c:\a.sldprt".
    if (mzComStringC(_bstr_t(file, false)).compare(path, mzComStringC::caseInsensitive) == 0) return 1;
  }
  return 0;
}

// The first folder that exists wins, in the listed order; only the folder is tested, not the file,
// and c:/ is used untested when none exists.
mzComStringC exchangeFilePath() {
  for (const char* folder : {"$TEMP", "$(TAVORIN_USER)", "$HOME", "$TMP"}) {
    // The variable's folder, as the resolver of installation variables gives it.
    const mzComPathC path{Resolve(mzComStringC(folder))};
    if (path.exists()) return path.append(mzComStringC("tavorin.io")).toString();
  }
  return mzComPathC(mzComStringC("c:/")).append(mzComStringC("tavorin.io")).toString();
}

void Cquilswxaddin::openDocument(swcom::swPtrC<ISwModelDoc>& document,
                                 swcom::swPtrC<ISwApplication> application, const mzComStringC& path) {
  mzComTraceOperation("Cquilswxaddin::openDocument", [&] {
    // Emptied first, so the caller does not keep the former document when opening fails.
    document.reset();
    const LONG type = documentType(path);
    LONG errors = 0, warnings = 0;
    ISwModelDoc* opened = nullptr;
    (void)swcom::call(application, &ISwApplication::OpenDocument, path.toBSTR().GetBSTR(), type, 1L,
                      _bstr_t(L"").GetBSTR(), &errors, &warnings, &opened);
    document = swcom::swPtrC<ISwModelDoc>(opened);
    // Only a document that opened is shown: an empty one would take the calls as a null object.
    if (document) {
      (void)swcom::call(document, &ISwModelDoc::DocumentCall240, VARIANT_TRUE);
      (void)swcom::call(document, &ISwModelDoc::ShowNamedView, _bstr_t(L"*Isometric").GetBSTR(), 7L);
      (void)swcom::call(document, &ISwModelDoc::ViewZoomToFit);
    }
    // Drops this function's own by-value reference inside the traced step; the caller's pointer is
    // unaffected.
    application.reset();
  });
}
