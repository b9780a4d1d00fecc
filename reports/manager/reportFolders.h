// Folder trees of the report store, the page writer and the exporters: copying, removing and
// emptying them, and writing a page text as UTF-8. Success is a bool; nothing is shown or
// logged, and a partial copy or removal is not undone. GUI thread.
#pragma once

#include <QDir>
#include <QString>

// Whether the text names a file of a folder itself: not empty, not "." or "..", and without a
// separator ("/", "\") or NUL, so that joining it to the folder stays in the folder.
bool isPlainFileName(const QString& name);

// Copies the files and then the folders of source into target (created when missing). An existing
// target file is never overwritten: the first copy that fails answers false and ends the copy.
// False also when source does not exist.
bool copyDirectoryRecursive(const QString& source, const QString& target);
// copyDirectoryRecursive of the folder's path.
bool copyDirectory(const QDir& source, const QString& target);

// Removes everything inside folder, hidden and system entries too, and with removeFolder the
// folder itself. A symbolic link is removed as a file and never entered, so nothing outside the
// tree is touched. True for a folder that does not exist; the first failure answers false and
// leaves the rest in place.
bool removeDirectoryRecursive(const QString& folder, bool removeFolder);
// removeDirectoryRecursive of the folder's path, removing the folder itself.
bool removeDirectory(const QDir& folder);
// removeDirectoryRecursive of the folder's path, keeping the folder.
bool clearDirectory(const QDir& folder);

// Writes the text as UTF-8, replacing the file's content or appending to it. The byte-order mark
// starts the file: it is written only into an empty file, so appended pages do not repeat it. A
// file that cannot be opened is left alone. False when the file cannot be opened or the text
// does not reach it whole (a full disk).
bool writeUtf8TextFile(const QString& path, const QString& text, bool append);
