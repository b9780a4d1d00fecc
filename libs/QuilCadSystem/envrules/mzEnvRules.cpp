#include "QuilCadSystem/envrules/mzEnvRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "QuilCadSystem/mzUtf16.h"
#include "win32/fileapi.h"
#include "win32/processenv.h"
#include "win32/shlobj.h"
#include "win32/sysinfoapi.h"

// ---- reader -----------------------------------------------------------------------------

mzEnvTextFileC::~mzEnvTextFileC() {
  if (file_) CloseHandle(file_);
}

bool mzEnvTextFileC::refill() {
  if (!file_) return false;
  constexpr DWORD chunk = 64 * 1024;
  buffer_.resize(chunk);
  DWORD done = 0;
  if (!ReadFile(file_, buffer_.data(), chunk, &done, nullptr)) done = 0;
  at_ = 0;
  end_ = done;
  return done > 0;
}

void mzEnvTextFileC::rewind() {
  at_ = 0;
  if (!file_) return;
  end_ = 0;
  SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
}

// ---- rules ------------------------------------------------------------------------------

namespace mzEnvRules {

// Texts: the local 8-bit form (UTF-8) and wide text; the run-time library's lower case.
std::wstring wideFromLocal(const char* text) {
  if (!text || !*text) return {};
  const int count = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (count <= 0) return {};
  std::wstring out(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), count);
  out.resize(out.size() - 1);
  return out;
}

std::string localFromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), bytes, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

std::wstring lowered(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

static bool sameNoCase(const std::wstring& a, const wchar_t* b) { return lowered(a) == lowered(b); }

static bool isNameChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || (c >= L'0' && c <= L'8');
}

static size_t scanName(const std::wstring& text, size_t from) {
  while (from < text.size() && isNameChar(text[from])) ++from;
  return from;
}

std::vector<placedReferenceS> findReferences(const std::wstring& text) {
  std::vector<placedReferenceS> found;
  const size_t n = text.size();
  auto record = [&](size_t begin, size_t end, size_t nameBegin, size_t nameEnd) {
    found.push_back({begin, {text.substr(begin, end - begin), text.substr(nameBegin, nameEnd - nameBegin)}});
  };
  size_t pos = 0;
  while (pos < n) {
    const size_t dollar = text.find(L'$', pos);
    const size_t percent = text.find(L'%', pos);
    if (dollar == std::wstring::npos && percent == std::wstring::npos) break;
    if (dollar != std::wstring::npos && (percent == std::wstring::npos || dollar < percent)) {
      if (dollar + 1 == n) break;
      const wchar_t next = text[dollar + 1];
      if (next == L'(' || next == L'{') {
        const size_t end = scanName(text, dollar + 2);
        if (end == n) break;
        if (text[end] == (next == L'(' ? L')' : L'}')) {
          record(dollar, end + 1, dollar + 2, end);
          pos = end + 1;
        } else {
          pos = end;
        }
      } else {
        const size_t end = scanName(text, dollar + 1);
        record(dollar, end, dollar + 1, end);
        pos = end;
      }
    } else {
      const size_t end = scanName(text, percent + 1);
      if (end == n) break;
      if (text[end] == L'%') {
        record(percent, end + 1, percent + 1, end);
        pos = end + 1;
      } else {
        pos = end;
      }
    }
  }
  return found;
}

// The selected sources in the order they are asked: explicit, start.env, system, user keys,
// machine keys, OS.
std::vector<sourceF> sourcesOf(uint32_t bits, const sourceTableS& table) {
  const std::pair<uint32_t, sourceF> order[] = {{mzEnvSourceExplicit, table.explicitValues},
                                                {mzEnvSourceStartEnv, table.startEnv},
                                                {mzEnvSourceSystem, table.system},
                                                {mzEnvSourceUserRegistry, table.userRegistry},
                                                {mzEnvSourceMachineRegistry, table.machineRegistry},
                                                {mzEnvSourceOs, table.os}};
  std::vector<sourceF> list;
  for (const auto& [bit, source] : order) {
    if ((bits & bit) && source) list.push_back(source);
  }
  return list;
}

