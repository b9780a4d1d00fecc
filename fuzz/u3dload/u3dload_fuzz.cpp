// Reads any bytes as a whole U3D file: either the scene's records or a damage report naming a
// block, never a crash, a hang or memory beyond what the bytes can describe.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "u3d/stream/u3dSceneRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  u3dstream::loadedSceneS scene;
  std::string message;
  const IFXRESULT result = u3dstream::readSceneFile(data, size, scene, message);
  if (IFXFAILURE(result) && (message.empty() || !scene.generators.empty() || !scene.textures.empty()))
    std::abort();
  for (const u3dstream::loadedMeshS& mesh : scene.generators) {
    // Every face's corners lie within its arrays, and its shading within the descriptions.
    for (size_t f = 0; f < mesh.positionFaces.size(); ++f) {
      const IFXAuthorFace& face = mesh.positionFaces[f];
      if (face.a >= mesh.positions.size() || face.b >= mesh.positions.size() ||
          face.c >= mesh.positions.size() || mesh.faceShadings[f] >= mesh.shadings.size())
        std::abort();
    }
    // The diffuse corners too, one triple per face when the mesh has diffuse colours.
    if (!mesh.diffuseFaces.empty() && mesh.diffuseFaces.size() != mesh.positionFaces.size()) std::abort();
    for (const IFXAuthorFace& face : mesh.diffuseFaces) {
      const size_t colors = mesh.diffuseColors.size();
      if (face.a >= colors || face.b >= colors || face.c >= colors) std::abort();
    }
  }
  for (const u3dstream::loadedTextureS& texture : scene.textures) {
    if (!texture.pixels.empty() && texture.pixels.size() != size_t{texture.width} * texture.height * 3)
      std::abort();
  }
  return 0;
}
