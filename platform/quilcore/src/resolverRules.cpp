#include "resolverRules.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "textcodec/utf8.h"
#include "win32/fileapi.h"
#include "win32/processenv.h"
#include "win32/shlobj.h"
#include "win32/sysinfoapi.h"

namespace quilcore::resolver {

namespace {

std::wstring lowered(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

std::wstring wideOf(std::string_view bytes) {
  std::wstring out;
  textcodec::utf8::appendDecoded(out, bytes.data(), bytes.size());
  return out;
}

// ---- references and resolution ----------------------------------------------------------

bool isNameChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || (c >= L'0' && c <= L'8');
}

// A reference: the text from begin to end, and the name it refers to.
struct referenceS {
  size_t begin, end;
  std::wstring name;
};

// The first reference at or after at. An unterminated $(, ${ or % form at the end of the text,
// or a "$" that ends it, ends the search.
std::optional<referenceS> nextReference(const std::wstring& text, size_t at) {
  const size_t n = text.size();
  while ((at = text.find_first_of(L"$%", at)) != std::wstring::npos) {
    size_t nameBegin = at + 1;
    wchar_t closer = L'%';
    if (text[at] == L'$') {
      if (nameBegin == n) return std::nullopt;
      closer = text[nameBegin] == L'(' ? L')' : text[nameBegin] == L'{' ? L'}' : 0;
      if (closer) ++nameBegin;
    }
    size_t nameEnd = nameBegin;
    while (nameEnd < n && isNameChar(text[nameEnd])) ++nameEnd;
    const std::wstring name = text.substr(nameBegin, nameEnd - nameBegin);
    if (!closer) return referenceS{at, nameEnd, name};
    if (nameEnd == n) return std::nullopt;
    if (text[nameEnd] == closer) return referenceS{at, nameEnd + 1, name};
    at = nameEnd;
  }
  return std::nullopt;
}

// A variable's resolved value longer than this is cut there.
constexpr size_t maxValueChars = 64 * 1024;
// Once a resolution has looked up this many names, or scanned and written this many characters,
// the references left stay as written: values that refer to each other many times over end
// quickly in bounded memory.
constexpr size_t maxLookups = 1024;
constexpr size_t maxCharacters = 256 * maxValueChars;
// What a reference found in a value counts against the characters.
constexpr size_t referenceCharacters = 32;

// One resolution; each bound met is said once, on standard error.
class resolverC {
 public:
  resolverC(uint32_t bits, std::span<const sourceS> sources) {
    for (const sourceS& source : sources) {
      if ((bits & source.bit) && source.lookUp) sources_.push_back(source.lookUp);
    }
  }

  // Each reference of the text replaced where it stands; a name met twice is looked up once. The
  // value of a variable (owner; null for a text) is cut at maxValueChars.
  std::wstring substitute(const std::wstring& text, const std::wstring* owner = nullptr) {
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
      spend(count);
    };
    std::unordered_map<std::wstring, std::optional<std::wstring>> seen;
    size_t done = 0;
    for (auto ref = nextReference(text, 0); ref && !cut; ref = nextReference(text, ref->end)) {
      append(text, done, ref->begin - done);
      done = ref->end;
      if (cut) break;
      if (std::find(resolving_.begin(), resolving_.end(), ref->name) != resolving_.end()) continue;
      auto known = seen.find(ref->name);
      if (known == seen.end()) {
        if (lookupsLeft_ == 0 || charactersLeft_ == 0) {
          saySpent(ref->name);
          append(text, ref->begin, ref->end - ref->begin);
          continue;
        }
        std::wstring value;
        const bool found = resolvedValue(ref->name, value);
        known = seen.emplace(ref->name, found ? std::optional<std::wstring>(std::move(value)) : std::nullopt)
                    .first;
      }
      if (known->second) {
        append(*known->second, 0, std::wstring::npos);
      } else {
        append(text, ref->begin, ref->end - ref->begin);
      }
    }
    if (!cut) append(text, done, std::wstring::npos);
    if (cut && !cutSaid_) {
      cutSaid_ = true;
      std::fprintf(stderr,
                   "installation variable %s is longer than %zu characters when resolved and is cut\n",
                   localOf(*owner).c_str(), maxValueChars);
    }
    return out;
  }

 private:
  static std::string localOf(const std::wstring& text) {
    std::string out;
    textcodec::utf8::appendEncoded(out, text.data(), text.size());
    return out;
  }

