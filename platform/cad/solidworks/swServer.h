// The SolidWorks stand-in as its own program (a local server): the control file's EXIT and
// PIDFILE and the application's exit request (MEMBERS.md, "Control" and "As a program").
#pragma once

#include <string>

#include "cad/automation/autoClass.h"
#include "cad/automation/autoValue.h"
#include "win32/winbase.h"

namespace swserver {

// Reads the control file's element EXIT( AFTER(n) ) / EXIT( NEVER ) or PIDFILE("file") (relative
// to folder; the process id is written there at once); false with the reader's message.
bool readElement(const cadauto::autoTreeReaderS& reader, metaTreePtrT element, const std::string& key,
                 const std::string& folder);

// The handler of the application's exit request, in the stand-in's program (in process it changes
// nothing). runningCookie: the application's registration in the running object table, revoked
// (and set to 0) once it has been found by the look-ups EXIT allows after the request.
cadauto::autoHandlerT exitHandler(DWORD* runningCookie);

}  // namespace swserver
