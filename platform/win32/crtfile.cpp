/*
 * Makes unique file names by letting mkdtemp create a fresh private folder and putting the wanted
 * name inside it; paths are handled as UTF-8 and widened only for the answer.
 */
#include "win32/crtfile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "textcodec/utf8.h"
#include "win32/sysinfoapi.h"

namespace {

std::string localOf(const wchar_t* text) {
  std::string out;
  if (text) textcodec::utf8::appendEncoded(out, text, std::wcslen(text));
  return out;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

wchar_t* _wtempnam(const wchar_t* dir, const wchar_t* prefix) {
  std::string folder = localOf(dir);
  if (!isFolder(folder)) {
    wchar_t temp[4096];
    const DWORD length = GetTempPathW(sizeof(temp) / sizeof(temp[0]), temp);
    // GetTempPathW answers 0 on failure and the needed size when the buffer is too small; both
    // fall back to /tmp.
    folder = length && length < sizeof(temp) / sizeof(temp[0]) ? localOf(temp) : "/tmp";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string name = localOf(prefix);
  std::string pattern = folder + "/" + (name.empty() ? "tmp" : name) + "XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, terminated buffer: "/tmp/logXXXXXX"
  // may become "/tmp/logAb12Cd", and the answer "/tmp/logAb12Cd/log".
  std::vector<char> made(pattern.begin(), pattern.end());
  made.push_back('\0');
  if (!::mkdtemp(made.data())) return nullptr;
  const std::string result = std::string(made.data()) + "/" + name;
  std::wstring wide;
  textcodec::utf8::appendDecoded(wide, result.data(), result.size());
  auto* out = static_cast<wchar_t*>(std::malloc((wide.size() + 1) * sizeof(wchar_t)));
  if (!out) return nullptr;
  for (size_t i = 0; i < wide.size(); ++i) out[i] = static_cast<wchar_t>(wide[i]);
  out[wide.size()] = 0;
  return out;
}