// What a reference found in a value counts against the characters of a resolution.
constexpr size_t referenceCharacters = 32;

// One resolution of a text or a variable: the sources, the names being resolved (outermost
// first; a reference to one of them ends a cycle) and what it may still spend. Values are cut at
// maxValueChars; the lookups and the characters scanned and written are counted against their
// bounds, so that a file whose values refer to each other many times over ends quickly in bounded
// memory. Each bound is said once per resolution, on standard error (the start.env is read before
// the core library and its log service can be found).
struct resolutionS {
  explicit resolutionS(const std::vector<sourceF>& from) : sources(from) {}
  const std::vector<sourceF>& sources;
  std::vector<std::wstring> resolving;
  size_t lookupsLeft = maxResolutionLookups;
  size_t charactersLeft = maxResolutionCharacters;
  bool cutSaid = false;
  bool spentSaid = false;

  // Counts characters scanned or written; false once the bound is reached.
  bool spend(size_t characters) {
    if (characters > charactersLeft) {
      charactersLeft = 0;
      return false;
    }
    charactersLeft -= characters;
    return true;
  }
  void sayCut(const std::wstring& name) {
    if (cutSaid) return;
    cutSaid = true;
    std::fprintf(stderr, "installation variable %s is longer than %zu characters when resolved and is cut\n",
                 localFromWide(name).c_str(), maxValueChars);
  }
  void saySpent(const std::wstring& name) {
    if (spentSaid) return;
    spentSaid = true;
    std::fprintf(stderr,
                 "installation variable %s is not resolved: the resolution needs more than %zu lookups or "
                 "%zu characters of work\n",
                 localFromWide(name).c_str(), maxResolutionLookups, maxResolutionCharacters);
  }
};

static bool resolveIn(resolutionS& resolution, const std::wstring& name, std::wstring& value);

// Each reference replaced where it stands: by its value when found, by nothing when it names a
// variable being resolved, else kept as written; likewise every reference once the resolution
// has spent its bounds. The value of a variable (owner; null for a text) is cut at
// maxValueChars. A name met twice is looked up once: its value is the same within one text.
static std::wstring substitute(const std::wstring& text, const std::vector<placedReferenceS>& references,
                               resolutionS& resolution, const std::wstring* owner) {
  const size_t limit = owner ? maxValueChars : std::wstring::npos;
  std::wstring out;
  bool cut = false;
  auto append = [&](const std::wstring& part, size_t from, size_t count) {
    count = std::min(count, part.size() - from);
    if (out.size() + count > limit) {
      count = limit - out.size();
      cut = true;
    }
    out.append(part, from, count);
    resolution.spend(count);
  };
  std::unordered_map<std::wstring, std::optional<std::wstring>> seen;
  size_t done = 0;
  for (const placedReferenceS& placed : references) {
    append(text, done, placed.position - done);
    done = placed.position + placed.reference.text.size();
    if (cut) break;
    const std::wstring& name = placed.reference.name;
    if (std::find(resolution.resolving.begin(), resolution.resolving.end(), name) !=
        resolution.resolving.end())
      continue;
    const auto known = seen.find(name);
    std::optional<std::wstring> value;
    if (known != seen.end()) {
      value = known->second;
    } else if (resolution.lookupsLeft == 0 || resolution.charactersLeft == 0) {
      resolution.saySpent(name);
      append(placed.reference.text, 0, std::wstring::npos);
      continue;
    } else {
      std::wstring found;
      if (resolveIn(resolution, name, found)) value = std::move(found);
      seen.emplace(name, value);
    }
    append(value ? *value : placed.reference.text, 0, std::wstring::npos);
    if (cut) break;
  }
  if (!cut) append(text, done, std::wstring::npos);
  if (cut) resolution.sayCut(*owner);
  return out;
}

