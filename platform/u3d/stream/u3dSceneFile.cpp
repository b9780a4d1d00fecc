/*
 * Turns the records of a scene into the bytes of a U3D file. Each record is written field by field
 * into a block's data; nodes, meshes and textures are then wrapped as modifier chains, while the
 * other records become plain blocks. writeSceneFile gathers declarations and continuations in two
 * buffers, because the header block that precedes them states their sizes. Meshes and textures
 * appear in both: the declaration gives the counts or sizes, and the continuation delivers the
 * matching content under the same name. The first failure stops the work, and the caller's output
 * is replaced only after everything has succeeded.
 */
#include "u3dSceneFile.h"

#include <algorithm>
#include <bit>

#include <zlib.h>

#include "u3dBitStream.h"
#include "u3dBlockFrame.h"

namespace u3dstream {
namespace {

// The data of one block: plain values, which the bit coder passes unchanged until the first
// compressed value.
class blockDataC {
 public:
  explicit blockDataC(bool compression) : writer_(compression) {}
  blockDataC& string(const std::string& utf8) {
    // A failure is only remembered here so that calls can be chained; writing goes on, and finish
    // answers it. The block must therefore not be used before finish's result is checked.
    if (IFXFAILURE(writer_.writeString(std::string_view(utf8)))) result_ = IFX_E_INVALID_RANGE;
    return *this;
  }
  blockDataC& u8(U8 value) {
    writer_.writeU8(value);
    return *this;
  }
  blockDataC& u16(U16 value) {
    writer_.writeU16(value);
    return *this;
  }
  blockDataC& u32(U32 value) {
    writer_.writeU32(value);
    return *this;
  }
  blockDataC& bytes(const std::vector<U8>& values) {
    for (U8 value : values) writer_.writeU8(value);
    return *this;
  }
  blockDataC& f32(F32 value) {
    writer_.writeF32(value);
    return *this;
  }
  // A compressed U32 (IFX_E_INVALID_RANGE at finish for a value beyond a static context).
  blockDataC& compressed(U32 context, U32 value) {
    // A refused value writes nothing, so the values after it would stand in the wrong place; the
    // remembered result makes finish fail.
    if (IFXFAILURE(writer_.writeCompressedU32(context, value))) result_ = IFX_E_INVALID_RANGE;
    return *this;
  }
  template <size_t N>
  blockDataC& f32s(const std::array<F32, N>& values) {
    // No count goes before the values: their number is fixed by the array type.
    for (F32 value : values) writer_.writeF32(value);
    return *this;
  }
  // The block of the type with the data written; IFX_E_INVALID_RANGE for a name too long.
  IFXRESULT finish(U32 type, blockS& block) {
    // The block is filled even when the result is a failure. The writer is spent afterwards, so
    // one object serves one block.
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
  // Name and parents are common to all nodes. A block type without a case of its own ends after
  // them and is still written under the type given in the record.
  switch (node.block) {
    case modelNodeBlock:
      data.string(node.resource).u32(node.visibility);
      break;
    case lightNodeBlock:
      data.string(node.resource);
      break;
    case viewNodeBlock:
      data.string(node.resource).u32(node.viewAttributes).f32(node.nearClip).f32(node.farClip);
      // Written as many as the record holds, with no count before them.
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
  // Position 0 is the node and modifier n goes to position n + 1: two modifiers make three blocks.
  chain.blocks.resize(1 + node.modifiers.size());
  if (const IFXRESULT result = nodeBlock(node, compression, chain.blocks[0]); IFXFAILURE(result))
    return result;
  for (size_t n = 0; n < node.modifiers.size(); ++n) {
    const modifierRecordS& modifier = node.modifiers[n];
    blockDataC data(compression);
    // Each modifier repeats the node's name, which readChainBlock compares with the chain's, and
    // states its own position in the chain, starting at 1.
    data.string(node.name).u32(static_cast<U32>(n + 1));
    if (modifier.block == shadingModifierBlock) {
      const shadingModifierRecordS& shading = modifier.shading;
      // Nested lists: the number of lists, then for each list its length and its shader names. An
      // empty list is still written, as a length of 0.
      data.u32(shading.attributes).u32(static_cast<U32>(shading.shaderLists.size()));
      for (const std::vector<std::string>& list : shading.shaderLists) {
        data.u32(static_cast<U32>(list.size()));
        for (const std::string& shader : list) data.string(shader);
      }
    } else {
      // Any block type other than the shading modifier is written with these fields.
      const clodModifierRecordS& clod = modifier.clod;
      data.u32(clod.attributes).f32(clod.bias).f32(clod.level);
    }
    if (const IFXRESULT result = data.finish(modifier.block, chain.blocks[n + 1]); IFXFAILURE(result))
      return result;
  }
  return makeChainBlock(chain, block);
}

// The mesh's counts: faces, positions, normals, diffuse and specular colours (none) and texture
// coordinates.
void meshCounts(blockDataC& data, const clodMeshRecordS& mesh) {
  // Declaration and base mesh both write their counts through here, so the two cannot disagree.
  // The faces are counted by their shading ids, one for each face.
  data.u32(static_cast<U32>(mesh.faceShadings.size())).u32(static_cast<U32>(mesh.positions.size()));
  data.u32(static_cast<U32>(mesh.normals.size())).u32(0).u32(0).u32(static_cast<U32>(mesh.texCoords.size()));
}

IFXRESULT meshChain(const clodMeshRecordS& mesh, bool compression, blockS& block) {
  modifierChainS chain;
  chain.name = mesh.name;
  chain.chainType = 1;
  chain.blocks.resize(1);
  blockDataC data(compression);
  // The name must equal chain.name, or readChainBlock refuses the chain.
  data.string(mesh.name).u32(0).u32(mesh.attributes);
  meshCounts(data, mesh);
  data.u32(static_cast<U32>(mesh.shadings.size()));
  for (const shadingRecordS& shading : mesh.shadings) {
    data.u32(shading.attributes).u32(static_cast<U32>(shading.texCoordDimensions.size()));
    for (U32 dimension : shading.texCoordDimensions) data.u32(dimension);
    data.u32(shading.originalShadingId);
  }
  data.u32(mesh.minimumResolution).u32(mesh.maximumResolution);
  data.u32(mesh.positionQuality).u32(mesh.normalQuality).u32(mesh.texCoordQuality);
  data.f32(mesh.positionInverse).f32(mesh.normalInverse).f32(mesh.texCoordInverse);
  data.f32(mesh.diffuseInverse).f32(mesh.specularInverse);
  data.f32(mesh.normalCrease).f32(mesh.normalUpdate).f32(mesh.normalTolerance);
  data.u32(0);  // no bones
  if (const IFXRESULT result = data.finish(clodMeshDeclarationBlock, chain.blocks[0]); IFXFAILURE(result))
    return result;
  return makeChainBlock(chain, block);
}

std::array<U32, 3> corners(const IFXAuthorFace& face) { return {face.a, face.b, face.c}; }

// The dynamic context of the faces' shading ids.
constexpr U32 shadingContext = 1;

IFXRESULT baseMeshBlock(const clodMeshRecordS& mesh, bool compression, blockS& block) {
  blockDataC data(compression);
  data.string(mesh.name).u32(0);
  meshCounts(data, mesh);
  // The plain arrays come before the first compressed value, as the bit coder passes plain values
  // unchanged only until then.
  for (const IFXVector3& p : mesh.positions) data.f32(p.x).f32(p.y).f32(p.z);
  for (const IFXVector3& n : mesh.normals) data.f32(n.x).f32(n.y).f32(n.z);
  for (const IFXVector4& t : mesh.texCoords) data.f32(t.r).f32(t.g).f32(t.b).f32(t.a);
  // Without normals the corners carry no normal index at all, and normalFaces is not touched.
  const bool normals = !(mesh.attributes & 0x1) && !mesh.normals.empty();
  // The context's range is the number of positions, so 100 positions give context 0x464 and admit
  // indices 0 to 99. From 0x3FFF positions up the context reaches 0x43FF, where the coder writes
  // the index uncompressed.
  const U32 positionContext = staticContext(static_cast<U32>(mesh.positions.size()));
  const U32 normalContext = staticContext(static_cast<U32>(mesh.normals.size()));
  const U32 texCoordContext = staticContext(static_cast<U32>(mesh.texCoords.size()));
  // The corners stay 0 when there are no normals; a range of 1 lets those zeros pass the check
  // below.
  const size_t normalRange = normals ? mesh.normals.size() : 1;
  for (size_t f = 0; f < mesh.faceShadings.size(); ++f) {
    const U32 shading = mesh.faceShadings[f];
    // The shading id is checked before it is used as an index into the shadings, whose layer count
    // decides how much follows for the face.
    if (shading >= mesh.shadings.size()) return IFX_E_INVALID_RANGE;
    data.compressed(shadingContext, shading);
    // Capped at 8 because texCorners has room for 8 layers.
    const size_t layers = std::min<size_t>(mesh.shadings[shading].texCoordDimensions.size(), 8);
    // The face lists are indexed by f without a check, so the caller must fill them with one entry
    // for each shading id.
    const std::array<U32, 3> positionCorners = corners(mesh.positionFaces[f]);
    const std::array<U32, 3> normalCorners = normals ? corners(mesh.normalFaces[f]) : std::array<U32, 3>{};
    std::array<std::array<U32, 3>, 8> texCorners{};
    for (size_t layer = 0; layer < layers; ++layer) {
      // A layer without faces of its own keeps corners 0, so all its corners refer to the first
      // texture coordinate.
      if (!mesh.texFaces[layer].empty()) texCorners[layer] = corners(mesh.texFaces[layer][f]);
    }
    for (int corner = 0; corner < 3; ++corner) {
      // Checked here and not left to the coder, because in the uncompressed contexts it has no
      // range to hold the index against.
      if (positionCorners[corner] >= mesh.positions.size() || normalCorners[corner] >= normalRange)
        return IFX_E_INVALID_RANGE;
      // The order for each corner is position, normal, then one index for each layer. A face with
      // normals and two layers thus writes its shading id and 3 * 4 = 12 indices.
      data.compressed(positionContext, positionCorners[corner]);
      if (normals) data.compressed(normalContext, normalCorners[corner]);
      for (size_t layer = 0; layer < layers; ++layer) {
        if (texCorners[layer][corner] >= mesh.texCoords.size()) return IFX_E_INVALID_RANGE;
        data.compressed(texCoordContext, texCorners[layer][corner]);
      }
    }
  }
  return data.finish(clodBaseMeshBlock, block);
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
  // The type takes one byte and the values follow each other without alignment; padding is added
  // only by the block frame. A fixed 1.0 goes after the colour's values.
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

constexpr matrixT identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

IFXRESULT shaderBlock(const shaderRecordS& shader, bool compression, blockS& block) {
  // The data states no number of textures: it follows from the bits set in the low byte of the
  // channels. Channels 0x5 need exactly two textures; any other number would shift what is read
  // after them.
  if (static_cast<size_t>(std::popcount(shader.channels & 0xFF)) != shader.textures.size())
    return IFX_E_INVALID_RANGE;
  blockDataC data(compression);
  data.string(shader.name).u32(shader.attributes).f32(shader.alphaReference).u32(shader.alphaFunction);
  data.u32(shader.colorBlend)
      .u32(shader.renderPassFlags)
      .u32(shader.channels)
      .u32(shader.alphaTextureChannels);
  data.string(shader.material);
  constexpr U8 multiply = 0, constantSource = 1, meshCoordinates = 0, bothDimensions = 0x3;
  // The textures differ only in their name; the other settings are the same for each.
  for (const std::string& texture : shader.textures) {
    data.string(texture).f32(1.0f).u8(multiply).u8(constantSource).f32(1.0f).u8(meshCoordinates);
    data.f32s(identity).f32s(identity).u8(bothDimensions);
  }
  return data.finish(litTextureShaderBlock, block);
}

// PNG numbers are big-endian.
void appendBigEndian(std::vector<U8>& out, uint32_t value) {
  // Highest byte first, the reverse of the block frame: 0x00000102 gives 00 00 01 02.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<U8>(value >> shift));
}

// A PNG chunk: length, type, data and the CRC of type and data.
void pngChunk(std::vector<U8>& out, const char (&type)[5], const std::vector<U8>& data) {
  // The length counts the data alone, while the CRC covers type and data but not the length. The
  // 13 bytes of IHDR data give length 13 and a CRC over 17 bytes.
  appendBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  // Four characters only, leaving out the terminating zero of the literal.
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  appendBigEndian(out,
                  static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(4 + data.size()))));
}

// The texture's image as a PNG file: 8-bit RGB, not interlaced, each row unfiltered.
IFXRESULT pngOf(const textureRecordS& texture, std::vector<U8>& out) {
  const size_t rowBytes = size_t{texture.width} * 3;
  // The pixels must be tightly packed RGB rows: a 2 by 2 image needs 12 bytes. PNG limits width
  // and height to 0x7FFFFFFF and does not allow 0.
  if (texture.width == 0 || texture.height == 0 || texture.pixels.size() != rowBytes * texture.height ||
      texture.width > 0x7FFFFFFF || texture.height > 0x7FFFFFFF)
    return IFX_E_INVALID_RANGE;
  std::vector<U8> rows;
  // One more byte for each row, for its filter type: the 2 by 2 image makes 2 * (6 + 1) = 14
  // bytes.
  rows.reserve((rowBytes + 1) * texture.height);
  for (size_t row = 0; row < texture.height; ++row) {
    rows.push_back(0);  // filter: none
    const auto first = texture.pixels.begin() + static_cast<std::ptrdiff_t>(row * rowBytes);
    rows.insert(rows.end(), first, first + static_cast<std::ptrdiff_t>(rowBytes));
  }
  // The limit leaves room for what compressBound adds, so the sizes still fit the 32-bit casts
  // here and in pngChunk.
  if (rows.size() > 0xFFFFFFFFu / 2) return IFX_E_INVALID_RANGE;
  // packedSize goes in as the capacity and comes back as the length used, hence the resize after
  // the call. As the buffer holds the worst case, lack of memory is the failure left to answer.
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::vector<U8> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    return IFX_E_OUT_OF_MEMORY;
  packed.resize(packedSize);
  std::vector<U8> header;
  appendBigEndian(header, texture.width);
  appendBigEndian(header, texture.height);
  constexpr U8 depth = 8, truecolour = 2;
  header.insert(header.end(), {depth, truecolour, 0, 0, 0});  // deflate, adaptive filters, no interlace
  std::vector<U8> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  pngChunk(png, "IHDR", header);
  pngChunk(png, "IDAT", packed);
  pngChunk(png, "IEND", {});
  out = std::move(png);
  return IFX_OK;
}

// The texture's image formats: one PNG image of the red, green and blue channels.
constexpr U8 rgbImage = 0x0E, pngCompression = 2, rgbChannels = 0x0E;

IFXRESULT textureChain(const textureRecordS& texture, const std::vector<U8>& png, bool compression,
                       blockS& block) {
  modifierChainS chain;
  chain.name = texture.name;
  chain.chainType = 2;
  chain.blocks.resize(1);
  blockDataC data(compression);
  // Height comes before width here, the other way round than in the PNG header.
  data.string(texture.name).u32(texture.height).u32(texture.width).u8(rgbImage).u32(1);
  // States the PNG's exact length, so the image must be packed before its declaration is written,
  // and textureContinuation must get the same bytes.
  data.u8(pngCompression).u8(rgbChannels).u16(0).u32(static_cast<U32>(png.size()));
  if (const IFXRESULT result = data.finish(textureDeclarationBlock, chain.blocks[0]); IFXFAILURE(result))
    return result;
  return makeChainBlock(chain, block);
}

IFXRESULT textureContinuation(const textureRecordS& texture, const std::vector<U8>& png, bool compression,
                              blockS& block) {
  blockDataC data(compression);
  data.string(texture.name).u32(0).bytes(png);
  return data.finish(textureContinuationBlock, block);
}

// Appends each record's block to the declarations.
template <class Record, class Make>
IFXRESULT declare(const std::vector<Record>& records, bool compression, Make make, std::vector<U8>& out) {
  // Stops at the first failure and leaves the earlier records' blocks in out; writeSceneFile then
  // drops the whole buffer.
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
  if (IFXSUCCESS(result)) result = declare(scene.meshes, compression, meshChain, declarations);
  // Each image is packed once and kept, as its size goes into the declaration and its bytes into
  // the continuation.
  std::vector<std::vector<U8>> images(scene.textures.size());
  for (size_t n = 0; n < images.size() && IFXSUCCESS(result); ++n) {
    result = pngOf(scene.textures[n], images[n]);
    blockS block;
    if (IFXSUCCESS(result)) result = textureChain(scene.textures[n], images[n], compression, block);
    if (IFXSUCCESS(result)) result = appendBlock(block, declarations);
  }
  if (IFXSUCCESS(result)) result = declare(scene.shaders, compression, shaderBlock, declarations);
  if (IFXSUCCESS(result)) result = declare(scene.materials, compression, materialBlock, declarations);
  if (IFXSUCCESS(result)) result = declare(scene.lights, compression, lightBlock, declarations);
  if (IFXSUCCESS(result)) result = declare(scene.views, compression, viewBlock, declarations);
  std::vector<U8> continuations;
  for (const clodMeshRecordS& mesh : scene.meshes) {
    // A mesh without positions is declared but gets no base mesh block. After a failure the
    // remaining meshes are passed over.
    if (IFXFAILURE(result) || mesh.positions.empty()) continue;
    blockS block;
    result = baseMeshBlock(mesh, compression, block);
    if (IFXSUCCESS(result)) result = appendBlock(block, continuations);
  }
  for (size_t n = 0; n < images.size() && IFXSUCCESS(result); ++n) {
    blockS block;
    result = textureContinuation(scene.textures[n], images[n], compression, block);
    if (IFXSUCCESS(result)) result = appendBlock(block, continuations);
  }
  if (IFXFAILURE(result)) return result;

  // The header block's own size: 12 bytes of block header and its data of 24 or 32 bytes.
  const size_t headerSize = 12 + ((scene.profile & unitsDefined) ? 32 : 24);
  // The declaration size includes the header block: 100 bytes of declarations without units give
  // 12 + 24 + 100 = 136, and 64 bytes of continuations make a file size of 200.
  const size_t declarationSize = headerSize + declarations.size();
  const size_t fileSize = declarationSize + continuations.size();
  if (declarationSize > 0xFFFFFFFFu) return IFX_E_INVALID_RANGE;  // the declaration size is a U32
  bitWriterC header(compression);
  header.writeI16(0);
  header.writeI16(0);
  header.writeU32(scene.profile);
  header.writeU32(static_cast<U32>(declarationSize));
  header.writeU64(fileSize);
  header.writeU32(utf8Encoding);
  if (scene.profile & unitsDefined) header.writeF64(scene.units);
  blockS headerBlock;
  headerBlock.type = fileHeaderBlock;
  // Nothing in the header is compressed, so finish adds no closing U32 and the size reckoned above
  // holds.
  headerBlock.data = header.finish();
  std::vector<U8> file;
  file.reserve(fileSize);
  if (const IFXRESULT appended = appendBlock(headerBlock, file); IFXFAILURE(appended)) return appended;
  file.insert(file.end(), declarations.begin(), declarations.end());
  file.insert(file.end(), continuations.begin(), continuations.end());
  out = std::move(file);
  return IFX_OK;
}

}  // namespace u3dstream
