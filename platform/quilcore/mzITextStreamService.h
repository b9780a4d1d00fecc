// The core library's text stream service, reached through the export getTextStreamService
// (client: mzComTextStreamC): text read from and written to an open file of the file service, in
// UTF-8 (encoding 0, the default) or Latin-1 (encoding 1; characters above U+00FF are written as
// "?"). Written text is buffered until flush, the stream's release or the file's close. Every
// operation answers an unsigned status, 0 for success; a released, never issued or foreign handle
// is refused with 1; a stream on a file that was released since answers 1.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"
#include "quilcore/mzIFileService.h"

class mzComStringC;

// A text stream handle: owned by exactly one client object, released through the service.
using mzTextStreamH = struct mzTextStreamS*;

class mzITextStreamService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzITextStreamService"};
    return id;
  }

  // A stream on the file object (which must be open; the stream does not own it).
  [[nodiscard]] virtual unsigned createOnFile(mzFileH file, mzTextStreamH* out) = 0;
  // Writes out what is buffered, frees the stream and sets *h to null.
  [[nodiscard]] virtual unsigned releaseStream(mzTextStreamH* h) = 0;
  [[nodiscard]] virtual unsigned write(mzTextStreamH h, const mzComStringC* text) = 0;
  // The next line without its line end ("\n" or "\r\n"), at most maxLength characters (0: no limit).
  [[nodiscard]] virtual unsigned readLine(mzTextStreamH h, mzComStringC* out, int32_t maxLength) = 0;
  // The rest of the file.
  [[nodiscard]] virtual unsigned readAll(mzTextStreamH h, mzComStringC* out) = 0;
  // At most count characters.
  [[nodiscard]] virtual unsigned read(mzTextStreamH h, mzComStringC* out, int32_t count) = 0;
  [[nodiscard]] virtual unsigned setEncoding(mzTextStreamH h, int32_t encoding) = 0;
  // The byte offset in the file of the next read or write.
  [[nodiscard]] virtual unsigned position(mzTextStreamH h, int64_t* out) = 0;
  [[nodiscard]] virtual unsigned atEnd(mzTextStreamH h, uint8_t* out) = 0;
  // Writes out what is buffered; 1 when the file refuses it.
  [[nodiscard]] virtual unsigned flush(mzTextStreamH h) = 0;
};

// The export getTextStreamService: fills *service (not counted; lives as long as the core library).
using mzGetTextStreamServiceF = unsigned (*)(mzITextStreamService** service);
