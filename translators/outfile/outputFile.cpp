#include "outfile/outputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A new empty file beside the target (".<name>.<pid>.<n>"), for this process alone, made with
// mode 0666 so that the umask gives it the permissions of any new file; empty when none can be
// made (errno set).
QString createBeside(const QFileInfo& target) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString path = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
                         QString::number(::getpid()) + QLatin1Char('.') + QString::number(counter++);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) break;
  }
  return QString();
}

}  // namespace

bool outputTargetUsable(const QString& target, QString* error) {
  if (target.isEmpty()) return fail(error, QStringLiteral("no file named to write"));
  // The status of what the name leads to, never an open: opening a FIFO or a device can block
  // or act on the device.
  struct stat info {};
  if (::stat(QFile::encodeName(target).constData(), &info) != 0) {
    if (errno == ENOENT) return true;  // absent: a new file (a missing folder fails when writing)
    return fail(error, QStringLiteral("cannot write %1: %2").arg(target, systemText(errno)));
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
  const QString path = createBeside(info);
  if (path.isEmpty())
    return fail(error, QStringLiteral("cannot create %1: %2").arg(target, systemText(errno)));
  const auto failed = [&](const QString& text) {
    (void)QFile::remove(path);
    return fail(error, text);
  };
  QString why;
  if (!make(path, why)) {
    return failed(QStringLiteral("cannot write %1: %2")
                      .arg(target, why.isEmpty() ? QStringLiteral("the writer failed") : why));
  }
  // The writer may have replaced the file: what is there now must be a regular file.
  if (!QFileInfo(path).isFile())
    return failed(QStringLiteral("cannot write %1: the writer left no file").arg(target));
  if (info.exists()) (void)QFile::setPermissions(path, QFile::permissions(target));
  // A link is kept: the file it leads to is replaced, as the text exports replace it.
  const QString replaced = info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
  if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(replaced).constData()) != 0)
    return failed(QStringLiteral("cannot replace %1: %2").arg(target, systemText(errno)));
  return true;
}
