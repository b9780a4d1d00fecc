#include "QuilCadSystem/mzEnv.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "QuilCadSystem/mzEnvText.h"
#include "QuilCadSystem/mzModuleWide.h"
#include "win32/shlobj.h"
#include "win32/sysinfoapi.h"

extern char** environ;

mzCriticalSectionC mzEnvLock;

namespace {

using mzEnvStoreInstanceT = mzModuleWideT<mzEnvStoreC, mzEnvStoreC::cleanupPriority>;
using sourceF = bool (*)(const std::wstring&, std::wstring&);

bool isNameChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || (c >= L'0' && c <= L'8');
}

bool sameNoCase(const std::wstring& a, const wchar_t* b) { return mzEnvLowered(a) == mzEnvLowered(b); }

// A reference with the place where it stands.
struct placedReferenceS {
  size_t position;
  mzEnvReferenceC reference;
};

size_t scanName(const std::wstring& text, size_t from) {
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

std::vector<sourceF> sourcesOf(uint32_t bits) {
  static const struct {
    uint32_t bit;
    sourceF source;
  } order[] = {{mzEnvSourceExplicit, &mzEnvExplicitVariable}, {mzEnvSourceStartEnv, &mzEnvStartEnvVariable},
               {mzEnvSourceSystem, &mzEnvSystem},             {mzEnvSourceUserRegistry, &mzEnvRegistryUser},
               {mzEnvSourceMachineRegistry, &mzEnvRegistryMachine}, {mzEnvSourceOs, &mzEnvOsVariable}};
  std::vector<sourceF> list;
  for (const auto& entry : order) {
    if (bits & entry.bit) list.push_back(entry.source);
  }
  return list;
}

// The names being resolved, outermost first; a reference to one of them ends a cycle.
using resolvingT = std::vector<std::wstring>;

bool resolveVariable(const std::vector<sourceF>& sources, const std::wstring& name, std::wstring& value,
                     resolvingT& resolving);

// Each reference replaced where it stands: by its value when found, by nothing when it names a
// variable being resolved, else kept as written.
std::wstring substitute(const std::wstring& text, const std::vector<placedReferenceS>& references,
                        const std::vector<sourceF>& sources, resolvingT& resolving) {
  std::wstring out;
  size_t done = 0;
  for (const placedReferenceS& placed : references) {
    out.append(text, done, placed.position - done);
    done = placed.position + placed.reference.text.size();
    bool cycle = false;
    for (const std::wstring& outer : resolving) cycle = cycle || outer == placed.reference.name;
    if (cycle) continue;
    std::wstring value;
    if (resolveVariable(sources, placed.reference.name, value, resolving)) {
      out += value;
    } else {
      out += placed.reference.text;
    }
  }
  out.append(text, done, std::wstring::npos);
  return out;
}

bool resolveVariable(const std::vector<sourceF>& sources, const std::wstring& name, std::wstring& value,
                     resolvingT& resolving) {
  value.clear();
  bool found = false;
  for (sourceF source : sources) {
    if (source(name, value)) {
      found = true;
      break;
    }
    value.clear();
  }
  if (!found) return false;
  resolving.push_back(name);
  // Passes end when a value no longer changes. Every reference found in a pass is replaced by a
  // value that is itself resolved, so only references formed across a replaced value's edge are
  // left for the next pass; the bound keeps a text that keeps forming new ones from running on.
  constexpr int maxPasses = 64;
  for (int pass = 0; pass < maxPasses; ++pass) {
    const std::vector<placedReferenceS> references = findReferences(value);
    if (references.empty()) break;
    std::wstring next = substitute(value, references, sources, resolving);
    if (next == value) break;
    value = std::move(next);
  }
  resolving.pop_back();
  return true;
}

// UTF-16 data of the registry into wide text.
std::wstring wideFromUtf16(const BYTE* data, size_t units) {
  std::wstring out;
  out.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    uint32_t unit = data[2 * i] | (static_cast<uint32_t>(data[2 * i + 1]) << 8);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
      const uint32_t low = data[2 * i + 2] | (static_cast<uint32_t>(data[2 * i + 3]) << 8);
      if (low >= 0xDC00 && low < 0xE000) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    out.push_back(static_cast<wchar_t>(unit));
  }
  return out;
}

bool readInstallationKey(HKEY root, const std::wstring& name, std::wstring& value) {
  static const wchar_t* const bases[] = {L"Software\\TAVORIN\\PATH\\", L"Software\\Wow6432Node\\TAVORIN\\PATH\\"};
  for (const wchar_t* base : bases) {
    if (mzEnvReadRegistryValue(root, (base + name).c_str(), nullptr, value) && !value.empty()) return true;
  }
  value.clear();
  return false;
}

