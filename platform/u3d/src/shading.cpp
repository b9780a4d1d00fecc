// Shader lists, lit-texture shaders, texture objects and the shading modifier.
#include "components.h"

namespace u3dcore {

// Replaces the whole list: ids set earlier are lost and each entry starts at 0. The work is a
// lambda passed to call() along with the method's name and its arguments as text.
IFXRESULT shaderListC::Allocate(U32 count, U32 grow) {
  return call("Allocate", std::to_string(count) + ", " + std::to_string(grow), [&](std::string&) {
    if (grow != 0) return IFX_E_UNSUPPORTED;
    if (count > 0xFFFF) return IFX_E_INVALID_RANGE;
    shaders.assign(count, 0);
    return IFX_OK;
  });
}

// The index must lie below the count last allocated. The id itself is not checked here; one beyond
// the shader palette only shows when the scene is described.
IFXRESULT shaderListC::SetShader(U32 index, U32 shaderId) {
  return call("SetShader", std::to_string(index) + ", " + std::to_string(shaderId), [&](std::string&) {
    if (index >= shaders.size()) return IFX_E_INVALID_RANGE;
    shaders[index] = shaderId;
    return IFX_OK;
  });
}

IFXRESULT shadingModifierC::SetElementShaderList(U32 element, IFXShaderList* list, BOOL copy) {
  return call("SetElementShaderList",
              std::to_string(element) + ", " + (list ? "list" : "null") + ", " + std::to_string(copy),
              [&](std::string& out) -> IFXRESULT {
                if (!list) return IFX_E_INVALID_POINTER;
                auto* own = dynamic_cast<shaderListC*>(coreObject(list));
                // The ids are copied below, so later changes to the list do not reach the
                // modifier; a request to share the list instead of copying it is refused.
                if (!own || !copy) return IFX_E_UNSUPPORTED;
                if (element != 0) return IFX_E_INVALID_RANGE;
                shaders = own->shaders;
                // Tells an empty list that was set from no list at all, which shaders alone
                // cannot.
                listSet = true;
                out = std::to_string(shaders.size()) + " shaders";
                return IFX_OK;
              });
}

IFXRESULT litTextureShaderC::SetMaterialID(U32 id) {
  return call("SetMaterialID", std::to_string(id), [&](std::string&) {
    material = id;
    return IFX_OK;
  });
}

IFXRESULT litTextureShaderC::SetChannels(U32 value) {
  return call("SetChannels", hexText(value), [&](std::string&) {
    // Any bit at or above layers is refused: (1 << layers) - 1 is the largest value that passes.
    if (value >> layers) return IFX_E_INVALID_RANGE;
    channels = value;
    return IFX_OK;
  });
}

IFXRESULT litTextureShaderC::SetDrawFaces(U32 mode) {
  return call("SetDrawFaces", std::to_string(mode), [&](std::string&) {
    if (mode < 1 || mode > 3) return IFX_E_INVALID_RANGE;
    drawFaces = mode;
    return IFX_OK;
  });
}

IFXRESULT litTextureShaderC::SetTextureID(U32 layer, U32 id) {
  return call("SetTextureID", std::to_string(layer) + ", " + std::to_string(id), [&](std::string&) {
    // Setting an id does not switch the layer on; its bit in channels has to be set through
    // SetChannels as well.
    if (layer >= layers) return IFX_E_INVALID_RANGE;
    textures[layer] = id;
    return IFX_OK;
  });
}

// All checks come before the first assignment, so a refused image leaves the earlier one whole.
IFXRESULT textureObjectC::SetRawImage(const STextureSourceInfo* source, const void* image) {
  const std::string arguments =
      source ? std::to_string(source->m_width) + " x " + std::to_string(source->m_height) + ", " +
                   std::to_string(source->m_size) + " bytes, type " + hexText(source->m_imageType)
             : "null";
  return call("SetRawImage", arguments, [&](std::string&) -> IFXRESULT {
    if (!source || !image) return IFX_E_INVALID_POINTER;
    if (source->m_imageType != STextureSourceInfo::RGB24) return IFX_E_UNSUPPORTED;
    // Computed in 64 bits, since 65536 x 65536 x 3 would wrap to 0 in 32. The size must match
    // exactly, so rows carry no padding: 5 x 2 pixels take 30 bytes.
    const uint64_t bytes = uint64_t{source->m_height} * source->m_width * 3;
    if (bytes == 0 || bytes != source->m_size) return IFX_E_INVALID_RANGE;
    std::string name;
    // The converted text is not kept; this only makes sure that the name has a UTF-8 form.
    if (IFXFAILURE(source->m_name.ToUTF8(name))) return IFX_E_INVALID_RANGE;
    const auto* first = static_cast<const U8*>(image);
    pixels.assign(first, first + bytes);
    sourceName = source->m_name;
    height = source->m_height;
    width = source->m_width;
    return IFX_OK;
  });
}

// The pointer handed out refers to the object's own pixels and holds only until the next
// successful SetRawImage or the object's end. Without an image it is null with size 0, and the
// result is still IFX_OK.
IFXRESULT textureObjectC::GetRawImage(STextureSourceInfo* source, const U8** image) {
  return call("GetRawImage", "", [&](std::string& out) -> IFXRESULT {
    if (!source || !image) return IFX_E_INVALID_POINTER;
    source->m_name = sourceName;
    source->m_height = height;
    source->m_width = width;
    source->m_size = static_cast<U32>(pixels.size());
    source->m_imageType = STextureSourceInfo::RGB24;
    *image = pixels.empty() ? nullptr : pixels.data();
    out = std::to_string(width) + " x " + std::to_string(height);
    return IFX_OK;
  });
}

}  // namespace u3dcore
