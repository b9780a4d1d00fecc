// The scene graph of one set of core services: it owns the palettes of the scene's objects.
#pragma once

#include "IFXPalette.h"

class IFXSceneGraph : public IFXUnknown {
 public:
  enum EIFXPalette : U32 {
    MATERIAL = 0,
    GENERATOR = 1,
    SHADER = 2,
    TEXTURE = 3,
    MOTION = 4,
    NODE = 5,
    VIEW = 8,
    LIGHT = 9,
  };
  // Fills *palette with the palette of the kind (one reference the caller releases); another
  // kind answers IFX_E_INVALID_RANGE.
  virtual IFXRESULT GetPalette(EIFXPalette kind, IFXPalette** palette) = 0;
  // Marks every object of every palette for writing (the defaults of entry 0 are never written).
  virtual IFXRESULT Mark() = 0;

 protected:
  ~IFXSceneGraph() = default;
};
