// An Allplan NOI file written whole or not at all: the text goes to a temporary file beside the
// target, which replaces the target only when everything was written.
#pragma once

#include <QString>
#include <QTextStream>

#include <functional>

// Opens a temporary file in the target's folder, attaches a stream set up by prepareNoiStream and
// hands it to write. When write answers true and the stream has reached the file without a
// failure, the temporary file replaces the file at path (a new file is made with the default
// permissions) and the answer is true. Otherwise the temporary file is removed, the file at path
// stays as it was (or absent), and the answer is false; error then says why (may be null).
[[nodiscard]] bool writeNoiFile(const QString& path, const std::function<bool(QTextStream&)>& write,
                                QString* error = nullptr);
