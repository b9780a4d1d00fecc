// Windows helpers of the CAD links: bringing a window to the front and finding the application's
// main window, testing a COM object's type, a variant as text, publishing an object in the running object
// table and finding a running one, and debugger output.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "win32/comutil.h"
#include "win32/debugapi.h"
#include "win32/oleauto.h"
#include "win32/winuser.h"

namespace QuilCadWin {

// False for a null window. Otherwise sends a Shift key press and release (the input that lets a
// process take the foreground) and answers whether SetForegroundWindow succeeded.
bool setApplicationForegroundWindow(HWND window);
// The first window of the calling thread that is visible and has no owner; null when there is none.
HWND getApplicationMainWindow();

// Whether the GUID of the object's type information (number 0) equals guid; false for a null
// object and when any step of reading it fails.
bool TestObjectGUIDCOM(IDispatch* object, REFGUID guid);
// Registers the object in the running object table under the item moniker "!" and the class's
// braces form (where GetActiveObject finds objects of the class), with the flags; cookie gets the
// registration. False, with a log message naming the failing step, otherwise.
bool RegisterWithROT(IUnknown* object, DWORD flags, REFCLSID classId, DWORD& cookie);
// Whether the table revoked the registration (false also when the table cannot be had).
bool revokeFromROT(DWORD cookie);

// The running object of the class the program identifier names (GetActiveObject), asked for the
// interface iid: one reference for the caller, or null when the identifier names no class, no
// object of it runs or the object lacks the interface. Another failing query raises _com_error.
// The calling thread has COM initialised.
void* runningObjectOf(const char16_t* progId, REFIID iid);

// The variant as text, by VariantChangeType to VT_BSTR (the calling thread's locale); a value that
// does not convert raises _com_error with the conversion's status.
mzComStringC variantToString(const VARIANT& value);

// Passes the text, converted to 8-bit characters, to the debugger output; nothing for null.
void debugOutput(const wchar_t* text);

}  // namespace QuilCadWin
