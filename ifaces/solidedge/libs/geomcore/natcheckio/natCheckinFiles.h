// The view files of a native check-in: a preview bitmap and an STL copy of every described
// document, written by Solid Edge into the user's temporary folder ("%temp%" resolved) for the
// catalog to take; they stay after the check-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QuilCore/loader/mzComString.h"
#include "solidedge/seLink.h"
#include "win32/oleauto.h"

// What one check-in keeps for its view files: the application (for the property switch around
// the STL copy) and the names it handed out. Documents of one base name in different folders
// would share one file name, and the later file would replace the earlier one that the tree
// still names: a name taken by another source gets "_2", "_3", ... before its extension, and a
// source met again gets its name again. One object per check-in, on the check-in's thread.
class natCheckinFilesC {
 public:
  // application may be empty (nothing is switched then).
  explicit natCheckinFilesC(secomtools::dispPtrT application);

  const secomtools::dispPtrT& application() const { return application_; }
  // The path in the resolved "%temp%" for the source's base name and the extension (".bmp",
  // ".stl"): the one handed out for that source and extension before, else the first of
  // "<base><extension>", "<base>_2<extension>", ... that no other source holds (file names
  // compared without regard to case, as the temporary folder of Windows does).
  mzComStringC viewFilePath(const mzComStringC& source, const char* extension);

 private:
  struct givenS {
    mzComStringC source;
    mzComStringC extension;
    mzComStringC fileName;  // without folder
  };
  secomtools::dispPtrT application_;
  std::vector<givenS> given_;
};

// Renders a preview of the Solid Edge document into a bitmap named after fileName's base name
// (the document's full name, or an assembly-family member name) and answers its path. Opens a
// new window on the document and closes it again; an existing file of that path is replaced. A
// failing Solid Edge call raises _com_error.
mzComStringC makePreviewBitmap(IDispatch* doc, const mzComStringC& fileName, natCheckinFilesC& checkin);

// Saves an STL copy of the document named after its "FullName" and answers 1, or 0 when the copy
// was not saved. fileName gets the STL path as soon as it is known (also when the save fails
// later); when "FullName" cannot be read it stays as it is and nothing else happens. The
// application's boolean property 18 is false for the time of the save and then has its old value
// again, also when the save fails.
int32_t saveAsStl(IDispatch* document, mzComStringC& fileName, natCheckinFilesC& seApp);

// Saves an STL copy of the document ("SaveCopyAs", by name) to path, an existing file there
// replaced, with the application's boolean property 18 false for the time of the save; whether
// the copy was saved.
bool saveStlCopy(IDispatch* document, const mzComStringC& path, natCheckinFilesC& checkin);
