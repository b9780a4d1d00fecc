// start.env: found by climbing from the folder of the library's own module file, read once.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "QuilCadSystem/mzEnv.h"
#include "QuilCadSystem/mzEnvText.h"
#include "QuilCadSystem/mzModule.h"

namespace {

// A line of start.env keeps at most 1023 bytes, as the last place is for the NUL.
constexpr size_t lineBufferSize = 1024;

// Opens a candidate for reading; null when it cannot be opened or may not be trusted.
FILE* openCandidate(const std::wstring& path) {
  FILE* file = std::fopen(mzEnvLocalFromWide(path).c_str(), "r");
  // The check works on the open file, not the path, so the file checked is the one that is read. A
  // refused candidate counts as absent and the climb goes on to the parent folder.
  if (file && !mzEnvStartEnvIsTrusted(file)) {
    std::fclose(file);
    file = nullptr;
  }
  return file;
}

}  // namespace

bool mzReadTextLine(FILE* file, char* buffer, size_t size) {
  if (!file || !buffer || size == 0) return false;
  size_t kept = 0;
  bool sawLineFeed = false;
  // An int, so that EOF stays distinct from the byte 0xFF.
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\n') {
      sawLineFeed = true;
      break;
    }
    if (c == '\r') continue;
    // With size 4, "abcdef" gives "abc", loses "d", and the next call gives "ef".
    if (kept + 1 >= size) break;  // the byte that does not fit is lost
    buffer[kept++] = static_cast<char>(c);
  }
  buffer[kept] = '\0';
  // An empty line counts as read, and so does a last line without a line feed.
  return sawLineFeed || kept > 0;
}

bool mzEnvReadSection(FILE* file, mzEnvVariableListC& list, const std::wstring& header) {
  if (!file) return true;
  // Each call searches from the top, so the sections may stand in either order.
  std::rewind(file);
  const std::wstring wanted = mzEnvLowered(header);
  char buffer[lineBufferSize];
  bool inSection = false;
  while (mzReadTextLine(file, buffer, sizeof(buffer))) {
    const std::wstring line = mzEnvWideFromLocal(buffer);
    if (!inSection) {
      // Only the start of the line must match. "[ENVIRONS]" does not match "[ENVIRONS_x86]",
      // because the bracket is part of the comparison.
      inSection = mzEnvLowered(line).compare(0, wanted.size(), wanted) == 0;
      continue;
    }
    if (!line.empty() && line[0] == L'[') break;
    if (line.empty() || line[0] == L';' || line[0] == L'#') continue;
    // Splits at the first "=", so "A=b=c" gives the name "A" and the value "b=c"; spaces around it
    // are kept.
    const size_t equals = line.find(L'=');
    if (equals == std::wstring::npos) continue;
    list.set(line.substr(0, equals), line.substr(equals + 1));
  }
  return true;
}

bool mzEnvStartEnvIsTrusted(FILE* file) {
  struct stat info {};
  if (!file || fstat(fileno(file), &info) != 0) return false;
  // fopen can open a directory for reading on Linux; this turns it away.
  if (!S_ISREG(info.st_mode)) return false;
  if (info.st_uid != geteuid() && info.st_uid != 0) return false;
  // Mode 0644 passes, 0664 fails on the group's write bit.
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool mzEnvLoadStartEnvFrom(const std::wstring& moduleFileName, mzEnvVariableListC& list) {
  std::wstring text = moduleFileName;
  size_t limit = std::wstring::npos;
  if (text.size() >= 2 && text[0] == L'\\' && text[1] == L'\\') {
    for (size_t i = 2; i < text.size(); ++i) {
      if (text[i] == L'\\') text[i] = L'/';
    }
    // For "\\srv\share\bin\m.dll" this is the slash after "srv": the climb tries "bin" and "share"
    // and stops before the bare server name.
    limit = text.find(L'/', 2);
  } else {
    for (wchar_t& c : text) {
      if (c == L'\\') c = L'/';
    }
  }
  FILE* file = nullptr;
  while (true) {
    const size_t cut = text.rfind(L'/');
    if (cut == std::wstring::npos || cut == limit) break;
    // "/opt/q/m.so" tries /opt/q, /opt and then the empty text, which gives "/start.env" in the
    // root.
    text.resize(cut);
    file = openCandidate(text + L"/start.env");
    if (file) break;
  }
  if (!file) return false;
  // The folder of the opened file, without a trailing slash.
  list.set(L"DirOfThisFile", text);
  mzEnvReadSection(file, list, L"[ENVIRONS]");
  mzEnvReadSection(file, list, L"[ENVIRONS_x86]");
  std::fclose(file);
  return true;
}

void mzEnvLoadStartEnv(mzEnvStoreC* store) {
  mzCriticalSectionLockC guard(mzEnvLock);
  if (!store || store->startEnvLoaded) return;
  store->startEnvLoaded = true;
  const wchar_t* self = mzThisModuleFileName();
  mzEnvLoadStartEnvFrom(self ? self : L"", store->startEnv);
}

void mzEnvReloadStartEnvFrom(const std::wstring& moduleFileName) {
  mzCriticalSectionLockC guard(mzEnvLock);
  mzEnvStoreC* store = mzEnvStoreC::instance();
  store->startEnv.clear();
  store->startEnvLoaded = true;
  mzEnvLoadStartEnvFrom(moduleFileName, store->startEnv);
}
