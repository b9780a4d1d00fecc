#include "QuilCadSystem/cad/mzTempFolder.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>

#include "QuilCore/loader/mzComLog.h"
#include "QuilCore/loader/mzComPath.h"
#include "win32/fileapi.h"

namespace {

// Attempts before giving up on a unique name.
constexpr int kAttempts = 64;

// A name part that another process or thread is unlikely to pick at the same time; a clash only
// costs another attempt, since the folder is made only when it does not exist.
std::wstring uniquePart() {
  static std::atomic<uint32_t> counter{0};
  thread_local std::mt19937_64 random(
      std::random_device{}() ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const uint64_t mixed = random() ^ (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1);
  static const wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuv";
  std::wstring part;
  for (uint64_t rest = mixed; part.size() < 12; rest >>= 5) part += digits[rest & 31];
  return part;
}

bool isDot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Removes the folder with its content; links are removed, not followed.
bool removeTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW((folder + L"/*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (isDot(entry.cFileName)) continue;
      const std::wstring child = folder + L"/" + entry.cFileName;
      const DWORD attributes = entry.dwFileAttributes;
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        (void)((attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(child.c_str())
                                                       : DeleteFileW(child.c_str()));
      } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        (void)removeTree(child);
      } else {
        (void)DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &entry));
    (void)FindClose(find);
  }
  return RemoveDirectoryW(folder.c_str()) || GetLastError() == ERROR_PATH_NOT_FOUND;
}

}  // namespace

mzTempFolderC::mzTempFolderC(const mzComStringC& parent, const mzComStringC& prefix) {
  const mzComPathC base(parent);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const mzComStringC candidate = base.append(prefix + mzComStringC(uniquePart().c_str())).native();
    if (candidate.isEmpty()) break;
    if (CreateDirectoryW(candidate.toStdWString().c_str(), nullptr)) {
      path_ = candidate;
      break;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  mzLogMessage("mzTempFolderC:" + parent + "=" + path_);
}

bool mzTempFolderC::remove() {
  if (path_.isEmpty()) return true;
  const bool gone = removeTree(path_.toStdWString());
  mzLogMessage("mzTempFolderC removed:" + path_ + "=" + mzComStringC(gone ? "1" : "0"));
  if (gone) path_ = mzComStringC();
  return gone;
}
