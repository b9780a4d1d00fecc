#include "outfile/outputFile.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// The permissions a new file gets from the umask, as QFile gives them.
QFileDevice::Permissions defaultPermissions() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = 0666 & ~mask;
  QFileDevice::Permissions permissions;
  if (mode & S_IRUSR) permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
  if (mode & S_IWUSR) permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
  if (mode & S_IRGRP) permissions |= QFileDevice::ReadGroup;
  if (mode & S_IWGRP) permissions |= QFileDevice::WriteGroup;
  if (mode & S_IROTH) permissions |= QFileDevice::ReadOther;
  if (mode & S_IWOTH) permissions |= QFileDevice::WriteOther;
  return permissions;
}

}  // namespace

bool outputTargetUsable(const QString& target, QString* error) {
  if (target.isEmpty()) return fail(error, QStringLiteral("no file named to write"));
  // The status of what the name leads to, never an open: opening a FIFO or a device can block
  // or act on the device.
  struct stat info {};
  if (::stat(QFile::encodeName(target).constData(), &info) != 0) {
    if (errno == ENOENT) return true;  // absent: a new file (a missing folder fails when writing)
    return fail(
        error,
        QStringLiteral("cannot write %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
  }
  if (S_ISREG(info.st_mode)) return true;
  const QString kind = S_ISDIR(info.st_mode)                            ? QStringLiteral("a folder")
                       : S_ISFIFO(info.st_mode)                         ? QStringLiteral("a FIFO")
                       : S_ISSOCK(info.st_mode)                         ? QStringLiteral("a socket")
                       : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? QStringLiteral("a device")
                                                                        : QStringLiteral("no regular file");
  return fail(error, QStringLiteral("cannot write %1: it is %2, not a regular file").arg(target, kind));
}

bool writeFileWhole(const QString& target, const QByteArray& bytes, QString* error) {
  return writeFileWhole(
      target, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); }, error);
}

bool writeFileWhole(const QString& target, const std::function<bool(QIODevice& file)>& write,
                    QString* error) {
  if (!outputTargetUsable(target, error)) return false;
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly))
    return fail(error, QStringLiteral("cannot create %1: %2").arg(target, file.errorString()));
  if (!write(file) || !file.flush()) {
    const QString reason =
        file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("the writer failed");
    file.cancelWriting();
    return fail(error, QStringLiteral("cannot write %1: %2").arg(target, reason));
  }
  if (!file.commit())
    return fail(error, QStringLiteral("cannot replace %1: %2").arg(target, file.errorString()));
  return true;
}

bool makeFileWhole(const QString& target, const std::function<bool(const QString& path, QString& why)>& make,
                   QString* error) {
  if (!outputTargetUsable(target, error)) return false;
  const QFileInfo info(target);
  QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                      QStringLiteral(".XXXXXX"));
  if (!file.open())
    return fail(error, QStringLiteral("cannot create %1: %2").arg(target, file.errorString()));
  file.close();
  const QString path = file.fileName();
  QString why;
  if (!make(path, why)) {
    return fail(error, QStringLiteral("cannot write %1: %2")
                           .arg(target, why.isEmpty() ? QStringLiteral("the writer failed") : why));
  }
  // The writer may have replaced the file: what is there now must be a regular file.
  if (!QFileInfo(path).isFile())
    return fail(error, QStringLiteral("cannot write %1: the writer left no file").arg(target));
  (void)QFile::setPermissions(path, info.exists() ? QFile::permissions(target) : defaultPermissions());
  // A link is kept: the file it leads to is replaced, as the text exports replace it.
  const QString replaced = info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
  if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(replaced).constData()) != 0) {
    return fail(
        error,
        QStringLiteral("cannot replace %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
  }
  file.setAutoRemove(false);
  return true;
}
