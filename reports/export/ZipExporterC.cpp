#include "export/ZipExporterC.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "export/exportSettings.h"
#include "quilcore/PPathName.h"
#include "quilcore/PZipWriter.h"

namespace {

const char* const lastFolderKey = "LastZipExportDirectory";
// The add options of PZipWriter: no flags, the smallest deflate.
constexpr int addFlags = 0;
constexpr int addLevel = 9;

PString joined(const PString& folder, const QString& name) {
  return PPathName::MergeDirAndFile(folder, PString(name), false);
}

// Whether path lies below root (both canonical).
bool inside(const QString& path, const QString& root) {
  return !path.isEmpty() && path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// addFolderToZip below the canonical report folder root.
bool addFolder(PZipWriter& writer, const PString& prefix, const PString& folder, const QString& root) {
  const QDir dir(folder.toQString());
  if (!dir.exists()) return false;
  for (const QString& name : dir.entryList(QDir::Files, QDir::Unsorted)) {
    const PString source = joined(folder, name);
    const QFileInfo info(source.toQString());
    // A link is added as the file it names only when that file belongs to the report.
    if (info.isSymLink() && !inside(info.canonicalFilePath(), root)) continue;
    const PString entry =
        prefix.toQString().isEmpty() ? PString(name) : PString(prefix.toQString() + '/' + name);
    if (!writer.AddFileToArchive(source, entry, addFlags, addLevel)) return false;
  }
  // Links to folders are never entered: they could lead out of the report.
  for (const QString& name :
       dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted)) {
    if (!addFolder(writer, joined(prefix, name), joined(folder, name), root)) return false;
  }
  return true;
}

}  // namespace

PString ZipExporterC::getName() const { return PString("ZIP"); }

PString ZipExporterC::getDescription() const {
  return PString::translate("Den Bericht im HTML Format mit Bildern zusammenzippen", "reportkit");
}

int ZipExporterC::exportReport(const PString& reportFolder) {
  if (reportFolder.toQString().isEmpty() || !QDir(reportFolder.toQString()).exists()) return failed;
  const QString path = QFileDialog::getSaveFileName(
      nullptr, PString::translate("Bericht exportieren", "reportkit").toQString(),
      lastExportTarget(PString(lastFolderKey)).toQString(),
      PString::translate("Zip-Dateien (*.zip)", "reportkit").toQString(), nullptr, QFileDialog::Options());
  if (path.isEmpty()) return cancelled;
  storeExportTarget(PString(lastFolderKey), PPathName::GetDirectoryFromPath(PString(path), 1));
  return writeZip(reportFolder, PString(path));
}

int ZipExporterC::writeZip(const PString& reportFolder, const PString& zipPath) {
  PZipWriter writer;
  if (!writer.OpenArchive(zipPath, 0)) return failed;
  // Report folders are "<number>_<name>": the entries lie below the report's name.
  QString prefix = PPathName::GetFilenameFromPath(reportFolder).toQString();
  const int underscore = prefix.indexOf(QLatin1Char('_'));
  if (underscore >= 0) prefix.remove(0, underscore + 1);
  // libzip writes the archive beside the path and renames it over the path when it is closed; an
  // archive that lacks a file is discarded unwritten, so an archive there before stays as it was.
  if (!addFolderToZip(writer, PString(prefix), reportFolder)) {
    (void)writer.DiscardArchive();
    return failed;
  }
  return writer.CloseArchive() ? exported : failed;
}

bool ZipExporterC::addFolderToZip(PZipWriter& writer, const PString& prefix, const PString& folder) {
  const QString root = QFileInfo(folder.toQString()).canonicalFilePath();
  if (root.isEmpty()) return false;
  return addFolder(writer, prefix, folder, root);
}
