// The stand-in's path service (mzIPathService, mzIPathService2) and its export getPathService.
// Paths are kept as UTF-8 text with "/" separators; the file-system work is POSIX.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "engineIid.h"
#include "enginePtr.h"
#include "quilcore/quilcoreExport.h"
#include "stringText.h"
#include "valueHandles.h"
#include "win32/regularFile.h"
#include "win32/sysinfoapi.h"

namespace quilcore {

// Keeps path texts in a handle table and answers path questions about them: text surgery,
// file-system tests, copying, deleting and temporary names. A client turns text into a handle,
// passes that handle to later calls and releases it at the end. The service object holds no path
// itself; the lookups go through pathTable(), and a dead handle makes a call return 1. Methods
// return 0 for a call that was carried out and give a yes/no answer through a separate byte. The
// flag below decides whether queryInterface admits to the second interface.
std::atomic<bool> offersPathService2{true};

// The table is built on the first call. Tag 3 sits in the top byte of every handle issued here, so
// a handle from a table with another tag is refused by find and take.
handleTableT<mzPathS>& pathTable() {
  static handleTableT<mzPathS> table(3);
  return table;
}

}  // namespace quilcore

namespace {

using quilcore::pathTable;

// Client strings hold UTF-16 units, so the text is converted on the way in; assignUtf8 is the
// reverse trip.
std::string utf8Text(const mzComStringC* text) {
  std::string out;
  quilcore::appendUtf8(out, quilcore::textOf(quilcore::clientStringHandle(text)));
  return out;
}

bool assignUtf8(mzComStringC* out, const std::string& text) {
  std::u16string units;
  quilcore::appendFromUtf8(units, text.data(), text.size());
  return quilcore::assignClientText(out, units);
}

// Both separators are read; "/" is kept.
std::string withSlashes(std::string text) {
  // A byte-wise scan is enough for UTF-8: bytes of multi-byte characters are 0x80 or above and
  // cannot equal a backslash.
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

// Index just past the last slash, or 0 without one. For "a/b/" it is 4, the end of the text, so
// the name is empty.
size_t nameStart(const std::string& text) {
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the dot that starts the extension, or npos (a name that starts with its only dot,
// such as ".profile", has no extension).
size_t extensionDot(const std::string& text) {
  const size_t start = nameStart(text);
  const size_t dot = text.rfind('.');
  // The comparison with start also rejects a dot that belongs to a folder: in "dir.d/file" the dot
  // is at 3 and the name starts at 6, so there is no extension.
  return dot == std::string::npos || dot <= start ? std::string::npos : dot;
}

// "a/b" gives "a", "/a" gives "/" so that the root is not lost, and "a" gives an empty text.
std::string folderOf(const std::string& text) {
  const size_t slash = text.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : text.substr(0, slash);
}

// Joins with exactly one added separator at most: "a/" and "\b" give "a/b". Leading slashes of the
// part are dropped, so an absolute part lands below text instead of replacing it; only an empty
// text lets the part through unchanged.
std::string joined(const std::string& text, std::string part) {
  part = withSlashes(std::move(part));
  if (text.empty()) return part;
  size_t skip = 0;
  while (skip < part.size() && part[skip] == '/') ++skip;
  return text + (text.back() == '/' ? "" : "/") + part.substr(skip);
}

// Works on the text alone and never consults the disk, so symbolic links are not resolved.
// "a/./b/../c" becomes "a/c".
std::string lexicallyNormal(const std::string& text) {
  const bool absolute = !text.empty() && text[0] == '/';
  std::vector<std::string> parts;
  size_t begin = 0;
  // The bound includes text.size() so that the last component is handled too; begin then becomes
  // size + 1 and ends the loop.
  while (begin <= text.size()) {
    size_t end = text.find('/', begin);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(begin, end - begin);
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      // A ".." removes the component before it, unless that is itself a kept "..". With nothing to
      // remove, a relative path keeps it ("a/../.." gives "..") and an absolute one drops it
      // ("/.." gives "/").
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(part);
    } else {
      parts.push_back(part);
    }
    begin = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  // A relative path that cancels out, such as "a/..", names the current folder; an empty input
  // stays empty.
  if (out.empty() && !text.empty()) out = ".";
  return out;
}

// Follows symbolic links, so a link whose target is missing counts as absent.
bool statOf(const std::string& path, struct stat& info) {
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// True only when every byte was written and the target closed without error. A failure midway
// leaves the partly written target in place.
bool copyRegularFile(const std::string& from, const std::string& to) {
  // Regular files only, opened without waiting: a FIFO at either end would block the copy.
  int error = 0;
  const int in = win32::openRegularFile(from.c_str(), O_RDONLY, 0, error);
  if (in < 0) return false;
  struct stat source {};
  struct stat target {};
  bool done = ::fstat(in, &source) == 0 && S_ISREG(source.st_mode) && !to.empty();
  // Opening the target with truncation would empty a file copied onto itself.
  if (done && statOf(to, target) && target.st_dev == source.st_dev && target.st_ino == source.st_ino)
    done = false;
  int out = -1;
  if (done) {
    // Only the permission bits of the source are passed on, and they matter only when the target
    // is created; the process's umask still applies.
    out = win32::openRegularFile(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, source.st_mode & 0777, error);
    done = out >= 0;
  }
  char buffer[65536];
  while (done) {
    const ssize_t n = ::read(in, buffer, sizeof(buffer));
    // A read interrupted by a signal has transferred nothing and is repeated; done is still true
    // here.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      done = n == 0;
      break;
    }
    // A short write ends the loop as a failure.
    done = quilcore::writeBytes(out, buffer, static_cast<size_t>(n)) == static_cast<size_t>(n);
  }
  // Some file systems report a delayed write error only at close, so its result counts too.
  if (out >= 0 && ::close(out) != 0) done = false;
  ::close(in);
  return done;
}

// The mkdir results are ignored because a folder that already exists is fine; the final stat
// decides. For "/a/b" the calls are "/a" and "/a/b": the search starts at index 1 to skip the
// root.
bool makeFolders(const std::string& path) {
  if (path.empty()) return false;
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0777);
  ::mkdir(path.c_str(), 0777);
  struct stat info {};
  return statOf(path, info) && S_ISDIR(info.st_mode);
}

std::string tempFolder() {
  wchar_t buffer[4096];
  const DWORD length = GetTempPathW(sizeof(buffer) / sizeof(buffer[0]), buffer);
  std::u16string units;
  // A length of the buffer's size or more means the path did not fit, so the buffer must not be
  // read.
  if (length == 0 || length >= sizeof(buffer) / sizeof(buffer[0])) return "/tmp";
  quilcore::appendFromWide(units, buffer, length);
  std::string folder;
  quilcore::appendUtf8(folder, units);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Prefix "ab" and extension "txt" give the pattern "<folder>/abXXXXXX.txt". mkstemps needs the six
// X's directly before the suffix, and the suffix length passed to it (4 here) includes the dot.
std::string tempFileName(const std::string& prefix, std::string extension) {
  if (!extension.empty() && extension[0] != '.') extension.insert(0, ".");
  std::string pattern = tempFolder() + "/" + prefix + "XXXXXX" + extension;
  // mkstemps writes the chosen characters into its argument, hence a writable, null-terminated
  // copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemps creates the file with mode 0600, so the name is reserved for this caller.
  const int fd = ::mkstemps(name.data(), static_cast<int>(extension.size()));
  // An empty name signals failure to makeTempFileName. On success the empty file stays on disk
  // after the descriptor is closed.
  if (fd < 0) return {};
  ::close(fd);
  return name.data();
}

class pathServiceC final : public mzIPathService2 {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    const bool second = quilcore::sameIid(iid, mzIPathService2::iid());
    // With the flag off, only the second interface is refused; the base interfaces are still
    // granted on the same object.
    if (second && !quilcore::offersPathService2.load(std::memory_order_acquire)) return 1;
    if (!second && !quilcore::sameIid(iid, mzIPathService::iid()) &&
        !quilcore::sameIid(iid, mzIUnknown::iid()))
      return 1;
    out.attach(this);
    return 0;
  }
  // The service object has static storage, so the counts are constant and release destroys
  // nothing.
  unsigned addRef() override { return 1; }
  unsigned release() override { return 1; }

  unsigned createFromText(const mzComStringC* text, mzPathH* out) override {
    if (!text || !out) return 1;
    *out = issue(withSlashes(utf8Text(text)));
    return 0;
  }
  unsigned releaseHandle(mzPathH* h) override {
    // takeAs hands over ownership and the temporary destroys the path at once. A second release of
    // the same value finds no live slot and returns 1.
    if (!h || !pathTable().takeAs(*h)) return 1;
    *h = nullptr;
    return 0;
  }
  unsigned exists(mzPathH h, uint8_t* out) override {
    return query(h, out, [](const std::string& p) {
      struct stat info {};
      return statOf(p, info);
    });
  }
  unsigned isFile(mzPathH h, uint8_t* out) override {
    return query(h, out, [](const std::string& p) {
      struct stat info {};
      return statOf(p, info) && S_ISREG(info.st_mode);
    });
  }
  unsigned isDirectory(mzPathH h, uint8_t* out) override {
    return query(h, out, [](const std::string& p) {
      struct stat info {};
      return statOf(p, info) && S_ISDIR(info.st_mode);
    });
  }
  unsigned isReadable(mzPathH h, uint8_t* out) override {
    // access checks against the real user and group ids, not the effective ones.
    return query(h, out, [](const std::string& p) { return !p.empty() && ::access(p.c_str(), R_OK) == 0; });
  }
  unsigned isWritable(mzPathH h, uint8_t* out) override {
    return query(h, out, [](const std::string& p) { return !p.empty() && ::access(p.c_str(), W_OK) == 0; });
  }
  unsigned text(mzPathH h, mzComStringC* out) override {
    return textOf(h, out, [](const std::string& p) { return p; });
  }
  unsigned append(mzPathH h, const mzComStringC* part, mzComPathC* result) override {
    if (!part) return 1;
    const std::string added = utf8Text(part);
    return derive(h, result, [&](const std::string& p) { return joined(p, added); });
  }
  unsigned extension(mzPathH h, mzComStringC* out) override {
    return textOf(h, out, [](const std::string& p) {
      const size_t dot = extensionDot(p);
      return dot == std::string::npos ? std::string() : p.substr(dot + 1);
    });
  }
  // Changes the path in place. "a.tar.gz" with "zip" or ".zip" becomes "a.tar.zip"; an empty
  // extension or "." just removes the old one. A separator is refused before the path is touched,
  // since it would alter the folder part.
  unsigned setExtension(mzPathH h, const mzComStringC* extension) override {
    mzPathS* path = pathTable().findAs(h);
    if (!path || !extension) return 1;
    std::string added = withSlashes(utf8Text(extension));
    if (!added.empty() && added[0] == '.') added.erase(0, 1);
    if (added.find('/') != std::string::npos) return 1;
    const size_t dot = extensionDot(path->text);
    if (dot != std::string::npos) path->text.erase(dot);
    if (!added.empty()) path->text += "." + added;
    return 0;
  }
  unsigned unlinkFile(mzPathH h, uint8_t* done) override {
    return query(h, done, [](const std::string& p) {
      struct stat info {};
      return statOf(p, info) && !S_ISDIR(info.st_mode) && ::unlink(p.c_str()) == 0;
    });
  }
  // A failed copy still returns 0 and reports 0 through done; 1 means a bad argument or handle.
  unsigned copyFile(mzPathH h, const mzComStringC* target, uint8_t* done) override {
    if (!target) return 1;
    const std::string to = withSlashes(utf8Text(target));
    return query(h, done, [&](const std::string& p) { return copyRegularFile(p, to); });
  }
  unsigned makeDirectory(mzPathH h, uint8_t* done) override { return query(h, done, makeFolders); }
  unsigned folder(mzPathH h, mzComPathC* result) override { return derive(h, result, folderOf); }
  unsigned fileName(mzPathH h, mzComStringC* out) override {
    return textOf(h, out, [](const std::string& p) { return p.substr(nameStart(p)); });
  }
  unsigned baseName(mzPathH h, mzComStringC* out) override {
    // Cuts at the last dot only: "x/a.tar.gz" gives "a.tar", and ".profile" is returned whole.
    return textOf(h, out, [](const std::string& p) {
      const size_t start = nameStart(p);
      const size_t dot = extensionDot(p);
      return p.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    });
  }
  unsigned normalized(mzPathH h, mzComPathC* result) override { return derive(h, result, lexicallyNormal); }

  unsigned releasePath(mzPathH h) override { return pathTable().takeAs(h) ? 0 : 1; }
  unsigned copy(mzPathH source, mzPathH* out) override {
    const mzPathS* path = pathTable().findAs(source);
    if (!path || !out) return 1;
    *out = issue(path->text);
    return 0;
  }
  unsigned assign(mzPathH target, mzPathH source) override {
    mzPathS* to = pathTable().findAs(target);
    const mzPathS* from = pathTable().findAs(source);
    if (!to || !from) return 1;
    if (to != from) to->text = from->text;
    return 0;
  }
  // The path is overwritten even on failure, when it is left empty.
  unsigned makeTempFileName(mzPathH h, const mzComStringC* prefix, const mzComStringC* extension) override {
    mzPathS* path = pathTable().findAs(h);
    if (!path) return 1;
    path->text = tempFileName(utf8Text(prefix), utf8Text(extension));
    return path->text.empty() ? 1 : 0;
  }
  unsigned setTempPath(mzPathH h) override {
    mzPathS* path = pathTable().findAs(h);
    if (!path) return 1;
    path->text = tempFolder();
    return 0;
  }

 private:
  static mzPathH issue(std::string text) {
    return pathTable().issueAs<mzPathH>(std::make_unique<mzPathS>(mzPathS{std::move(text)}));
  }
  template <class F>
  static unsigned query(mzPathH h, uint8_t* out, F&& test) {
    // The pointer stays valid only until the handle is released, so it is looked up afresh on each
    // call and not stored.
    const mzPathS* path = pathTable().findAs(h);
    if (!path || !out) return 1;
    *out = test(path->text) ? 1 : 0;
    return 0;
  }
  template <class F>
  static unsigned textOf(mzPathH h, mzComStringC* out, F&& form) {
    const mzPathS* path = pathTable().findAs(h);
    if (!path || !out) return 1;
    return assignUtf8(out, form(path->text)) ? 0 : 1;
  }
  // Sets the client path's held path to the derived text.
  template <class F>
  static unsigned derive(mzPathH h, mzComPathC* result, F&& form) {
    // Both handles must be live: result has to hold a path already, as no new handle is issued
    // here.
    const mzPathS* path = pathTable().findAs(h);
    mzPathS* target = pathTable().findAs(quilcore::clientHandle<mzPathH>(result));
    if (!path || !target) return 1;
    // The text is completed before the target changes, so result may hold the very path that h
    // names.
    std::string text = form(path->text);
    target->text = std::move(text);
    return 0;
  }
};

pathServiceC thePathService;

}  // namespace

QUILCORE_EXPORT unsigned getPathService(mzIPathService** service) {
  if (!service) return 1;
  *service = &thePathService;
  return 0;
}
