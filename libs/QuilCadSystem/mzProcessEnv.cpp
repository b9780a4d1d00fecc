#include "QuilCadSystem/mzProcessEnv.h"

#include "win32/processenv.h"

bool mzProcessEnvValue(const char* name, std::string& value) {
  value.clear();
  // The size asked for tells a set variable (1 for an empty one) from one that is not set.
  DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  while (size > 0) {
    value.resize(size);
    const DWORD length = GetEnvironmentVariableA(name, value.data(), size);
    if (length < size) {
      value.resize(length);
      return true;
    }
    size = length;  // the value grew in between: the size it needs now
  }
  return false;
}
