// Installation variables: texts such as "$TAVORIN/bin/$OSNAME/$OSSIZE" resolved by the base
// library itself, before the core library is loaded.
//
// A reference takes one of four forms: $NAME, $(NAME), ${NAME} and %NAME%. Names are runs of
// letters, "_" and the digits 0 to 8 (9 is not a name character, so $VAR9 is $VAR and "9").
// Each variable is looked up in the sources whose bits are set, in this order: explicit values,
// start.env, the system (process environment, system environment keys, system folders), the
// current user's installation keys, the local machine's installation keys, the OS variables.
// A reference that no source knows stays in the text as written.
//
// Locking: mzEnvLock guards the store's lists and its once-only marks; it is recursive. It may be
// taken while the core loader's lock is held, never the other way round.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QuilCadSystem/envrules/mzEnvRules.h"
#include "QuilCadSystem/mzCriticalSection.h"
#include "win32/winreg.h"

// The source bits (mzEnvSourceOs ... mzEnvSourceExplicit, mzEnvSourceAllBits) are in
// envrules/mzEnvRules.h.

// The module-wide environment store; created on first use, destroyed by its cleanup callback at
// priority -1000001 (after the core loader's). Use its members under mzEnvLock.
class mzEnvStoreC {
 public:
  static constexpr int32_t cleanupPriority = -1000001;
  static mzEnvStoreC* instance();

  mzEnvVariableListC startEnv;
  mzEnvVariableListC explicitVariables;
  mzEnvVariableListC osVariables;
  bool startEnvLoaded = false;
  bool osVariablesFilled = false;
};

// The environment lock (module-wide, recursive; valid before static construction).
extern mzCriticalSectionC mzEnvLock;

// The text with its references resolved from the selected sources, under mzEnvLock.
std::wstring mzEnvResolve(const std::wstring& text, uint32_t sources);
// The same without taking the lock.
std::wstring mzEnvResolveText(const std::wstring& text, uint32_t sources);

// The sources: true when found, value then holds the value as the source has it (unresolved).
bool mzEnvExplicitVariable(const std::wstring& name, std::wstring& value);
bool mzEnvStartEnvVariable(const std::wstring& name, std::wstring& value);
bool mzEnvSystem(const std::wstring& name, std::wstring& value);
bool mzEnvRegistryUser(const std::wstring& name, std::wstring& value);
bool mzEnvRegistryMachine(const std::wstring& name, std::wstring& value);
bool mzEnvOsVariable(const std::wstring& name, std::wstring& value);

// Setters, under mzEnvLock. The 8-bit forms take local (UTF-8) texts of any length; null counts
// as empty.
void mzEnvSetExplicit(const std::wstring& name, const std::wstring& value);
void mzEnvSetExplicitA(const char* name, const char* value);
void mzEnvSetOsVariable(const std::wstring& name, const std::wstring& value);
void mzEnvSetOsVariableA(const char* name, const char* value);

// The references of a text in the order they stand.
std::vector<mzEnvReferenceC> mzEnvParseReferences(const std::wstring& text);
// Looks the name up in the selected sources and resolves the references of its value in passes
// until it no longer changes (a variable's reference to itself, or to a variable that is being
// resolved further up, becomes empty). True when a source knew the name; value is empty otherwise.
bool mzEnvResolveVariable(uint32_t sources, const std::wstring& name, std::wstring& value);

// The value of a registry key (valueName null or empty: its default value); text data loses its
// trailing NULs. False for a missing key or value, or data longer than 255 bytes (127 characters
// or more, counted as UTF-16 with the NUL).
bool mzEnvReadRegistryValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& value);

// Fills the store's start.env list once per process (under mzEnvLock), climbing from the folder
// of the base library's own module file.
void mzEnvLoadStartEnv(mzEnvStoreC* store);
// The climb from the given module file name, into the list; true when a file was read.
bool mzEnvLoadStartEnvFrom(const std::wstring& moduleFileName, mzEnvVariableListC& list);
// Whether a start.env candidate may be read: owned by the current user or root and writable by
// nobody but its owner. Files found by climbing folders are outside input.
bool mzEnvStartEnvIsTrusted(const mzEnvTextFileC& file);
// Reads the lines of the section that starts with header (compared without regard to case) into
// the list. Always true.
bool mzEnvReadSection(mzEnvTextFileC& file, mzEnvVariableListC& list, const std::wstring& header);
// Reads one line without its line feed; carriage returns are dropped; at most size - 1 bytes
// are kept (the byte that does not fit is lost, the rest comes as the next line). False at the
// end of the file with nothing read.
bool mzReadTextLine(mzEnvTextFileC& file, char* buffer, size_t size);

// For tests and tools: forgets the start.env list and reads it again, climbing from the given
// file name instead of the module's.
void mzEnvReloadStartEnvFrom(const std::wstring& moduleFileName);
