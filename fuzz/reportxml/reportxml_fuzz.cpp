// Any bytes as Report.xml: the reader adds what it finds, or nothing, without a crash. What it
// read is written again (the writer must succeed on anything the reader gives), and that file
// reads back to a record that is written to the same bytes.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "geomcore/geomcoreCatalog.h"
#include "manager/ReportDataC.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  check(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Index nodes are looked up in the sample catalog.
  static const bool catalog = (geomcoreSetCatalogFixture(QUIL_SAMPLE_CATALOG), true);
  static QTemporaryDir folder;
  check(catalog && folder.isValid());
  const QString input = folder.filePath("input.xml");
  const QString first = folder.filePath("first.xml");
  const QString second = folder.filePath("second.xml");
  {
    QFile file(input);
    check(file.open(QIODevice::WriteOnly) &&
          file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
  }
  ReportDataC read{PString(input)};
  read.readReportXml();
  read.setPath(PString(first));
  check(read.writeReportXml());
  ReportDataC again{PString(first)};
  again.readReportXml();
  check(again.getResults().count() == read.getResults().count());
  check(again.getVariables().size() == read.getVariables().size());
  check(bool(again.getIndexNode()) == bool(read.getIndexNode()));
  again.setPath(PString(second));
  check(again.writeReportXml());
  check(bytesOf(first) == bytesOf(second));
  return 0;
}