  bool spend(size_t characters) {
    if (characters > charactersLeft_) {
      charactersLeft_ = 0;
      return false;
    }
    charactersLeft_ -= characters;
    return true;
  }

  void saySpent(const std::wstring& name) {
    if (spentSaid_) return;
    spentSaid_ = true;
    std::fprintf(
        stderr,
        "installation variable %s is not resolved: the resolution needs more than %zu lookups or %zu "
        "characters of work\n",
        localOf(name).c_str(), maxLookups, maxCharacters);
  }

  bool lookUp(const std::wstring& name, std::wstring& value) {
    --lookupsLeft_;
    for (sourceF source : sources_) {
      value.clear();
      if (source(name, value)) return true;
    }
    value.clear();
    return false;
  }

  // A pass replaces every reference by a resolved value, so later passes only meet references
  // formed across the edge of a replaced value; the bound ends a text that keeps forming them.
  bool resolvedValue(const std::wstring& name, std::wstring& value) {
    if (!lookUp(name, value)) return false;
    resolving_.push_back(name);
    constexpr int maxPasses = 64;
    for (int pass = 0; pass < maxPasses; ++pass) {
      size_t references = 0;
      for (auto ref = nextReference(value, 0); ref; ref = nextReference(value, ref->end)) ++references;
      if (references == 0) break;
      if (!spend(value.size() + references * referenceCharacters)) {
        saySpent(name);
        break;
      }
      std::wstring next = substitute(value, &name);
      if (next == value) break;
      value = std::move(next);
    }
    resolving_.pop_back();
    return true;
  }

  std::vector<sourceF> sources_;
  std::vector<std::wstring> resolving_;  // outermost first
  size_t lookupsLeft_ = maxLookups;
  size_t charactersLeft_ = maxCharacters;
  bool cutSaid_ = false;
  bool spentSaid_ = false;
};

// ---- start.env ----------------------------------------------------------------------------

constexpr size_t maxLineBytes = 64 * 1024;

// The whole file, when it may be trusted.
bool readTrusted(const std::wstring& path, std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool trusted = IsFileOwnerOnlyWritable(file);
  if (trusted) {
    std::string chunk(64 * 1024, '\0');
    DWORD done = 0;
    while (ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &done, nullptr) && done > 0) {
      bytes.append(chunk, 0, done);
    }
  }
  CloseHandle(file);
  return trusted;
}

// The first section whose header line begins with header (without regard to case), up to the
// next line that begins with "[". Carriage returns are dropped; empty lines, lines beginning with
// ";" or "#" and lines without "=" are skipped. A line longer than maxLineBytes is skipped whole,
// and inside the section reported on standard error.
void readSection(std::string_view bytes, const std::wstring& header, variablesC& variables) {
  const std::wstring wanted = lowered(header);
  bool inSection = false;
  size_t lineNumber = 0;
  std::string line;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', at), bytes.size());
    ++lineNumber;
    line.clear();
    std::copy_if(bytes.begin() + at, bytes.begin() + end, std::back_inserter(line),
                 [](char c) { return c != '\r'; });
    at = end + 1;
    if (line.size() > maxLineBytes) {
      if (inSection) {
        std::fprintf(stderr, "start.env: line %zu is longer than %zu bytes and is skipped\n", lineNumber,
                     maxLineBytes);
      }
      continue;
    }
    const std::wstring text = wideOf(std::string_view(line.c_str()));  // a NUL byte ends the text
    if (!inSection) {
      inSection = lowered(text.substr(0, wanted.size())) == wanted;
      continue;
    }
    if (text.starts_with(L'[')) break;
    if (text.empty() || text[0] == L';' || text[0] == L'#') continue;
    const size_t equals = text.find(L'=');
    if (equals != std::wstring::npos) variables.set(text.substr(0, equals), text.substr(equals + 1));
  }
}

// ---- registry -----------------------------------------------------------------------------

// A value of at most 255 bytes as UTF-16; the terminating NULs of a text are dropped.
bool registryValue(HKEY root, const std::wstring& subKey, const wchar_t* valueName, std::wstring& value) {
  value.clear();
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS || !key) return false;
  BYTE data[255];
  DWORD size = sizeof(data);
  DWORD type = REG_NONE;
  const LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  if (type == REG_SZ) units.erase(units.find_last_not_of(u'\0') + 1);
  textcodec::utf8::forEachCodePoint(units.data(), units.size(),
                                    [&value](uint32_t c) { value.push_back(static_cast<wchar_t>(c)); });
  return true;
}

