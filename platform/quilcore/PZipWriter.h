// The core library's zip archive writer (on libzip): an archive is made entry by entry and written
// when it is closed, by CloseArchive or by the writer's destructor. Each operation answers true on
// success. A writer is used by one thread at a time.
#pragma once

#include <QByteArray>
#include <memory>

#include "quilcore/PString.h"
#include "quilcore/quilcoreExport.h"

class QUILCORE_CLASS PZipWriter {
 public:
  PZipWriter();
  // An archive still open is closed: it is written with the entries added so far.
  ~PZipWriter();
  PZipWriter(const PZipWriter&) = delete;
  PZipWriter& operator=(const PZipWriter&) = delete;

  // Starts a new archive at the path, which replaces a file there when the archive is closed.
  // mode 0 is the only one (others are refused). False when an archive is open already or the
  // path's folder does not exist.
  bool OpenArchive(const PString& path, int mode);
  // Starts an entry. The name must be relative and "/"-separated, without empty, "." or ".."
  // parts and without "\" or ":"; the comment (empty: none; at most 65535 bytes of UTF-8) is
  // stored with the entry. level 0 stores the bytes, 1 to 9 deflate them with that level (9 the
  // smallest). False for a refused name, comment or level, without an open archive, or while an
  // entry is open.
  bool OpenFileInArchive(const PString& name, const PString& comment, int level);
  // Appends bytes to the open entry (held in memory until the archive is written, at most 2 GiB
  // per entry); false without one or for a negative length.
  bool WriteInArchive(const char* data, qint64 length);
  // Adds the open entry to the archive; false without one or when the archive has an entry of
  // that name already.
  bool CloseFileInArchive();
  // Adds the file's bytes under the entry name (the name as OpenFileInArchive takes it); the file
  // is read now, following a symbolic link. flags 0 is the only value (others are refused); level
  // as OpenFileInArchive. False for a refused name, flags or level, a source that is no readable
  // file, without an open archive, while an entry is open, or for a name the archive holds.
  bool AddFileToArchive(const PString& source, const PString& name, int flags, int level);
  // Writes the archive (an entry still open is added first); false when it cannot be written, or
  // without an open archive. Either way the writer is closed. An archive without entries is the
  // empty archive (its end record alone).
  bool CloseArchive();
  // Drops the open archive unwritten (a file at its path stays as it was); false without one.
  bool DiscardArchive();

 private:
  struct stateS;
  bool writeEmptyArchive();
  std::unique_ptr<stateS> state_;
};
