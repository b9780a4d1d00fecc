// The documents SolidWorks has open, compared by path, and the opening of a document by path:
// the walk goes from the application's first document along each document's next one and stops
// at the first match. Paths and file names are compared exactly (case-sensitively, with no
// normalisation), except the files of two components, which are compared without regard to
// case. A null application raises E_POINTER; a failed call raises its status with the
// interface's identifier; nothing is caught.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "solidworks/swtools.h"

// 1 when an open document's file name (with extension) is name, which then becomes that
// document's full path; 0 otherwise, name unchanged.
int32_t findOpenDocumentPath(ISwApplication* application, mzComStringC& name);
// 1 when an open document's full path is path, else 0.
int32_t isDocumentOpen(ISwApplication* application, const mzComStringC& path);
// The open document whose full path is path; none when no document is.
swcom::swPtrC<ISwModelDoc> openDocumentAt(ISwApplication* application, const mzComStringC& path);
// 1 when an open document's full path is path or, when none is, a file exists at path; else 0.
int32_t isFileLoadedOrPresent(ISwApplication* application, const mzComStringC& path);
// The same; the document slot is not read.
int32_t isFileLoadedOrPresent(ISwApplication* application, const mzComStringC& path, int32_t documentSlot);
// 1 when another component of the list (an array of objects, as a component's children) refers
// to the file of the component's document, compared without regard to case; else 0. An entry
// that is not a component raises E_POINTER.
int32_t isComponentFileSharedInList(const VARIANT& components, ISwComponent* component);

// The path of a temporary exchange file: "tavorin.io" in the first existing folder of $TEMP,
// $(TAVORIN_USER), $HOME and $TMP, else in "c:/".
mzComStringC exchangeFilePath();

class Cquilswxaddin {
 public:
  // Opens the document at path with the type its extension names ("sldasm" 2, "sldprt" and
  // "sldlfp" 1, any other 0, compared without regard to case), options 1 and no configuration.
  // When a document opened, applies the document call 240 (true), shows "*Isometric" and fits
  // the model into the window; document is the opened one, empty when SolidWorks opened none.
  // The application reference is taken over and released before returning.
  static void openDocument(swcom::swPtrC<ISwModelDoc>& document, swcom::swPtrC<ISwApplication> application,
                           const mzComStringC& path);
};
