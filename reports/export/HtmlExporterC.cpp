#include "export/HtmlExporterC.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "export/exportSettings.h"

namespace {

const char* const lastFolderKey = "LastHtmlExportDirectory";

// Whether the canonical path lies below the canonical folder root.
bool below(const QString& path, const QString& root) {
  return !path.isEmpty() && path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// Copies the files and then the folders of source into target (made when missing) as the folder
// copy does, an existing file never overwritten, but only what belongs to the report below root:
// regular files, a link only when it names a file of the report (copied as that file), and
// folders that are no link. Nothing is written through a link in the target either. False at the
// first copy that fails.
bool copyReportTree(const QString& source, const QString& target, const QString& root) {
  const QDir from(source);
  if (!from.exists()) return false;
  // A folder that cannot be made lets the copies below fail.
  if (!QFileInfo::exists(target)) (void)QDir().mkdir(target);
  for (const QString& name : from.entryList(QDir::Files, QDir::Unsorted)) {
    const QFileInfo file(from.filePath(name));
    if (file.isSymLink() && !below(file.canonicalFilePath(), root)) continue;
    if (!QFile::copy(file.filePath(), QDir(target).filePath(name))) return false;
  }
  for (const QString& name :
       from.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted)) {
    const QString into = QDir(target).filePath(name);
    if (QFileInfo(into).isSymLink() || !copyReportTree(from.filePath(name), into, root)) return false;
  }
  return true;
}

}  // namespace

PString HtmlExporterC::getName() const { return PString("HTML"); }

PString HtmlExporterC::getDescription() const {
  return PString::translate("Exportiert Berichte als HTML Dateien mit Bildern", "reportkit");
}

int HtmlExporterC::exportReport(const PString& reportFolder) {
  const QString source = reportFolder.toQString();
  if (source.isEmpty() || !QDir(source).exists()) return failed;
  const QString target = QFileDialog::getExistingDirectory(
      nullptr, PString::translate("Zielverzeichnis wählen", "reportkit").toQString(),
      lastExportTarget(PString(lastFolderKey)).toQString(), QFileDialog::ShowDirsOnly);
  if (target.isEmpty()) return cancelled;
  storeExportTarget(PString(lastFolderKey), PString(target));
  if (!QDir(target).exists()) return failed;
  const QString root = QFileInfo(source).canonicalFilePath();
  return !root.isEmpty() && copyReportTree(source, target, root) ? exported : failed;
}
