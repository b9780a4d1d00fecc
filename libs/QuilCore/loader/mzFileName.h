// The file-name rule for names that a model, job or exchange file gives for a file that is to be
// written into a folder: only the last component counts, so that joining it to the folder stays
// in that folder.
#pragma once

#include "QuilCore/loader/mzComString.h"

// The last component of name: the text after its last "/", "\" or drive ":" ("../../x.jt" and
// "C:\y\x.jt" give "x.jt"). Empty when that component is empty, "." or "..", or when name holds a
// NUL character.
mzComStringC mzLastFileNameComponent(const mzComStringC& name);

// Whether name is a plain file name: its own last component, not empty, "." or "..".
bool mzIsPlainFileName(const mzComStringC& name);
