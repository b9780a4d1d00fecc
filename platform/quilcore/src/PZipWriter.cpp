/*
 * Writes a new zip archive through libzip, one entry at a time. The order is OpenArchive, then for
 * each entry OpenFileInArchive, WriteInArchive and CloseFileInArchive, then CloseArchive or
 * DiscardArchive. An entry's bytes gather in memory and reach libzip only when the entry is
 * closed, and the file appears on disk when the archive is closed. AddFileToArchive runs the three
 * entry calls for a file on disk.
 */
#include "quilcore/PZipWriter.h"

#include <sys/stat.h>
#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "quilcore/PPathName.h"

// archive is non-null exactly while an archive is open; name, comment, level and bytes describe
// the entry being gathered and mean something only while entryOpen is set.
struct PZipWriter::stateS {
  zip_t* archive = nullptr;
  QString path;
  bool entryOpen = false;
  QString name;
  QByteArray comment;
  int level = 0;
  QByteArray bytes;
};

namespace {

// A name that every unzip program puts inside the folder it extracts to.
bool safeEntryName(const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')) ||
      name.contains(QChar(0)))
    return false;
  // Empty parts are refused too, which rules out "/a", "a//b" and a folder name such as "a/".
  for (const QString& part : name.split(QLatin1Char('/'), Qt::KeepEmptyParts))
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
  return true;
}

bool isFolder(const QString& path) {
  struct stat info {};
  const QByteArray name = path.toUtf8();
  // An archive path without a folder part gives an empty name here, which stands for the current
  // folder.
  return ::stat(name.isEmpty() ? "." : name.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

PZipWriter::PZipWriter() : state_(std::make_unique<stateS>()) {}

// An archive still open is finished and written, not dropped; its result is lost, so callers who
// need it close the archive themselves.
PZipWriter::~PZipWriter() {
  if (state_->archive) (void)CloseArchive();
}

// Only mode 0 is accepted, and a second archive cannot be opened before the first is closed or
// discarded.
bool PZipWriter::OpenArchive(const PString& path, int mode) {
  if (state_->archive || mode != 0 || path.toQString().isEmpty()) return false;
  // libzip makes the file only when the archive is closed; a missing folder is found here.
  if (!isFolder(PPathName(path).GetPath().native().toQString())) return false;
  int error = 0;
  state_->archive = zip_open(path.toQString().toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  state_->path = path.toQString();
  return state_->archive != nullptr;
}

bool PZipWriter::OpenFileInArchive(const PString& name, const PString& comment, int level) {
  if (!state_->archive || state_->entryOpen || level < 0 || level > 9 || !safeEntryName(name.toQString()))
    return false;
  const QByteArray commentBytes = comment.toQString().toUtf8();
  // The zip format stores the comment length in 16 bits, and the cast at the closing of the entry
  // relies on this limit.
  if (commentBytes.size() > 0xFFFF) return false;
  state_->entryOpen = true;
  state_->name = name.toQString();
  state_->comment = commentBytes;
  state_->level = level;
  state_->bytes.clear();
  return true;
}

bool PZipWriter::WriteInArchive(const char* data, qint64 length) {
  if (!state_->entryOpen || length < 0 || (length > 0 && !data)) return false;
  // A QByteArray holds at most INT_MAX bytes.
  if (length > std::numeric_limits<int>::max() - state_->bytes.size()) return false;
  state_->bytes.append(data, static_cast<int>(length));
  return true;
}

bool PZipWriter::CloseFileInArchive() {
  if (!state_->entryOpen) return false;
  // Cleared before anything can fail, so a failed entry is over as well and the next one may be
  // opened.
  state_->entryOpen = false;
  // The source owns a copy of the bytes until the archive is written; an empty entry has none
  // (libzip does not free the buffer of an empty source).
  const size_t size = static_cast<size_t>(state_->bytes.size());
  // libzip frees the buffer with free, so it has to come from malloc.
  void* copy = size > 0 ? std::malloc(size) : nullptr;
  if (size > 0 && !copy) return false;
  if (size > 0) std::memcpy(copy, state_->bytes.constData(), size);
  state_->bytes.clear();
  zip_source_t* source = zip_source_buffer(state_->archive, copy, size, size > 0 ? 1 : 0);
  if (!source) {
    std::free(copy);
    return false;
  }
  const QByteArray name = state_->name.toUtf8();
  // On success the archive owns the source; on failure it is still ours and is freed below. A name
  // already in the archive fails here, as no overwrite flag is given.
  const zip_int64_t index = zip_file_add(state_->archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  const auto entry = static_cast<zip_uint64_t>(index);
  // Level 0 stores the bytes as they are; 1 to 9 are passed on as deflate levels.
  const zip_int32_t method = state_->level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(state_->archive, entry, method, static_cast<zip_uint32_t>(state_->level)) != 0)
    return false;
  if (!state_->comment.isEmpty() &&
      zip_file_set_comment(state_->archive, entry, state_->comment.constData(),
                           static_cast<zip_uint16_t>(state_->comment.size()), ZIP_FL_ENC_UTF_8) != 0)
    return false;
  return true;
}

bool PZipWriter::AddFileToArchive(const PString& source, const PString& name, int flags, int level) {
  if (!state_->archive || state_->entryOpen || flags != 0 || !QFileInfo(source.toQString()).isFile())
    return false;
  QFile file(source.toQString());
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // readAll returns what it got before an error, so without this check a truncated file would be
  // packed as if whole.
  if (file.error() != QFileDevice::NoError) return false;
  if (!OpenFileInArchive(name, PString(""), level)) return false;
  return WriteInArchive(bytes.constData(), bytes.size()) && CloseFileInArchive();
}

// An entry still open is closed first. If that fails, the rest of the archive is still written,
// but the result is false.
bool PZipWriter::CloseArchive() {
  if (!state_->archive) return false;
  bool ok = true;
  if (state_->entryOpen) ok = CloseFileInArchive();
  if (zip_get_num_entries(state_->archive, 0) == 0) {
    // libzip writes no file for an archive without entries (and removes one at the path).
    zip_discard(state_->archive);
    state_->archive = nullptr;
    return writeEmptyArchive() && ok;
  }
  if (zip_close(state_->archive) != 0) {
    // A failed zip_close leaves the archive open, so it has to be discarded to free it.
    zip_discard(state_->archive);
    ok = false;
  }
  state_->archive = nullptr;
  return ok;
}

bool PZipWriter::DiscardArchive() {
  if (!state_->archive) return false;
  zip_discard(state_->archive);
  state_->archive = nullptr;
  state_->entryOpen = false;
  state_->bytes.clear();
  return true;
}

// The end of central directory record alone, written beside the path and renamed over it as
// libzip replaces a file there.
bool PZipWriter::writeEmptyArchive() {
  // The initializer sets the first four bytes; the language fills the other 18 with zeros.
  static const char endRecord[22] = {'P', 'K', 5, 6};
  const QFileInfo target(state_->path);
  // The temporary file lies in the target's own folder because rename cannot cross file systems.
  QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                      QStringLiteral(".XXXXXX"));
  // flush brings a write error to light here, before the file takes the target's place.
  if (!file.open() || file.write(endRecord, sizeof endRecord) != qint64(sizeof endRecord) || !file.flush())
    return false;
  file.close();
  (void)file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther);
  if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(state_->path).constData()) !=
      0)
    return false;
  // Automatic removal stays on until the rename has worked, so each earlier return cleans up the
  // temporary file.
  file.setAutoRemove(false);
  return true;
}
