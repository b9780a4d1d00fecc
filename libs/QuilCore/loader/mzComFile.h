// Files of the core's file service: mzComFileC holds one handle of the service (a file name that
// may be open) and forwards each operation; the destructor closes the file. Open modes are those
// of mzIFileService.h: 1 read, 2 write, 4 append. Without the service ("Error Load Service:
// getFileService") a file holds no handle and never opens. A file is used by one thread at a time.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzComString.h"
#include "quilcore/mzIFileService.h"

class mzComPathC;

class mzComFileC {
 public:
  // A file without a name.
  mzComFileC();
  explicit mzComFileC(const mzComStringC& path);
  explicit mzComFileC(const mzComPathC& path);
  mzComFileC(const mzComFileC&) = delete;
  mzComFileC& operator=(const mzComFileC&) = delete;
  ~mzComFileC();

  // Opens the file in the mode; true when it is open afterwards.
  bool open(int32_t mode);
  bool isOpen() const;
  // Writes out what text streams on the file hold, then closes it.
  void close();
  bool atEnd() const;
  bool exists() const;

  // The handle (null for none); borrowed.
  mzFileH handle() const noexcept { return handle_; }

 private:
  mzFileH handle_ = nullptr;
};
