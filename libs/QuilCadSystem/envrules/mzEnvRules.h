// The rules of the installation variables behind the local resolver (mzEnv.h): the source bits,
// the reference forms, resolution in passes, the system and registry sources, the start.env
// readers. They reach the operating system only through the Windows stand-in. The store, its lock
// and the public entry points are in mzEnv.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "win32/winbase.h"
#include "win32/winreg.h"

// The sources of a lookup, by bit; they are asked in the order explicit, start.env, system,
// user keys, machine keys, OS.
inline constexpr uint32_t mzEnvSourceOs = 0x01;
inline constexpr uint32_t mzEnvSourceUserRegistry = 0x02;
inline constexpr uint32_t mzEnvSourceMachineRegistry = 0x04;
inline constexpr uint32_t mzEnvSourceSystem = 0x08;
inline constexpr uint32_t mzEnvSourceStartEnv = 0x10;
inline constexpr uint32_t mzEnvSourceExplicit = 0x20;
// What the core loader passes: every source (no source has the bit 0x40).
inline constexpr uint32_t mzEnvSourceAllBits = 127;

// One reference found in a text: the reference as written ("$(A)") and its name ("A").
struct mzEnvReferenceC {
  std::wstring text;
  std::wstring name;
};

// An ordered list of {name, value}; names are kept in lower case and compared exactly after
// lowering the name asked for, so lookups ignore case. An index by name beside the list keeps
// set and get at constant cost, so a start.env of many lines loads in linear time. The index is
// open addressing over {hash, place} (at most half full): a lookup touches one small slot array
// and reads a stored name only when its hash matches.
class mzEnvVariableListC {
 public:
  // Replaces the value of the pair of that name, else appends a pair.
  void set(std::wstring name, std::wstring value);
  // set in two steps, for a reader with other work to do in between: announce lowers the name and
  // starts fetching its slot (the slot array of a long file is not in the cache), setAnnounced
  // then stores as set does.
  class announcedS {
    friend class mzEnvVariableListC;
    std::wstring key_;
    uint32_t hash_ = 0;
  };
  announcedS announce(std::wstring name) const;
  void setAnnounced(announcedS name, std::wstring value);
  // True when the name is there (also with an empty value); value then holds a copy.
  bool get(const std::wstring& name, std::wstring& value) const;
  void clear() {
    pairs_.clear();
    slots_.clear();
  }
  const std::vector<std::pair<std::wstring, std::wstring>>& pairs() const { return pairs_; }

 private:
  // Eight bytes, so that the slot array of a long file stays small.
  struct slotS {
    uint32_t hash = 0;
    uint32_t place = 0;  // 1 + the pair's place in pairs_; 0 is an empty slot
  };
  static uint32_t hashOf(const std::wstring& key);
  // The slot of the lowered name: its own, or the empty one where it would go.
  size_t slotOf(const std::wstring& key, uint32_t hash) const;
  void grow();

  std::vector<std::pair<std::wstring, std::wstring>> pairs_;
  std::vector<slotS> slots_;  // a power of two in size, or empty
};

// A start.env being read byte by byte: an open file (read through a buffer, closed with the
// reader) or bytes in memory (tests, fuzzing). One thread at a time.
class mzEnvTextFileC {
 public:
  // Takes over the handle of a file opened for reading.
  explicit mzEnvTextFileC(HANDLE file) : file_(file) {}
  explicit mzEnvTextFileC(std::string bytes) : buffer_(std::move(bytes)), end_(buffer_.size()) {}
  ~mzEnvTextFileC();
  mzEnvTextFileC(const mzEnvTextFileC&) = delete;
  mzEnvTextFileC& operator=(const mzEnvTextFileC&) = delete;

  // The next byte (0 to 255), or -1 at the end of the file or on a read error.
  int get() {
    if (at_ == end_ && !refill()) return -1;
    return static_cast<unsigned char>(buffer_[at_++]);
  }
  // Back to the first byte.
  void rewind();
  // The file's handle; null for bytes in memory.
  HANDLE handle() const { return file_; }

 private:
  bool refill();

  HANDLE file_ = nullptr;
  std::string buffer_;
  size_t at_ = 0, end_ = 0;
};

namespace mzEnvRules {

// One source: true when it knows the name, value then holds the value as the source has it.
using sourceF = bool (*)(const std::wstring& name, std::wstring& value);
// The six sources by bit; a null entry is a source the caller does not have.
struct sourceTableS {
  sourceF explicitValues, startEnv, system, userRegistry, machineRegistry, os;
};

// Texts: the local 8-bit form (UTF-8) and wide text; the run-time library's lower case.
std::wstring wideFromLocal(const char* text);
std::string localFromWide(const std::wstring& text);
std::wstring lowered(std::wstring text);

// A reference with the place where it stands.
struct placedReferenceS {
  size_t position;
  mzEnvReferenceC reference;
};

// The references of a text in the order they stand: $NAME, $(NAME), ${NAME} and %NAME%, names
// being runs of letters, "_" and the digits 0 to 8.
std::vector<placedReferenceS> findReferences(const std::wstring& text);

// The selected sources in the order they are asked.
std::vector<sourceF> sourcesOf(uint32_t bits, const sourceTableS& table);

// The bounds of one resolution (of a text, or of a variable with mzEnvResolveVariable): a
// variable's resolved value longer than maxValueChars is cut there; once the resolution has
// looked up maxResolutionLookups names, or scanned and written maxResolutionCharacters characters,
// the references left stay as written. Each bound met is said once on standard error.
inline constexpr size_t maxValueChars = 64 * 1024;
inline constexpr size_t maxResolutionLookups = 1024;
inline constexpr size_t maxResolutionCharacters = 256 * maxValueChars;

// Looks the name up in the sources and resolves its value's references in passes (at most 64)
// until it no longer changes; a reference to a variable being resolved (the name itself, or one
// further out) becomes empty. True when a source knew the name.
bool resolveVariable(const std::vector<sourceF>& sources, const std::wstring& name, std::wstring& value);
// The text with its references resolved from the sources, in the order given; a reference no
// source knows stays as written.
std::wstring resolveText(const std::wstring& text, const std::vector<sourceF>& sources);

// The value of a registry key (valueName null or empty: its default value), as mzEnvReadRegistryValue.
bool readRegistryValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& value);
// The default value of <base>\\<name> under the installation keys, the first that is not empty.
bool readInstallationKey(HKEY root, const std::wstring& name, std::wstring& value);
// The system source: the process environment, the system environment keys, the system folders.
bool systemVariable(const std::wstring& name, std::wstring& value);
// The fixed OS variables of this build.
void setOsVariables(mzEnvVariableListC& list);

// start.env: one line into a buffer (as mzReadTextLine), a section into a list (as
// mzEnvReadSection), the trust rule and the climb from a module file name.
bool readTextLine(mzEnvTextFileC& file, char* buffer, size_t size);
// The longest start.env line that is read; a longer one is skipped whole.
inline constexpr size_t maxSectionLineBytes = 64 * 1024;
bool readSection(mzEnvTextFileC& file, mzEnvVariableListC& list, const std::wstring& header);
bool isTrusted(const mzEnvTextFileC& file);
bool loadStartEnvFrom(const std::wstring& moduleFileName, mzEnvVariableListC& list);

}  // namespace mzEnvRules
