// Replacing selected occurrences by another document file.
#include "solidedge/seReplaceDocument.h"
#include "solidedge/seDocumentKinds.h"
#include "solidedge/seOccurrenceWalks.h"

#include <cstdint>
#include <vector>

#include "QuilCadComm/userMessages.h"
#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCore/loader/mzComLog.h"
#include "solidedge/seApplication.h"
#include "solidedge/seDocument.h"
#include "win32/winuser.h"

namespace selink {

namespace {

// Yes, No and Cancel with the question icon.
constexpr UINT kQuestionStyle = MB_YESNOCANCEL | MB_ICONQUESTION;

// The document's operation 1 through the assembly interface its kind selects.
void prepareAssembly(IDispatch* document, int32_t kind) {
  document::operation1(document::assemblyOfKind(document, kind).get());
}

// Asks whether every instance is to be replaced: -1 (Yes), 0 (No), or false for Cancel.
bool askReplaceAll(IDispatch* document, int32_t kind, int32_t mainWindow, short& all) {
  const mzComStringC caption = QuilCadComm::translateModuleText("Teile ersetzen");
  mzComStringC question =
      QuilCadComm::translateModuleText("Alle Instanzen ersetzen (Ja) oder nur ausgew\xe4hlte (Nein)");
  question += "?";
  prepareAssembly(document, kind);
  const HWND owner = reinterpret_cast<HWND>(static_cast<intptr_t>(mainWindow));
  const int answer =
      MessageBoxW(owner, question.toStdWString().c_str(), caption.toStdWString().c_str(), kQuestionStyle);
  if (answer == IDYES) all = -1;
  return answer == IDYES || answer == IDNO;
}

// "Replace" (the file, the flag as a 16-bit integer, an omitted optional); its status is not
// looked at, an exception is logged.
void replaceOne(IDispatch* object, const mzComStringC& newFile, short all) {
  try {
    dispatchCallC call;
    // Added last to first.
    call.add(static_cast<const VARIANT&>(missing()));
    call.add(all);
    call.add(newFile.toBSTR());
    _variant_t ignored;
    (void)call.callMethod(object, _bstr_t(u"Replace"), ignored);
  } catch (const _com_error&) {
    mzLogMessage("Selected item is not an occurrence type ");
  }
}

}  // namespace

void replaceDocument(const mzComStringC& newFile, IDispatch* document, IDispatch* application) {
  traced("replaceDocument", [&] {
    const int32_t mainWindow = application::mainWindow(application);
    if (!document) _com_issue_error(E_POINTER);
    const int32_t kind = getDispatchType(document);
    if (!isAssemblyDocType(kind)) return;
    const dispPtrT selection = application::selectSet(application);
    const int32_t count = collection::count(selection.get());
    if (count < 1) return;
    std::vector<dispPtrT> instances;
    short all = 0;
    if (instancesRepeated(selection.get(), instances, document) &&
        !askReplaceAll(document, kind, mainWindow, all))
      return;
    if (all) {
      for (dispPtrT instance : instances) {
        (void)resolveReferenceInPlace(instance);
        if (instance) replaceOne(instance.get(), newFile, all);
      }
      return;
    }
    std::vector<dispPtrT> selected;
    for (int32_t index = 1; index <= count; ++index) {
      dispPtrT item = collection::item(selection.get(), index);
      (void)resolveReferenceInPlace(item);
      if (!item) return;
      selected.push_back(item);
    }
    for (const dispPtrT& object : selected) replaceOne(object.get(), newFile, 0);
  });
}

}  // namespace selink
