// The U3D file of a static scene, as plain records: what the write manager takes from a scene
// graph and encodes, without any view of the core's components. Names are UTF-8; a name of
// another entry is "" for entry 0 of its palette (the world node as a parent or root).
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "u3d/IFXDataTypes.h"
#include "u3d/IFXMatrix4x4.h"

namespace u3dstream {

// Block types (ECMA-363).
inline constexpr U32 fileHeaderBlock = 0x00443355;
inline constexpr U32 groupNodeBlock = 0xFFFFFF21;
inline constexpr U32 modelNodeBlock = 0xFFFFFF22;
inline constexpr U32 lightNodeBlock = 0xFFFFFF23;
inline constexpr U32 viewNodeBlock = 0xFFFFFF24;
inline constexpr U32 clodMeshDeclarationBlock = 0xFFFFFF31;
inline constexpr U32 clodBaseMeshBlock = 0xFFFFFF3B;
inline constexpr U32 shadingModifierBlock = 0xFFFFFF45;
inline constexpr U32 clodModifierBlock = 0xFFFFFF46;
inline constexpr U32 lightResourceBlock = 0xFFFFFF51;
inline constexpr U32 viewResourceBlock = 0xFFFFFF52;
inline constexpr U32 litTextureShaderBlock = 0xFFFFFF53;
inline constexpr U32 materialResourceBlock = 0xFFFFFF54;
inline constexpr U32 textureDeclarationBlock = 0xFFFFFF55;
inline constexpr U32 textureContinuationBlock = 0xFFFFFF5C;

// The character encoding of every file written: UTF-8.
inline constexpr U32 utf8Encoding = 106;

using matrixT = std::array<F32, 16>;  // column by column

struct parentRecordS {
  std::string name;
  matrixT matrix{};
};

struct clodModifierRecordS {
  U32 attributes = 0;  // 0x1: automatic (screen-space) control
  F32 bias = 1.0f;
  F32 level = 1.0f;
};

// Shader lists of the mesh: list k serves the faces of shading id k and names its shaders.
struct shadingModifierRecordS {
  U32 attributes = 0x1;  // 0x1 mesh, 0x2 line, 0x4 point, 0x8 glyph
  std::vector<std::vector<std::string>> shaderLists;
};

// A modifier of a node's chain: a CLOD or a shading modifier, as block says.
struct modifierRecordS {
  U32 block = clodModifierBlock;
  clodModifierRecordS clod;
  shadingModifierRecordS shading;
};

struct nodeRecordS {
  U32 block = groupNodeBlock;  // which node: group, model, light or view node block
  std::string name;
  std::vector<parentRecordS> parents;
  std::string resource;  // model: generator entry; light: light resource; view: view resource
  U32 visibility = 3;    // model: both sides
  // View node: attributes (projection bits), clip planes, the projection's values (one for a
  // three-point perspective or an orthographic view) and the viewport (width, height, x, y).
  U32 viewAttributes = 0;
  F32 nearClip = 0, farClip = 0;
  std::vector<F32> projection;
  std::array<F32, 4> viewport{};
  std::vector<modifierRecordS> modifiers;  // positions 1 on of the node's chain
};

// What the faces of one shading id carry per corner.
struct shadingRecordS {
  U32 attributes = 0;                   // 0x1 vertex diffuse, 0x2 vertex specular colours
  std::vector<U32> texCoordDimensions;  // one per texture layer
  U32 originalShadingId = 0;
};

// A CLOD mesh resource wholly in its base mesh: the declaration's values and the base mesh's
// arrays, views of the author mesh's that stay valid while the file is written. No diffuse and
// specular colours.
struct clodMeshRecordS {
  std::string name;
  U32 attributes = 0;  // 0x1: normals excluded
  std::vector<shadingRecordS> shadings;
  U32 minimumResolution = 0, maximumResolution = 0;
  U32 positionQuality = 1000, normalQuality = 1000, texCoordQuality = 1000;
  F32 positionInverse = 1, normalInverse = 1, texCoordInverse = 1, diffuseInverse = 1, specularInverse = 1;
  F32 normalCrease = -1, normalUpdate = 0, normalTolerance = 0;
  std::span<const IFXVector3> positions, normals;
  std::span<const IFXVector4> texCoords;
  // Per face: its shading id and its corners; a texture layer without faces has every corner 0.
  std::span<const U32> faceShadings;
  std::span<const IFXAuthorFace> positionFaces, normalFaces;
  std::array<std::span<const IFXAuthorFace>, 8> texFaces;
};

// A lit texture shader: lighting on, no alpha test, alpha blending, one render pass; per texture
// layer of its channels (low bit first) one texture, multiplied at full intensity over the
// mesh's texture coordinates, repeated in both dimensions.
struct shaderRecordS {
  std::string name;
  U32 attributes = 0x1;  // 0x1 lighting, 0x2 alpha test, 0x4 vertex colours
  F32 alphaReference = 0;
  U32 alphaFunction = 0x617;  // always
  U32 colorBlend = 0x606;     // alpha
  U32 renderPassFlags = 1;
  U32 channels = 0;  // bit n: texture layer n (bits 0 to 7)
  U32 alphaTextureChannels = 0;
  std::string material;
  std::vector<std::string> textures;  // one per set channel bit, low bit first
};

// A texture of one RGB image, written as a PNG (8 bits a channel) in one continuation.
struct textureRecordS {
  std::string name;
  U32 height = 0, width = 0;
  std::span<const U8> pixels;  // height x width x 3 bytes, rows from the top
};

struct materialRecordS {
  std::string name;
  U32 attributes = 0x3F;  // ambient, diffuse, specular, emissive, reflectivity, opacity
  std::array<F32, 3> ambient{}, diffuse{}, specular{}, emissive{};
  F32 reflectivity = 0, opacity = 1;
};

struct lightRecordS {
  std::string name;
  U32 attributes = 0x1;
  U8 type = 0;
  std::array<F32, 3> color{};
  std::array<F32, 3> attenuation{};
  F32 spotAngle = 180.0f;
  F32 intensity = 1.0f;
};

struct viewPassRecordS {
  std::string root;
  U32 renderAttributes = 0;  // 0x1: fog
  U32 fogMode = 0;
  std::array<F32, 4> fogColor{};
  F32 fogNear = 0, fogFar = 1000.0f;
};

struct viewResourceRecordS {
  std::string name;
  std::vector<viewPassRecordS> passes;
};

// The whole file: declarations in the order node, generator, texture, motion, shader, material,
// light, view (the kinds this scene has: all but motions).
struct sceneFileS {
  U32 profile = 0;
  F64 units = 1.0;  // written with profile bit 0x8 only
  std::vector<nodeRecordS> nodes;
  std::vector<clodMeshRecordS> meshes;
  std::vector<textureRecordS> textures;
  std::vector<shaderRecordS> shaders;
  std::vector<materialRecordS> materials;
  std::vector<lightRecordS> lights;
  std::vector<viewResourceRecordS> views;
};

// The file's bytes: the header (version 0.0, the profile, declaration and file size, encoding
// 106), each node as a node modifier chain of its name (the node at position 0, its modifiers
// after it), each mesh as a model resource chain of its name holding its declaration, each texture
// as a texture chain of its name holding its declaration, then the shaders and the material,
// light and view resources; after all declarations the base mesh of each mesh that has positions,
// then each texture's image. Without the profile's bit 0x4 the face's shading ids and corners are compressed.
// No priority updates. Answers IFX_E_INVALID_RANGE (out unchanged) for a name beyond 65535 bytes, a face
// whose shading or corners lie beyond its mesh's counts, a shader whose textures are not one per channel bit,
// a texture whose pixels are not height x width x 3 bytes, or a file beyond the U32 and U64 sizes.
IFXRESULT writeSceneFile(const sceneFileS& scene, std::vector<U8>& out);

}  // namespace u3dstream
