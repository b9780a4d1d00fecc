// File operations of the tree store: bounded reading of files and streams, and the safe
// replacement of a file by new content. Messages are short texts for the user, without the
// file's name ("the file cannot be opened: no such file").
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace metastore {

class metaTextSinkC;

// The cause of a failed system call in the words of the messages ("no such file").
std::string metaCauseOf(int error);

// Reads the regular file at path into text, at most limit bytes. It is opened without blocking,
// so a FIFO without a writer does not hang; folders, FIFOs, devices and sockets are refused. A
// file whose size says nothing (procfs) is read to its end, bounded the same way. False with
// message set on any failure; text is then empty.
bool metaReadFileText(const char* path, size_t limit, std::string& text, std::string& message);

// Reads the open descriptor (standard input: a pipe, a terminal or a file) to its end, at most
// limit bytes: reading stops at the first byte over the bound. A regular file longer than the
// bound is refused before anything is read. False with message set; text is then empty.
bool metaReadStreamText(int fd, size_t limit, std::string& text, std::string& message);

// Replaces the file at path by what write puts into the sink given to it (false from write
// fails the replacement, with its own message left in message when it set one).
// - A symbolic link is followed: its final target is replaced and the link stays.
// - The new content goes to a temporary file in the target's folder (a hidden name that keeps
//   within the folder's name limit), gets the old file's mode and, where the process may, its
//   owner and group, and is renamed over the target; on any failure the temporary file is
//   removed and the old file stays as it was.
// - Refused: a folder, anything that is not a regular file, a file the user may not write, and a
//   file without any write permission (also for the superuser, who could write it anyway).
// - A file with further hard links: the name given gets the new content, the other names keep
//   the old content (the rename gives the name a new file).
// - A missing file is created with the usual mode (0666 less the umask).
bool metaReplaceFile(const char* path,
                     const std::function<bool(metaTextSinkC& sink, std::string& message)>& write,
                     std::string& message);

}  // namespace metastore
