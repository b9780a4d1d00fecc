// Paths of the core's path service: mzComPathC holds one handle of the service and forwards each
// operation. The file-system work of the system (existence tests, copying, deleting, folders,
// names and extensions, temporary files) goes through it.
//
// The service's second interface mzIPathService2 is asked for in each operation that needs it and
// released at its end. Without it copies and assignments go through the text form, and the old
// handle is given back through the service's release of a handle's address. Without a path
// service ("Error Load Service:getPathService") a path holds no handle: queries and changes answer
// false, texts are empty and derived paths hold no handle either.
//
// A path is used by one thread at a time.
#pragma once

#include "QuilCore/loader/mzComString.h"
#include "quilcore/mzIPathService.h"

class mzComPathC {
 public:
  // The path of the empty text.
  mzComPathC();
  mzComPathC(const mzComStringC& text);
  mzComPathC(const mzComPathC& other);
  // Takes other's handle; other holds none afterwards.
  mzComPathC(mzComPathC&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  ~mzComPathC();

  mzComPathC& operator=(const mzComPathC& other);
  mzComPathC& operator=(mzComPathC&& other) noexcept;

  // Queries; false when the service answers nothing.
  bool exists() const;
  bool isFile() const;
  bool isDirectory() const;

  // Texts: the whole path, the extension (without the dot), the file name, the file name without
  // its extension.
  mzComStringC native() const;
  mzComStringC toString() const { return native(); }
  operator mzComStringC() const { return native(); }
  mzComStringC getExtension() const;
  mzComStringC getName() const;
  mzComStringC getBaseName() const;

  // Derived paths: joined with a part, the folder part, the lexically normalised path.
  mzComPathC append(const mzComStringC& part) const;
  mzComPathC getPath() const;
  mzComPathC normalized() const;

  // Changes. unlink, copyTo and makeDirectory answer the service's success flag.
  void setExtension(const mzComStringC& extension);
  bool unlink() const;
  bool copyTo(const mzComStringC& target) const;
  bool makeDirectory() const;

  // The temporary folder (without mzIPathService2: $TMP, else $TEMP, else the empty path).
  void setTempPath();
  // A temporary file name that starts with the prefix and ends with the extension; with
  // mzIPathService2 the file is created (owner-only) and so reserved for the caller, without it
  // the name lies in a new private folder and does not exist yet. The empty path when none can
  // be had.
  void makeTempFileName(const mzComStringC& prefix, const mzComStringC& extension);

  // The handle (null for none); borrowed.
  mzPathH handle() const noexcept { return handle_; }

 private:
  // Sets this path from a text, giving the old handle back first.
  void assignText(const mzComStringC& text);
  void releaseHandle();

  mzPathH handle_ = nullptr;
};

static_assert(sizeof(mzComPathC) == sizeof(void*), "one field, the handle");
