// Settings of the process environment (QT_MALLOC, MZMEMTRACK_*, the temporary folders), read
// through the Windows stand-in in the local 8-bit form: values are the environment's bytes.
#pragma once

#include <string>

// True when the variable is set, to an empty value too, with the value in value; false and an
// empty value when it is not set. Names are case-sensitive. Allocates on the heap (not for fault
// handlers; GetEnvironmentVariableA of win32/processenv.h allocates nothing). Any thread.
bool mzProcessEnvValue(const char* name, std::string& value);
