// The load manager and the file read buffer: the file's blocks become plain records
// (stream/u3dSceneRead.h) first, and only a file read whole adds its objects to the scene graph.
#pragma once

#include <string>

#include "component.h"
#include "fileWriting.h"
#include "u3d/IFXLoadManager.h"

namespace u3dcore {

class loadManagerC final : public componentT<IFXLoadManager> {
 public:
  ~loadManagerC() override { IFXRELEASE(services_); }
  const char* className() const override { return "IFXLoadManager"; }
  IFXRESULT Initialize(IFXCoreServices* coreServices) override;
  IFXRESULT Load(IFXReadBuffer* buffer, BOOL loadAll, const IFXString& scope, U32 collisionPolicy,
                 U32 options) override;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXLoadManager; }

 private:
  IFXCoreServices* services_ = nullptr;  // one reference held
};

// A read buffer over a file, reached as IFXReadBuffer and as IFXFile.
class fileReadBufferC final : public componentT<IFXReadBuffer>, public IFXFile {
 public:
  ~fileReadBufferC() override;
  const char* className() const override { return "IFXFileReadBuffer"; }

  IFXRESULT QueryInterface(IFXREFIID id, void** object) override {
    return componentT<IFXReadBuffer>::QueryInterface(id, object);
  }
  U32 AddRef() override { return componentT<IFXReadBuffer>::AddRef(); }
  U32 Release() override { return componentT<IFXReadBuffer>::Release(); }
  IFXRESULT query(IFXREFIID id, void** object) override;

  IFXRESULT Read(U8* bytes, U64 position, U32 size) override;
  IFXRESULT GetTotalSize(U64* size) override;
  IFXRESULT Open(const IFXCHAR* path) override;
  IFXRESULT Close() override;

 protected:
  bool answers(IFXREFIID id) const override { return id == IID_IFXReadBuffer; }

 private:
  int file_ = -1;
  U64 size_ = 0;  // the file's size at Open
};

}  // namespace u3dcore
