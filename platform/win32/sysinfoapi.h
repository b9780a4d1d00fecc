// System folders. The Windows folder is the root folder "/"; the temporary folder is $TMPDIR or
// "/tmp/", always with a trailing "/".
#pragma once

#include "win32/winbase.h"

constexpr DWORD MAX_PATH = 260;

// Copy the folder with its NUL into buffer and answer its length without the NUL; when it does
// not fit, nothing is written and the answer is the size needed, NUL included.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
