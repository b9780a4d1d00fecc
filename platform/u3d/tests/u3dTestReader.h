// A reader of U3D files for the tests, written from the description of the format alone
// (docs of the U3D SDK stand-in, U3D.md) and sharing no code or type with the stand-in: it reads
// the block frame, the file header, modifier chains and the blocks of a static scene, and
// refuses every size that does not add up. Plain blocks are read as they stand; the CLOD base
// mesh, whose data holds compressed values, through a decoder of its own of the bit coder.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace u3dread {

// Damage found in a file: the message names the block, its byte offset and what is wrong.
class damageC : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct blockT {
  uint32_t type = 0;
  size_t offset = 0;  // of the block's header in the file
  std::vector<uint8_t> data;
  std::vector<uint8_t> meta;
};

struct headerT {
  int16_t major = 0, minor = 0;
  uint32_t profile = 0;
  uint32_t declarationSize = 0;
  uint64_t fileSize = 0;
  uint32_t encoding = 0;
  std::optional<double> units;
};

struct fileT {
  headerT header;
  size_t size = 0;              // bytes of the file
  size_t declarationBytes = 0;  // header and declaration blocks, up to the first continuation
  size_t headerDataSize = 0;
  std::vector<blockT> blocks;  // after the header block, at the file's top level
};

// Reads the frame of every block and the header. Refuses (damageC) a file that is not a whole
// number of blocks, a size running past the file, non-zero padding, a block not 4-aligned, a
// first block that is no file header, a header of another data size than 24 (32 with units) and a
// file size in the header other than the file's.
fileT readFile(const std::vector<uint8_t>& bytes);
fileT readFile(const std::string& path);

using matrixT = std::array<float, 16>;

struct chainT {
  std::string name;
  uint32_t type = 0;  // 0 node, 1 model resource, 2 texture
  uint32_t attributes = 0;
  std::vector<float> bounds;  // sphere (4) and/or box (6), as the attributes say
  std::vector<blockT> blocks;
};
// A modifier chain block: refuses non-zero alignment bytes, a count other than the blocks that
// fill the rest of its data, an inner block running past the chain and a block not carrying the
// chain's name.
chainT readChain(const blockT& block);

struct parentT {
  std::string name;
  matrixT matrix{};
};

struct nodeT {
  uint32_t type = 0;
  std::string name;
  std::vector<parentT> parents;
  std::string resource;         // model, light, view node
  uint32_t visibility = 0;      // model node
  uint32_t viewAttributes = 0;  // view node from here on
  float nearClip = 0, farClip = 0;
  std::vector<float> projection;
  float viewport[4] = {};  // width, height, x, y
  uint32_t backdrops = 0, overlays = 0;
};

struct clodModifierT {
  std::string name;
  uint32_t chainIndex = 0;
  uint32_t attributes = 0;
  float bias = 0, level = 0;
};

struct materialT {
  std::string name;
  uint32_t attributes = 0;
  std::array<float, 3> ambient{}, diffuse{}, specular{}, emissive{};
  float reflectivity = 0, opacity = 0;
};

struct lightT {
  std::string name;
  uint32_t attributes = 0;
  uint8_t type = 0;
  std::array<float, 4> color{};
  std::array<float, 3> attenuation{};
  float spotAngle = 0, intensity = 0;
};

struct viewPassT {
  std::string root;
  uint32_t renderAttributes = 0, fogMode = 0;
  std::array<float, 4> fogColor{};
  float fogNear = 0, fogFar = 0;
};

struct viewResourceT {
  std::string name;
  std::vector<viewPassT> passes;
};

struct shadingModifierT {
  std::string name;
  uint32_t chainIndex = 0;
  uint32_t attributes = 0;
  std::vector<std::vector<std::string>> shaderLists;  // list k: the shaders of shading id k
};

struct textureLayerT {
  std::string texture;
  float intensity = 0;
  uint8_t blendFunction = 0, blendSource = 0;
  float blendConstant = 0;
  uint8_t mode = 0;
  matrixT textureTransform{}, wrapTransform{};
  uint8_t repeat = 0;
};

struct litTextureShaderT {
  std::string name;
  uint32_t attributes = 0;
  float alphaReference = 0;
  uint32_t alphaFunction = 0, colorBlend = 0, renderPassFlags = 0, channels = 0, alphaTextureChannels = 0;
  std::string material;
  std::vector<textureLayerT> layers;  // one per set bit of the low 8 channel bits
};

struct textureImageFormatT {
  uint8_t compression = 0, channels = 0;
  uint16_t attributes = 0;
  uint32_t byteCount = 0;
};

struct textureDeclarationT {
  std::string name;
  uint32_t height = 0, width = 0;
  uint8_t imageType = 0;
  std::vector<textureImageFormatT> images;
};

struct textureContinuationT {
  std::string name;
  uint32_t imageIndex = 0;
  std::vector<uint8_t> bytes;  // a whole image file
};

