/*
 * Reads a U3D file from bytes into plain structs and prints them as text, throwing damageC where
 * the bytes break a rule it checks. readFile cuts the bytes into blocks and checks the file
 * header; the reader for a block type then decodes that block's data through a cursorC. Base mesh
 * blocks are bit-coded instead and go through bitDecoderC, whose interval, position and histograms
 * carry over from one value to the next, so values must be read exactly in stream order.
 * readMeshes pairs base meshes with the declarations that come before them, and describe needs its
 * result before it walks the blocks.
 */
#include "u3dTestReader.h"

#include <zlib.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace u3dread {
namespace {

constexpr uint32_t headerType = 0x00443355;
constexpr uint32_t chainType = 0xFFFFFF14;
// The four node types are consecutive, and the code relies on it: readNode tests them as a range
// and describeBlock indexes its kind names with type - groupNode.
constexpr uint32_t groupNode = 0xFFFFFF21, modelNode = 0xFFFFFF22, lightNode = 0xFFFFFF23,
                   viewNode = 0xFFFFFF24;
constexpr uint32_t clodMeshDeclaration = 0xFFFFFF31, clodBaseMesh = 0xFFFFFF3B;
constexpr uint32_t clodModifier = 0xFFFFFF46, lightResource = 0xFFFFFF51, viewResource = 0xFFFFFF52,
                   materialResource = 0xFFFFFF54;
constexpr uint32_t shadingModifier = 0xFFFFFF45, litTextureShader = 0xFFFFFF53,
                   textureDeclaration = 0xFFFFFF55, textureContinuation = 0xFFFFFF5C;
// The first top-level block of one of these types ends the declaration part that readFile
// measures.
constexpr uint32_t continuations[] = {0xFFFFFF3B, 0xFFFFFF3C, 0xFFFFFF3E, 0xFFFFFF3F, 0xFFFFFF5C};

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Being noreturn, it lets callers use a failed check as a guard and carry on below without an else
// or a dummy return value.
[[noreturn]] void refuse(const std::string& what) { throw damageC(what); }

// Little-endian plain values from a span of bytes; reading past its end is damage.
class cursorC {
 public:
  // The cursor only points at the bytes, so their owner must outlive it. The text in where opens
  // its error messages.
  cursorC(const uint8_t* data, size_t size, std::string where)
      : data_(data), size_(size), where_(std::move(where)) {}
  size_t at() const { return at_; }
  // Cannot wrap below zero, because at_ only moves forward after need has confirmed the bytes are
  // there.
  size_t left() const { return size_ - at_; }
  const uint8_t* here() const { return data_ + at_; }

