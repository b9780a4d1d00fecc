// The process environment as wide text.
#pragma once

#include "win32/winbase.h"

// A copy of the environment block: "name=value" texts, each NUL-terminated, ended by an empty
// one; null when memory is short. The caller frees it with FreeEnvironmentStringsW.
LPWSTR GetEnvironmentStringsW();
BOOL FreeEnvironmentStringsW(LPWSTR block);

// The value of the variable of exactly that name (names are case-sensitive on Linux). Answers
// the length without the terminator when it fits in size characters, else the size needed with
// the terminator; 0 with ERROR_ENVVAR_NOT_FOUND when it is not set.
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// The same in the local 8-bit form (UTF-8): name and value are the environment's bytes as they
// are, lengths count bytes. Allocates nothing and takes no lock, so an allocator's first call and
// a fault handler may use it.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);

// The run-time library's assignment "NAME=value" to the process environment ("NAME=" removes
// the variable): 0, or -1 for a text without a name or "=".
int _putenv(const char* assignment);
