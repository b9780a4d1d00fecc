/*
 * Adapts a text-writing callback to the device-based whole-file writer and turns a failure of
 * either the callback or the stream into a failed file.
 */
#include "noiFile.h"

#include "noiXml.h"
#include "outfile/outputFile.h"

bool writeNoiFile(const QString& path, const std::function<bool(QTextStream&)>& write, QString* error) {
  bool written = true;
  const bool whole = writeFileWhole(
      path,
      [&](QIODevice& file) {
        // Without text translation: line feeds stay single bytes.
        QTextStream stream(&file);
        prepareNoiStream(stream);
        written = write(stream);
        stream.flush();
        return written && stream.status() == QTextStream::Ok;
      },
      error);
  // Only a callback that answered false gets this message; otherwise written is still true and the
  // text from writeFileWhole stays.
  if (!whole && !written && error) *error = QStringLiteral("writing %1 failed").arg(path);
  return whole;
}