  uint64_t unsignedOf(size_t bytes) {
    need(bytes);
    uint64_t value = 0;
    // The first byte is the lowest: the bytes 34 12 give 0x1234. Eight bytes is the most the
    // result can hold.
    for (size_t n = 0; n < bytes; ++n) value |= uint64_t{data_[at_ + n]} << (8 * n);
    at_ += bytes;
    return value;
  }
  uint8_t u8() { return static_cast<uint8_t>(unsignedOf(1)); }
  uint16_t u16() { return static_cast<uint16_t>(unsignedOf(2)); }
  uint32_t u32() { return static_cast<uint32_t>(unsignedOf(4)); }
  uint64_t u64() { return unsignedOf(8); }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  float f32() {
    const uint32_t bits = u32();
    float value;
    // Copies the bit pattern; a cast would convert the integer's numeric value instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  double f64() {
    const uint64_t bits = u64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A string is a 16-bit byte count followed by that many bytes, with no terminator. A count of 0
  // gives an empty string.
  std::string string() {
    const uint16_t length = u16();
    need(length);
    std::string text(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return text;
  }
  std::vector<uint8_t> bytes(size_t count) {
    need(count);
    std::vector<uint8_t> out(data_ + at_, data_ + at_ + count);
    at_ += count;
    return out;
  }
  // Zero bytes up to the next multiple of 4 of the position.
  void zeroPadding(const std::string& what) {
    // The position counts from the start of this cursor's span, not of the file. The two agree
    // only when the span itself starts on a multiple of 4, which readBlocks checks for its blocks.
    while (at_ % 4 != 0) {
      need(1);
      if (data_[at_] != 0)
        refuse(where_ + ": " + what + " padding byte at " + std::to_string(at_) + " is not 0");
      ++at_;
    }
  }
  // Called after the last field of a layout, so that a block longer than its fields is refused as
  // well as one that is too short.
  void end(const std::string& what) {
    if (left() != 0) refuse(where_ + ": " + std::to_string(left()) + " bytes of " + what + " are left over");
  }
  const std::string& where() const { return where_; }

 private:
  void need(size_t count) const {
    // Compares with what is left rather than adding count to at_, so a huge count from the file
    // cannot overflow the sum and pass.
    if (left() < count) {
      refuse(where_ + ": " + std::to_string(count) + " bytes wanted at " + std::to_string(at_) + ", " +
             std::to_string(left()) + " left");
    }
  }

  const uint8_t* data_;
  size_t size_;
  std::string where_;
  size_t at_ = 0;
};

// The blocks that fill the bytes exactly; offsets counted from base.
std::vector<blockT> readBlocks(const uint8_t* bytes, size_t size, size_t base, const std::string& inside) {
  // No bytes at all give an empty list and no error; callers that need a block check for it
  // themselves.
  std::vector<blockT> blocks;
  cursorC in(bytes, size, inside);
  while (in.left() > 0) {
    blockT block;
    block.offset = base + in.at();
    const std::string where =
        inside + " block " + std::to_string(blocks.size()) + " at " + std::to_string(block.offset);
    // The padding below keeps later blocks aligned, so this holds for the whole list once base is
    // a multiple of 4.
    if (block.offset % 4 != 0) refuse(where + ": not 4-aligned");
    // Three 32-bit fields make the 12 bytes: type, data size and meta-data size. Neither size
    // includes the header or the padding.
    if (in.left() < 12) refuse(where + ": its header runs past " + inside);
    block.type = in.u32();
    const uint32_t dataSize = in.u32();
    const uint32_t metaSize = in.u32();
    // in.bytes would refuse this too, but here the message can name the block's type and the size
    // it claims.
    if (dataSize > in.left())
      refuse(where + " (" + hex(block.type) + "): data size " + std::to_string(dataSize) + " runs past " +
             inside);
    block.data = in.bytes(dataSize);
    // Padding is required after the last block too: data of 5 bytes must be followed by 3 zero
    // bytes, even at the end of the span.
    in.zeroPadding("data");
    if (metaSize > in.left())
      refuse(where + " (" + hex(block.type) + "): meta-data size " + std::to_string(metaSize) +
             " runs past " + inside);
    block.meta = in.bytes(metaSize);
    in.zeroPadding("meta data");
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::string blockName(const blockT& block) { return hex(block.type) + " at " + std::to_string(block.offset); }

// Checks the type before a reader interprets the data. The cursor points into block.data, so the
// block must stay alive and unchanged while it is used.
cursorC dataOf(const blockT& block, uint32_t type) {
  if (block.type != type) refuse("block " + blockName(block) + " is no " + hex(type));
  return cursorC(block.data.data(), block.data.size(), "block " + blockName(block));
}

matrixT matrix(cursorC& in) {
  matrixT m;
  for (float& value : m) value = in.f32();
  return m;
}

// to_chars without a precision writes the shortest text that reads back as the same float and
// ignores the locale, so the output is stable for comparison. It adds no terminator, hence the end
// pointer.
std::string floatText(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

template <class Range>
std::string floats(const Range& values) {
  std::string text;
  // The separator goes in front of each value but the first, so an empty range gives an empty
  // string and there is no trailing space.
  for (float value : values) text += (text.empty() ? "" : " ") + floatText(value);
  return text;
}

using meshesT = std::map<std::string, meshT>;

// Declared ahead because describeChain and describeBlock call each other: a chain holds blocks,
// and a block may be a chain.
void describeBlock(std::string& out, const blockT& block, const std::string& indent, const meshesT& meshes);

template <class Range>
std::string numbers(const Range& values) {
  std::string text;
  for (uint32_t value : values) text += (text.empty() ? "" : " ") + std::to_string(value);
  return text;
}

void describeDeclaration(std::string& out, const clodMeshDeclarationT& d, const std::string& indent) {
  out += indent + "clod mesh \"" + d.name + "\" index " + std::to_string(d.chainIndex) + " attributes " +
         std::to_string(d.attributes) + " faces " + std::to_string(d.faces) + " positions " +
         std::to_string(d.positions) + " normals " + std::to_string(d.normals) + " diffuse " +
         std::to_string(d.diffuseColors) + " specular " + std::to_string(d.specularColors) + " texcoords " +
         std::to_string(d.texCoords) + " shadings " + std::to_string(d.shadings.size()) + "\n";
  for (const shadingDescriptionT& shading : d.shadings) {
    // A shading's layer count is the length of its dimension list; the word dimensions is left out
    // when there are no layers.
    out += indent + "  shading attributes " + std::to_string(shading.attributes) + " layers " +
           std::to_string(shading.texCoordDimensions.size()) +
           (shading.texCoordDimensions.empty() ? "" : " dimensions " + numbers(shading.texCoordDimensions)) +
           " original " + std::to_string(shading.originalShadingId) + "\n";
  }
  out += indent + "  resolution " + std::to_string(d.minimumResolution) + " " +
         std::to_string(d.maximumResolution) + " quality " + std::to_string(d.positionQuality) + " " +
         std::to_string(d.normalQuality) + " " + std::to_string(d.texCoordQuality) + " inverse " +
         floats(std::array{d.positionInverse, d.normalInverse, d.texCoordInverse, d.diffuseInverse,
                           d.specularInverse}) +
         " normal " + floats(std::array{d.normalCrease, d.normalUpdate, d.normalTolerance}) + " bones " +
         std::to_string(d.bones) + "\n";
}

void describeBaseMesh(std::string& out, const baseMeshT& m, const std::string& indent) {
  out += indent + "base mesh \"" + m.name + "\" index " + std::to_string(m.chainIndex) + " faces " +
         std::to_string(m.faceCount) + " positions " + std::to_string(m.positionCount) + " normals " +
         std::to_string(m.normalCount) + " diffuse " + std::to_string(m.diffuseCount) + " specular " +
         std::to_string(m.specularCount) + " texcoords " + std::to_string(m.texCoordCount) + "\n";
  for (const auto& p : m.positions) out += indent + "  position " + floats(p) + "\n";
  for (const auto& n : m.normals) out += indent + "  normal " + floats(n) + "\n";
  for (const auto& t : m.texCoords) out += indent + "  texcoord " + floats(t) + "\n";
  for (const baseFaceT& f : m.faces) {
    out += indent + "  face shading " + std::to_string(f.shading) + " positions " + numbers(f.positions) +
           " normals " + numbers(f.normals);
    // One group of three indices per texture layer, so a face whose shading has no layers prints
    // none.
    for (const auto& layer : f.texCoords) out += " texcoords " + numbers(layer);
    out += "\n";
  }
}

void describeChain(std::string& out, const chainT& chain, const std::string& indent, const meshesT& meshes) {
  out += indent + "chain \"" + chain.name + "\" type " + std::to_string(chain.type) + " attributes " +
         std::to_string(chain.attributes);
  // The bounds are empty when neither bounds attribute is set. Otherwise 4, 6 or 10 numbers
  // follow, as readChain collected them.
  if (!chain.bounds.empty()) out += " bounds " + floats(chain.bounds);
  out += " blocks " + std::to_string(chain.blocks.size()) + "\n";
  // Inner blocks go through the same switch two spaces deeper, so the indentation shows the
  // nesting.
  for (const blockT& inner : chain.blocks) describeBlock(out, inner, indent + "  ", meshes);
}

// Decodes the block again with its own reader and appends its lines to out. Damage inside a block
// therefore shows up here as an exception, not as a line of text.
void describeBlock(std::string& out, const blockT& block, const std::string& indent, const meshesT& meshes) {
  switch (block.type) {
    case chainType:
      describeChain(out, readChain(block), indent, meshes);
      return;
    case clodMeshDeclaration:
      describeDeclaration(out, readClodMeshDeclaration(block), indent);
      return;
    case clodBaseMesh: {
      // A base mesh cannot be decoded from its block alone, since the declaration says how its
      // faces are laid out. Only the name is read here, to look up the mesh that readMeshes has
      // already decoded.
      cursorC in(block.data.data(), block.data.size(), "block " + blockName(block));
      describeBaseMesh(out, *meshes.at(in.string()).base, indent);
      return;
    }
    case groupNode:
    case modelNode:
    case lightNode:
    case viewNode: {
      const nodeT node = readNode(block);
      const char* kinds[] = {"group", "model", "light", "view"};
      // The difference of the types is the index: 0xFFFFFF23 - 0xFFFFFF21 = 2 gives light.
      out += indent + kinds[node.type - groupNode] + " node \"" + node.name + "\"";
      if (node.type != groupNode) out += " resource \"" + node.resource + "\"";
      if (node.type == modelNode) out += " visibility " + std::to_string(node.visibility);
      if (node.type == viewNode) {
        out += " attributes " + std::to_string(node.viewAttributes) + " clip " + floatText(node.nearClip) +
               " " + floatText(node.farClip) + " projection " + floats(node.projection) + " viewport " +
               floats(node.viewport) + " backdrops " + std::to_string(node.backdrops) + " overlays " +
               std::to_string(node.overlays);
      }
      out += "\n";
      for (const parentT& parent : node.parents)
        out += indent + "  parent \"" + parent.name + "\" matrix " + floats(parent.matrix) + "\n";
      return;
    }
    case clodModifier: {
      const clodModifierT clod = readClodModifier(block);
      out += indent + "clod modifier \"" + clod.name + "\" index " + std::to_string(clod.chainIndex) +
             " attributes " + std::to_string(clod.attributes) + " bias " + floatText(clod.bias) + " level " +
             floatText(clod.level) + "\n";
      return;
    }
    case materialResource: {
      const materialT m = readMaterial(block);
      out += indent + "material \"" + m.name + "\" attributes " + hex(m.attributes) + " ambient " +
             floats(m.ambient) + " diffuse " + floats(m.diffuse) + " specular " + floats(m.specular) +
             " emissive " + floats(m.emissive) + " reflectivity " + floatText(m.reflectivity) + " opacity " +
             floatText(m.opacity) + "\n";
      return;
    }
    case lightResource: {
      const lightT l = readLight(block);
      out += indent + "light \"" + l.name + "\" attributes " + std::to_string(l.attributes) + " type " +
             std::to_string(l.type) + " color " + floats(l.color) + " attenuation " + floats(l.attenuation) +
             " spot angle " + floatText(l.spotAngle) + " intensity " + floatText(l.intensity) + "\n";
      return;
    }
    case viewResource: {
      const viewResourceT v = readViewResource(block);
      out += indent + "view resource \"" + v.name + "\" passes " + std::to_string(v.passes.size()) + "\n";
      for (const viewPassT& pass : v.passes) {
        out += indent + "  pass root \"" + pass.root + "\" render " + std::to_string(pass.renderAttributes) +
               " fog " + std::to_string(pass.fogMode) + " color " + floats(pass.fogColor) + " near " +
               floatText(pass.fogNear) + " far " + floatText(pass.fogFar) + "\n";
      }
      return;
    }
    case shadingModifier: {
      const shadingModifierT m = readShadingModifier(block);
      out += indent + "shading modifier \"" + m.name + "\" index " + std::to_string(m.chainIndex) +
             " attributes " + std::to_string(m.attributes) + " lists " +
             std::to_string(m.shaderLists.size()) + "\n";
      for (const std::vector<std::string>& list : m.shaderLists) {
        out += indent + "  list";
        for (const std::string& shader : list) out += " \"" + shader + "\"";
        out += "\n";
      }
      return;
    }
    case litTextureShader: {
      const litTextureShaderT t = readLitTextureShader(block);
      out += indent + "shader \"" + t.name + "\" attributes " + std::to_string(t.attributes) + " alpha " +
             floatText(t.alphaReference) + " " + hex(t.alphaFunction) + " blend " + hex(t.colorBlend) +
             " passes " + std::to_string(t.renderPassFlags) + " channels " + hex(t.channels) +
             " alpha channels " + hex(t.alphaTextureChannels) + " material \"" + t.material + "\"\n";
      for (const textureLayerT& layer : t.layers) {
        out += indent + "  texture \"" + layer.texture + "\" intensity " + floatText(layer.intensity) +
               " blend " + std::to_string(layer.blendFunction) + " source " +
               std::to_string(layer.blendSource) + " constant " + floatText(layer.blendConstant) + " mode " +
               std::to_string(layer.mode) + " transform " + floats(layer.textureTransform) + " wrap " +
               floats(layer.wrapTransform) + " repeat " + std::to_string(layer.repeat) + "\n";
      }
      return;
    }
    case textureDeclaration: {
      const textureDeclarationT t = readTextureDeclaration(block);
      out += indent + "texture \"" + t.name + "\" " + std::to_string(t.width) + " x " +
             std::to_string(t.height) + " type " + hex(t.imageType) + " images " +
             std::to_string(t.images.size()) + "\n";
      for (const textureImageFormatT& image : t.images) {
        out += indent + "  image compression " + std::to_string(image.compression) + " channels " +
               hex(image.channels) + " attributes " + std::to_string(image.attributes) + " bytes " +
               std::to_string(image.byteCount) + "\n";
      }
      return;
    }
    case textureContinuation: {
      const textureContinuationT t = readTextureContinuation(block);
      // The image bytes must be a complete PNG of the kind readPng accepts; other content ends the
      // description with an exception.
      const pngT png = readPng(t.bytes);
      out += indent + "texture image \"" + t.name + "\" index " + std::to_string(t.imageIndex) + " png " +
             std::to_string(png.width) + " x " + std::to_string(png.height) + " depth " +
             std::to_string(png.bitDepth) + " type " + std::to_string(png.colorType) + " first pixel " +
             std::to_string(png.firstPixel[0]) + " " + std::to_string(png.firstPixel[1]) + " " +
             std::to_string(png.firstPixel[2]) + "\n";
      return;
    }
    default:
      // A type without a reader is still listed by its sizes, so unknown blocks show up in the
      // text and are not treated as damage.
      out += indent + "block " + hex(block.type) + " data " + std::to_string(block.data.size()) + " meta " +
             std::to_string(block.meta.size()) + "\n";
  }
}

}  // namespace

fileT readFile(const std::vector<uint8_t>& bytes) {
  fileT file;
  file.size = bytes.size();
  // Splits the whole file before looking at the header, so a damaged block anywhere is reported
  // ahead of a wrong header field.
  std::vector<blockT> blocks = readBlocks(bytes.data(), bytes.size(), 0, "file");
  if (blocks.empty() || blocks.front().type != headerType)
    refuse("the file does not begin with a file header block");
  const blockT& header = blocks.front();
  file.headerDataSize = header.data.size();
  cursorC in(header.data.data(), header.data.size(), "file header");
  file.header.major = in.i16();
  file.header.minor = in.i16();
  file.header.profile = in.u32();
  file.header.declarationSize = in.u32();
  file.header.fileSize = in.u64();
  file.header.encoding = in.u32();
  // The fixed fields take 2 + 2 + 4 + 4 + 8 + 4 = 24 bytes. Profile bit 0x8 adds an 8-byte double
  // for the units, which makes 32.
  const size_t expected = (file.header.profile & 0x8) ? 32 : 24;
  if (header.data.size() != expected) {
    refuse("file header: data size " + std::to_string(header.data.size()) + ", its profile wants " +
           std::to_string(expected));
  }
  // Stays unset without the profile bit, and describe then leaves the units out.
  if (file.header.profile & 0x8) file.header.units = in.f64();
  in.end("the file header");
  // The header must state the real length, so a file cut off at a block boundary or with blocks
  // appended is refused even though its blocks parse.
  if (file.header.fileSize != bytes.size()) {
    refuse("file header: file size " + std::to_string(file.header.fileSize) + ", the file has " +
           std::to_string(bytes.size()) + " bytes");
  }
  // Starts at the whole file and drops to the lowest offset of a continuation block, so a file
  // without one counts entirely as declarations. The size stated in the header is kept as read and
  // not compared here.
  file.declarationBytes = bytes.size();
  for (const blockT& block : blocks) {
    for (uint32_t type : continuations) {
      if (block.type == type && block.offset < file.declarationBytes) file.declarationBytes = block.offset;
    }
  }
  // The header block stays behind: its content is already in file.header, and file.blocks starts
  // with the block after it.
  file.blocks.assign(std::make_move_iterator(blocks.begin() + 1), std::make_move_iterator(blocks.end()));
  return file;
}

fileT readFile(const std::string& path) {
  // Binary mode keeps the platform from translating line ends, which would change the bytes and
  // the length checked against the header.
  std::ifstream in(path, std::ios::binary);
  if (!in) refuse("cannot open " + path);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return readFile(bytes);
}

chainT readChain(const blockT& block) {
  cursorC in = dataOf(block, chainType);
  chainT chain;
  chain.name = in.string();
  chain.type = in.u32();
  chain.attributes = in.u32();
  // Chain types 0 to 2 are accepted. Unknown types and attribute bits are refused before the
  // bounds, because the attributes decide how many floats follow.
  if (chain.type > 2) refuse(in.where() + ": chain type " + std::to_string(chain.type));
  if (chain.attributes & ~3u) refuse(in.where() + ": chain attributes " + hex(chain.attributes));
  // Bit 1 brings four floats and bit 2 six more, in one list. With both set it holds ten, the four
  // first.
  if (chain.attributes & 1)
    for (int n = 0; n < 4; ++n) chain.bounds.push_back(in.f32());
  if (chain.attributes & 2)
    for (int n = 0; n < 6; ++n) chain.bounds.push_back(in.f32());
  // Counted from the start of the block's data. A 4-letter name without bounds ends at 2 + 4 + 4 +
  // 4 = 14, so two zero bytes follow and the count is at 16.
  in.zeroPadding("chain alignment");
  const uint32_t count = in.u32();
  // Inner offsets are counted in the file: the block's data starts 12 bytes after its header.
  chain.blocks =
      readBlocks(in.here(), in.left(), block.offset + 12 + in.at(), "chain \"" + chain.name + "\"");
  // The inner blocks are read until the data ends, not until the count is reached, so the stored
  // count is an independent check.
  if (chain.blocks.size() != count) {
    refuse(in.where() + ": the chain counts " + std::to_string(count) + " blocks and holds " +
           std::to_string(chain.blocks.size()));
  }
  // Inner blocks must begin with a string equal to the chain's name. That includes an inner chain,
  // whose own name is the one compared.
  for (const blockT& inner : chain.blocks) {
    cursorC name(inner.data.data(), inner.data.size(), "block " + blockName(inner));
    if (name.string() != chain.name) refuse("block " + blockName(inner) + " does not carry its chain's name");
  }
  return chain;
}

nodeT readNode(const blockT& block) {
  // Four types share this reader, so the range is checked here; dataOf below is given the block's
  // own type and cannot fail on it.
  if (block.type < groupNode || block.type > viewNode) refuse("block " + blockName(block) + " is no node");
  cursorC in = dataOf(block, block.type);
  nodeT node;
  node.type = block.type;
  node.name = in.string();
  const uint32_t parents = in.u32();
  // A false count is caught by the cursor, since each parent takes bytes: its name, then its
  // matrix.
  for (uint32_t n = 0; n < parents; ++n) {
    parentT parent;
    parent.name = in.string();
    parent.matrix = matrix(in);
    node.parents.push_back(std::move(parent));
  }
  // The tail depends on the type: a group ends after its parents, the others name a resource, and
  // models and views have further fields after that.
  if (block.type != groupNode) node.resource = in.string();
  if (block.type == modelNode) node.visibility = in.u32();
  if (block.type == viewNode) {
    node.viewAttributes = in.u32();
    node.nearClip = in.f32();
    node.farClip = in.f32();
    // Attribute bits 0x2, 0x4 and 0x8 choose the projection. 0 and 0x2 store one float, the other
    // combinations three: attributes 0x5 leave 0x4, so three are read.
    const uint32_t projection = node.viewAttributes & 0xE;
    const int values = projection == 0 || projection == 0x2 ? 1 : 3;
    for (int n = 0; n < values; ++n) node.projection.push_back(in.f32());
    for (float& value : node.viewport) value = in.f32();
    node.backdrops = in.u32();
    node.overlays = in.u32();
    // Their entries would follow here. Refusing by name gives a clearer message than the left-over
    // bytes in.end would report.
    if (node.backdrops || node.overlays) refuse(in.where() + ": backdrops and overlays are not read here");
  }
  in.end("the node");
  return node;
}

clodModifierT readClodModifier(const blockT& block) {
  cursorC in = dataOf(block, clodModifier);
  clodModifierT clod;
  clod.name = in.string();
  clod.chainIndex = in.u32();
  clod.attributes = in.u32();
  clod.bias = in.f32();
  clod.level = in.f32();
  in.end("the CLOD modifier");
  return clod;
}

materialT readMaterial(const blockT& block) {
  cursorC in = dataOf(block, materialResource);
  materialT m;
  m.name = in.string();
  m.attributes = in.u32();
  // The pointers set the order in which the colours lie in the file; reordering them would swap
  // the colours without any error.
  for (auto* color : {&m.ambient, &m.diffuse, &m.specular, &m.emissive})
    for (float& value : *color) value = in.f32();
  m.reflectivity = in.f32();
  m.opacity = in.f32();
  in.end("the material");
  return m;
}

lightT readLight(const blockT& block) {
  cursorC in = dataOf(block, lightResource);
  lightT l;
  l.name = in.string();
  l.attributes = in.u32();
  l.type = in.u8();
  for (float& value : l.color) value = in.f32();
  for (float& value : l.attenuation) value = in.f32();
  l.spotAngle = in.f32();
  l.intensity = in.f32();
  in.end("the light");
  return l;
}

viewResourceT readViewResource(const blockT& block) {
  cursorC in = dataOf(block, viewResource);
  viewResourceT v;
  v.name = in.string();
  const uint32_t passes = in.u32();
  for (uint32_t n = 0; n < passes; ++n) {
    viewPassT pass;
    pass.root = in.string();
    pass.renderAttributes = in.u32();
    pass.fogMode = in.u32();
    for (float& value : pass.fogColor) value = in.f32();
    pass.fogNear = in.f32();
    pass.fogFar = in.f32();
    v.passes.push_back(std::move(pass));
  }
  in.end("the view resource");
  return v;
}

shadingModifierT readShadingModifier(const blockT& block) {
  cursorC in = dataOf(block, shadingModifier);
  shadingModifierT m;
  m.name = in.string();
  m.chainIndex = in.u32();
  m.attributes = in.u32();
  // Two levels of counts: the number of lists, then in front of each list its number of shader
  // names. An empty list is kept, so positions in shaderLists match the file.
  const uint32_t lists = in.u32();
  for (uint32_t n = 0; n < lists; ++n) {
    const uint32_t shaders = in.u32();
    std::vector<std::string> list;
    for (uint32_t k = 0; k < shaders; ++k) list.push_back(in.string());
    m.shaderLists.push_back(std::move(list));
  }
  in.end("the shading modifier");
  return m;
}

litTextureShaderT readLitTextureShader(const blockT& block) {
  cursorC in = dataOf(block, litTextureShader);
  litTextureShaderT t;
  t.name = in.string();
  t.attributes = in.u32();
  t.alphaReference = in.f32();
  t.alphaFunction = in.u32();
  t.colorBlend = in.u32();
  t.renderPassFlags = in.u32();
  t.channels = in.u32();
  t.alphaTextureChannels = in.u32();
  t.material = in.string();
  // One layer record is stored per channel bit set, lowest first, with nothing for the unset ones.
  // Channels 0x5 give two layers: layers[1] belongs to channel 2, not 1.
  for (unsigned bit = 0; bit < 8; ++bit) {
    if (!(t.channels & (1u << bit))) continue;
    textureLayerT layer;
    layer.texture = in.string();
    layer.intensity = in.f32();
    layer.blendFunction = in.u8();
    layer.blendSource = in.u8();
    layer.blendConstant = in.f32();
    layer.mode = in.u8();
    layer.textureTransform = matrix(in);
    layer.wrapTransform = matrix(in);
    layer.repeat = in.u8();
    t.layers.push_back(std::move(layer));
  }
  in.end("the lit texture shader");
  return t;
}

textureDeclarationT readTextureDeclaration(const blockT& block) {
  cursorC in = dataOf(block, textureDeclaration);
  textureDeclarationT t;
  t.name = in.string();
  // Height comes before width in the file, the reverse of how describe prints them.
  t.height = in.u32();
  t.width = in.u32();
  t.imageType = in.u8();
  const uint32_t images = in.u32();
  for (uint32_t n = 0; n < images; ++n) {
    textureImageFormatT image;
    image.compression = in.u8();
    image.channels = in.u8();
    image.attributes = in.u16();
    // Refused before the next field, so that field is only ever taken as the byte count of an
    // image held in this file.
    if (image.attributes & 0x1) refuse(in.where() + ": image " + std::to_string(n) + " is external");
    image.byteCount = in.u32();
    t.images.push_back(image);
  }
  in.end("the texture declaration");
  return t;
}

textureContinuationT readTextureContinuation(const blockT& block) {
  cursorC in = dataOf(block, textureContinuation);
  textureContinuationT t;
  t.name = in.string();
  t.imageIndex = in.u32();
  // The image data has no length of its own: it is the rest of the block. The padding is not part
  // of it, since readBlocks cut the data at its stated size.
  t.bytes = in.bytes(in.left());
  return t;
}

// Walks the chunks, checks their CRCs, joins the image data and inflates just enough of it for the
// first pixel. A correct first pixel shows that the data belongs to the expected image without
// decoding the rest.
pngT readPng(const std::vector<uint8_t>& bytes) {
  static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || !std::equal(std::begin(signature), std::end(signature), bytes.begin()))
    refuse("PNG: no signature");
  // PNG integers have their high byte first, unlike the rest of the file. There is no range check
  // here; callers must know that four bytes lie at the position.
  const auto bigEndian = [&](size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
  };
  pngT png;
  std::vector<uint8_t> packed;
  bool header = false, ended = false;
  uint8_t interlace = 0;
  for (size_t at = 8; at < bytes.size() && !ended;) {
    // A chunk has 12 bytes besides its data: length, type and CRC of 4 each. This check also keeps
    // the subtraction in the next one from wrapping.
    if (bytes.size() - at < 12) refuse("PNG: a chunk header runs past the file at " + std::to_string(at));
    const uint32_t length = bigEndian(at);
    if (length > bytes.size() - at - 12) refuse("PNG: a chunk runs past the file at " + std::to_string(at));
    const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    const uint8_t* data = &bytes[at + 8];
    // The CRC covers the type and the data but not the length, hence 4 + length bytes from at + 4.
    // It is stored right after the data.
    if (crc32(0, &bytes[at + 4], 4 + length) != bigEndian(at + 8 + length))
      refuse("PNG: the CRC of chunk " + type + " is wrong");
    // The header must come first. After it, chunk types not handled below are skipped once their
    // CRC has been checked.
    if (!header && type != "IHDR") refuse("PNG: the first chunk is " + type);
    if (type == "IHDR") {
      if (length != 13) refuse("PNG: IHDR of " + std::to_string(length) + " bytes");
      png.width = bigEndian(at + 8);
      png.height = bigEndian(at + 12);
      png.bitDepth = data[8];
      png.colorType = data[9];
      interlace = data[12];
      header = true;
    } else if (type == "IDAT") {
      // The IDAT chunks form one zlib stream that may be split at any byte, so they are joined
      // before inflating.
      packed.insert(packed.end(), data, data + length);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
  }
  // The loop also stops when the bytes run out, so a PNG cut off between two chunks is found only
  // here.
  if (!ended) refuse("PNG: no IEND");
  if (png.bitDepth != 8 || png.colorType != 2 || interlace != 0 || png.width == 0 || png.height == 0)
    refuse("PNG: not an 8-bit RGB image without interlace");
  // The first row: its filter byte and the first pixel. Whatever the filter, the first pixel of
  // the first row has no left or upper neighbour: its bytes are the pixel's.
  std::vector<uint8_t> row(1 + 3);
  // Zeroing the struct leaves the allocator fields null, which makes zlib use its default ones.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) refuse("PNG: cannot inflate");
  stream.next_in = packed.data();
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = row.data();
  stream.avail_out = static_cast<uInt>(row.size());
  // With room for only four bytes, inflate returns Z_OK with input left over, or Z_STREAM_END if
  // the stream ends there. The image data beyond that is not checked.
  const int status = inflate(&stream, Z_SYNC_FLUSH);
  const bool filled = stream.avail_out == 0;
  // Released before the checks below can throw, so a refusal does not leak zlib's state.
  inflateEnd(&stream);
  if ((status != Z_OK && status != Z_STREAM_END) || !filled) refuse("PNG: the image data does not inflate");
  // Filter types run from 0 to 4; a larger value means the inflated bytes are not image rows.
  if (row[0] > 4) refuse("PNG: filter " + std::to_string(row[0]));
  std::copy(row.begin() + 1, row.end(), png.firstPixel.begin());
  return png;
}

// ---- bit decoder ----

bitDecoderC::bitDecoderC(const std::vector<uint8_t>& data, std::string where, bool compression)
    : data_(data), where_(std::move(where)), compression_(compression) {}

// Bits are numbered from the lowest of each byte. Past the end they read as 0, because decode
// looks 16 bits ahead and may overshoot near the end; take refuses once consumed bits go beyond
// the data.
unsigned bitDecoderC::bit(size_t index) const {
  return index / 8 < data_.size() ? (data_[index / 8] >> (index % 8)) & 1u : 0u;
}

namespace {

// Contexts 1 to 0x3FF are dynamic. Above 0x400 a context is static and its range is context -
// 0x400, at most 0x3FFE. take leaves an interval wider than 0x4000, so even the largest range
// keeps at least one code per value.
constexpr uint32_t lastDynamic = 0x3FF, staticBase = 0x400, lastStatic = 0x43FE;
// Symbols from 0xFFFF up are not counted, which bounds the histogram's length. Halving at 0x1FFF
// keeps a histogram's total well below the narrowest interval.
constexpr uint32_t neverCounted = 0xFFFF, halving = 0x1FFF;

// decode puts the first bit of the stream at the top, but the bytes are stored lowest bit first,
// so the result has to be mirrored: 0x01 becomes 0x80.
uint8_t reversedByte(uint32_t value) {
  uint8_t out = 0;
  for (int n = 0; n < 8; ++n) out = static_cast<uint8_t>(out | (((value >> n) & 1u) << (7 - n)));
  return out;
}

void countSymbol(std::vector<uint32_t>& counts, uint32_t symbol) {
  if (symbol >= neverCounted) return;
  uint64_t total = 0;
  for (uint32_t c : counts) total += c;
  // Halved before the new symbol is added, so recent values weigh more. A count of 1 drops to 0
  // and its symbol must be escaped again; the extra 1 on counts[0] keeps the escape itself
  // decodable.
  if (total >= halving) {
    for (uint32_t& c : counts) c /= 2;
    counts[0] += 1;
  }
  // The gap is filled with zeros. A symbol with count 0 has no share of the interval, so the
  // search in compressed steps over it.
  if (symbol >= counts.size()) counts.resize(symbol + 1, 0);
  ++counts[symbol];
}

}  // namespace

// Narrows the interval to the share from cumulative to cumulative + frequency out of total, then
// moves past the bits this settles. From 0..0xFFFF, take(0x41, 1, 256) gives 0x4100..0x41FF; eight
// equal top bits shift out, the interval is full again and the position moves on by 8.
void bitDecoderC::take(uint32_t cumulative, uint32_t frequency, uint32_t total) {
  const uint64_t width = uint64_t{high_} - low_ + 1;
  // high_ comes first because both lines need the old low_.
  high_ = static_cast<uint32_t>(low_ + width * (cumulative + frequency) / total - 1);
  low_ = static_cast<uint32_t>(low_ + width * cumulative / total);
  size_t shifted = 0;
  // Equal top bits are settled: they are shifted out, with 0 filling low_ and 1 filling high_.
  while ((low_ & 0x8000) == (high_ & 0x8000)) {
    low_ = (low_ << 1) & 0xFFFF;
    high_ = ((high_ << 1) & 0xFFFF) | 1;
    ++shifted;
  }
  // The first settled bit also decides the pending ones, so the position moves past them together.
  if (shifted > 0) {
    shifted += pending_;
    pending_ = 0;
  }
  // Here low_ begins with 01 and high_ with 10: close together but on either side of the middle,
  // so no bit is settled. The second bit is dropped and counted as pending: 0x4000..0xBFFF becomes
  // 0..0xFFFF with one pending bit.
  while ((low_ & 0x4000) && !(high_ & 0x4000)) {
    low_ = (low_ << 1) & 0x7FFF;
    high_ = ((high_ << 1) & 0x7FFF) | 0x8001;
    ++pending_;
  }
  position_ += shifted;
  if (position_ > data_.size() * 8) refuse(where_ + ": a value runs past the data");
}

// The cumulative count the code at the position points at, for the total.
uint32_t bitDecoderC::decode(uint32_t total) {
  uint32_t code = bit(position_) << 15;
  // The pending bits sit right after the first bit and were dropped from the interval by take, so
  // they are skipped here as well.
  for (unsigned k = 1; k < 16; ++k) code |= bit(position_ + pending_ + k) << (15 - k);
  if (code < low_ || code > high_) refuse(where_ + ": a code outside the interval");
  const uint64_t width = uint64_t{high_} - low_ + 1;
  // The inverse of the split in take. With the full interval and total 256, code 0x4180 gives (256
  // * 0x4181 - 1) / 0x10000 = 0x41.
  return static_cast<uint32_t>((uint64_t{total} * (code - low_ + 1) - 1) / width);
}

uint8_t bitDecoderC::u8() {
  // A plain byte is one of 256 equally likely symbols. While the interval is full this consumes
  // exactly 8 bits, so values ahead of the first compressed one are ordinary little-endian bytes.
  const uint32_t target = decode(256);
  take(target, 1, 256);
  return reversedByte(target);
}

uint16_t bitDecoderC::u16() {
  // Read in a statement of its own, because the operands of | have no fixed order and the low byte
  // must leave the stream first.
  const uint16_t low = u8();
  return static_cast<uint16_t>(low | (u8() << 8));
}

uint32_t bitDecoderC::u32() {
  const uint32_t low = u16();
  return low | (uint32_t{u16()} << 16);
}

float bitDecoderC::f32() { return std::bit_cast<float>(u32()); }

std::string bitDecoderC::string() {
  const uint16_t length = u16();
  std::string text;
  for (uint16_t n = 0; n < length; ++n) text += static_cast<char>(u8());
  return text;
}

uint32_t bitDecoderC::plain(unsigned width) { return width == 8 ? u8() : width == 16 ? u16() : u32(); }

uint32_t bitDecoderC::compressed(uint32_t context, unsigned width) {
  // Plain values leave compressed_ unset, so end asks for no closing zero when nothing but plain
  // values was read.
  if (!compression_ || context == 0 || context > lastStatic) return plain(width);
  if (context == staticBase) refuse(where_ + ": context 0x400");
  compressed_ = true;
  // A static context has no histogram: each value below the range has the same share, and the
  // decoded count is the value itself.
  if (context > lastDynamic) {
    const uint32_t range = context - staticBase;
    const uint32_t value = decode(range);
    if (value >= range) refuse(where_ + ": a static value beyond its range");
    take(value, 1, range);
    return value;
  }
  // Symbol 0 is the escape for a value not in the histogram, and symbol k + 1 stands for the value
  // k. A new context holds only the escape, so its first value is stored plain.
  std::vector<uint32_t>& counts = histograms_[context];
  if (counts.empty()) counts.push_back(1);
  uint32_t total = 0;
  for (uint32_t c : counts) total += c;
  const uint32_t target = decode(total);
  // Adds up counts until the symbol whose share contains the target. With counts of 2 for the
  // escape and 1 for symbol 6, target 2 passes the escape and lands on 6, the value 5.
  uint32_t symbol = 0, cumulative = 0;
  while (symbol < counts.size() && cumulative + counts[symbol] <= target) cumulative += counts[symbol++];
  if (symbol >= counts.size()) refuse(where_ + ": a dynamic symbol beyond the counts");
  take(cumulative, counts[symbol], total);
  // The histogram must change exactly as on the writing side, so the order matters: the escape is
  // counted before its plain value is read, and the value after.
  countSymbol(counts, symbol);
  if (symbol > 0) return symbol - 1;
  const uint32_t value = plain(width);
  countSymbol(counts, value + 1);
  return value;
}

void bitDecoderC::end(const std::string& what) {
  // After compressed values a U32 0 closes the data; it is read only in that case, as it would
  // otherwise be taken from beyond the mesh.
  if (compressed_ && u32() != 0) refuse(where_ + ": " + what + " does not close with a U32 0");
  // The last byte may be partly used, so the position is rounded up: 33 bits need 5 bytes.
  if ((position_ + 7) / 8 != data_.size())
    refuse(where_ + ": " + std::to_string(data_.size() - (position_ + 7) / 8) + " bytes of " + what +
           " are left over");
}

// ---- CLOD meshes ----

clodMeshDeclarationT readClodMeshDeclaration(const blockT& block) {
  cursorC in = dataOf(block, clodMeshDeclaration);
  clodMeshDeclarationT d;
  d.name = in.string();
  d.chainIndex = in.u32();
  d.attributes = in.u32();
  // The list gives the order of the counts in the file, which the field names alone do not show.
  for (uint32_t* count :
       {&d.faces, &d.positions, &d.normals, &d.diffuseColors, &d.specularColors, &d.texCoords})
    *count = in.u32();
  const uint32_t shadings = in.u32();
  for (uint32_t n = 0; n < shadings; ++n) {
    shadingDescriptionT shading;
    shading.attributes = in.u32();
    const uint32_t layers = in.u32();
    // One dimension per texture layer. readBaseMesh uses the length of this list as the number of
    // texture indices per face corner.
    for (uint32_t layer = 0; layer < layers; ++layer) shading.texCoordDimensions.push_back(in.u32());
    shading.originalShadingId = in.u32();
    d.shadings.push_back(std::move(shading));
  }
  d.minimumResolution = in.u32();
  d.maximumResolution = in.u32();
  d.positionQuality = in.u32();
  d.normalQuality = in.u32();
  d.texCoordQuality = in.u32();
  for (float* value : {&d.positionInverse, &d.normalInverse, &d.texCoordInverse, &d.diffuseInverse,
                       &d.specularInverse, &d.normalCrease, &d.normalUpdate, &d.normalTolerance})
    *value = in.f32();
  d.bones = in.u32();
  in.end("the CLOD mesh declaration");
  return d;
}

// The declaration supplies what the block does not repeat: the layers of each shading and whether
// faces have normals. It must therefore be that of the same mesh.
baseMeshT readBaseMesh(const blockT& block, const clodMeshDeclarationT& declaration, uint32_t profile) {
  if (block.type != clodBaseMesh) refuse("block " + blockName(block) + " is no " + hex(clodBaseMesh));
  // Profile bit 0x4 switches compression off, and the indices are then plain values. The decoder
  // starts at the beginning of the block, so the name is read again.
  bitDecoderC in(block.data, "block " + blockName(block), !(profile & 0x4));
  baseMeshT m;
  m.name = in.string();
  m.chainIndex = in.u32();
  for (uint32_t* count :
       {&m.faceCount, &m.positionCount, &m.normalCount, &m.diffuseCount, &m.specularCount, &m.texCoordCount})
    *count = in.u32();
  // Nothing below reads colour arrays or colour indices, so going on would take their bits for
  // other values.
  if (m.diffuseCount || m.specularCount)
    refuse("block " + blockName(block) + ": vertex colours are not read here");
  // Works for positions, normals and texture coordinates alike, since the element type sets the
  // number of floats.
  const auto vectors = [&](auto& list, uint32_t count) {
    list.resize(count);
    for (auto& v : list)
      for (float& value : v) value = in.f32();
  };
  vectors(m.positions, m.positionCount);
  vectors(m.normals, m.normalCount);
  vectors(m.texCoords, m.texCoordCount);
  // A static context of the range, or plain for a range beyond the static contexts.
  const auto index = [&](uint32_t range, const char* what) {
    if (range == 0) refuse("block " + blockName(block) + ": a " + what + " index of an empty array");
    // With 8 positions the context is 0x408, static with range 8. A range above 0x3FFE has no
    // static context, and 0 selects a plain value.
    const uint32_t value = in.compressed(range <= lastStatic - staticBase ? staticBase + range : 0);
    // Needed above all for plain values, which can hold any number; a static one is below its
    // range already.
    if (value >= range) refuse("block " + blockName(block) + ": " + what + " index " + std::to_string(value));
    return value;
  };
  // Attribute bit 0x1 marks a mesh without normals, whose faces store no normal index.
  const bool normals = !(declaration.attributes & 0x1);
  for (uint32_t f = 0; f < m.faceCount; ++f) {
    baseFaceT face;
    // Context 1 is dynamic: shading ids tend to repeat from face to face, so the histogram makes
    // them short.
    face.shading = in.compressed(1);
    if (face.shading >= declaration.shadings.size())
      refuse("block " + blockName(block) + ": shading id " + std::to_string(face.shading));
    // The check above must come first, since this indexes the declaration. The count can differ
    // from face to face with the shading.
    const size_t layers = declaration.shadings[face.shading].texCoordDimensions.size();
    face.texCoords.resize(layers);
    for (int corner = 0; corner < 3; ++corner) {
      // Position, normal and then the texture layers, corner by corner, is the order in the
      // stream. Reading in another order would also spoil the values after it, because each one
      // moves the shared interval.
      face.positions[corner] = index(m.positionCount, "position");
      if (normals) face.normals[corner] = index(m.normalCount, "normal");
      for (size_t layer = 0; layer < layers; ++layer)
        face.texCoords[layer][corner] = index(m.texCoordCount, "texture");
    }
    m.faces.push_back(std::move(face));
  }
  in.end("the base mesh");
  return m;
}

std::map<std::string, meshT> readMeshes(const fileT& file) {
  std::map<std::string, meshT> meshes;
  for (const blockT& block : file.blocks) {
    if (block.type == chainType) {
      const chainT chain = readChain(block);
      // Only a type 1 chain that starts with a mesh declaration is of interest; the other chains
      // are skipped without an error.
      if (chain.type != 1 || chain.blocks.empty() || chain.blocks[0].type != clodMeshDeclaration) continue;
      meshes[chain.name].declaration = readClodMeshDeclaration(chain.blocks[0]);
    } else if (block.type == clodBaseMesh) {
      // The name is the first value in the block and plain, so a byte cursor can read it before
      // the bit decoder starts. It has to, because the declaration found by this name is an
      // argument of readBaseMesh.
      cursorC in(block.data.data(), block.data.size(), "block " + blockName(block));
      const std::string name = in.string();
      auto found = meshes.find(name);
      // The blocks are taken in file order, so a declaration that comes after its base mesh counts
      // as missing.
      if (found == meshes.end()) refuse("block " + blockName(block) + ": no declaration of \"" + name + "\"");
      // A declaration without a base mesh is accepted and keeps an empty base; two base meshes for
      // one declaration are not.
      if (found->second.base)
        refuse("block " + blockName(block) + ": a second base mesh of \"" + name + "\"");
      found->second.base = readBaseMesh(block, found->second.declaration, file.header.profile);
    }
  }
  return meshes;
}

std::string describe(const fileT& file) {
  std::string out = "header version " + std::to_string(file.header.major) + "." +
                    std::to_string(file.header.minor) + " profile " + hex(file.header.profile) +
                    " encoding " + std::to_string(file.header.encoding);
  if (file.header.units) out += " units " + std::to_string(*file.header.units);
  out += "\n";
  // Built before the first block is described, because describeBlock looks base meshes up here.
  // Damage in a mesh therefore ends the call before any text is returned.
  const meshesT meshes = readMeshes(file);
  for (const blockT& block : file.blocks) describeBlock(out, block, "", meshes);
  return out;
}

}  // namespace u3dread
