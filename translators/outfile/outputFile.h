// The files the export plug-ins write, written whole or not at all: the bytes go to a new file
// beside the target, which is renamed over the target only once it is written and closed without
// an error. A write that fails leaves the target as it was (or absent) and says why. A target is
// either absent or a regular file (a link to one too): a FIFO, a device, a socket or a folder is
// refused at once, without being opened, so that nothing blocks on it and nothing replaces it.
// Not synced to the disk.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

// True when target may take a new file; false with the reason in error (when given) otherwise.
[[nodiscard]] bool outputTargetUsable(const QString& target, QString* error);

// True when the file at target holds bytes; false with the reason in error (when given).
[[nodiscard]] bool writeFileWhole(const QString& target, const QByteArray& bytes, QString* error);

// write puts the content into the open new file; it answers false (with its reason in error, or
// none: then the file's own error is said) when it cannot.
[[nodiscard]] bool writeFileWhole(const QString& target, const std::function<bool(QIODevice& file)>& write,
                                  QString* error);

// For a writer that takes a file name (an outside library that opens and closes the file itself):
// make writes the whole file at path, a new empty file beside target, and answers whether it did
// (false with the reason in why, when it has one). The new file gets the target's permissions, or
// for a new target the default ones, and replaces the target.
[[nodiscard]] bool makeFileWhole(const QString& target,
                                 const std::function<bool(const QString& path, QString& why)>& make,
                                 QString* error);
