// The stand-in's file and text stream services and their exports getFileService and
// getTextStreamService. Files are POSIX file descriptors; a text stream keeps what is written
// until it is flushed and reads straight from the file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "quilcore/quilcoreExport.h"
#include "staticService.h"
#include "stringText.h"
#include "valueHandles.h"
#include "win32/regularFile.h"

namespace quilcore {

// Files and streams refer to each other by handle through these two tables, so either side can
// find out that the other is gone.
handleTableT<mzFileS>& fileTable() {
  static handleTableT<mzFileS> table(6);
  return table;
}

handleTableT<mzTextStreamS>& textStreamTable() {
  static handleTableT<mzTextStreamS> table(7);
  return table;
}

// Returns how many bytes were written, which is less than size when a write fails. A short write
// continues with the rest, and one interrupted by a signal is repeated.
size_t writeBytes(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool flushTextStream(mzTextStreamS& stream) {
  mzFileS* file = fileTable().findAs(stream.file);
  // Without an open file nothing can be written, which counts as success only if nothing was
  // waiting.
  if (!file || file->fd < 0) return stream.pending.empty();
  const size_t done = writeBytes(file->fd, stream.pending.data(), stream.pending.size());
  // Only the written part is removed; the rest stays in order for the next flush.
  stream.pending.erase(0, done);
  return stream.pending.empty();
}

}  // namespace quilcore

namespace {

using quilcore::fileTable;
using quilcore::textStreamTable;

// The two values that setEncoding accepts; it refuses others, so the code below can treat "not
// Latin-1" as UTF-8.
constexpr int32_t encodingUtf8 = 0;
constexpr int32_t encodingLatin1 = 1;

void flushStreamsOf(mzFileS& file) {
  // A handle whose stream no longer exists is skipped.
  for (mzTextStreamH h : file.streams)
    if (mzTextStreamS* stream = textStreamTable().findAs(h)) quilcore::flushTextStream(*stream);
}

void closeFile(mzFileS& file) {
  if (file.fd < 0) return;
  // Has to happen while the descriptor is open, since flushTextStream writes through it.
  flushStreamsOf(file);
  ::close(file.fd);
  file.fd = -1;
  file.atEnd = false;
}

// Turns the mode bits into open flags, or -1 when neither reading nor writing is asked for, which
// includes append alone.
int openFlags(int32_t mode) {
  const bool read = mode & mzFileRead;
  const bool write = mode & mzFileWrite;
  const bool append = mode & mzFileAppend;
  if (!read && !write) return -1;
  int flags = O_CLOEXEC;
  // Only plain writing empties an existing file. Read with write keeps the content, and so does
  // write with append, where each write goes to the end of the file.
  if (read && write)
    flags |= O_RDWR | O_CREAT;
  else if (write)
    flags |= O_WRONLY | O_CREAT | (append ? 0 : O_TRUNC);
  else
    flags |= O_RDONLY;
  if (append && write) flags |= O_APPEND;
  return flags;
}

// A closed file, or one whose size or position cannot be read, counts as ended, so a loop that
// reads until the end stops. An empty file is at its end at once (0 >= 0).
bool atEndOf(const mzFileS& file) {
  if (file.fd < 0) return true;
  struct stat info {};
  const off_t at = ::lseek(file.fd, 0, SEEK_CUR);
  return ::fstat(file.fd, &info) != 0 || at < 0 || at >= info.st_size;
}

class fileServiceC final : public quilcore::staticServiceT<mzIFileService> {
 public:
  unsigned createEmpty(mzFileH* out) override { return create({}, out); }
  unsigned createFromPath(const mzComStringC* path, mzFileH* out) override {
    if (!path) return 1;
    return create(quilcore::utf8Of(quilcore::clientStringHandle(path)), out);
  }
  unsigned releaseFile(mzFileH* h) override {
    if (!h) return 1;
    mzFileS* file = fileTable().findAs(*h);
    if (!file) return 1;
    // Streams still on the file write out their text now and refuse every call afterwards.
    closeFile(*file);
    // The handle must stay valid until closeFile is done: flushing a stream looks the file up by
    // this handle, and without it the waiting text would not be written.
    fileTable().takeAs(*h);
    *h = nullptr;
    return 0;
  }
  unsigned isOpen(mzFileH h, uint8_t* out) override {
    const mzFileS* file = fileTable().findAs(h);
    if (!file || !out) return 1;
    *out = file->fd >= 0 ? 1 : 0;
    return 0;
  }
  unsigned open(mzFileH h, int32_t mode, uint8_t* opened) override {
    mzFileS* file = fileTable().findAs(h);
    if (!file || !opened) return 1;
    // The old descriptor is closed whatever comes next, so after a failed open the file is closed
    // and not still on its former descriptor.
    closeFile(*file);
    const int flags = openFlags(mode);
    // Regular files only: opening a FIFO or a device would block, or read and write no file.
    int error = 0;
    // A file made by createEmpty has no path and stays closed, as does one with an unusable mode.
    // Both answer 0 with opened set to 0; only a bad handle or a null output answers 1.
    if (flags >= 0 && !file->path.empty())
      file->fd = win32::openRegularFile(file->path.c_str(), flags, 0666, error);
    *opened = file->fd >= 0 ? 1 : 0;
    return 0;
  }
  unsigned close(mzFileH h) override {
    mzFileS* file = fileTable().findAs(h);
    if (!file) return 1;
    closeFile(*file);
    return 0;
  }
  unsigned atEnd(mzFileH h, uint8_t* out) override {
    const mzFileS* file = fileTable().findAs(h);
    if (!file || !out) return 1;
    *out = atEndOf(*file) ? 1 : 0;
    return 0;
  }
  unsigned exists(mzFileH h, uint8_t* out) override {
    const mzFileS* file = fileTable().findAs(h);
    if (!file || !out) return 1;
    // Asks about the path and not the descriptor, so it works on a closed file; a directory at
    // that path counts as existing too.
    struct stat info {};
    *out = !file->path.empty() && ::stat(file->path.c_str(), &info) == 0 ? 1 : 0;
    return 0;
  }

