// A file of a 2D export plug-in written whole or not at all: the bytes go to a new file beside the
// target (QSaveFile), which is renamed over the target once written. A run that fails leaves the
// target as it was (or absent). Not synced to the disk.
#pragma once

#include <QByteArray>
#include <QString>

// True when the file at target holds bytes; false with the reason in error (when given).
[[nodiscard]] bool writeFileWhole(const QString& target, const QByteArray& bytes, QString* error);
