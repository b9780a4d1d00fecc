// Shading of models: shader lists, lit-texture shaders, texture objects and the shading
// modifier that attaches shader lists to a model node.
#pragma once

#include "IFXModifier.h"
#include "IFXString.h"

// A list of shader palette ids.
class IFXShaderList : public IFXUnknown {
 public:
  // Sizes the list to count entries, each shader id 0; grow must be 0 (the list does not grow
  // on its own). A size beyond 0xFFFF answers IFX_E_INVALID_RANGE.
  virtual IFXRESULT Allocate(U32 count, U32 grow) = 0;
  // Entry index takes the shader palette id.
  virtual IFXRESULT SetShader(U32 index, U32 shaderId) = 0;
  virtual U32 GetNumShaders() = 0;

 protected:
  ~IFXShaderList() = default;
};

// A shader that lights its material and lays up to eight texture layers over it.
class IFXShaderLitTexture : public IFXMarker {
 public:
  // Material palette id of the shader's material.
  virtual IFXRESULT SetMaterialID(U32 materialId) = 0;
  // The texture layers in use: bit n is layer n (layers 0 to 7).
  virtual IFXRESULT SetChannels(U32 channels) = 0;
  // Which faces are drawn: 1 front, 2 back, 3 both.
  virtual IFXRESULT SetDrawFaces(U32 mode) = 0;
  // Texture palette id of the layer (0 to 7).
  virtual IFXRESULT SetTextureID(U32 layer, U32 textureId) = 0;

 protected:
  ~IFXShaderLitTexture() = default;
};

// What a raw image handed to a texture object is.
struct STextureSourceInfo {
  static constexpr U8 RGB24 = 0x0E;  // 3 bytes a pixel: red, green, blue
  IFXString m_name;
  U32 m_height = 0;
  U32 m_width = 0;
  U32 m_size = 0;  // bytes of the image
  U8 m_imageType = RGB24;
};

class IFXTextureObject : public IFXMarker {
 public:
  // The texture's image: size bytes of pixels (rows from the top, pixels from the left); the
  // object keeps a copy. Only RGB24 images of height x width x 3 bytes are taken.
  virtual IFXRESULT SetRawImage(const STextureSourceInfo* source, const void* image) = 0;
  // The image as SetRawImage or a loaded file gave it: its description and its pixels, valid
  // while the object lives; a texture without image gives size 0 and a null image.
  virtual IFXRESULT GetRawImage(STextureSourceInfo* source, const U8** image) = 0;

 protected:
  ~IFXTextureObject() = default;
};

// Attaches shader lists to the elements of the model node's resource.
class IFXShadingModifier : public IFXModifier {
 public:
  // Element 0 (a model's mesh, the only element here) takes the list: with copy 1 the modifier
  // keeps a copy of its entries as they are now; copy 0 answers IFX_E_UNSUPPORTED.
  virtual IFXRESULT SetElementShaderList(U32 element, IFXShaderList* list, BOOL copy) = 0;

 protected:
  ~IFXShadingModifier() = default;
};
