// The core library's file service, reached through the export getFileService (client:
// mzComFileC): a file object names a file and may hold it open. Every operation answers an
// unsigned status, 0 for success; a released, never issued or foreign handle is refused with 1.
//
// Open modes (bits): 1 read, 2 write (creates the file, truncating it unless 4 is given), 4
// append (writes go to the end); 3 reads and writes.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;

// A file handle: owned by exactly one client object, released through the service.
using mzFileH = struct mzFileS*;

enum mzFileOpenModeE : int32_t {
  mzFileRead = 1,
  mzFileWrite = 2,
  mzFileAppend = 4,
};

class mzIFileService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIFileService"};
    return id;
  }

  // A file object without a name (it cannot be opened).
  [[nodiscard]] virtual unsigned createEmpty(mzFileH* out) = 0;
  // A file object for the path text (the address of a client string).
  [[nodiscard]] virtual unsigned createFromPath(const mzComStringC* path, mzFileH* out) = 0;
  // Closes the file when it is open, frees the object and sets *h to null.
  [[nodiscard]] virtual unsigned releaseFile(mzFileH* h) = 0;
  [[nodiscard]] virtual unsigned isOpen(mzFileH h, uint8_t* out) = 0;
  // Opens the file in the mode (closing it first when it is open); *opened tells whether it is
  // open afterwards.
  [[nodiscard]] virtual unsigned open(mzFileH h, int32_t mode, uint8_t* opened) = 0;
  // Writes out what text streams on the file hold and closes it; nothing when it is not open.
  [[nodiscard]] virtual unsigned close(mzFileH h) = 0;
  // Whether an open file has been read to its end (1 when it is not open).
  [[nodiscard]] virtual unsigned atEnd(mzFileH h, uint8_t* out) = 0;
  // Whether a file of that name exists.
  [[nodiscard]] virtual unsigned exists(mzFileH h, uint8_t* out) = 0;
};

// The export getFileService: fills *service (not counted; lives as long as the core library).
using mzGetFileServiceF = unsigned (*)(mzIFileService** service);