// Looks the name up in the sources and resolves its value's references in passes (at most 64)
// until it no longer changes.
static bool resolveIn(resolutionS& resolution, const std::wstring& name, std::wstring& value) {
  --resolution.lookupsLeft;
  value.clear();
  bool found = false;
  for (sourceF source : resolution.sources) {
    if (source(name, value)) {
      found = true;
      break;
    }
    value.clear();
  }
  if (!found) return false;
  resolution.resolving.push_back(name);
  // Passes end when a value no longer changes. Every reference found in a pass is replaced by a
  // value that is itself resolved, so only references formed across a replaced value's edge are
  // left for the next pass; the bound keeps a text that keeps forming new ones from running on.
  constexpr int maxPasses = 64;
  for (int pass = 0; pass < maxPasses; ++pass) {
    const std::vector<placedReferenceS> references = findReferences(value);
    if (references.empty()) break;
    // The scan, and the references found (they are held while the ones before are resolved).
    if (!resolution.spend(value.size() + references.size() * referenceCharacters)) {
      resolution.saySpent(name);
      break;
    }
    std::wstring next = substitute(value, references, resolution, &name);
    if (next == value) break;
    value = std::move(next);
  }
  resolution.resolving.pop_back();
  return true;
}

bool resolveVariable(const std::vector<sourceF>& sources, const std::wstring& name, std::wstring& value) {
  resolutionS resolution(sources);
  return resolveIn(resolution, name, value);
}

// The text with its references resolved from the sources, in the order given.
std::wstring resolveText(const std::wstring& text, const std::vector<sourceF>& sources) {
  const std::vector<placedReferenceS> references = findReferences(text);
  if (references.empty()) return text;
  resolutionS resolution(sources);
  return substitute(text, references, resolution, nullptr);
}

// UTF-16 data of the registry into wide text.
static std::wstring wideFromUtf16(const BYTE* data, size_t units) {
  std::wstring out;
  out.reserve(units);
  mzUtf16::decode(
      units, [data](size_t i) { return data[2 * i] | (static_cast<uint32_t>(data[2 * i + 1]) << 8); },
      [&out](uint32_t c) { out.push_back(static_cast<wchar_t>(c)); });
  return out;
}

// The value of a registry key (valueName null or empty: its default value), as mzEnvReadRegistryValue.
bool readRegistryValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& value) {
  value.clear();
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS || !key) return false;
  BYTE data[255];
  DWORD size = sizeof(data);
  DWORD type = REG_NONE;
  const LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || size > sizeof(data)) return false;
  size_t units = size / 2;
  if (type == REG_SZ) {
    while (units > 0 && data[2 * units - 2] == 0 && data[2 * units - 1] == 0) --units;
  }
  value = wideFromUtf16(data, units);
  return true;
}

// The default value of <base>\\<name> under the installation keys, the first that is not empty.
bool readInstallationKey(HKEY root, const std::wstring& name, std::wstring& value) {
  static const wchar_t* const bases[] = {L"Software\\TAVORIN\\PATH\\",
                                         L"Software\\Wow6432Node\\TAVORIN\\PATH\\"};
  for (const wchar_t* base : bases) {
    if (readRegistryValue(root, (base + name).c_str(), nullptr, value) && !value.empty()) return true;
  }
  value.clear();
  return false;
}

// The process environment is case-sensitive here: the exact name first, then the first entry
// whose name matches without regard to case.
static bool processVariable(const std::wstring& name, std::wstring& value) {
  if (const DWORD needed = GetEnvironmentVariableW(name.c_str(), nullptr, 0); needed > 0) {
    std::wstring exact(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(name.c_str(), exact.data(), needed);
    if (length < needed) {  // not changed in between
      exact.resize(length);
      value = std::move(exact);
      return true;
    }
  }
  const std::wstring wanted = lowered(name);
  const LPWSTR block = GetEnvironmentStringsW();
  bool found = false;
  for (const wchar_t* entry = block; entry && *entry && !found; entry += std::wcslen(entry) + 1) {
    const wchar_t* equals = std::wcschr(entry, L'=');
    if (!equals) continue;
    if (lowered(std::wstring(entry, static_cast<size_t>(equals - entry))) == wanted) {
      value = equals + 1;
      found = true;
    }
  }
  if (block) FreeEnvironmentStringsW(block);
  return found;
}

// The system source: the process environment, the system environment keys, the system folders.
bool systemVariable(const std::wstring& name, std::wstring& value) {
  value.clear();
  if (processVariable(name, value) && !value.empty()) return true;
  if (readRegistryValue(HKEY_CURRENT_USER, L"Environment", name.c_str(), value) && !value.empty())
    return true;
  if (readRegistryValue(HKEY_LOCAL_MACHINE,
                        L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", name.c_str(),
                        value) &&
      !value.empty()) {
    return true;
  }
  value.clear();
  wchar_t buffer[MAX_PATH] = {};
  if (sameNoCase(name, L"SystemRoot")) {
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    if (length > 0 && length < MAX_PATH) value = std::wstring(buffer);
  } else if (sameNoCase(name, L"SystemTemp")) {
    const DWORD length = GetTempPathW(MAX_PATH, buffer);
    if (length > 0 && length < MAX_PATH) value = std::wstring(buffer);
  } else if (sameNoCase(name, L"UserAppData")) {
    LPITEMIDLIST list = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list)) && list) {
      if (SHGetPathFromIDListW(list, buffer)) value = std::wstring(buffer);
      ILFree(list);
    }
    if (value.empty()) {
      readRegistryValue(HKEY_CURRENT_USER,
                        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", L"AppData",
                        value);
    }
  }
  return !value.empty();
}

