// File names of the C run-time library.
#pragma once

#include <cwchar>

// A file name that no other process can take: a new private folder (mode 0700) is made in dir
// (the temporary folder when dir is null, empty or not a folder), and the answer is prefix inside
// it; nothing of that name exists yet. Null when the folder cannot be made. The caller frees the
// answer with free().
wchar_t* _wtempnam(const wchar_t* dir, const wchar_t* prefix);
