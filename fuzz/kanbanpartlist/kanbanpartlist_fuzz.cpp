// Any bytes as a kanban part list: read (or refused with a log line) without a crash. A list read
// keeps no more rows than it has lines past the second; each row is found again by its path, in
// any letter case, and its line id. The id column is the header's last field when it has one, so
// that rows are kept.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "purchasing/KanbanPartList.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir folder;
  static const QtMessageHandler previous = qInstallMessageHandler(&quiet);
  (void)previous;
  check(folder.isValid());
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  const QString path = folder.filePath("list.csv");
  {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
  }
  const QByteArray header = bytes.left(bytes.indexOf('\n')).trimmed();
  const QString idColumn = QString::fromUtf8(header.mid(header.lastIndexOf(';') + 1)).toUpper();
  for (const QString& column : {idColumn, QStringLiteral("ID")}) {
    KanbanPartListIndex index;
    if (!readKanbanPartList(index, path, column)) {
      check(index.count() == 0);
      continue;
    }
    check(index.count() <= qMax(0, int(bytes.count('\n') + bytes.count('\r')) - 1));
    for (const QByteArray& line : bytes.split('\n')) {
      const QString prjPath = QString::fromUtf8(line.left(line.indexOf(';')));
      for (const KanbanPartListEntry& entry : index.values(prjPath.toUpper())) {
        bool found = false;
        for (const KanbanPartListEntry& again : findKanbanPartEntries(index, entry.prjPath, entry.lineId))
          found = found || (again.supplierId == entry.supplierId && again.varset == entry.varset);
        check(found);
      }
    }
  }
  return 0;
}
