#include "noiFile.h"

#include <QSaveFile>

#include "noiXml.h"

bool writeNoiFile(const QString& path, const std::function<bool(QTextStream&)>& write, QString* error) {
  QSaveFile file(path);
  const auto fail = [&](const QString& why) {
    file.cancelWriting();
    if (error) *error = why;
    return false;
  };
  // Without text translation: line feeds stay single bytes.
  if (!file.open(QIODevice::WriteOnly))
    return fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
  QTextStream stream(&file);
  prepareNoiStream(stream);
  if (!write(stream)) return fail(QStringLiteral("writing %1 failed").arg(path));
  stream.flush();
  if (stream.status() != QTextStream::Ok) {
    return fail(QStringLiteral("writing %1 failed: %2").arg(path, file.errorString()));
  }
  if (!file.commit()) return fail(QStringLiteral("cannot replace %1: %2").arg(path, file.errorString()));
  return true;
}
