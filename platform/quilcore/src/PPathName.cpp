/*
 * Rewrites file paths as text and runs a few file operations on them. The constructor turns every
 * backslash into a slash, so the methods that split a path only look for '/'. The static helpers
 * take plain strings and pass them through standardOf first, which brings them into one form
 * before they are cut or joined. Folder, name and extension are found by the position of the last
 * separator and the last dot. Copying hands a callback to configReplaceFile, which produces the
 * target from the bytes that the callback writes.
 */
#include "quilcore/PPathName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>

#include "configtext/configText.h"

namespace {

// The position of the last separator, -1 when there is none.
int lastSeparator(const QString& path) { return path.lastIndexOf(QLatin1Char('/')); }

QString standardOf(const PString& path) { return PPathName(path).standard().toQString(); }

}  // namespace

PPathName::PPathName(const PString& path) {
  QString text = path.toQString();
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  path_ = PString(text);
}

// "/a/b" gives "/a", "/a" gives "/", and a bare name without a separator gives an empty path.
PPathName PPathName::GetPath() const {
  const QString text = path_.toQString();
  const int at = lastSeparator(text);
  if (at < 0) return PPathName();
  return PPathName(PString(at == 0 ? QStringLiteral("/") : text.left(at)));
}

PPathName PPathName::GetName() const {
  const QString text = path_.toQString();
  return PPathName(PString(text.mid(lastSeparator(text) + 1)));
}

// The dot counts only when it stands after the first character of the name. So "a/b.txt" with "md"
// becomes "a/b.md", while ".profile" and the dot in "a.d/file" are left alone and the extension is
// added at the end. An empty extension just removes the old one.
void PPathName::ReplaceExtension(const PString& extension) {
  QString text = path_.toQString();
  const int nameStart = lastSeparator(text) + 1;
  const int dot = text.lastIndexOf(QLatin1Char('.'));
  if (dot > nameStart) text.truncate(dot);
  if (!extension.toQString().isEmpty()) text += QLatin1Char('.') + extension.toQString();
  path_ = PString(text);
}

bool PPathName::unlink() const {
  const QByteArray name = path_.toQString().toUtf8();
  return !name.isEmpty() && ::unlink(name.constData()) == 0;
}

PString PPathName::GetExtension() const {
  const QString text = path_.toQString();
  const int nameStart = lastSeparator(text) + 1;
  const int dot = text.lastIndexOf(QLatin1Char('.'));
  return dot > nameStart ? PString(text.mid(dot + 1)) : PString();
}

bool PPathName::exists() const {
  const QString text = path_.toQString();
  return !text.isEmpty() && QFileInfo::exists(text);
}

// "a/" and "/b" give "a/b", as slashes are cut on both sides of the joint. The folder "/" shrinks
// to nothing and gets its slash back in the joined text, so "/" and "b" give "/b". An empty folder
// returns the name as it stands, a leading slash included.
PString PPathName::MergeDirAndFile(const PString& folder, const PString& name, bool) {
  QString head = standardOf(folder);
  QString tail = standardOf(name);
  if (head.isEmpty()) return PString(tail);
  while (head.endsWith(QLatin1Char('/'))) head.chop(1);
  int skip = 0;
  while (skip < tail.size() && tail.at(skip) == QLatin1Char('/')) ++skip;
  return PString(head + QLatin1Char('/') + tail.mid(skip));
}

// "a/b" gives "a/", or "a" when withoutSeparator is set. The root stays "/" in both cases, since
// cutting its separator would leave an empty path.
PString PPathName::GetDirectoryFromPath(const PString& path, int withoutSeparator) {
  const QString text = standardOf(path);
  const int at = lastSeparator(text);
  if (at < 0) return PString();
  if (at == 0) return PString(QStringLiteral("/"));
  return PString(text.left(withoutSeparator ? at : at + 1));
}

PString PPathName::GetFilenameFromPath(const PString& path) {
  const QString text = standardOf(path);
  return PString(text.mid(lastSeparator(text) + 1));
}

bool PPathName::PCopyFile(const PString& destination, const PString& source, int failIfExists, int keepTime) {
  const std::string to = standardOf(destination).toStdString();
  const std::string from = standardOf(source).toStdString();
  if (to.empty() || from.empty()) return false;
  struct stat target {};
  if (::stat(to.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return false;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info {};
  // The check uses the open descriptor, so the file examined is the one that is read, even if the
  // path is replaced meanwhile.
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return false;
  }
  // Runs while configReplaceFile is at work, so the descriptor and info must outlive that call;
  // the source is closed after it.
  auto fill = [in, &info, keepTime](int out) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0) return false;
      if (n == 0) break;
      // write may take fewer bytes than asked, so the rest of the block is offered again from
      // where it stopped.
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
        if (w <= 0) return false;
        done += w;
      }
    }
    if (!keepTime) return true;
    // info was filled before the first read, so the access time passed on is the one from before
    // this copy touched the source.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    return ::futimens(out, times) == 0;
  };
  const bool copied =
      configReplaceFile(to, fill, nullptr, 0600, static_cast<int>(info.st_mode & 0777), failIfExists == 0);
  ::close(in);
  return copied;
}
