// The SDK's core services: the profile of the scene and its scene graph.
#pragma once

#include "IFXUnknown.h"

// Profile bits (kept for the file header).
inline constexpr U32 IFXPROFILE_BASE = 0x0;
inline constexpr U32 IFXPROFILE_EXTENSIBLE = 0x2;
inline constexpr U32 IFXPROFILE_NOCOMPRESSION = 0x4;
inline constexpr U32 IFXPROFILE_UNITSSCALE = 0x8;

class IFXCoreServices : public IFXUnknown {
 public:
  // Once per core services: keeps the profile (only the bits above) and makes the scene graph.
  virtual IFXRESULT Initialize(U32 profile) = 0;
  // The scene graph as the interface (one reference the caller releases); IFX_E_NOT_INITIALIZED
  // before Initialize.
  virtual IFXRESULT GetSceneGraph(IFXREFIID interfaceId, void** sceneGraph) = 0;
  virtual IFXRESULT GetProfile(U32* profile) = 0;

 protected:
  ~IFXCoreServices() = default;
};
