// The open documents of a Solid Edge application: a guard of the application's setting 44 (or of
// its flag 18) while a document is built, and the look-ups of open documents by name, also as
// occurrences of an open assembly.
#pragma once

#include <cstdint>
#include <memory>

#include "QuilCore/loader/mzComString.h"
#include "solidedge/seLink.h"

class seAppSavedFlagC;

namespace selink {

// While it lives, the application's setting 44 is off; the value it had is put back at the end.
// A failing read or write is swallowed; after a failing read nothing is put back.
class seAppFlagGuardC {
 public:
  explicit seAppFlagGuardC(dispPtrT application);
  // Instead the application's boolean property 18 holds value while the guard lives, as a
  // seAppSavedFlagC does (a failing read or write raises _com_error; an empty application is
  // neither read nor written).
  seAppFlagGuardC(bool value, dispPtrT application);
  // The same for a member document (level above 1); at level 1 or less nothing is read or written.
  seAppFlagGuardC(bool value, dispPtrT application, int32_t level);
  ~seAppFlagGuardC();
  seAppFlagGuardC(const seAppFlagGuardC&) = delete;
  seAppFlagGuardC& operator=(const seAppFlagGuardC&) = delete;

 private:
  dispPtrT application_;
  VARIANT_BOOL saved_ = VARIANT_FALSE;
  bool read_ = false;
  std::unique_ptr<::seAppSavedFlagC> savedFlag_;
};

// The open document, last to first, whose full name or name (of a part or an assembly document)
// is the name exactly; empty when none is.
dispPtrT GetDocumentByName(IDispatch* application, const mzComStringC& documentName);
// The open document of that name (activated when activate is set), else what opening the name
// answers (not activated, may be empty).
dispPtrT OpenDocCond(IDispatch* application, const mzComStringC& documentName, bool activate);
// Whether an open document has the normalised full name exactly, or an open assembly shows a
// document of that file in an occurrence at any depth; document gets the one found.
bool docIsLoaded(IDispatch* application, const mzComStringC& documentName, dispPtrT& document);
// 1 when an occurrence of the assembly, or of a sub-assembly it shows, has the file name exactly
// (document gets the document it shows), else 0; a failing call ends the search with 0.
int32_t findLoadedOccurrenceDocument(IDispatch* assembly, const mzComStringC& documentName,
                                     dispPtrT& document);

}  // namespace selink
