// Resources that nodes use: view, light and material resources.
#pragma once

#include "IFXMarker.h"
#include "IFXMatrix4x4.h"

// What a camera renders: one pass from a root node.
class IFXViewResource : public IFXMarker {
 public:
  // Node palette id and instance of the pass's root node.
  virtual IFXRESULT SetRootNode(U32 nodeId, U32 instance) = 0;

 protected:
  ~IFXViewResource() = default;
};

class IFXLightResource : public IFXMarker {
 public:
  enum EType : U8 { AMBIENT = 0, DIRECTIONAL = 1, POINT = 2, SPOT = 3 };
  // Attribute bits.
  static constexpr U32 ENABLED = 0x1;
  static constexpr U32 SPECULAR = 0x2;
  static constexpr U32 SPOT_DECAY = 0x4;

  // One of EType.
  virtual IFXRESULT SetType(U8 type) = 0;
  virtual IFXRESULT SetAttributes(U32 attributes) = 0;
  // Constant, linear and quadratic attenuation: three floats.
  virtual IFXRESULT SetAttenuation(const F32* factors) = 0;
  virtual IFXRESULT SetColor(const IFXVector4& color) = 0;
  virtual IFXRESULT SetIntensity(F32 intensity) = 0;

 protected:
  ~IFXLightResource() = default;
};

class IFXMaterialResource : public IFXMarker {
 public:
  virtual IFXRESULT SetAmbient(const IFXVector4& color) = 0;
  virtual IFXRESULT SetDiffuse(const IFXVector4& color) = 0;
  virtual IFXRESULT SetSpecular(const IFXVector4& color) = 0;
  virtual IFXRESULT SetEmission(const IFXVector4& color) = 0;
  virtual IFXRESULT SetOpacity(F32 opacity) = 0;
  virtual IFXRESULT SetReflectivity(F32 reflectivity) = 0;

 protected:
  ~IFXMaterialResource() = default;
};
