// The write manager and the file write buffer: they see the scene only through the records of
// sceneRecords.h.
#pragma once

#include <string>

#include "component.h"
#include "u3d/IFXWriteManager.h"

namespace u3dcore {

// A manager's Initialize: takes one reference of the core services of this core into held.
// IFX_E_INVALID_POINTER for null, IFX_E_ALREADY_INITIALIZED when held is set, IFX_E_UNSUPPORTED
// for someone else's.
IFXRESULT holdCoreServices(IFXCoreServices* given, IFXCoreServices*& held);

class writeManagerC final : public componentT<IFXWriteManager> {
 public:
  ~writeManagerC() override { IFXRELEASE(services_); }
  const char* className() const override { return "IFXWriteManager"; }
  IFXRESULT Initialize(IFXCoreServices* coreServices) override;
  IFXRESULT Write(IFXWriteBuffer* buffer, U32 options) override;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXWriteManager; }

 private:
  IFXCoreServices* services_ = nullptr;  // one reference held
};

// A write buffer that puts its bytes into a file, reached as IFXWriteBuffer and as IFXFile.
class fileWriteBufferC final : public componentT<IFXWriteBuffer>, public IFXFile {
 public:
  ~fileWriteBufferC() override;
  const char* className() const override { return "IFXFileWriteBuffer"; }

  // One count and one query for both interfaces.
  IFXRESULT QueryInterface(IFXREFIID id, void** object) override {
    return componentT<IFXWriteBuffer>::QueryInterface(id, object);
  }
  U32 AddRef() override { return componentT<IFXWriteBuffer>::AddRef(); }
  U32 Release() override { return componentT<IFXWriteBuffer>::Release(); }
  IFXRESULT query(IFXREFIID id, void** object) override;

  IFXRESULT Write(const U8* bytes, U32 size) override;
  IFXRESULT Open(const IFXCHAR* path) override;
  IFXRESULT Close() override;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXWriteBuffer; }

 private:
  int file_ = -1;
  bool failed_ = false;  // a write since Open did not store all its bytes
};

}  // namespace u3dcore
