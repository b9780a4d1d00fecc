/*
 * Works on folder trees by recursion, joining each entry name to its folder, and writes page texts
 * through a single QFile. The QDir variants only pass their path on to the recursive functions. A
 * false from a nested call is handed up at once, so the remaining entries are not visited.
 */
#include "manager/reportFolders.h"

#include <QFile>
#include <QFileInfo>

#include "quilcore/PPathName.h"

bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0));
}

namespace {

QString joined(const QString& folder, const QString& name) {
  return PPathName::MergeDirAndFile(folder, name).toQString();
}

}  // namespace

// Only one folder level is made per call, so the parent of target must already exist.
bool copyDirectoryRecursive(const QString& source, const QString& target) {
  const QDir from(source);
  if (!from.exists()) return false;
  // A folder that cannot be made lets the copies below fail.
  if (!QDir(target).exists()) (void)QDir().mkdir(target);
  for (const QString& name : from.entryList(QDir::Files, QDir::Unsorted)) {
    if (!QFile::copy(joined(source, name), joined(target, name))) return false;
  }
  // A link to a folder is listed here too and entered, so its content arrives as a real folder.
  for (const QString& name : from.entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
    if (!copyDirectoryRecursive(joined(source, name), joined(target, name))) return false;
  }
  return true;
}

bool copyDirectory(const QDir& source, const QString& target) {
  return copyDirectoryRecursive(source.path(), target);
}

bool removeDirectoryRecursive(const QString& folder, bool removeFolder) {
  const QFileInfo self(folder);
  // A link named as the folder to remove goes itself; its target stays.
  if (removeFolder && self.isSymLink()) return QFile::remove(folder);
  // exists() follows links, so a link leading nowhere counts as absent here; the link test has to
  // come first.
  if (!self.exists()) return true;
  const QFileInfoList entries = QDir(folder).entryInfoList(
      QDir::AllDirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
  for (const QFileInfo& entry : entries) {
    const QString path = entry.absoluteFilePath();
    const bool removed =
        entry.isDir() && !entry.isSymLink() ? removeDirectoryRecursive(path, true) : QFile::remove(path);
    if (!removed) return false;
  }
  // rmdir takes only an empty folder, so it must follow the loop.
  return removeFolder ? QDir().rmdir(folder) : true;
}

bool removeDirectory(const QDir& folder) { return removeDirectoryRecursive(folder.path(), true); }

bool clearDirectory(const QDir& folder) { return removeDirectoryRecursive(folder.path(), false); }

bool writeUtf8TextFile(const QString& path, const QString& text, bool append) {
  QFile file(path);
  if (!file.open(append ? QIODevice::WriteOnly | QIODevice::Append
                        : QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  QByteArray bytes;
  // Truncating has already made the size 0, so a replaced file gets the mark again.
  if (file.size() == 0) bytes = QByteArrayLiteral("\xEF\xBB\xBF");
  bytes += text.toUtf8();
  // write() may only fill a buffer; flush() brings a full disk to light.
  const bool written = file.write(bytes) == bytes.size() && file.flush();
  file.close();
  return written && file.error() == QFileDevice::NoError;
}
