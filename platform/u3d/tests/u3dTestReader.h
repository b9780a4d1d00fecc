// A reader of U3D files for the tests, written from the description of the format alone
// (docs of the U3D SDK stand-in, U3D.md) and sharing no code or type with the stand-in: it reads
// the block frame, the file header, modifier chains and the blocks of a static scene, and
// refuses every size that does not add up. It reads the plain values of blocks; blocks whose
// data holds compressed values are kept as raw blocks.
#pragma once

#include <array>
#include <cstdint>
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

// The blocks of a static scene (types 0xFFFFFF21 to 24, 46, 51, 52, 54). Each refuses another
// type and data that its fields do not fill exactly.
nodeT readNode(const blockT& block);
clodModifierT readClodModifier(const blockT& block);
materialT readMaterial(const blockT& block);
lightT readLight(const blockT& block);
viewResourceT readViewResource(const blockT& block);

// A canonical text of the file: the header, then each block with its decoded fields (chains with
// their blocks indented), unknown blocks by type and sizes. Floats in the shortest text that
// reads back to the same float.
std::string describe(const fileT& file);

}  // namespace u3dread
