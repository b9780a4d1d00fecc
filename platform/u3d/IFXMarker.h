// Base of the components that belong to one scene graph: palette objects and modifiers.
#pragma once

#include "IFXUnknown.h"

class IFXSceneGraph;

// Quality channels of SetQualityFactorX.
inline constexpr U32 IFXQUALITY_ALL = 0xFFFFFFFF;
inline constexpr U32 IFXQUALITY_MAX = 1000;

class IFXMarker : public IFXUnknown {
 public:
  // Ties the component to the scene graph (not held: the scene graph owns its palettes and they
  // own the components). A component is used in no palette, chain or parent link before this.
  virtual IFXRESULT SetSceneGraph(IFXSceneGraph* sceneGraph) = 0;
  // Quality factor (0 to 1000, larger values count as 1000) of the channels whose bits are set
  // in mask (bit n: channel n, channels 0 to 7).
  virtual void SetQualityFactorX(U32 quality, U32 mask = IFXQUALITY_ALL) = 0;

 protected:
  ~IFXMarker() = default;
};
