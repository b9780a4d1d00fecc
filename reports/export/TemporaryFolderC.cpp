#include "export/TemporaryFolderC.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "manager/reportFolders.h"

TemporaryFolderC::~TemporaryFolderC() {
  if (!path_.toQString().isEmpty()) removeFolderTree(path_);
}

PString TemporaryFolderC::getPath() {
  if (tried_) return path_;
  tried_ = true;
  // The system's temporary folder must be there: QDir::tempPath answers an empty text for a
  // missing one, and the folder would then be made below the root.
  const QString system = QDir::tempPath();
  const QFileInfo systemInfo(system);
  if (system.isEmpty() || !systemInfo.isAbsolute() || !systemInfo.isDir()) return path_;
  QString name = QCoreApplication::applicationName();
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) name = QStringLiteral("report");
  // A fresh folder of a random name made by the system (mode 0700): a name planted beforehand in
  // the shared temporary folder, a link among them, is never taken over.
  QTemporaryDir folder(QDir(system).filePath(name + QStringLiteral("-XXXXXX")));
  // Removed by removeFolderTree, which follows no link.
  folder.setAutoRemove(false);
  if (folder.isValid()) path_ = PString(folder.path());
  return path_;
}

void TemporaryFolderC::removeFolderTree(const PString& folder) {
  const QString path = folder.toQString();
  if (path.isEmpty()) return;
  (void)removeDirectoryRecursive(path, true);
}
