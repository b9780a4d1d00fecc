// The registry, kept in one text file per root. Each call reads the file anew, so a change to the
// file is seen by the next RegOpenKeyExW; an open key holds the values it found when it was opened.
// The registry is read-only here: the system only reads it.
//
// Where the files are (a path each; read at every open):
//   HKEY_CURRENT_USER   setting QUIL_REGISTRY_USER, default $XDG_CONFIG_HOME/quil/HKEY_CURRENT_USER.reg
//                       ($XDG_CONFIG_HOME unset: ~/.config; neither set: no file)
//   HKEY_LOCAL_MACHINE  setting QUIL_REGISTRY_MACHINE, default /etc/quil/HKEY_LOCAL_MACHINE.reg
// win32::setRegistryFile overrides both for tests. A missing file, or a path that names no regular
// file (a FIFO, a device), is an empty root.
//
// File syntax (UTF-8, one item per line, leading blanks ignored):
//   ; comment                      also "#"; blank lines are skipped
//   [Software\TAVORIN\PATH\TAVORIN] a key: its path below the root, "\" between the parts;
//                                  compared without regard to case, trailing "\" ignored
//   @="/opt/tavorin"               the key's default (unnamed) value, type REG_SZ
//   "Name"="text"                  a named value, type REG_SZ; value names ignore case
//   "Count"=dword:0000002a         a named value, type REG_DWORD (hex)
// In quoted texts \" stands for " and \\ for \; only blanks may follow a value. A key may appear
// more than once; its values are merged and a later value of the same name wins. Lines that fit
// none of these forms are ignored.
//
// Sizes are counted as on Windows: text data is UTF-16, two bytes per character, with its NUL.
// Any thread may call these functions.
#pragma once

#include <string>

#include "win32/winbase.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;
using LSTATUS = LONG;
using PHKEY = HKEY*;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
// The 64-bit view of the registry; there is only one view here, so the flag is accepted and
// changes nothing.
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD ERROR_NO_MORE_ITEMS = 259;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;

// ERROR_SUCCESS and *result set, or ERROR_FILE_NOT_FOUND (no such key; *result null), or
// ERROR_INVALID_HANDLE for a root that is neither of the two nor an open key. root may be an open
// key: subKey is then below it. A key exists when it or a key below it is written in the file.
// The key is released with RegCloseKey.
LSTATUS RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
// The value (null or "" names the default value). With data null, *dataBytes receives the size.
// When the data does not fit *dataBytes, ERROR_MORE_DATA with *dataBytes set to the size needed and
// nothing written. ERROR_FILE_NOT_FOUND when the key has no such value.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* dataBytes);
LSTATUS RegCloseKey(HKEY key);
// The index-th direct subkey of the open key (from 0, in the order the file first names them; a
// name as first written). *nameChars holds the buffer's size in characters with the terminator and
// receives the name's length without it; a name that does not fit gives ERROR_MORE_DATA and
// nothing written. Past the last subkey ERROR_NO_MORE_ITEMS. The class (when asked) is empty and
// the time of the last write 0.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameChars, DWORD* reserved, LPWSTR keyClass,
                      DWORD* keyClassChars, PFILETIME lastWriteTime);

// Control interface for tests: the file of a root (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE);
// an empty path returns to the setting. The file actually used for a root.
namespace win32 {
void setRegistryFile(HKEY root, const std::string& path);
std::string registryFile(HKEY root);
}  // namespace win32
