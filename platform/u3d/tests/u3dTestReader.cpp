#include "u3dTestReader.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace u3dread {
namespace {

constexpr uint32_t headerType = 0x00443355;
constexpr uint32_t chainType = 0xFFFFFF14;
constexpr uint32_t groupNode = 0xFFFFFF21, modelNode = 0xFFFFFF22, lightNode = 0xFFFFFF23,
                   viewNode = 0xFFFFFF24;
constexpr uint32_t clodModifier = 0xFFFFFF46, lightResource = 0xFFFFFF51, viewResource = 0xFFFFFF52,
                   materialResource = 0xFFFFFF54;
constexpr uint32_t continuations[] = {0xFFFFFF3B, 0xFFFFFF3C, 0xFFFFFF3E, 0xFFFFFF3F, 0xFFFFFF5C};

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

[[noreturn]] void refuse(const std::string& what) { throw damageC(what); }

// Little-endian plain values from a span of bytes; reading past its end is damage.
class cursorC {
 public:
  cursorC(const uint8_t* data, size_t size, std::string where)
      : data_(data), size_(size), where_(std::move(where)) {}
  size_t at() const { return at_; }
  size_t left() const { return size_ - at_; }
  const uint8_t* here() const { return data_ + at_; }

  uint64_t unsignedOf(size_t bytes) {
    need(bytes);
    uint64_t value = 0;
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
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  double f64() {
    const uint64_t bits = u64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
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
    while (at_ % 4 != 0) {
      need(1);
      if (data_[at_] != 0)
        refuse(where_ + ": " + what + " padding byte at " + std::to_string(at_) + " is not 0");
      ++at_;
    }
  }
  void end(const std::string& what) {
    if (left() != 0) refuse(where_ + ": " + std::to_string(left()) + " bytes of " + what + " are left over");
  }
  const std::string& where() const { return where_; }

 private:
  void need(size_t count) const {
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
  std::vector<blockT> blocks;
  cursorC in(bytes, size, inside);
  while (in.left() > 0) {
    blockT block;
    block.offset = base + in.at();
    const std::string where =
        inside + " block " + std::to_string(blocks.size()) + " at " + std::to_string(block.offset);
    if (block.offset % 4 != 0) refuse(where + ": not 4-aligned");
    if (in.left() < 12) refuse(where + ": its header runs past " + inside);
    block.type = in.u32();
    const uint32_t dataSize = in.u32();
    const uint32_t metaSize = in.u32();
    if (dataSize > in.left())
      refuse(where + " (" + hex(block.type) + "): data size " + std::to_string(dataSize) + " runs past " +
             inside);
    block.data = in.bytes(dataSize);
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

cursorC dataOf(const blockT& block, uint32_t type) {
  if (block.type != type) refuse("block " + blockName(block) + " is no " + hex(type));
  return cursorC(block.data.data(), block.data.size(), "block " + blockName(block));
}

matrixT matrix(cursorC& in) {
  matrixT m;
  for (float& value : m) value = in.f32();
  return m;
}

std::string floatText(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

template <class Range>
std::string floats(const Range& values) {
  std::string text;
  for (float value : values) text += (text.empty() ? "" : " ") + floatText(value);
  return text;
}

void describeBlock(std::string& out, const blockT& block, const std::string& indent);

void describeChain(std::string& out, const chainT& chain, const std::string& indent) {
  out += indent + "chain \"" + chain.name + "\" type " + std::to_string(chain.type) + " attributes " +
         std::to_string(chain.attributes);
  if (!chain.bounds.empty()) out += " bounds " + floats(chain.bounds);
  out += " blocks " + std::to_string(chain.blocks.size()) + "\n";
  for (const blockT& inner : chain.blocks) describeBlock(out, inner, indent + "  ");
}

void describeBlock(std::string& out, const blockT& block, const std::string& indent) {
  switch (block.type) {
    case chainType:
      describeChain(out, readChain(block), indent);
      return;
    case groupNode:
    case modelNode:
    case lightNode:
    case viewNode: {
      const nodeT node = readNode(block);
      const char* kinds[] = {"group", "model", "light", "view"};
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
    default:
      out += indent + "block " + hex(block.type) + " data " + std::to_string(block.data.size()) + " meta " +
             std::to_string(block.meta.size()) + "\n";
  }
}

}  // namespace

fileT readFile(const std::vector<uint8_t>& bytes) {
  fileT file;
  file.size = bytes.size();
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
  const size_t expected = (file.header.profile & 0x8) ? 32 : 24;
  if (header.data.size() != expected) {
    refuse("file header: data size " + std::to_string(header.data.size()) + ", its profile wants " +
           std::to_string(expected));
  }
  if (file.header.profile & 0x8) file.header.units = in.f64();
  in.end("the file header");
  if (file.header.fileSize != bytes.size()) {
    refuse("file header: file size " + std::to_string(file.header.fileSize) + ", the file has " +
           std::to_string(bytes.size()) + " bytes");
  }
  file.declarationBytes = bytes.size();
  for (const blockT& block : blocks) {
    for (uint32_t type : continuations) {
      if (block.type == type && block.offset < file.declarationBytes) file.declarationBytes = block.offset;
    }
  }
  file.blocks.assign(std::make_move_iterator(blocks.begin() + 1), std::make_move_iterator(blocks.end()));
  return file;
}

fileT readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) refuse("cannot open " + path);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return readFile(bytes);
}

chainT readChain(const blockT& block) {
  cursorC in = dataOf(block, chainType);
  chainT chain;
  chain.name = in.string();
  chain.type = in.u32();
  chain.attributes = in.u32();
  if (chain.type > 2) refuse(in.where() + ": chain type " + std::to_string(chain.type));
  if (chain.attributes & ~3u) refuse(in.where() + ": chain attributes " + hex(chain.attributes));
  if (chain.attributes & 1)
    for (int n = 0; n < 4; ++n) chain.bounds.push_back(in.f32());
  if (chain.attributes & 2)
    for (int n = 0; n < 6; ++n) chain.bounds.push_back(in.f32());
  in.zeroPadding("chain alignment");
  const uint32_t count = in.u32();
  // Inner offsets are counted in the file: the block's data starts 12 bytes after its header.
  chain.blocks =
      readBlocks(in.here(), in.left(), block.offset + 12 + in.at(), "chain \"" + chain.name + "\"");
  if (chain.blocks.size() != count) {
    refuse(in.where() + ": the chain counts " + std::to_string(count) + " blocks and holds " +
           std::to_string(chain.blocks.size()));
  }
  for (const blockT& inner : chain.blocks) {
    cursorC name(inner.data.data(), inner.data.size(), "block " + blockName(inner));
    if (name.string() != chain.name) refuse("block " + blockName(inner) + " does not carry its chain's name");
  }
  return chain;
}

nodeT readNode(const blockT& block) {
  if (block.type < groupNode || block.type > viewNode) refuse("block " + blockName(block) + " is no node");
  cursorC in = dataOf(block, block.type);
  nodeT node;
  node.type = block.type;
  node.name = in.string();
  const uint32_t parents = in.u32();
  for (uint32_t n = 0; n < parents; ++n) {
    parentT parent;
    parent.name = in.string();
    parent.matrix = matrix(in);
    node.parents.push_back(std::move(parent));
  }
  if (block.type != groupNode) node.resource = in.string();
  if (block.type == modelNode) node.visibility = in.u32();
  if (block.type == viewNode) {
    node.viewAttributes = in.u32();
    node.nearClip = in.f32();
    node.farClip = in.f32();
    const uint32_t projection = node.viewAttributes & 0xE;
    const int values = projection == 0 || projection == 0x2 ? 1 : 3;
    for (int n = 0; n < values; ++n) node.projection.push_back(in.f32());
    for (float& value : node.viewport) value = in.f32();
    node.backdrops = in.u32();
    node.overlays = in.u32();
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

std::string describe(const fileT& file) {
  std::string out = "header version " + std::to_string(file.header.major) + "." +
                    std::to_string(file.header.minor) + " profile " + hex(file.header.profile) +
                    " encoding " + std::to_string(file.header.encoding);
  if (file.header.units) out += " units " + std::to_string(*file.header.units);
  out += "\n";
  for (const blockT& block : file.blocks) describeBlock(out, block, "");
  return out;
}

}  // namespace u3dread
