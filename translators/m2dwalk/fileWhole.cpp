/*
 * Writes a byte array through QSaveFile, where each step that fails fills in the reason and leaves
 * before commit, the one step that touches the target.
 */
#include "m2dwalk/fileWhole.h"

#include <QSaveFile>

bool writeFileWhole(const QString& target, const QByteArray& bytes, QString* error) {
  const auto fail = [&](const QString& text) {
    if (error) *error = text;
    return false;
  };
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly))
    return fail(QStringLiteral("cannot create %1: %2").arg(target, file.errorString()));
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    // Taken before cancelWriting, so that nothing this call does to the file's state can change
    // the reason reported.
    const QString reason = file.errorString();
    file.cancelWriting();
    return fail(QStringLiteral("cannot write %1: %2").arg(target, reason));
  }
  if (!file.commit()) return fail(QStringLiteral("cannot replace %1: %2").arg(target, file.errorString()));
  return true;
}
