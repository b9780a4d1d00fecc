// Debugger output: with no debugger attached to a headless run, the text goes to standard error.
#pragma once

#include "win32/winbase.h"

// Writes the text as it is (no line end added); null text writes nothing.
void OutputDebugStringA(LPCSTR text);