// ---- system -------------------------------------------------------------------------------

// The exact name, else the first variable whose name matches without regard to case.
bool processVariable(const std::wstring& name, std::wstring& value) {
  const LPWSTR block = GetEnvironmentStringsW();
  const std::wstring wanted = lowered(name);
  std::optional<std::wstring> exact, anyCase;
  for (const wchar_t* entry = block; entry && *entry && !exact; entry += std::wcslen(entry) + 1) {
    const wchar_t* equals = std::wcschr(entry, L'=');
    if (!equals) continue;
    const std::wstring entryName(entry, static_cast<size_t>(equals - entry));
    if (entryName == name) {
      exact = equals + 1;
    } else if (!anyCase && lowered(entryName) == wanted) {
      anyCase = equals + 1;
    }
  }
  if (block) FreeEnvironmentStringsW(block);
  if (!exact && !anyCase) return false;
  value = exact ? *exact : *anyCase;
  return true;
}

bool systemFolder(const std::wstring& name, std::wstring& value) {
  const std::wstring key = lowered(name);
  wchar_t buffer[MAX_PATH] = {};
  if (key == L"systemroot") {
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    if (length > 0 && length < MAX_PATH) value = buffer;
  } else if (key == L"systemtemp") {
    const DWORD length = GetTempPathW(MAX_PATH, buffer);
    if (length > 0 && length < MAX_PATH) value = buffer;
  } else if (key == L"userappdata") {
    LPITEMIDLIST list = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list)) && list) {
      if (SHGetPathFromIDListW(list, buffer)) value = buffer;
      ILFree(list);
    }
    if (value.empty()) {
      registryValue(HKEY_CURRENT_USER,
                    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", L"AppData",
                    value);
    }
  }
  return !value.empty();
}

}  // namespace

std::wstring resolve(const std::wstring& text, uint32_t bits, std::span<const sourceS> sources) {
  return resolverC(bits, sources).substitute(text);
}

void variablesC::set(const std::wstring& name, std::wstring value) {
  byLoweredName_.insert_or_assign(lowered(name), std::move(value));
}

bool variablesC::get(const std::wstring& name, std::wstring& value) const {
  const auto found = byLoweredName_.find(lowered(name));
  if (found == byLoweredName_.end()) return false;
  value = found->second;
  return true;
}

bool loadStartEnv(const std::wstring& moduleFileName, variablesC& variables) {
  // Both separators are taken. A network name (\\server\share\...) keeps its two leading
  // backslashes and is climbed no higher than the share.
  std::wstring folder = moduleFileName;
  const bool network = folder.starts_with(L"\\\\");
  std::replace(folder.begin() + (network ? 2 : 0), folder.end(), L'\\', L'/');
  const size_t top = network ? folder.find(L'/', 2) : std::wstring::npos;
  std::string bytes;
  for (size_t cut; (cut = folder.rfind(L'/')) != std::wstring::npos && cut != top;) {
    folder.resize(cut);
    if (!readTrusted(folder + L"/start.env", bytes)) continue;
    variables.set(L"DirOfThisFile", folder);
    readSection(bytes, L"[ENVIRONS]", variables);
    readSection(bytes, L"[ENVIRONS_x86]", variables);
    return true;
  }
  return false;
}

bool installationKey(HKEY root, const std::wstring& name, std::wstring& value) {
  for (const wchar_t* base : {L"Software\\TAVORIN\\PATH\\", L"Software\\Wow6432Node\\TAVORIN\\PATH\\"}) {
    if (registryValue(root, base + name, nullptr, value) && !value.empty()) return true;
  }
  value.clear();
  return false;
}

bool systemVariable(const std::wstring& name, std::wstring& value) {
  if (processVariable(name, value) && !value.empty()) return true;
  if (registryValue(HKEY_CURRENT_USER, L"Environment", name.c_str(), value) && !value.empty()) return true;
  if (registryValue(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                    name.c_str(), value) &&
      !value.empty()) {
    return true;
  }
  value.clear();
  return systemFolder(name, value);
}

bool osVariable(const std::wstring& name, std::wstring& value) {
  const std::wstring key = lowered(name);
  if (key == L"osname") {
    value = L"x86";
  } else if (key == L"ossize") {
    value = sizeof(void*) == 8 ? L"64" : L"32";
  } else if (key == L"osdllext") {
    value = L"so";
  } else {
    return false;
  }
  return true;
}

}  // namespace quilcore::resolver