// The blocks of a static scene (types 0xFFFFFF21 to 24, 45, 46, 51 to 55, 5C). Each refuses another
// type and data that its fields do not fill exactly.
nodeT readNode(const blockT& block);
clodModifierT readClodModifier(const blockT& block);
materialT readMaterial(const blockT& block);
lightT readLight(const blockT& block);
viewResourceT readViewResource(const blockT& block);
shadingModifierT readShadingModifier(const blockT& block);
litTextureShaderT readLitTextureShader(const blockT& block);
// Refuses external images (attribute 0x1), which the files here never hold.
textureDeclarationT readTextureDeclaration(const blockT& block);
textureContinuationT readTextureContinuation(const blockT& block);

// What a PNG file holds: its size, bit depth and colour type, and its first pixel's bytes (of an
// 8-bit RGB image). Refuses (damageC) a missing signature, a chunk running past the file or with
// a wrong CRC, a first chunk other than IHDR, an image data that does not inflate, and images
// other than 8-bit RGB without interlace.
struct pngT {
  uint32_t width = 0, height = 0;
  uint8_t bitDepth = 0, colorType = 0;
  std::array<uint8_t, 3> firstPixel{};
};
pngT readPng(const std::vector<uint8_t>& bytes);

// The bit decoder of U3D block data: every value passes it, plain ones in the byte context.
// Refuses (damageC) reading past the data of the block.
class bitDecoderC {
 public:
  // compression false: the file's profile bit 0x4, every compressed value is plain.
  bitDecoderC(const std::vector<uint8_t>& data, std::string where, bool compression = true);

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  float f32();
  std::string string();
  // A compressed value of the context: dynamic 1 to 0x3FF, static 0x401 to 0x43FE; others plain.
  uint32_t compressed(uint32_t context, unsigned width = 32);
  // Ends the data: the closing U32 0 after compressed values, and nothing but zero bits after it.
  void end(const std::string& what);

 private:
  uint32_t decode(uint32_t context);
  unsigned bit(size_t index) const;
  void take(uint32_t cumulative, uint32_t frequency, uint32_t total);
  uint32_t plain(unsigned width);

  const std::vector<uint8_t>& data_;
  std::string where_;
  bool compression_;
  bool compressed_ = false;
  uint32_t low_ = 0, high_ = 0xFFFF, pending_ = 0;
  size_t position_ = 0;
  std::map<uint32_t, std::vector<uint32_t>> histograms_;  // counts per symbol of each dynamic context
};

struct shadingDescriptionT {
  uint32_t attributes = 0;
  std::vector<uint32_t> texCoordDimensions;  // per layer
  uint32_t originalShadingId = 0;
};

// A CLOD mesh declaration (0xFFFFFF31).
struct clodMeshDeclarationT {
  std::string name;
  uint32_t chainIndex = 0, attributes = 0;
  uint32_t faces = 0, positions = 0, normals = 0, diffuseColors = 0, specularColors = 0, texCoords = 0;
  std::vector<shadingDescriptionT> shadings;
  uint32_t minimumResolution = 0, maximumResolution = 0;
  uint32_t positionQuality = 0, normalQuality = 0, texCoordQuality = 0;
  float positionInverse = 0, normalInverse = 0, texCoordInverse = 0, diffuseInverse = 0, specularInverse = 0;
  float normalCrease = 0, normalUpdate = 0, normalTolerance = 0;
  uint32_t bones = 0;
};

struct baseFaceT {
  uint32_t shading = 0;
  std::array<uint32_t, 3> positions{}, normals{};
  std::vector<std::array<uint32_t, 3>> texCoords;  // per layer of the face's shading
};

// A CLOD base mesh continuation (0xFFFFFF3B), decoded with its declaration.
struct baseMeshT {
  std::string name;
  uint32_t chainIndex = 0;
  uint32_t faceCount = 0, positionCount = 0, normalCount = 0, diffuseCount = 0, specularCount = 0,
           texCoordCount = 0;
  std::vector<std::array<float, 3>> positions, normals;
  std::vector<std::array<float, 4>> texCoords;
  std::vector<baseFaceT> faces;
};

// A model resource of the file: its chain's declaration and, when it has one, its base mesh.
struct meshT {
  clodMeshDeclarationT declaration;
  std::optional<baseMeshT> base;
};

clodMeshDeclarationT readClodMeshDeclaration(const blockT& block);
// Refuses a shading id beyond the declaration's shadings and a colour count other than 0.
baseMeshT readBaseMesh(const blockT& block, const clodMeshDeclarationT& declaration, uint32_t profile);
// The model resources of the file by name, each with its base mesh; refuses a base mesh without
// declaration and a second one of a name.
std::map<std::string, meshT> readMeshes(const fileT& file);

// A canonical text of the file: the header, then each block with its decoded fields (chains with
// their blocks indented), unknown blocks by type and sizes. Floats in the shortest text that
// reads back to the same float.
std::string describe(const fileT& file);

}  // namespace u3dread
