// Text streams of the core's text stream service on an open mzComFileC: mzComTextStreamC holds one
// handle of the service. Text is UTF-8 in the file unless the encoding is set to Latin-1; what is
// written is kept until flush, the stream's destruction or the file's close. Without the service
// ("Error Load Service:getTextStreamService"), or on a file that is not open, a stream holds no
// handle: reads give empty texts and writes go nowhere. The file must outlive the stream. A stream
// is used by one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "quilcore/mzITextStreamService.h"

class mzComFileC;

class mzComTextStreamC {
 public:
  static constexpr int32_t utf8 = 0;
  static constexpr int32_t latin1 = 1;

  explicit mzComTextStreamC(const mzComFileC& file);
  mzComTextStreamC(const mzComTextStreamC&) = delete;
  mzComTextStreamC& operator=(const mzComTextStreamC&) = delete;
  ~mzComTextStreamC();

  // 0 on success (the service's status; 1 without a handle).
  unsigned write(const mzComStringC& text);
  mzComTextStreamC& operator<<(const mzComStringC& text) {
    write(text);
    return *this;
  }
  // The next line without its line end (at most maxLength characters; 0: the whole line).
  mzComStringC readLine(int32_t maxLength = 0);
  // The rest of the file as one string.
  mzComStringC readAll();
  // At most count characters.
  mzComStringC read(int32_t count);
  unsigned setEncoding(int32_t encoding);
  // The byte offset of the next read or write; -1 without a handle.
  int64_t position() const;
  bool atEnd() const;
  // Writes out what is kept; 0 on success.
  unsigned flush();

  // The handle (null for none); borrowed.
  mzTextStreamH handle() const noexcept { return handle_; }

 private:
  mzTextStreamH handle_ = nullptr;
};
