// Everyday utilities of the CAD links and the CAD exchange layer: installation variables, file
// and folder tests, copying and deleting files, the module's own name and user texts, and
// property reads of Windows automation objects. Each writes one message entry with its argument
// and result ("FileExists:/a/b.txt=1"); whether it reaches the log is the log channel's choice.
// Any thread may call them.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "win32/comutil.h"
#include "win32/oleauto.h"

// The text with its installation variables resolved from all six sources.
mzComStringC Resolve(const mzComStringC& text);
// The same into result, which is answered.
inline mzComStringC& Resolve(mzComStringC& result, const mzComStringC& text) {
  return result = Resolve(text);
}
// Whether the path exists and is a file.
bool FileExists(const mzComStringC& path);
// Whether the path exists and is a folder.
bool PathExists(const mzComStringC& path);
// Copies the file; false when it could not be copied.
bool CopyFile(const mzComStringC& source, const mzComStringC& target);
// Deletes the file; false when it could not be deleted.
bool deleteFile(const mzComStringC& path);
// The file name, without folder, of the module (library or program) that holds this code.
mzComStringC CurrentModulName();
// The full file name of that module.
mzComStringC CurrentModulPath();
// The text translated by the string service in the module's context (CurrentModulName, taken at
// the first call and kept until the library is unloaded).
mzComStringC Translate(const mzComStringC& text);

// The property "Name" of an automation object as text: empty for a null object or when the read
// fails. A value that cannot be converted to text throws _com_error.
_bstr_t getDispatchName(IDispatch* object);
// The property "Type" of an automation object as a 32-bit integer: 0 for a null object or when the
// read fails. A value that cannot be converted throws _com_error.
int32_t getDispatchType(IDispatch* object);
