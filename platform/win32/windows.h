// Umbrella header of the Windows stand-in: the Windows API names the system calls, on POSIX.
#pragma once

#include "win32/comutil.h"
#include "win32/dbghelp.h"
#include "win32/errhandlingapi.h"
#include "win32/fileapi.h"
#include "win32/libloader.h"
#include "win32/memoryapi.h"
#include "win32/objbase.h"
#include "win32/oleauto.h"
#include "win32/processenv.h"
#include "win32/psapi.h"
#include "win32/shlobj.h"
#include "win32/sysinfoapi.h"
#include "win32/winbase.h"
#include "win32/winerror.h"
#include "win32/winreg.h"
#include "win32/winuser.h"