// The process environment is case-sensitive here: the exact name first, then the first entry
// whose name matches without regard to case.
bool processVariable(const std::wstring& name, std::wstring& value) {
  const std::string local = mzEnvLocalFromWide(name);
  if (const char* exact = std::getenv(local.c_str())) {
    value = mzEnvWideFromLocal(exact);
    return true;
  }
  const std::wstring wanted = mzEnvLowered(name);
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (!equals) continue;
    const std::string entryName(*entry, static_cast<size_t>(equals - *entry));
    if (mzEnvLowered(mzEnvWideFromLocal(entryName.c_str())) == wanted) {
      value = mzEnvWideFromLocal(equals + 1);
      return true;
    }
  }
  return false;
}

}  // namespace

std::wstring mzEnvWideFromLocal(const char* text) {
  if (!text || !*text) return {};
  const int count = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (count <= 0) return {};
  std::wstring out(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), count);
  out.resize(out.size() - 1);
  return out;
}

std::string mzEnvLocalFromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), bytes, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

std::wstring mzEnvLowered(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

mzEnvStoreC* mzEnvStoreC::instance() { return mzEnvStoreInstanceT::instance(); }

void mzEnvVariableListC::set(const std::wstring& name, const std::wstring& value) {
  const std::wstring key = mzEnvLowered(name);
  for (auto& pair : pairs_) {
    if (pair.first == key) {
      pair.second = value;
      return;
    }
  }
  pairs_.emplace_back(key, value);
}

bool mzEnvVariableListC::get(const std::wstring& name, std::wstring& value) const {
  const std::wstring key = mzEnvLowered(name);
  for (const auto& pair : pairs_) {
    if (pair.first == key) {
      value = pair.second;
      return true;
    }
  }
  return false;
}

std::vector<mzEnvReferenceC> mzEnvParseReferences(const std::wstring& text) {
  std::vector<mzEnvReferenceC> out;
  for (placedReferenceS& placed : findReferences(text)) out.push_back(std::move(placed.reference));
  return out;
}

std::wstring mzEnvResolve(const std::wstring& text, uint32_t sources) {
  mzCriticalSectionLockC guard(mzEnvLock);
  return mzEnvResolveText(text, sources);
}

std::wstring mzEnvResolveText(const std::wstring& text, uint32_t sources) {
  const std::vector<placedReferenceS> references = findReferences(text);
  if (references.empty()) return text;
  resolvingT resolving;
  return substitute(text, references, sourcesOf(sources), resolving);
}

bool mzEnvResolveVariable(uint32_t sources, const std::wstring& name, std::wstring& value) {
  resolvingT resolving;
  return resolveVariable(sourcesOf(sources), name, value, resolving);
}

bool mzEnvExplicitVariable(const std::wstring& name, std::wstring& value) {
  mzCriticalSectionLockC guard(mzEnvLock);
  return mzEnvStoreC::instance()->explicitVariables.get(name, value);
}

bool mzEnvStartEnvVariable(const std::wstring& name, std::wstring& value) {
  mzCriticalSectionLockC guard(mzEnvLock);
  mzEnvStoreC* store = mzEnvStoreC::instance();
  mzEnvLoadStartEnv(store);
  return store->startEnv.get(name, value);
}

bool mzEnvOsVariable(const std::wstring& name, std::wstring& value) {
  mzCriticalSectionLockC guard(mzEnvLock);
  mzEnvStoreC* store = mzEnvStoreC::instance();
  if (!store->osVariablesFilled) {
    store->osVariablesFilled = true;
    store->osVariables.set(L"OSNAME", L"x86");
    store->osVariables.set(L"OSSIZE", sizeof(void*) == 8 ? L"64" : L"32");
    store->osVariables.set(L"OSDLLEXT", L"so");
  }
  return store->osVariables.get(name, value);
}

bool mzEnvSystem(const std::wstring& name, std::wstring& value) {
  value.clear();
  if (processVariable(name, value) && !value.empty()) return true;
  if (mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Environment", name.c_str(), value) && !value.empty()) return true;
  if (mzEnvReadRegistryValue(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                             name.c_str(), value) &&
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
      mzEnvReadRegistryValue(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                             L"AppData", value);
    }
  }
  return !value.empty();
}

bool mzEnvRegistryUser(const std::wstring& name, std::wstring& value) {
  return readInstallationKey(HKEY_CURRENT_USER, name, value);
}

bool mzEnvRegistryMachine(const std::wstring& name, std::wstring& value) {
  return readInstallationKey(HKEY_LOCAL_MACHINE, name, value);
}

bool mzEnvReadRegistryValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& value) {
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

void mzEnvSetExplicit(const std::wstring& name, const std::wstring& value) {
  mzCriticalSectionLockC guard(mzEnvLock);
  mzEnvStoreC::instance()->explicitVariables.set(name, value);
}

void mzEnvSetExplicitA(const char* name, const char* value) { mzEnvSetExplicit(mzEnvWideFromLocal(name), mzEnvWideFromLocal(value)); }

void mzEnvSetOsVariable(const std::wstring& name, const std::wstring& value) {
  mzCriticalSectionLockC guard(mzEnvLock);
  mzEnvStoreC::instance()->osVariables.set(name, value);
}

void mzEnvSetOsVariableA(const char* name, const char* value) {
  mzEnvSetOsVariable(mzEnvWideFromLocal(name), mzEnvWideFromLocal(value));
}