// The fixed OS variables of this build.
void setOsVariables(mzEnvVariableListC& list) {
  list.set(L"OSNAME", L"x86");
  list.set(L"OSSIZE", sizeof(void*) == 8 ? L"64" : L"32");
  list.set(L"OSDLLEXT", L"so");
}

// start.env: lines, sections, trust, and the climb from a module file name.
bool readTextLine(mzEnvTextFileC& file, char* buffer, size_t size) {
  if (!buffer || size == 0) return false;
  size_t kept = 0;
  bool sawLineFeed = false;
  int c;
  while ((c = file.get()) >= 0) {
    if (c == '\n') {
      sawLineFeed = true;
      break;
    }
    if (c == '\r') continue;
    if (kept + 1 >= size) break;  // the byte that does not fit is lost
    buffer[kept++] = static_cast<char>(c);
  }
  buffer[kept] = '\0';
  return sawLineFeed || kept > 0;
}

// One whole line, of any length, without its line feed and carriage returns. A line of more than
// maxSectionLineBytes bytes is read to its end but not kept: line is then empty and tooLong set.
// False at the end of the file with nothing read.
static bool readWholeLine(mzEnvTextFileC& file, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  size_t length = 0;
  bool sawAny = false;
  int c;
  while ((c = file.get()) >= 0) {
    sawAny = true;
    if (c == '\n') break;
    if (c == '\r') continue;
    if (++length > maxSectionLineBytes) {
      tooLong = true;
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  if (tooLong) line.clear();
  return sawAny;
}

// Where a skipped line is reported. The start.env is read before the core library can be found
// (it tells where the core is), so the core's log service cannot take the entry: it goes to
// standard error, as the log service's own complaints do.
static void reportSkippedLine(size_t lineNumber) {
  std::fprintf(stderr, "start.env: line %zu is longer than %zu bytes and is skipped\n", lineNumber,
               maxSectionLineBytes);
}

bool readSection(mzEnvTextFileC& file, mzEnvVariableListC& list, const std::wstring& header) {
  file.rewind();
  const std::wstring wanted = lowered(header);
  std::string bytes;
  bool tooLong = false;
  bool inSection = false;
  size_t lineNumber = 0;
  // A definition is stored while the next line is read, so its slot has arrived by then.
  mzEnvVariableListC::announcedS pendingName;
  std::wstring pendingValue;
  bool pending = false;
  auto storePending = [&] {
    if (pending) list.setAnnounced(std::move(pendingName), std::move(pendingValue));
    pending = false;
  };
  while (readWholeLine(file, bytes, tooLong)) {
    ++lineNumber;
    if (tooLong) {
      if (inSection) reportSkippedLine(lineNumber);
      continue;
    }
    const std::wstring line = wideFromLocal(bytes.c_str());
    if (!inSection) {
      inSection = line.size() >= wanted.size() && lowered(line.substr(0, wanted.size())) == wanted;
      continue;
    }
    if (!line.empty() && line[0] == L'[') break;
    if (line.empty() || line[0] == L';' || line[0] == L'#') continue;
    const size_t equals = line.find(L'=');
    if (equals == std::wstring::npos) continue;
    mzEnvVariableListC::announcedS name = list.announce(line.substr(0, equals));
    storePending();
    pendingName = std::move(name);
    pendingValue = line.substr(equals + 1);
    pending = true;
  }
  storePending();
  return true;
}

bool isTrusted(const mzEnvTextFileC& file) { return file.handle() && IsFileOwnerOnlyWritable(file.handle()); }

// Opens a candidate for reading; null when it cannot be opened or may not be trusted.
static std::unique_ptr<mzEnvTextFileC> openCandidate(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  auto file = std::make_unique<mzEnvTextFileC>(handle);
  if (!isTrusted(*file)) return nullptr;
  return file;
}

bool loadStartEnvFrom(const std::wstring& moduleFileName, mzEnvVariableListC& list) {
  std::wstring text = moduleFileName;
  size_t limit = std::wstring::npos;
  if (text.size() >= 2 && text[0] == L'\\' && text[1] == L'\\') {
    for (size_t i = 2; i < text.size(); ++i) {
      if (text[i] == L'\\') text[i] = L'/';
    }
    limit = text.find(L'/', 2);
  } else {
    for (wchar_t& c : text) {
      if (c == L'\\') c = L'/';
    }
  }
  std::unique_ptr<mzEnvTextFileC> file;
  while (true) {
    const size_t cut = text.rfind(L'/');
    if (cut == std::wstring::npos || cut == limit) break;
    text.resize(cut);
    file = openCandidate(text + L"/start.env");
    if (file) break;
  }
  if (!file) return false;
  list.set(L"DirOfThisFile", text);
  readSection(*file, list, L"[ENVIRONS]");
  readSection(*file, list, L"[ENVIRONS_x86]");
  return true;
}

}  // namespace mzEnvRules

// ---- list -------------------------------------------------------------------------------

uint32_t mzEnvVariableListC::hashOf(const std::wstring& key) {
  const size_t full = std::hash<std::wstring>{}(key);
  return static_cast<uint32_t>(full ^ (full >> 32));
}

size_t mzEnvVariableListC::slotOf(const std::wstring& key, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const slotS& slot = slots_[at];
    if (slot.place == 0 || (slot.hash == hash && pairs_[slot.place - 1].first == key)) return at;
  }
}

