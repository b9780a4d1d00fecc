#include "export/HtmlExporterC.h"

#include <QDir>
#include <QFileDialog>

#include "export/exportSettings.h"
#include "manager/reportFolders.h"

namespace {

const char* const lastFolderKey = "LastHtmlExportDirectory";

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
  return copyDirectoryRecursive(source, target) ? exported : failed;
}
