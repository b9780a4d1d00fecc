// The loader of the outside libraries (QuilCore, QuilMetaApi): they are never linked; each is
// loaded once from the installation's bin folder "$TAVORIN/bin/$OSNAME/$OSSIZE" and its exports
// are resolved by name into caller-owned function slots. A filled slot is never looked up again.
//
// Lock order: the loader lock may be held while the environment lock is taken, never the other
// way round. The process's current folder is not changed by a load; the libraries a module needs
// are found through its run path.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "win32/libloader.h"

// The module-wide loader. Created on first use; its cleanup callback (priority -100000) frees
// every library it loaded. Callers outside this file use loadCoreLibraryProc/getCoreProcAddress,
// which hold the loader lock; the members themselves take no lock.
class coreLoaderC {
 public:
  static constexpr int32_t cleanupPriority = -100000;

  // The module-wide loader; the first call constructs it, which resolves the bin folder with
  // every source of the installation variables. Later changes to the variables are not seen.
  static coreLoaderC* instance();
  // The loader when it exists, else null; never creates.
  static coreLoaderC* existing();

  coreLoaderC();
  // Frees every library of the module table.
  ~coreLoaderC();
  coreLoaderC(const coreLoaderC&) = delete;
  coreLoaderC& operator=(const coreLoaderC&) = delete;

  // Loads the library from the bin folder, appending ".so" unless the name already ends in it.
  // No caching: each call loads (for a loaded library, one more reference, which the caller owns).
  // Null on failure.
  HMODULE loadLibrary(const wchar_t* libraryName);
  // Fills *slot with the export's address; answers true at once when *slot is already set. The
  // library is loaded on its first use and kept in the module table, also when it failed to load
  // (it is then never tried again). A missing export sets *slot to null and answers false.
  bool getProcAddress(const wchar_t* libraryName, const char* exportName, void** slot);
  // Frees every library of the module table (in the order of their names) and empties the loader.
  void unloadAll();

  // The bin folder as resolved (separators as the variables give them, no trailing separator).
  const std::wstring& binFolder() const { return binFolder_; }
  // The module table: library name as given by the caller -> handle (null: failed to load).
  const std::map<std::wstring, HMODULE>& modules() const { return modules_; }

  // The file name loadLibrary uses for a library name: bin folder + "/" + name, with ".so"
  // appended unless the first ".so" of the name stands at its end; "\" become "/".
  std::wstring libraryPath(const wchar_t* libraryName) const;

 private:
  std::wstring binFolder_;
  std::map<std::wstring, HMODULE> modules_;
};

// Under the loader lock. With an export name: as coreLoaderC::getProcAddress of the module-wide
// loader (true at once for a filled slot). Without one (null): whether coreLoaderC::loadLibrary
// gave a handle; that path loads on every call and does not touch the module table.
[[nodiscard]] bool loadCoreLibraryProc(const wchar_t* libraryName, const char* exportName, void** slot);
// The export of QuilCore into *slot. A filled slot answers true without taking any lock; a slot
// is written once with the export's address, so a thread that sees it filled may call it.
[[nodiscard]] bool getCoreProcAddress(const char* exportName, void** slot);

// The start-up error box: the 8-bit text with the caption "Fatal QUIL Startup Error" and one OK
// button. Returns when the box is closed (headless: at once, see win32/winuser.h).
void showFatalStartupError(const char* text);

// The text the accessors report when an export of the core is missing:
// "Error Load Service:" followed by the export name.
void showMissingCoreExport(const char* exportName);
