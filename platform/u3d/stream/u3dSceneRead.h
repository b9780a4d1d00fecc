// Reading a U3D file back into plain records: what the load manager turns into a new scene graph.
// Only what a scene's meshes and textures need is kept; nodes, modifiers, shaders, materials,
// lights and views are checked by their frame and skipped.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "u3d/IFXAuthorMesh.h"
#include "u3d/IFXDataTypes.h"
#include "u3dSceneFile.h"

namespace u3dstream {

// A generator of the file, in declaration order: a CLOD mesh with its base mesh, or (clod false)
// a point or line set, of which only the name is kept.
struct loadedMeshS {
  std::string name;
  bool clod = true;
  U32 attributes = 0;  // 0x1: normals excluded
  std::vector<shadingRecordS> shadings;
  // The declared counts: faces, positions, normals, diffuse, specular, texture coordinates.
  std::array<U32, 6> counts{};
  bool baseMesh = false;  // its base mesh continuation was read
  std::vector<IFXVector3> positions, normals;
  std::vector<IFXVector4> diffuseColors, texCoords;
  std::vector<U32> faceShadings;
  std::vector<IFXAuthorFace> positionFaces, normalFaces;
  // Per face its corners' diffuse colours (corners 0 for a face whose shading has none); empty
  // without diffuse colours.
  std::vector<IFXAuthorFace> diffuseFaces;
  std::array<std::vector<IFXAuthorFace>, IFX_MAX_TEXUNITS> texFaces;  // per layer, one per face
};

// A texture of the file: its declared size and, once its first image is read, its pixels as RGB
// (3 bytes a pixel, rows from the top); empty when the file gives no image.
struct loadedTextureS {
  std::string name;
  U32 height = 0, width = 0;
  U32 images = 0;  // continuation images declared
  std::vector<U8> pixels;
};

struct loadedSceneS {
  U32 profile = 0;
  std::vector<loadedMeshS> generators;
  std::vector<loadedTextureS> textures;
};

// Reads the whole file. IFX_E_INVALID_FILE (scene cleared, message naming the block by index and
// type and what is wrong) for a header that is not first or does not fit the file, a damaged block
// or chain, a name taken twice in its palette, a continuation without its declaration, a count the
// data cannot hold, an index outside its range, or an image that is no 8-bit RGB PNG of the
// declared size. Priority updates, progressive meshes and unknown blocks are skipped.
IFXRESULT readSceneFile(const U8* bytes, size_t size, loadedSceneS& scene, std::string& message);

}  // namespace u3dstream
