/*
 * Gathers the paths of a folder's files once, at construction, and then hands them out one per
 * call to next. count gives the full number found, however many have been handed out already.
 */
#include "search/FileSystemIteratorStrategy.h"

#include <QDir>
#include <QDirIterator>

#include "items/IndexTreeDisplayItemFileC.h"

FileSystemIteratorStrategy::FileSystemIteratorStrategy(const PString& folder, bool recursive)
    : folder_(folder) {
  const QString path = folder_.toQString();
  if (!QDir(path).exists()) return;
  QDirIterator files(path, QDir::Files | QDir::NoSymLinks,
                     recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (files.hasNext()) {
    // A QDirIterator starts before its first entry, so it must be advanced before filePath is
    // read.
    files.next();
    filePaths_.append(PString(files.filePath()));
  }
}

int FileSystemIteratorStrategy::count() { return filePaths_.size(); }

PRefPtr<IndexTreeDisplayItemI> FileSystemIteratorStrategy::next(QString& path) {
  if (position_ >= filePaths_.size()) return PRefPtr<IndexTreeDisplayItemI>();
  path = filePaths_.at(position_++).toQString();
  return PRefPtr<IndexTreeDisplayItemI>(new IndexTreeDisplayItemFileC(path));
}
