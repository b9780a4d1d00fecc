#include "u3dSceneFile.h"

#include "u3dBitStream.h"
#include "u3dBlockFrame.h"

namespace u3dstream {
namespace {

// The data of one block: plain values only, so the bit coder passes every byte unchanged.
class blockDataC {
 public:
  explicit blockDataC(bool compression) : writer_(compression) {}
  blockDataC& string(const std::string& utf8) {
    if (IFXFAILURE(writer_.writeString(std::string_view(utf8)))) result_ = IFX_E_INVALID_RANGE;
    return *this;
  }
  blockDataC& u8(U8 value) {
    writer_.writeU8(value);
    return *this;
  }
  blockDataC& u32(U32 value) {
    writer_.writeU32(value);
    return *this;
  }
  blockDataC& f32(F32 value) {
    writer_.writeF32(value);
    return *this;
  }
  template <size_t N>
  blockDataC& f32s(const std::array<F32, N>& values) {
    for (F32 value : values) writer_.writeF32(value);
    return *this;
  }
  // The block of the type with the data written; IFX_E_INVALID_RANGE for a name too long.
  IFXRESULT finish(U32 type, blockS& block) {
    block.type = type;
    block.data = writer_.finish();
    block.meta.clear();
    return result_;
  }

 private:
  bitWriterC writer_;
  IFXRESULT result_ = IFX_OK;
};

void parents(blockDataC& data, const std::vector<parentRecordS>& list) {
  data.u32(static_cast<U32>(list.size()));
  for (const parentRecordS& parent : list) data.string(parent.name).f32s(parent.matrix);
}

IFXRESULT nodeBlock(const nodeRecordS& node, bool compression, blockS& block) {
  blockDataC data(compression);
  data.string(node.name);
  parents(data, node.parents);
  switch (node.block) {
    case modelNodeBlock:
      data.string(node.resource).u32(node.visibility);
      break;
    case lightNodeBlock:
      data.string(node.resource);
      break;
    case viewNodeBlock:
      data.string(node.resource).u32(node.viewAttributes).f32(node.nearClip).f32(node.farClip);
      for (F32 value : node.projection) data.f32(value);
      data.f32s(node.viewport).u32(0).u32(0);  // no backdrops, no overlays
      break;
    default:
      break;
  }
  return data.finish(node.block, block);
}

IFXRESULT nodeChain(const nodeRecordS& node, bool compression, blockS& block) {
  modifierChainS chain;
  chain.name = node.name;
  chain.chainType = 0;
  chain.blocks.resize(1 + node.modifiers.size());
  if (const IFXRESULT result = nodeBlock(node, compression, chain.blocks[0]); IFXFAILURE(result))
    return result;
  for (size_t n = 0; n < node.modifiers.size(); ++n) {
    const clodModifierRecordS& clod = node.modifiers[n];
    blockDataC data(compression);
    data.string(node.name).u32(static_cast<U32>(n + 1)).u32(clod.attributes).f32(clod.bias).f32(clod.level);
    if (const IFXRESULT result = data.finish(clodModifierBlock, chain.blocks[n + 1]); IFXFAILURE(result))
      return result;
  }
  return makeChainBlock(chain, block);
}

IFXRESULT materialBlock(const materialRecordS& material, bool compression, blockS& block) {
  blockDataC data(compression);
  data.string(material.name).u32(material.attributes);
  data.f32s(material.ambient).f32s(material.diffuse).f32s(material.specular).f32s(material.emissive);
  data.f32(material.reflectivity).f32(material.opacity);
  return data.finish(materialResourceBlock, block);
}

IFXRESULT lightBlock(const lightRecordS& light, bool compression, blockS& block) {
  blockDataC data(compression);
  data.string(light.name).u32(light.attributes).u8(light.type).f32s(light.color).f32(1.0f);
  data.f32s(light.attenuation).f32(light.spotAngle).f32(light.intensity);
  return data.finish(lightResourceBlock, block);
}

IFXRESULT viewBlock(const viewResourceRecordS& view, bool compression, blockS& block) {
  blockDataC data(compression);
  data.string(view.name).u32(static_cast<U32>(view.passes.size()));
  for (const viewPassRecordS& pass : view.passes) {
    data.string(pass.root).u32(pass.renderAttributes).u32(pass.fogMode).f32s(pass.fogColor);
    data.f32(pass.fogNear).f32(pass.fogFar);
  }
  return data.finish(viewResourceBlock, block);
}

// Appends each record's block to the declarations.
template <class Record, class Make>
IFXRESULT declare(const std::vector<Record>& records, bool compression, Make make, std::vector<U8>& out) {
  for (const Record& record : records) {
    blockS block;
    if (const IFXRESULT result = make(record, compression, block); IFXFAILURE(result)) return result;
    if (const IFXRESULT result = appendBlock(block, out); IFXFAILURE(result)) return result;
  }
  return IFX_OK;
}

}  // namespace

IFXRESULT writeSceneFile(const sceneFileS& scene, std::vector<U8>& out) {
  constexpr U32 noCompression = 0x4, unitsDefined = 0x8;
  const bool compression = !(scene.profile & noCompression);
  std::vector<U8> declarations;
  IFXRESULT result = declare(scene.nodes, compression, nodeChain, declarations);
  if (IFXSUCCESS(result)) result = declare(scene.materials, compression, materialBlock, declarations);
  if (IFXSUCCESS(result)) result = declare(scene.lights, compression, lightBlock, declarations);
  if (IFXSUCCESS(result)) result = declare(scene.views, compression, viewBlock, declarations);
  if (IFXFAILURE(result)) return result;

  // The header block's own size: 12 bytes of block header and its data of 24 or 32 bytes.
  const size_t headerSize = 12 + ((scene.profile & unitsDefined) ? 32 : 24);
  const size_t fileSize = headerSize + declarations.size();
  if (fileSize > 0xFFFFFFFFu) return IFX_E_INVALID_RANGE;  // the declaration size is a U32
  bitWriterC header(compression);
  header.writeI16(0);
  header.writeI16(0);
  header.writeU32(scene.profile);
  header.writeU32(static_cast<U32>(fileSize));  // no continuation blocks: all of it is declaration
  header.writeU64(fileSize);
  header.writeU32(utf8Encoding);
  if (scene.profile & unitsDefined) header.writeF64(scene.units);
  blockS headerBlock;
  headerBlock.type = fileHeaderBlock;
  headerBlock.data = header.finish();
  std::vector<U8> file;
  file.reserve(fileSize);
  if (const IFXRESULT appended = appendBlock(headerBlock, file); IFXFAILURE(appended)) return appended;
  file.insert(file.end(), declarations.begin(), declarations.end());
  out = std::move(file);
  return IFX_OK;
}

}  // namespace u3dstream
