/*
 * Turns the bytes of a U3D file into a loaded scene of generators and textures. readSceneFile has
 * the bytes framed into blocks, reads the header for the profile, then walks the blocks once in
 * file order. Declarations found in modifier chains add entries by name, and later base mesh and
 * texture image blocks look their entry up by that name and fill it in, so a declaration must come
 * before its data. Values are drawn through valuesC, which turns a failed read into a thrown
 * damageS. The loop's function catches it, names the block and returns an error, and the caller's
 * scene is filled at the very end.
 */
#include "u3dSceneRead.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

#include <zlib.h>

#include "u3dBitStream.h"
#include "u3dBlockFrame.h"

namespace u3dstream {
namespace {

constexpr U32 pointSetDeclarationBlock = 0xFFFFFF36;
constexpr U32 lineSetDeclarationBlock = 0xFFFFFF37;

// Pads to eight digits, so 0xE becomes 0x0000000E; the ten characters and the terminator fit the
// buffer.
std::string hex(U32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// A damage report: what is wrong, thrown out of the block's reading and named by the loop.
struct damageS {
  std::string what;
};

// The values of one block's data; every failure is damage.
class valuesC {
 public:
  // The reader works on the block's own bytes through a pointer, so the data vector has to outlive
  // this object and stay unchanged.
  valuesC(const std::vector<U8>& data, bool compression)
      : reader_(data.data(), data.size(), compression), size_(data.size()) {}
  // The plain readers share one pattern: the text passed in names the value in the damage message,
  // and a value is returned only if the read succeeded.
  U32 u32(const char* what) {
    U32 value = 0;
    check(reader_.readU32(value), what);
    return value;
  }
  U16 u16(const char* what) {
    U16 value = 0;
    check(reader_.readU16(value), what);
    return value;
  }
  U8 u8(const char* what) {
    U8 value = 0;
    check(reader_.readU8(value), what);
    return value;
  }
  F32 f32(const char* what) {
    F32 value = 0;
    check(reader_.readF32(value), what);
    return value;
  }
  std::string string(const char* what) {
    std::string value;
    check(reader_.readString(value), what);
    return value;
  }
  // A compressed index below range (static context; plain beyond the static contexts).
  U32 index(U32 range, const char* what) {
    // No index is valid in an empty array. A shading that asks for diffuse colours in a mesh with
    // none ends here at its first corner.
    if (range == 0) throw damageS{std::string(what) + " into an empty array"};
    U32 value = 0;
    check(reader_.readCompressedU32(staticContext(range), value), what);
    // The decoded number comes from the file, so it is compared with the range before a caller may
    // use it as a subscript: with 10 positions, 9 passes and 10 is damage.
    if (value >= range)
      throw damageS{std::string(what) + " " + std::to_string(value) + " beyond " + std::to_string(range)};
    return value;
  }
  U32 dynamic(U32 context, const char* what) {
    U32 value = 0;
    check(reader_.readCompressedU32(context, value), what);
    return value;
  }
  // A count of elements of at least minimumBits each: one the data cannot hold is damage, which
  // bounds what a reader allocates by the block's size.
  U32 count(size_t minimumBits, const char* what) {
    const U32 value = u32(what);
    // Dividing the bits left, rather than multiplying the count, cannot overflow, and the min
    // keeps the subtraction from wrapping. With 24 bytes unread there are 192 bits, so at 96 bits
    // an element a count of 2 passes and 3 is damage.
    if (minimumBits && value > (size_ * 8 - std::min(size_ * 8, reader_.bitPosition())) / minimumBits)
      throw damageS{std::string(what) + " " + std::to_string(value) + " runs past the data"};
    return value;
  }
  // A byte already begun counts as used: at bit 33 of a 10-byte block, (33 + 7) / 8 = 5 bytes are
  // used and 5 are left.
  size_t bytesLeft() const { return size_ - std::min(size_, (reader_.bitPosition() + 7) / 8); }
  size_t size() const { return size_; }
  void finish() { check(reader_.finish(), "the end of the data"); }

 private:
  void check(IFXRESULT result, const char* what) {
    // Tested before the general failure so that a truncated block is reported differently from a
    // malformed one.
    if (result == IFX_E_END_OF_DATA) throw damageS{std::string(what) + " runs past the data"};
    if (IFXFAILURE(result)) throw damageS{std::string(what) + " is damaged"};
  }
  bitReaderC reader_;
  size_t size_;
};

// Reads the values strictly in file order, since each read starts where the last one ended. Values
// that are not kept must still be read, or all later ones would shift.
void readDeclaration(const blockS& block, bool compression, loadedMeshS& mesh) {
  valuesC data(block.data, compression);
  mesh.name = data.string("the name");
  if (data.u32("the chain index") != 0) throw damageS{"a chain index other than 0"};
  mesh.attributes = data.u32("the attributes");
  // The slots are faces, positions, normals, diffuse colours, specular colours and texture
  // coordinates. readBaseMesh compares its own counts with them slot by slot.
  for (U32& count : mesh.counts) count = data.u32("a count");
  const U32 shadings = data.count(32 * 4, "the shading count");
  mesh.shadings.resize(shadings);
  for (shadingRecordS& shading : mesh.shadings) {
    shading.attributes = data.u32("a shading's attributes");
    const U32 layers = data.u32("a shading's layer count");
    // Checked before the resize, and also what keeps the layer subscripts in readBaseMesh within
    // its per-corner array of IFX_MAX_TEXUNITS layers.
    if (layers > IFX_MAX_TEXUNITS) throw damageS{"a shading of " + std::to_string(layers) + " layers"};
    shading.texCoordDimensions.resize(layers);
    for (U32& dimension : shading.texCoordDimensions) dimension = data.u32("a layer's dimension");
    shading.originalShadingId = data.u32("the original shading id");
  }
  // Resolutions, qualities, inverse quantisations, normal settings and bones: not kept.
  for (int n = 0; n < 2 + 3; ++n) data.u32("a resolution or quality");
  // Five inverse quantisations (position, normal, texture coordinate, diffuse, specular), then
  // normal crease, update and tolerance: eight floats to step over to reach the bone count.
  for (int n = 0; n < 5 + 3; ++n) data.f32("an inverse quantisation or normal setting");
  // Bone records would follow a count other than 0 and nothing here reads them, so such a
  // declaration is refused.
  if (data.u32("the bone count") != 0) throw damageS{"bones, which a base mesh does not carry"};
  data.finish();
}

// The dynamic context of the faces' shading ids.
constexpr U32 shadingContext = 1;

// Expects the reader to stand just after the block's name, which the caller has read to find the
// mesh. Arrays are filled as reading goes on, so a throw leaves the mesh half filled; the caller
// then drops the whole scene.
void readBaseMesh(valuesC& data, loadedMeshS& mesh) {
  if (data.u32("the chain index") != 0) throw damageS{"a chain index other than 0"};
  std::array<U32, 6> counts{};
  // Not bounded by the data yet, because the faces come last in the block; the check against the
  // bytes left follows once the arrays have been read.
  counts[0] = data.u32("the face count");
  counts[1] = data.count(96, "the position count");
  counts[2] = data.count(96, "the normal count");
  counts[3] = data.count(128, "the diffuse colour count");
  counts[4] = data.count(128, "the specular colour count");
  counts[5] = data.count(128, "the texture coordinate count");
  for (size_t n = 0; n < counts.size(); ++n) {
    // The declared counts are upper limits: a base mesh may hold fewer elements, and equal counts
    // pass.
    if (counts[n] > mesh.counts[n]) throw damageS{"a base mesh larger than its declaration"};
  }
  mesh.positions.resize(counts[1]);
  // The calls inside the braces run from left to right, a guarantee that function arguments lack,
  // so x, y and z are taken in file order.
  for (IFXVector3& p : mesh.positions)
    p = {data.f32("a position"), data.f32("a position"), data.f32("a position")};
  mesh.normals.resize(counts[2]);
  for (IFXVector3& n : mesh.normals) n = {data.f32("a normal"), data.f32("a normal"), data.f32("a normal")};
  mesh.diffuseColors.resize(counts[3]);
  for (IFXVector4& c : mesh.diffuseColors)
    c = {data.f32("a diffuse colour"), data.f32("a diffuse colour"), data.f32("a diffuse colour"),
         data.f32("a diffuse colour")};
  // Specular colours are not kept, but their four floats each must be passed to reach the texture
  // coordinates.
  for (U32 n = 0; n < counts[4] * 4; ++n) data.f32("a specular colour");
  mesh.texCoords.resize(counts[5]);
  for (IFXVector4& t : mesh.texCoords)
    t = {data.f32("a texture coordinate"), data.f32("a texture coordinate"), data.f32("a texture coordinate"),
         data.f32("a texture coordinate")};
  // A face takes at least three bits unless its mesh has one position; such faces are degenerate,
  // and a bound on them keeps a short block from asking for unbounded memory.
  const U32 faces = counts[0];
  // With 30 bytes left, 240 / 3 + 1 allows up to 81 faces. This has to come before the resizes
  // below, which allocate by the face count.
  if (faces > data.bytesLeft() * 8 / 3 + 1)
    throw damageS{"the face count " + std::to_string(faces) + " runs past the data"};
  // The corners carry normal indices only if the attributes do not exclude normals and the mesh
  // has some. The same flag decides the allocation, the reads and the stores, which must agree.
  const bool normals = !(mesh.attributes & 0x1) && counts[2] > 0;
  mesh.faceShadings.resize(faces);
  mesh.positionFaces.resize(faces);
  if (normals) mesh.normalFaces.resize(faces);
  if (counts[3] > 0) mesh.diffuseFaces.resize(faces);
  size_t layersUsed = 0;
  for (const shadingRecordS& shading : mesh.shadings)
    layersUsed = std::max(layersUsed, shading.texCoordDimensions.size());
  // Sized for the shading with the most layers, so every layer in use has one entry per face, even
  // for faces whose own shading has fewer layers.
  for (size_t layer = 0; layer < layersUsed; ++layer) mesh.texFaces[layer].resize(faces);
  for (U32 f = 0; f < faces; ++f) {
    // The shading id comes first because it decides which indices the face's corners carry. It is
    // checked before it selects a record.
    const U32 shading = data.dynamic(shadingContext, "a face's shading id");
    if (shading >= mesh.shadings.size())
      throw damageS{"a face's shading id " + std::to_string(shading) + " beyond " +
                    std::to_string(mesh.shadings.size())};
    mesh.faceShadings[f] = shading;
    const shadingRecordS& record = mesh.shadings[shading];
    U32 position[3], normal[3] = {}, diffuse[3] = {}, tex[IFX_MAX_TEXUNITS][3] = {};
    // Corners are stored one after another, each with position, normal, diffuse, specular and then
    // its layers. Another order would decode the wrong bits.
    for (int corner = 0; corner < 3; ++corner) {
      position[corner] = data.index(counts[1], "a position index");
      if (normals) normal[corner] = data.index(counts[2], "a normal index");
      if (record.attributes & 0x1) diffuse[corner] = data.index(counts[3], "a diffuse colour index");
      // Read and dropped: the index takes up bits in the stream even though specular colours are
      // not kept.
      if (record.attributes & 0x2) data.index(counts[4], "a specular colour index");
      for (size_t layer = 0; layer < record.texCoordDimensions.size(); ++layer)
        tex[layer][corner] = data.index(counts[5], "a texture coordinate index");
    }
    mesh.positionFaces[f] = {position[0], position[1], position[2]};
    if (normals) mesh.normalFaces[f] = {normal[0], normal[1], normal[2]};
    // Once the mesh has diffuse colours the array covers all faces; a face whose shading carries
    // none gets corners 0, 0, 0, so the shading's bit 0x1 tells whether they mean anything.
    if (!mesh.diffuseFaces.empty()) mesh.diffuseFaces[f] = {diffuse[0], diffuse[1], diffuse[2]};
    for (size_t layer = 0; layer < record.texCoordDimensions.size(); ++layer)
      mesh.texFaces[layer][f] = {tex[layer][0], tex[layer][1], tex[layer][2]};
  }
  data.finish();
  // The actual counts replace the declared limits, and the mesh is marked as loaded only after the
  // whole block has been read.
  mesh.counts = counts;
  mesh.baseMesh = true;
}

void readTextureDeclaration(const blockS& block, bool compression, loadedTextureS& texture) {
  valuesC data(block.data, compression);
  texture.name = data.string("the name");
  texture.height = data.u32("the height");
  texture.width = data.u32("the width");
  data.u8("the image type");
  // An image entry takes at least 64 bits: 8 for compression, 8 for channels, 16 for attributes
  // and 32 for either the URL count or the byte count.
  texture.images = data.count(64, "the image count");
  for (U32 n = 0; n < texture.images; ++n) {
    data.u8("an image's compression");
    data.u8("an image's channels");
    // Bit 0x1 marks an image kept outside the file: a list of URLs stands where the byte count
    // would be. The URLs are passed over.
    if (data.u16("an image's attributes") & 0x1) {
      const U32 urls = data.count(16, "an image's URL count");
      for (U32 u = 0; u < urls; ++u) data.string("a URL");
    } else {
      data.u32("an image's byte count");
    }
  }
  data.finish();
}

// PNG stores its numbers with the high byte first, so 00 00 01 00 gives 256. The widening to U32
// keeps the shift by 24 out of signed arithmetic.
U32 bigEndian(const U8* bytes) {
  return (U32{bytes[0]} << 24) | (U32{bytes[1]} << 16) | (U32{bytes[2]} << 8) | bytes[3];
}

// PNG's Paeth predictor: whichever of left, above and upper left is nearest to a + b - c, ties
// going to a, then b. For a = 10, b = 20, c = 15 the estimate is 15, the distances are 5, 5 and 0,
// and c is chosen.
U8 paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<U8>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// An 8-bit RGB PNG of the declared size into its pixels.
void decodePng(const std::vector<U8>& png, const loadedTextureS& texture, std::vector<U8>& pixels) {
  static constexpr U8 signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || !std::equal(signature, signature + 8, png.begin()))
    throw damageS{"an image that is no PNG"};
  std::vector<U8> packed;
  bool header = false;
  for (size_t at = 8;;) {
    // A chunk has 12 bytes besides its body: length, type and checksum. The position never passes
    // the end, since each step was checked against the bytes left, so the subtraction cannot wrap.
    // The checksum is not compared.
    if (png.size() - at < 12) throw damageS{"a PNG chunk runs past the image"};
    const U32 length = bigEndian(&png[at]);
    if (length > png.size() - at - 12) throw damageS{"a PNG chunk runs past the image"};
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    const U8* body = &png[at + 8];
    if (type == "IHDR") {
      // The length is tested first, so the fixed offsets into the body are read only when all 13
      // bytes are there.
      if (length != 13 || bigEndian(body) != texture.width || bigEndian(body + 4) != texture.height)
        throw damageS{"a PNG of another size than its declaration"};
      if (body[8] != 8 || body[9] != 2 || body[10] != 0 || body[11] != 0 || body[12] != 0)
        throw damageS{"a PNG that is not 8-bit RGB without interlace"};
      header = true;
    } else if (type == "IDAT") {
      if (!header) throw damageS{"PNG data before its header"};
      // The IDAT chunks are pieces of a single zlib stream, cut at arbitrary places, so they are
      // joined before inflating.
      packed.insert(packed.end(), body, body + length);
    } else if (type == "IEND") {
      break;
    }
    at += 12 + size_t{length};
  }
  if (!header || texture.width == 0 || texture.height == 0) throw damageS{"a PNG without header"};
  const size_t rowBytes = size_t{texture.width} * 3;
  if (rowBytes + 1 > SIZE_MAX / texture.height) throw damageS{"a PNG too large for its data"};
  // Each row is preceded by one filter byte. A 2 x 2 image has rows of 6 bytes, so 14 bytes are
  // expected and 12 remain as pixels.
  const size_t expected = (rowBytes + 1) * texture.height;
  // Deflate packs at most 1032 bytes into one: a larger image cannot come from these bytes.
  if (expected / 1032 > packed.size() + 1) throw damageS{"a PNG too large for its data"};
  std::vector<U8> rows(expected);
  uLongf rowsSize = static_cast<uLongf>(expected);
  if (uncompress(rows.data(), &rowsSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
      rowsSize != expected)
    throw damageS{"PNG data that does not inflate to its rows"};
  pixels.assign(rowBytes * texture.height, 0);
  for (size_t y = 0; y < texture.height; ++y) {
    const U8 filter = rows[y * (rowBytes + 1)];
    const U8* in = &rows[y * (rowBytes + 1) + 1];
    U8* out = &pixels[y * rowBytes];
    const U8* up = y ? out - rowBytes : nullptr;
    for (size_t x = 0; x < rowBytes; ++x) {
      // The neighbours three bytes back, above and above left come from the output, because PNG
      // filters predict from restored bytes. Outside the image they count as 0, which covers the
      // first pixel and the first row.
      const int a = x >= 3 ? out[x - 3] : 0, b = up ? up[x] : 0, c = up && x >= 3 ? up[x - 3] : 0;
      switch (filter) {
        case 0:
          out[x] = in[x];
          break;
        case 1:
          // The sum wraps modulo 256 as PNG requires: 250 with a left neighbour of 10 gives 260,
          // stored as 4.
          out[x] = static_cast<U8>(in[x] + a);
          break;
        case 2:
          out[x] = static_cast<U8>(in[x] + b);
          break;
        case 3:
          out[x] = static_cast<U8>(in[x] + (a + b) / 2);
          break;
        case 4:
          out[x] = static_cast<U8>(in[x] + paeth(a, b, c));
          break;
        default:
          throw damageS{"a PNG row of an unknown filter"};
      }
    }
  }
}

void readTextureContinuation(const blockS& block, bool compression, loadedTextureS& texture) {
  valuesC data(block.data, compression);
  // The caller read the name from a reader of its own to find the texture; this one starts at the
  // block's beginning and has to pass it again.
  data.string("the name");
  const U32 image = data.u32("the image index");
  if (image >= texture.images) throw damageS{"an image index beyond its declaration"};
  // The image has no length of its own here: it is whatever remains of the block after the index.
  std::vector<U8> png(data.bytesLeft());
  for (U8& byte : png) byte = data.u8("the image");
  data.finish();
  // Other images of the texture are read and checked against the declared count, then dropped.
  if (image == 0) decodePng(png, texture, texture.pixels);
}

// The header's values; the declaration size is not relied on (some writers give the header's
// own size).
U32 readHeader(const blockS& block, size_t fileSize) {
  if (block.type != fileHeaderBlock) throw damageS{"a file that does not begin with its header"};
  // Compression depends on the profile, which is only read here, so the flag passed is a fixed
  // one.
  valuesC data(block.data, true);
  data.u16("the version");
  data.u16("the version");
  const U32 profile = data.u32("the profile");
  // Bits 0x2, 0x4 and 0x8 are accepted in any combination; 0x1 or anything above 0x8 is refused.
  if (profile & ~U32{0xE}) throw damageS{"profile bits " + hex(profile)};
  data.u32("the declaration size");
  // The 64-bit size is stored low word first: low 5 and high 1 mean 4294967301 bytes.
  const U32 low = data.u32("the file size"), high = data.u32("the file size");
  if ((U64{high} << 32 | low) != fileSize) throw damageS{"a file size other than the file's"};
  if (data.u32("the character encoding") != utf8Encoding) throw damageS{"an encoding other than UTF-8"};
  // The values above take 2 + 2 + 4 + 4 + 8 + 4 = 24 bytes; bit 0x8 adds the 8-byte units value,
  // which is not read.
  if (block.data.size() != ((profile & 0x8) ? 32u : 24u))
    throw damageS{"a header of another size than its profile's"};
  return profile;
}

std::string nameOf(const blockS& block, bool compression) {
  valuesC data(block.data, compression);
  return data.string("the name");
}

}  // namespace

IFXRESULT readSceneFile(const U8* bytes, size_t size, loadedSceneS& scene, std::string& message) {
  // Cleared up front, so after any error returned the caller holds an empty scene and not an
  // earlier one.
  scene = {};
  std::vector<blockS> blocks;
  if (const IFXRESULT framed = readBlocks(bytes, size, blocks, message); IFXFAILURE(framed)) return framed;
  loadedSceneS loaded;
  // Names map to positions in the vectors, not to pointers, because a later push_back may move the
  // elements.
  std::map<std::string, size_t> generators, textures;
  // Declared outside the try so that the handlers can say which block was being read.
  size_t index = 0;
  try {
    if (blocks.empty()) throw damageS{"a file without header"};
    loaded.profile = readHeader(blocks[0], size);
    // Bit 0x4 of the profile means no compression, hence the negation.
    const bool compression = !(loaded.profile & 0x4);
    for (index = 1; index < blocks.size(); ++index) {
      const blockS& block = blocks[index];
      if (block.type == fileHeaderBlock) throw damageS{"a second header"};
      if (block.type == modifierChainBlock) {
        modifierChainS chain;
        std::string chainMessage;
        if (IFXFAILURE(readChainBlock(block, chain, chainMessage))) throw damageS{chainMessage};
        // A generator or texture chain begins with its declaration; one holding no block has none.
        if ((chain.chainType == 1 || chain.chainType == 2) && chain.blocks.empty())
          throw damageS{"the modifier chain \"" + chain.name + "\" without a declaration"};
        if (chain.chainType == 1) {
          loadedMeshS mesh;
          if (chain.blocks[0].type == clodMeshDeclarationBlock) {
            readDeclaration(chain.blocks[0], compression, mesh);
          } else if (chain.blocks[0].type == pointSetDeclarationBlock ||
                     chain.blocks[0].type == lineSetDeclarationBlock) {
            // Point and line sets are kept by name only. The cleared flag makes a base mesh block
            // that names one count as damage.
            mesh.clod = false;
            mesh.name = nameOf(chain.blocks[0], compression);
          } else {
            continue;  // a generator of a kind not read
          }
          if (mesh.name != chain.name) throw damageS{"a generator of another name than its chain"};
          // The size before the push is the index the new mesh will get. A failed insertion means
          // that an earlier generator has the name.
          if (!generators.emplace(mesh.name, loaded.generators.size()).second)
            throw damageS{"the generator name \"" + mesh.name + "\" taken twice"};
          loaded.generators.push_back(std::move(mesh));
        } else if (chain.chainType == 2 && chain.blocks[0].type == textureDeclarationBlock) {
          loadedTextureS texture;
          readTextureDeclaration(chain.blocks[0], compression, texture);
          if (texture.name != chain.name) throw damageS{"a texture of another name than its chain"};
          if (!textures.emplace(texture.name, loaded.textures.size()).second)
            throw damageS{"the texture name \"" + texture.name + "\" taken twice"};
          loaded.textures.push_back(std::move(texture));
        }
      } else if (block.type == clodBaseMeshBlock) {
        valuesC data(block.data, compression);
        const std::string name = data.string("the name");
        const auto found = generators.find(name);
        // The end test must come first, as the second half follows the iterator.
        if (found == generators.end() || !loaded.generators[found->second].clod)
          throw damageS{"a base mesh of no CLOD mesh declaration \"" + name + "\""};
        loadedMeshS& mesh = loaded.generators[found->second];
        if (mesh.baseMesh) throw damageS{"a second base mesh of \"" + name + "\""};
        // Passes on the same reader, already past the name, unlike the texture branch, which
        // starts a new one.
        readBaseMesh(data, mesh);
      } else if (block.type == textureContinuationBlock) {
        const std::string name = nameOf(block, compression);
        const auto found = textures.find(name);
        if (found == textures.end()) throw damageS{"an image of no texture declaration \"" + name + "\""};
        readTextureContinuation(block, compression, loaded.textures[found->second]);
      }
      // Priority updates, progressive meshes, the scene's other blocks and unknown blocks: skipped.
    }
  } catch (const damageS& damage) {
    // The type is looked up only if the index is in range: a file without blocks fails at index 0
    // and is reported with type 0.
    message = "block " + std::to_string(index) + " (type " +
              hex(index < blocks.size() ? blocks[index].type : 0) + "): " + damage.what;
    return IFX_E_INVALID_FILE;
  } catch (const std::bad_alloc&) {
    message = "block " + std::to_string(index) + ": out of memory";
    return IFX_E_OUT_OF_MEMORY;
  }
  // Reached only when every block has passed, so a partly read scene never gets to the caller.
  scene = std::move(loaded);
  return IFX_OK;
}

}  // namespace u3dstream
