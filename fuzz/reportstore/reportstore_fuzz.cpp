// Any bytes as the files of a user's report store: "reports.cfg" (the store's numbered lists of
// each report type), then, after a line "----", "duplicates.cfg" (the duplicate search's stored
// options). The store lists what it can, never a path that leads out of its class folder; an
// added report is listed with its folder inside the class folder, and a deleted one goes with its
// folder (an entry of the file may name the new report's folder too: then one of the two goes); the options
// read as the options dialog reads them. No crash, no hang.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "manager/ReportDescriptor.h"
#include "manager/ReportManagerC.h"
#include "quilcore/PConfig.h"

namespace {

void checkAt(bool ok, int line) {
  if (!ok) {
    std::fprintf(stderr, "reportstore_fuzz: the check of line %d failed\n", line);
    std::abort();
  }
}
#define check(ok) checkAt((ok), __LINE__)

void store(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

// Whether path lies below folder (both made absolute and clean, links not resolved).
bool below(const QString& path, const QString& folder) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(QDir::cleanPath(folder) + '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir user;
  static const bool set = user.isValid() && qputenv("TAVORIN_USER", QFile::encodeName(user.path()));
  check(set);
  // A fresh store for each input.
  const QString base = user.filePath("Reports");
  check(QDir(base).removeRecursively() && QDir().mkpath(base));
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  const int split = bytes.indexOf("\n----\n");
  store(base + "/reports.cfg", split < 0 ? bytes : bytes.left(split));
  store(user.filePath("duplicates.cfg"), split < 0 ? QByteArray() : bytes.mid(split + 6));

  ReportManagerC manager;
  for (const char* type : {"Duplicates", "MakeOrBuy", "SupplierSearch"}) {
    const PString classId(type);
    const QString classFolder = base + '/' + type;
    const QList<ReportDescriptor> reports = manager.getReports(classId);
    for (const ReportDescriptor& report : reports) {
      const QString folder = manager.getGlobalPath(classId, report.path).toQString();
      check(folder.isEmpty() || below(folder, classFolder));
      check(manager.getReportsByPath(classId, report.path).size() >= 1);
      (void)manager.getReportsByName(classId, report.name);
      (void)manager.getReportsByIndexPath(classId, report.indexPath);
      (void)report.getCreationDate();
    }
    // A new report is listed once, in a folder of its class folder; deleted, it goes with it.
    ReportDescriptor added(classId);
    added.name = PString("Neu ../ \\ Bericht");
    added.indexPath = PString("cat/Neu");
    if (!manager.addReport(classId, added)) continue;
    const QString folder = manager.getGlobalPath(classId, added.path).toQString();
    check(below(folder, classFolder) && QFileInfo(folder).isDir());
    // Listed, unless the file's lists disagree in length (then the store lists nothing at all).
    const bool listed = !manager.getReportsByPath(classId, added.path).isEmpty();
    check(listed || manager.getReports(classId).isEmpty());
    if (listed && manager.deleteReport(classId, added.path) &&
        manager.getReportsByPath(classId, added.path).isEmpty())
      check(!QFileInfo::exists(folder));
  }

  // The duplicate search's options, as its dialog reads them (a file changed within the same
  // second and size may still be the cached one: its reading was fuzzed then).
  const PRefPtr<PConfig> options = PConfigService::getConfig(0, PString("Duplicates"));
  if (options) {
    for (const char* key : {"SearchTemplate", "Threshold", "MaxResults", "SearchLines", "SearchSourceLines",
                            "SearchRecursive"}) {
      const PString value = options->getItemValue(PString(key), PString("Settings"), PString());
      (void)value.toQString().toInt();
      (void)PConfigValue(value).GetBool();
    }
  }
  return 0;
}
