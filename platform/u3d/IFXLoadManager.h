// Reading a U3D file into a scene: the file read buffer hands out a file's bytes, the load
// manager decodes them into the scene graph of its core services.
#pragma once

#include "IFXCoreServices.h"
#include "IFXString.h"
#include "IFXUnknown.h"
#include "IFXWriteManager.h"

// Where a load manager's bytes come from.
class IFXReadBuffer : public IFXUnknown {
 public:
  // The bytes from position on: IFX_E_END_OF_DATA when fewer than size are left.
  virtual IFXRESULT Read(U8* bytes, U64 position, U32 size) = 0;
  virtual IFXRESULT GetTotalSize(U64* size) = 0;

 protected:
  ~IFXReadBuffer() = default;
};

class IFXLoadManager : public IFXUnknown {
 public:
  // Once: the core services whose scene graph receives the file (one reference kept).
  virtual IFXRESULT Initialize(IFXCoreServices* coreServices) = 0;
  // Reads the whole file of the buffer into the scene graph: loadAll 1, the scope an empty
  // string, collision policy 0 and options 0 (others IFX_E_UNSUPPORTED). A damaged file answers
  // IFX_E_INVALID_FILE and adds nothing to the scene graph.
  virtual IFXRESULT Load(IFXReadBuffer* buffer, BOOL loadAll, const IFXString& scope, U32 collisionPolicy,
                         U32 options) = 0;

 protected:
  ~IFXLoadManager() = default;
};
