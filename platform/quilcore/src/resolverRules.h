// Inside the core library stand-in: the rules of its resolver service. A text's references to
// installation variables ($NAME, $(NAME), ${NAME}, %NAME%) are resolved from the sources whose
// bits are set; the sources read start.env files, the process environment, the registry and the
// fixed OS variables. The state of the sources (explicit values, the start.env read) is the
// service's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "win32/winreg.h"

namespace quilcore::resolver {

// The source bits that mzIResolverService::resolve takes.
inline constexpr uint32_t osBit = 0x01;
inline constexpr uint32_t userKeysBit = 0x02;
inline constexpr uint32_t machineKeysBit = 0x04;
inline constexpr uint32_t systemBit = 0x08;
inline constexpr uint32_t startEnvBit = 0x10;
inline constexpr uint32_t explicitBit = 0x20;

// One source: true when it knows the name (also with an empty value); value then holds its value.
using sourceF = bool (*)(const std::wstring& name, std::wstring& value);
struct sourceS {
  uint32_t bit;
  sourceF lookUp;
};

// The text with its references resolved from the sources whose bits are set, asked in the order
// of the table. A found value has its own references resolved in passes (at most 64) until it no
// longer changes; a reference to a variable being resolved stands for nothing, one that no source
// knows stays as written. Names are runs of letters, "_" and the digits 0 to 8. A resolved value
// longer than 65536 characters is cut there; after 1024 lookups, or 16 Mi characters scanned and
// written, the references left stay as written. Each bound met is said on standard error.
std::wstring resolve(const std::wstring& text, uint32_t bits, std::span<const sourceS> sources);

// Variables whose names are compared without regard to case.
class variablesC {
 public:
  void set(const std::wstring& name, std::wstring value);
  bool get(const std::wstring& name, std::wstring& value) const;
  void clear() { byLoweredName_.clear(); }

 private:
  std::unordered_map<std::wstring, std::wstring> byLoweredName_;
};

// The nearest start.env that may be trusted (a regular file owned by the user or by root that
// only its owner may write), looked for in the folder of moduleFileName and every folder above:
// DirOfThisFile (its folder), then its sections [ENVIRONS] and [ENVIRONS_x86] into variables.
// False when there is none.
bool loadStartEnv(const std::wstring& moduleFileName, variablesC& variables);

// The default value of the installation key Software\TAVORIN\PATH\<name> (or its Wow6432Node
// twin) under root, the first that is not empty.
bool installationKey(HKEY root, const std::wstring& name, std::wstring& value);
// The system: the process environment (the exact name, then without regard to case), the
// environment keys of the registry, the system folders SystemRoot, SystemTemp and UserAppData.
// An empty value counts as not found.
bool systemVariable(const std::wstring& name, std::wstring& value);
// OSNAME, OSSIZE and OSDLLEXT of this build.
bool osVariable(const std::wstring& name, std::wstring& value);

// The installation variable as the core's resolver service finds it, asking every source in its
// order; false when none knows it or its value is empty. Defined by the resolver service.
bool installationVariable(const std::wstring& name, std::wstring& value);

}  // namespace quilcore::resolver
