// The open documents of a Solid Edge application (seOpenDocuments.h).
#include "solidedge/seOpenDocuments.h"

#include "QuilCadSystem/cad/QuilCadSystem.h"
#include "QuilCadWin/comWindows.h"
#include "QuilCore/loader/mzComPath.h"
#include "seAppRef.h"
#include "solidedge/seApplication.h"
#include "solidedge/seDocument.h"
#include "solidedge/seDocumentKinds.h"
#include "solidedge/seDocuments.h"

namespace selink {

namespace {
// The Type of an occurrence that shows a sub-assembly.
constexpr int32_t kSubassemblyOccurrence = -1879909116;
}  // namespace

// Switches the setting off for the lifetime of the guard and leaves putting it back to the
// destructor. Errors are swallowed, so a guard that could not act does not stop the work it
// surrounds.
seAppFlagGuardC::seAppFlagGuardC(dispPtrT application) : application_(std::move(application)) {
  if (!application_) return;
  try {
    saved_ = application::setting44(application_.get());
    // Set between the read and the write on purpose: if the write fails, the old value is still
    // restored, and if the read fails, the destructor does not write a value that was never read.
    read_ = true;
    application::putSetting44(application_.get(), VARIANT_FALSE);
  } catch (const _com_error&) {
  }
}

// This form leaves application_ unset and hands the work to savedFlag_, so the destructor's body
// returns at once and the member's own destruction follows.
seAppFlagGuardC::seAppFlagGuardC(bool value, dispPtrT application)
    : savedFlag_(std::make_unique<::seAppSavedFlagC>(value, application)) {}

seAppFlagGuardC::seAppFlagGuardC(bool value, dispPtrT application, int32_t level) {
  // Levels up to 1 create nothing and the guard does nothing; from level 2 on it acts like the
  // constructor above.
  if (level > 1) savedFlag_ = std::make_unique<::seAppSavedFlagC>(value, application);
}

seAppFlagGuardC::~seAppFlagGuardC() {
  if (!application_ || !read_) return;
  // An exception must not leave a destructor, as that would end the program, so a failed restore
  // is passed over.
  try {
    application::putSetting44(application_.get(), saved_);
  } catch (const _com_error&) {
  }
}

dispPtrT GetDocumentByName(IDispatch* application, const mzComStringC& documentName) {
  const mzComTraceScopeC scope("GetDocumentByName");
  mzLogMessage(documentName);
  const dispPtrT docs = application::documents(application);
  // Counts down, so if two open documents share a short name, the one with the higher index is
  // returned.
  for (int32_t index = documents::count(docs.get()); index >= 1; --index) {
    dispPtrT document = documents::item(docs.get(), index);
    // Filled only for assembly and part documents. For other kinds both stay empty, so such a
    // document is not found by its name here.
    mzComStringC fullName, name;
    if (QuilCadWin::TestObjectGUIDCOM(document.get(), assemblyDocument::iid)) {
      mzLogMessage("asm");
      fullName = mzComStringC(document::fullName(document.get()));
      name = mzComStringC(document::name(document.get()));
    } else if (QuilCadWin::TestObjectGUIDCOM(document.get(), partDocument::iid)) {
      mzLogMessage("part");
      fullName = mzComStringC(document::fullName(document.get()));
      name = mzComStringC(document::name(document.get()));
    }
    mzLogMessage(fullName);
    mzLogMessage(name);
    // Either the full name or the short name may match, and both are compared as they stand,
    // without normalizing the path.
    if (fullName == documentName || name == documentName) return document;
  }
  mzLogMessage("not found");
  return dispPtrT();
}

dispPtrT OpenDocCond(IDispatch* application, const mzComStringC& documentName, bool activate) {
  return traced("OpenDocCond(app,docName,activate)", [&] {
    dispPtrT document = GetDocumentByName(application, documentName);
    if (document) {
      mzLogMessage("");
      // Applies to a document that was already open. One opened below is returned without an
      // Activate call, whatever the flag says.
      if (activate) {
        dispatchCallC call;
        _variant_t ignored;
        (void)call.callMethod(document.get(), _bstr_t(u"Activate"), ignored);
      }
      return document;
    }
    return documents::open(application::documents(application).get(), documentName.toBSTR());
  });
}

namespace {
// The search of findLoadedOccurrenceDocument; a failing call raises.
bool findInOccurrences(IDispatch* assembly, const _bstr_t& fileName, dispPtrT& document) {
  // Searches depth first and enters a sub-assembly through the document it shows, because that
  // document has the "Occurrences" this function reads.
  dispPtrT occurrences;
  long count = 0;
  required(dispatchCallC().getDispatchProperty(assembly, _bstr_t(u"Occurrences"), occurrences));
  required(dispatchCallC().getLongProperty(occurrences.get(), _bstr_t(u"Count"), count));
  for (long index = 1; index <= count; ++index) {
    dispPtrT occurrence;
    _bstr_t name;
    required(dispatchCallC().callMethodGetDispatch(occurrences.get(), _bstr_t(u"Item"), index, occurrence));
    required(dispatchCallC().getStringProperty(occurrence.get(), _bstr_t(u"OccurrenceFileName"), name));
    // Checked before the sub-assembly test, so a sub-assembly can itself be the match and is then
    // not entered.
    if (name == fileName) {
      required(
          dispatchCallC().getDispatchProperty(occurrence.get(), _bstr_t(u"OccurrenceDocument"), document));
      return true;
    }
    if (getDispatchType(occurrence.get()) == kSubassemblyOccurrence) {
      dispPtrT shown;
      required(dispatchCallC().getDispatchProperty(occurrence.get(), _bstr_t(u"OccurrenceDocument"), shown));
      if (findInOccurrences(shown.get(), fileName, document)) return true;
    }
  }
  return false;
}
}  // namespace

int32_t findLoadedOccurrenceDocument(IDispatch* assembly, const mzComStringC& documentName,
                                     dispPtrT& document) {
  // A failing call anywhere in the tree ends the whole search and answers 0, so 0 means either not
  // found or not fully searched.
  try {
    return findInOccurrences(assembly, documentName.toBSTR(), document) ? 1 : 0;
  } catch (const _com_error&) {
    return 0;
  }
}

bool docIsLoaded(IDispatch* application, const mzComStringC& documentName, dispPtrT& document) {
  return traced("docIsLoaded(seApp,docName,seDocDsp)", [&] {
    const dispPtrT docs = application::documents(application);
    const int32_t count = documents::count(docs.get());
    for (int32_t index = 1; index <= count; ++index) {
      dispPtrT candidate = documents::item(docs.get(), index);
      const int32_t kind = getDispatchType(candidate.get());
      // If the full name cannot be read it is left empty, and the occurrences of an assembly are
      // still searched below.
      _bstr_t fullName;
      if (dispatchCallC().getStringProperty(candidate.get(), _bstr_t(u"FullName"), fullName))
        fullName = _bstr_t();
      // Only the open document's path is normalized, so documentName has to arrive in normalized
      // form to match.
      if (mzComPathC(mzComStringC(fullName)).normalized().native() == documentName) {
        document = candidate;
        return true;
      }
      // The assembly's own name was tried first; its occurrences now come before the next open
      // document. On success the search has already filled document.
      if (isAssemblyDocType(kind) &&
          findLoadedOccurrenceDocument(candidate.get(), documentName, document) == 1)
        return true;
    }
    return false;
  });
}

}  // namespace selink
