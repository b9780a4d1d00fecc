// writeTsnText: a 2D drawing of the neutral model (or a single figure) as a TSN file, or as a TSZ
// archive whose one entry "part1.tsn" holds the same bytes. The text is built in memory first and
// encoded as ISO 8859-1 without byte order mark (a character that code cannot hold becomes "?").
// A file is written whole or not at all: nothing is written when the tree reader's run throws,
// the TSN text goes to a new file beside the target that is renamed over it once complete, and a
// TSZ archive replaces the target only when it was written completely. On failure a file that
// was at the target stays as it was. The figure items of the input are changed in place (see
// tsnHandlers.h). Runs share no state; one thread per input tree.
#pragma once

#include <QByteArray>
#include <QString>

#include "QuilCore/loader/mzComString.h"
#include "QuilMetaApi/IMetaTreeApi.h"

// The name of the one entry of a TSZ archive.
inline constexpr const char* tsnArchiveEntry = "part1.tsn";

// outputPath: the file to write; root: the input's top node (a "DRAWING" or a "FIGURE"); zipped:
// TSZ instead of TSN. True when the file was written; false with the reason in error (when given)
// otherwise.
[[nodiscard]] bool writeTsnText(const mzComStringC& outputPath, metaTreePtrT root, bool zipped,
                                QString* error = nullptr);

// The steps of writeTsnText. buildTsnText runs the reader over root and throws what the run
// throws; encodeTsnText gives the bytes of the file.
QString buildTsnText(metaTreePtrT root);
QByteArray encodeTsnText(const QString& text);
