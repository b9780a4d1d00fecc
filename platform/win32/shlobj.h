// Shell folders. CSIDL_APPDATA, the user's application data folder, is $XDG_CONFIG_HOME or
// ~/.config. An item list is the stand-in's own object; it is freed with ILFree (the shell
// allocator).
#pragma once

#include "win32/winbase.h"
#include "win32/winerror.h"
#include "win32/winuser.h"

struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

constexpr int CSIDL_APPDATA = 0x001a;

// S_OK with *list set; E_INVALIDARG for a folder id other than CSIDL_APPDATA; E_FAIL when the
// folder cannot be named (no $XDG_CONFIG_HOME and no $HOME). The owner window is ignored.
HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* list);
// Copies the folder's path into path, which holds MAX_PATH characters; FALSE when it does not fit.
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);
void ILFree(LPITEMIDLIST list);
