// Feeds one input to the reference parser (as a text), to the start.env readers (as a file) and
// to the resolver, with the input as the start.env and as the current user's registry file
// (values that refer to each other, across both). Traps when a result breaks what the readers
// or the resolver promise, or when the parser's references differ from those of the grammar
// below, which states the rule as a regular expression instead of the parser's hand-written scan.
// Time and memory are the fuzzer's bounds (-timeout, -rss_limit_mb).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "QuilCadSystem/mzEnv.h"
#include "win32/winreg.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// The rule: scanning from the left, the first "$" or "%" starts the first of these forms that
// matches there. The complete forms are references; an unfinished "$(", "${" or "%" with its name
// is passed over; a bare "$" with its name (possibly empty) is a reference, except a "$" that
// ends the text. Names are runs of letters, "_" and the digits 0 to 8.
struct expectedS {
  std::wstring text, name;
  bool operator==(const expectedS&) const = default;
};

std::vector<expectedS> grammarReferences(const std::wstring& text) {
  static const std::wregex forms(
      L"\\$\\(([A-Za-z_0-8]*)\\)"   // 1: $(NAME)
      L"|\\$\\{([A-Za-z_0-8]*)\\}"  // 2: ${NAME}
      L"|%([A-Za-z_0-8]*)%"         // 3: %NAME%
      L"|\\$[({][A-Za-z_0-8]*"      // unfinished $( or ${
      L"|%[A-Za-z_0-8]*"            // unfinished %
      L"|\\$([A-Za-z_0-8]*)");      // 4: $NAME
  std::vector<expectedS> out;
  for (auto it = std::wsregex_iterator(text.begin(), text.end(), forms); it != std::wsregex_iterator();
       ++it) {
    const std::wsmatch& m = *it;
    for (int group : {1, 2, 3, 4}) {
      if (!m[group].matched) continue;
      const bool endingDollar =
          group == 4 && m.length(0) == 1 && static_cast<size_t>(m.position(0)) + 1 == text.size();
      if (!endingDollar) out.push_back({m.str(0), m.str(group)});
    }
  }
  return out;
}

// The regular-expression engine recurses per character; long inputs are checked by the
// invariants alone.
constexpr size_t grammarLimit = 2048;

std::wstring parseReferences(const uint8_t* data, size_t size) {
  const int count = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(data),
                                        static_cast<int>(size), nullptr, 0);
  std::wstring text(static_cast<size_t>(count > 0 ? count : 0), L'\0');
  if (count > 0) {
    MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(data), static_cast<int>(size), text.data(),
                        count);
  }
  const std::vector<mzEnvReferenceC> found = mzEnvParseReferences(text);
  size_t from = 0;
  for (const mzEnvReferenceC& ref : found) {
    // References stand in the text in order, each begins with "$" or "%" and holds its name.
    const size_t at = text.find(ref.text, from);
    check(at != std::wstring::npos);
    from = at + ref.text.size();
    check(!ref.text.empty() && (ref.text[0] == L'$' || ref.text[0] == L'%'));
    check(ref.text.find(ref.name) != std::wstring::npos);
  }
  if (text.size() <= grammarLimit) {
    std::vector<expectedS> parsed;
    for (const mzEnvReferenceC& ref : found) parsed.push_back({ref.text, ref.name});
    check(parsed == grammarReferences(text));
  }
  // Without sources nothing is found, so every reference stays as written.
  check(mzEnvResolveText(text, 0) == text);
  mzEnvResolveText(text, mzEnvSourceOs);
  return text;
}

constexpr uint32_t fileSources = mzEnvSourceStartEnv | mzEnvSourceUserRegistry | mzEnvSourceOs;

// A resolved text is at most the text with each reference replaced by a value of the bound.
void checkResolved(const std::wstring& text) {
  const std::wstring resolved = mzEnvResolveText(text, fileSources);
  check(resolved.size() <= text.size() + mzEnvParseReferences(text).size() * mzEnvRules::maxValueChars);
}

// The input as start.env and as the registry file of the current user; the input's own text and
// the first names it defines resolved from both.
void resolveFromFiles(const uint8_t* data, size_t size, const std::wstring& text) {
  static const std::string registry = "/tmp/quil-env-fuzz-" + std::to_string(getpid()) + ".reg";
  FILE* file = std::fopen(registry.c_str(), "wb");
  if (!file) return;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  win32::setRegistryFile(HKEY_CURRENT_USER, registry);
  std::vector<std::wstring> names;
  {
    mzCriticalSectionLockC guard(mzEnvLock);
    mzEnvStoreC* store = mzEnvStoreC::instance();
    store->startEnv.clear();
    store->startEnvLoaded = true;
    mzEnvTextFileC startEnv(std::string(reinterpret_cast<const char*>(data), size));
    mzEnvReadSection(startEnv, store->startEnv, L"[ENVIRONS]");
    mzEnvReadSection(startEnv, store->startEnv, L"[ENVIRONS_x86]");
    for (const auto& pair : store->startEnv.pairs()) {
      if (names.size() == 8) break;
      names.push_back(pair.first);
    }
  }
  checkResolved(text);
  for (const std::wstring& name : names) {
    checkResolved(L"$(" + name + L")");
    // A value as written is one line of start.env, at most the bound; resolved, it stays in it.
    std::wstring value;
    if (mzEnvResolveVariable(fileSources, name, value)) check(value.size() <= mzEnvRules::maxValueChars);
  }
  win32::setRegistryFile(HKEY_CURRENT_USER, "");
  std::remove(registry.c_str());
}

void readStartEnv(const uint8_t* data, size_t size) {
  if (size == 0) return;
  mzEnvTextFileC file(std::string(reinterpret_cast<const char*>(data), size));
  char buffer[1024];
  while (mzReadTextLine(file, buffer, sizeof(buffer))) {
    const size_t length = std::strlen(buffer);
    check(length < sizeof(buffer));
    check(!std::memchr(buffer, '\n', length) && !std::memchr(buffer, '\r', length));
  }
  mzEnvVariableListC list;
  check(mzEnvReadSection(file, list, L"[ENVIRONS]"));
  check(mzEnvReadSection(file, list, L"[ENVIRONS_x86]"));
  for (const auto& [name, value] : list.pairs()) {
    check(name.find(L'=') == std::wstring::npos);
    check(name.empty() || (name[0] != L';' && name[0] != L'#' && name[0] != L'['));
    // Each name is there once, and the index finds its value.
    std::wstring found;
    check(list.get(name, found) && found == value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = parseReferences(data, size);
  readStartEnv(data, size);
  resolveFromFiles(data, size, text);
  return 0;
}
