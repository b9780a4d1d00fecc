// The core library's path service, reached through the export getPathService (client:
// mzComPathC). A path handle holds one path text; what the service writes uses "/" and it reads
// both "/" and "\" as separators. Every operation answers an unsigned status, 0 for success; out
// values are untouched on failure; a released, never issued or foreign handle is refused with 1.
//
// Texts are passed as the address of a client string (mzComStringC) whose content the service
// reads or replaces; result paths as the address of a client path (mzComPathC) whose held path the
// service replaces (the client's handle stays). The queries' bytes are 1 for true, 0 for false.
//
// mzIPathService2, asked for by query interface, adds handle lifetime and temporary files.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;
class mzComPathC;

// A path handle: owned by exactly one client object, released through the service.
using mzPathH = struct mzPathS*;

class mzIPathService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIPathService"};
    return id;
  }

  [[nodiscard]] virtual unsigned createFromText(const mzComStringC* text, mzPathH* out) = 0;
  // Frees the path and sets *h to null.
  [[nodiscard]] virtual unsigned releaseHandle(mzPathH* h) = 0;
  // Whether a file or folder of that name exists (links are followed).
  [[nodiscard]] virtual unsigned exists(mzPathH h, uint8_t* out) = 0;
  // Whether it exists and is a regular file.
  [[nodiscard]] virtual unsigned isFile(mzPathH h, uint8_t* out) = 0;
  // Whether it exists and is a folder.
  [[nodiscard]] virtual unsigned isDirectory(mzPathH h, uint8_t* out) = 0;
  // Whether the calling process may read it, and write it.
  [[nodiscard]] virtual unsigned isReadable(mzPathH h, uint8_t* out) = 0;
  [[nodiscard]] virtual unsigned isWritable(mzPathH h, uint8_t* out) = 0;
  [[nodiscard]] virtual unsigned text(mzPathH h, mzComStringC* out) = 0;
  // The path and the part joined by one "/" (the part alone when the path is empty).
  [[nodiscard]] virtual unsigned append(mzPathH h, const mzComStringC* part, mzComPathC* result) = 0;
  // The extension of the file name without the dot; empty when there is none.
  [[nodiscard]] virtual unsigned extension(mzPathH h, mzComStringC* out) = 0;
  // Replaces the extension (a leading dot of the new one is optional; empty removes it).
  [[nodiscard]] virtual unsigned setExtension(mzPathH h, const mzComStringC* extension) = 0;
  // Deletes the file (never a folder).
  [[nodiscard]] virtual unsigned unlinkFile(mzPathH h, uint8_t* done) = 0;
  // Copies the regular file to the target, replacing a file there; copying a file onto itself
  // fails.
  [[nodiscard]] virtual unsigned copyFile(mzPathH h, const mzComStringC* target, uint8_t* done) = 0;
  // Creates the folder and the missing folders above it; done when it is a folder afterwards.
  [[nodiscard]] virtual unsigned makeDirectory(mzPathH h, uint8_t* done) = 0;
  // Everything before the last separator ("/" for a file in the root, empty for a bare name).
  [[nodiscard]] virtual unsigned folder(mzPathH h, mzComPathC* result) = 0;
  [[nodiscard]] virtual unsigned fileName(mzPathH h, mzComStringC* out) = 0;
  // The file name without its last extension.
  [[nodiscard]] virtual unsigned baseName(mzPathH h, mzComStringC* out) = 0;
  // The path with "." parts, doubled separators and "name/.." pairs removed (lexically).
  [[nodiscard]] virtual unsigned normalized(mzPathH h, mzComPathC* result) = 0;
};

class mzIPathService2 : public mzIPathService {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzIPathService2"};
    return id;
  }

  [[nodiscard]] virtual unsigned releasePath(mzPathH h) = 0;
  [[nodiscard]] virtual unsigned copy(mzPathH source, mzPathH* out) = 0;
  [[nodiscard]] virtual unsigned assign(mzPathH target, mzPathH source) = 0;
  // Creates a new empty file in the temporary folder, readable and writable by its owner only,
  // named prefix, six random characters and the extension (a dot is put in front of an extension
  // that has none), and sets the path to it. On failure the path is made empty and 1 answered.
  [[nodiscard]] virtual unsigned makeTempFileName(mzPathH h, const mzComStringC* prefix,
                                                  const mzComStringC* extension) = 0;
  // Sets the path to the temporary folder ($TMPDIR, else "/tmp").
  [[nodiscard]] virtual unsigned setTempPath(mzPathH h) = 0;
};

// The export getPathService: fills *service (not counted; lives as long as the core library).
using mzGetPathServiceF = unsigned (*)(mzIPathService** service);
