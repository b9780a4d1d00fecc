// Writing a scene into a U3D file: the write manager encodes the marked objects of the scene
// graph of its core services and hands the bytes to a write buffer, which the file write buffer
// puts into a file.
#pragma once

#include "IFXCoreServices.h"
#include "IFXUnknown.h"

// Export options of IFXWriteManager::Write: every kind of object (the only choice offered).
inline constexpr U32 IFXEXPORT_EVERYTHING = 0xFFFF;

// Where a write manager's bytes go.
class IFXWriteBuffer : public IFXUnknown {
 public:
  // Takes size bytes, after those of the earlier calls.
  virtual IFXRESULT Write(const U8* bytes, U32 size) = 0;

 protected:
  ~IFXWriteBuffer() = default;
};

// The file interface of the file write buffer and the file read buffer.
class IFXFile : public IFXUnknown {
 public:
  // Opens the file at path: for writing a regular file, created or emptied; for reading an existing
  // regular file. Anything but a regular file, or a path that cannot be opened, answers
  // IFX_E_CANNOT_OPEN_FILE.
  virtual IFXRESULT Open(const IFXCHAR* path) = 0;
  // Closes the file: IFX_E_WRITE_FAILED when bytes a write buffer took could not be stored.
  virtual IFXRESULT Close() = 0;

 protected:
  ~IFXFile() = default;
};

class IFXWriteManager : public IFXUnknown {
 public:
  // Once: the core services whose scene graph is written (one reference kept).
  virtual IFXRESULT Initialize(IFXCoreServices* coreServices) = 0;
  // Encodes every marked object of the scene graph as one U3D file and writes it into buffer.
  // options: IFXEXPORT_EVERYTHING; others answer IFX_E_UNSUPPORTED.
  virtual IFXRESULT Write(IFXWriteBuffer* buffer, U32 options) = 0;

 protected:
  ~IFXWriteManager() = default;
};