 private:
  static unsigned create(std::string path, mzFileH* out) {
    if (!out) return 1;
    // Paths may come with Windows separators: "data\a.txt" becomes "data/a.txt". A POSIX name that
    // really contains a backslash therefore cannot be reached.
    for (char& c : path)
      if (c == '\\') c = '/';
    auto file = std::make_unique<mzFileS>();
    file->path = std::move(path);
    *out = fileTable().issueAs<mzFileH>(std::move(file));
    return 0;
  }
};

// Number of bytes of the UTF-8 sequence that starts with lead (1 for a stray byte, which the
// decoder replaces by U+FFFD).
size_t sequenceLength(unsigned char lead) {
  // Bytes that cannot start a sequence fall through to 1: continuation bytes 0x80 to 0xBF, 0xC0
  // and 0xC1, and anything above 0xF4. The bytes after the lead are not looked at.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

class textStreamServiceC final : public quilcore::staticServiceT<mzITextStreamService> {
 public:
  unsigned createOnFile(mzFileH h, mzTextStreamH* out) override {
    mzFileS* file = fileTable().findAs(h);
    // A stream can only be made on an open file.
    if (!file || file->fd < 0 || !out) return 1;
    auto stream = std::make_unique<mzTextStreamS>();
    stream->file = h;
    *out = textStreamTable().issueAs<mzTextStreamH>(std::move(stream));
    // The file lists its streams so that closing it can flush them first.
    file->streams.push_back(*out);
    return 0;
  }
  unsigned releaseStream(mzTextStreamH* h) override {
    if (!h) return 1;
    // Taken out of the table before the flush; flushTextStream works on the object itself and
    // needs only the file's handle.
    std::unique_ptr<mzTextStreamS> stream = textStreamTable().takeAs(*h);
    if (!stream) return 1;
    quilcore::flushTextStream(*stream);
    // The file may have been released earlier, and then there is no list to leave.
    if (mzFileS* file = fileTable().findAs(stream->file))
      file->streams.erase(std::remove(file->streams.begin(), file->streams.end(), *h), file->streams.end());
    *h = nullptr;
    return 0;
  }
  unsigned write(mzTextStreamH h, const mzComStringC* text) override {
    mzTextStreamS* stream = textStreamTable().findAs(h);
    if (!stream || !text || !openFileOf(*stream)) return 1;
    const quilcore::u16view units = quilcore::textOf(quilcore::clientStringHandle(text));
    // Text is encoded as it is written, so a later setEncoding does not change what is already
    // waiting.
    if (stream->encoding == encodingLatin1)
      quilcore::appendLatin1(stream->pending, units);
    else
      quilcore::appendUtf8(stream->pending, units);
    return 0;
  }
  unsigned readLine(mzTextStreamH h, mzComStringC* out, int32_t maxLength) override {
    return readWith(
        h, out,
        [maxLength](const std::string& bytes, int32_t encoding, bool atEnd) -> size_t {
          const size_t lineEnd = bytes.find('\n');
          // Without a line end more bytes are needed, unless the file has ended; then the rest is
          // the last line.
          if (lineEnd == std::string::npos && !atEnd) return std::string::npos;
          // For "ab\r\ncd" the line end is at 3, so take is 3; readWith then consumes 4 bytes and
          // drops the "\r", which leaves "ab".
          size_t take = lineEnd == std::string::npos ? bytes.size() : lineEnd;
          // A limit of 0 or less means none. A line that is cut short keeps its remainder in the
          // file for the next read.
          if (maxLength > 0)
            take = std::min(take, prefixOfUnits(bytes, encoding, static_cast<size_t>(maxLength)));
          return take;
        },
        true);
  }
  unsigned readAll(mzTextStreamH h, mzComStringC* out) override {
    return readWith(
        h, out,
        [](const std::string& bytes, int32_t, bool atEnd) -> size_t {
          return atEnd ? bytes.size() : std::string::npos;
        },
        false);
  }
  unsigned read(mzTextStreamH h, mzComStringC* out, int32_t count) override {
    if (count < 0) return 1;
    return readWith(
        h, out,
        [count](const std::string& bytes, int32_t encoding, bool atEnd) -> size_t {
          const size_t take = prefixOfUnits(bytes, encoding, static_cast<size_t>(count));
          // A prefix shorter than the bytes proves that the count stopped it. If it covers them
          // all, the last character may be incomplete or more may be wanted, so reading goes on
          // until the file ends. With count 3, "abcd" is enough, but "ab" is not.
          return take < bytes.size() || atEnd ? take : std::string::npos;
        },
        false);
  }
  unsigned setEncoding(mzTextStreamH h, int32_t encoding) override {
    mzTextStreamS* stream = textStreamTable().findAs(h);
    if (!stream || (encoding != encodingUtf8 && encoding != encodingLatin1)) return 1;
    stream->encoding = encoding;
    return 0;
  }
  unsigned position(mzTextStreamH h, int64_t* out) override {
    mzTextStreamS* stream = textStreamTable().findAs(h);
    const mzFileS* file = stream ? openFileOf(*stream) : nullptr;
    if (!file || !out) return 1;
    const off_t at = ::lseek(file->fd, 0, SEEK_CUR);
    if (at < 0) return 1;
    *out = static_cast<int64_t>(at) + static_cast<int64_t>(stream->pending.size());
    return 0;
  }
  unsigned atEnd(mzTextStreamH h, uint8_t* out) override {
    mzTextStreamS* stream = textStreamTable().findAs(h);
    const mzFileS* file = stream ? openFileOf(*stream) : nullptr;
    if (!file || !out) return 1;
    *out = atEndOf(*file) ? 1 : 0;
    return 0;
  }
  unsigned flush(mzTextStreamH h) override {
    mzTextStreamS* stream = textStreamTable().findAs(h);
    if (!stream || !openFileOf(*stream)) return 1;
    // Answers 1 when part of the text could not be written; that part is kept.
    return quilcore::flushTextStream(*stream) ? 0 : 1;
  }

 private:
  static mzFileS* openFileOf(const mzTextStreamS& stream) {
    mzFileS* file = fileTable().findAs(stream.file);
    // Looked up anew on each call, so a stream refuses work while its file is closed and goes on
    // once the file is opened again.
    return file && file->fd >= 0 ? file : nullptr;
  }

  // Bytes that make up at most count UTF-16 units (Latin-1: count bytes).
  static size_t prefixOfUnits(const std::string& bytes, int32_t encoding, size_t count) {
    if (encoding == encodingLatin1) return std::min(count, bytes.size());
    size_t at = 0;
    size_t units = 0;
    while (at < bytes.size()) {
      const size_t length = sequenceLength(static_cast<unsigned char>(bytes[at]));
      // A four-byte sequence becomes a surrogate pair, which is two UTF-16 units, while shorter
      // ones become one.
      const size_t needed = length == 4 ? 2 : 1;
      // A pair is never split: with one unit left before a four-byte character the prefix ends in
      // front of it, even if that makes it empty.
      if (units + needed > count) break;
      units += needed;
      // A sequence cut off by the end of the bytes is clamped to their size. The prefix then
      // covers everything, which makes read fetch more before it decodes.
      at = std::min(at + length, bytes.size());
    }
    return at;
  }

  // Reads from the file's position until take answers how many of the bytes read so far form
  // the result (npos: more are needed). The bytes after them are given back to the file; with
  // skipLineEnd a "\n" (and a "\r" before it) that ends the result is consumed but not kept.
  template <class F>
  static unsigned readWith(mzTextStreamH h, mzComStringC* out, F&& take, bool skipLineEnd) {
    mzTextStreamS* stream = textStreamTable().findAs(h);
    mzFileS* file = stream ? openFileOf(*stream) : nullptr;
    if (!file || !out) return 1;
    // Text written earlier has to reach the file before the read, or it would later land at the
    // position the read has moved to. If it cannot be written, nothing is read.
    if (!quilcore::flushTextStream(*stream)) return 1;
    std::string bytes;
    size_t used = std::string::npos;
    char buffer[4096];
    bool end = false;
    while (used == std::string::npos) {
      const ssize_t n = ::read(file->fd, buffer, sizeof(buffer));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return 1;
      // A read of 0 bytes is the end of the file. take must then answer a count and not npos, or
      // this loop would never finish; the three callers do.
      end = n == 0;
      bytes.append(buffer, static_cast<size_t>(n));
      // take sees all bytes gathered so far, not just the new block, so a line or character that
      // crosses a block border is found whole.
      used = take(bytes, stream->encoding, end);
    }
    size_t consumed = used;
    std::string result = bytes.substr(0, used);
    // Only a result that stops right at the "\n" consumes it; a line cut by maxLength normally
    // stops earlier and consumes nothing extra.
    if (skipLineEnd && used < bytes.size() && bytes[used] == '\n') {
      consumed = used + 1;
      if (!result.empty() && result.back() == '\r') result.pop_back();
    }
    // Moves the file back over what was read too far: with 4096 bytes read and 100 consumed it
    // seeks by -3996. This relies on a seekable descriptor, which a regular file has.
    if (consumed < bytes.size()) ::lseek(file->fd, -static_cast<off_t>(bytes.size() - consumed), SEEK_CUR);
    std::u16string units;
    // Decoding waits until the result is cut, so it does not see a character split between two
    // blocks.
    if (stream->encoding == encodingLatin1)
      quilcore::appendFromLatin1(units, result.data(), result.size());
    else
      quilcore::appendFromUtf8(units, result.data(), result.size());
    return quilcore::assignClientText(out, units) ? 0 : 1;
  }
};

fileServiceC theFileService;
textStreamServiceC theTextStreamService;

}  // namespace

// The service is one static object shared by all callers, who must not delete it.
QUILCORE_EXPORT unsigned getFileService(mzIFileService** service) {
  if (!service) return 1;
  *service = &theFileService;
  return 0;
}

QUILCORE_EXPORT unsigned getTextStreamService(mzITextStreamService** service) {
  if (!service) return 1;
  *service = &theTextStreamService;
  return 0;
}