void mzEnvVariableListC::grow() {
  std::vector<slotS> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, slotS{});
  const size_t mask = slots_.size() - 1;
  for (const slotS& slot : old) {
    if (slot.place == 0) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].place != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

mzEnvVariableListC::announcedS mzEnvVariableListC::announce(std::wstring name) const {
  announcedS out;
  out.key_ = mzEnvRules::lowered(std::move(name));
  out.hash_ = hashOf(out.key_);
  if (!slots_.empty()) __builtin_prefetch(&slots_[out.hash_ & (slots_.size() - 1)]);
  return out;
}

void mzEnvVariableListC::set(std::wstring name, std::wstring value) {
  setAnnounced(announce(std::move(name)), std::move(value));
}

void mzEnvVariableListC::setAnnounced(announcedS name, std::wstring value) {
  std::wstring& key = name.key_;
  const uint32_t hash = name.hash_;
  if (2 * (pairs_.size() + 1) > slots_.size()) grow();
  slotS& slot = slots_[slotOf(key, hash)];
  if (slot.place != 0) {
    pairs_[slot.place - 1].second = std::move(value);
    return;
  }
  pairs_.emplace_back(std::move(key), std::move(value));
  slot = {hash, static_cast<uint32_t>(pairs_.size())};  // a list of 2^32 pairs would not fit in memory
}

bool mzEnvVariableListC::get(const std::wstring& name, std::wstring& value) const {
  if (slots_.empty()) return false;
  const std::wstring key = mzEnvRules::lowered(name);
  const slotS& slot = slots_[slotOf(key, hashOf(key))];
  if (slot.place == 0) return false;
  value = pairs_[slot.place - 1].second;
  return true;
}
