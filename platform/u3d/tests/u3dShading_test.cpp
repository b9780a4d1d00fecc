// Shader lists, lit-texture shaders, texture objects and the shading modifier: their results when
// a call breaks their contract, and what the write manager writes of a shaded model, read back
// with the test reader.
#include <zlib.h>

#include <functional>
#include <vector>

#include "u3d/IFXCoreServices.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXModifier.h"
#include "u3d/IFXNode.h"
#include "u3d/IFXResources.h"
#include "u3d/IFXSceneGraph.h"
#include "u3d/IFXShading.h"
#include "u3dTestReader.h"
#include "u3dTestSupport.h"

namespace {

using u3dtest::sceneS;
using u3dtest::sdkFolderC;

// A scene with the objects of one colour's shading: a material, a texture of the colour and a
// shader of both in their palettes, and a model node with its chain. Released at the end.
struct shadedSceneS : sceneS {
  // The base is constructed first, so the graph and the world node exist by the time the model is
  // hung under the world. The chain pointer is a reference of its own, released separately from
  // the model.
  explicit shadedSceneS(const sdkFolderC& sdk) : sceneS(sdk) {
    model = node<IFXModel>(CID_IFXModel, IID_IFXModel, L"Bolt 0", world);
    EXPECT_EQ(model->GetModifierChain(&chain), IFX_OK);
  }
  // Runs before the base's destructor, so these references are gone before the base cleans up.
  ~shadedSceneS() {
    for (IFXUnknown* object : objects) object->Release();
    IFXRELEASE(chain);
    IFXRELEASE(model);
  }
  // The fixture owns the one reference it gets here and releases it in its destructor, so callers
  // use the pointer without releasing it. A failed creation is reported and not recorded in
  // objects.
  template <class I>
  I* make(IFXREFCID classId, IFXREFIID interfaceId) {
    I* created = nullptr;
    EXPECT_EQ(sdk.create(classId, interfaceId, &created), IFX_OK);
    if (created) objects.push_back(created);
    return created;
  }
  // For components that must know their scene before use. Shader lists have no such tie and come
  // straight from make().
  template <class I>
  I* member(IFXREFCID classId, IFXREFIID interfaceId) {
    I* created = make<I>(classId, interfaceId);
    EXPECT_EQ(created->SetSceneGraph(graph), IFX_OK);
    return created;
  }
  // Puts the object into a new entry of the palette; answers its id.
  U32 put(IFXSceneGraph::EIFXPalette kind, const IFXCHAR* name, IFXUnknown* object) {
    IFXPalette* palette = nullptr;
    EXPECT_EQ(graph->GetPalette(kind, &palette), IFX_OK);
    U32 id = 0;
    EXPECT_EQ(palette->Add(name, &id), IFX_OK);
    // A null object leaves a named entry with nothing in it.
    if (object) {
      EXPECT_EQ(palette->SetResourcePtr(id, object), IFX_OK);
    }
    IFXRELEASE(palette);
    return id;
  }
  // Builds an image of one colour, 4 wide and 2 high: 8 pixels of 3 bytes, so m_size is 24, the
  // height x width x 3 that SetRawImage insists on. The image type keeps the default of the
  // description. The pixel buffer dies with this call, so the texture must have taken its data by
  // then. The caller still has to put the object into the texture palette.
  IFXTextureObject* texture(const IFXCHAR* name, U8 red, U8 green, U8 blue) {
    auto* created = member<IFXTextureObject>(CID_IFXTextureObject, IID_IFXTextureObject);
    std::vector<U8> image;
    for (int n = 0; n < 4 * 2; ++n) image.insert(image.end(), {red, green, blue});
    STextureSourceInfo source;
    source.m_name = name;
    source.m_width = 4;
    source.m_height = 2;
    source.m_size = static_cast<U32>(image.size());
    EXPECT_EQ(created->SetRawImage(&source, image.data()), IFX_OK);
    return created;
  }
  // A shader of the material and texture ids on layer 0, in the shader palette; answers its id.
  U32 shader(const IFXCHAR* name, U32 materialId, U32 textureId) {
    auto* created = member<IFXShaderLitTexture>(CID_IFXShaderLitTexture, IID_IFXShaderLitTexture);
    EXPECT_EQ(created->SetMaterialID(materialId), IFX_OK);
    // Channels is a bit mask with one bit per layer: 1 turns on layer 0, the layer that gets the
    // texture on the next line.
    EXPECT_EQ(created->SetChannels(1), IFX_OK);
    EXPECT_EQ(created->SetTextureID(0, textureId), IFX_OK);
    return put(IFXSceneGraph::SHADER, name, created);
  }
  // A shading modifier with the shader ids at the end of the model node's chain.
  void shade(const std::vector<U32>& shaders) {
    auto* list = make<IFXShaderList>(CID_IFXShaderList, IID_IFXShaderList);
    // The size is fixed up front with no growth (the 0), because SetShader refuses an index at or
    // beyond the allocated size.
    EXPECT_EQ(list->Allocate(static_cast<U32>(shaders.size()), 0), IFX_OK);
    for (U32 k = 0; k < shaders.size(); ++k) EXPECT_EQ(list->SetShader(k, shaders[k]), IFX_OK);
    auto* modifier = member<IFXShadingModifier>(CID_IFXShadingModifier, IID_IFXShadingModifier);
    // Element 0 is the mesh, and the final 1 asks for the list to be copied. Other values for
    // these two are covered by the contract test.
    EXPECT_EQ(modifier->SetElementShaderList(0, list, 1), IFX_OK);
    EXPECT_EQ(chain->AddModifier(*modifier, IFXModifierChain::END, 1), IFX_OK);
  }

  IFXModel* model = nullptr;
  IFXModifierChain* chain = nullptr;
  // One reference per entry, released in the destructor. Anything obtained through node() has to
  // be added by hand if it should be released here.
  std::vector<IFXUnknown*> objects;
};

TEST(u3dShading, EachBrokenCallOfTheShadingComponentsAnswersItsResult) {
  struct caseS {
    const char* name;
    // Returns only the result of the call under test; steps that prepare it are checked by their
    // own expectations inside the lambda.
    std::function<IFXRESULT(shadedSceneS&)> call;
    IFXRESULT expected;
  };
  const auto list = [](shadedSceneS& s) {
    return s.make<IFXShaderList>(CID_IFXShaderList, IID_IFXShaderList);
  };
  const auto shader = [](shadedSceneS& s) {
    return s.member<IFXShaderLitTexture>(CID_IFXShaderLitTexture, IID_IFXShaderLitTexture);
  };
  const auto modifier = [](shadedSceneS& s) {
    return s.member<IFXShadingModifier>(CID_IFXShadingModifier, IID_IFXShadingModifier);
  };
  // The buffer length is given apart from the described size, so a case can describe an empty
  // image and still pass a real pointer. With 0 bytes, data() could be null and the case might
  // fail for its pointer instead of its size.
  const auto rawImage = [](shadedSceneS& s, STextureSourceInfo source, size_t bytes) {
    auto* texture = s.member<IFXTextureObject>(CID_IFXTextureObject, IID_IFXTextureObject);
    const std::vector<U8> image(bytes, 0x7F);
    return texture->SetRawImage(&source, image.data());
  };
  const auto source = [](U32 width, U32 height, U32 size, U8 type) {
    STextureSourceInfo info;
    info.m_name = L"Texture0_0";
    info.m_width = width;
    info.m_height = height;
    info.m_size = size;
    info.m_imageType = type;
    return info;
  };
  // The values sit just past a limit: 0x10000 entries is one above 65535, channel mask 0x100 is
  // the first bit above eight layers, layer 8 follows the last one, 7, and 3071 bytes is one short
  // of 32 x 32 x 3 = 3072. The image of type 0x0F has 32 x 32 x 4 = 4096 bytes and expects the
  // unsupported result, so its type has to be judged before its size is held against the
  // three-byte rule.
  const caseS cases[] = {
      {"a shader list that would grow on its own", [&](shadedSceneS& s) { return list(s)->Allocate(2, 1); },
       IFX_E_UNSUPPORTED},
      {"a shader list beyond 65535 entries", [&](shadedSceneS& s) { return list(s)->Allocate(0x10000, 0); },
       IFX_E_INVALID_RANGE},
      {"an entry beyond the list's size",
       [&](shadedSceneS& s) {
         IFXShaderList* l = list(s);
         // Two entries have the indices 0 and 1, so index 2 is the first one outside.
         EXPECT_EQ(l->Allocate(2, 0), IFX_OK);
         return l->SetShader(2, 1);
       },
       IFX_E_INVALID_RANGE},
      {"channels beyond the eight layers", [&](shadedSceneS& s) { return shader(s)->SetChannels(0x100); },
       IFX_E_INVALID_RANGE},
      {"a draw-faces mode of no side", [&](shadedSceneS& s) { return shader(s)->SetDrawFaces(0); },
       IFX_E_INVALID_RANGE},
      {"a draw-faces mode beyond both sides", [&](shadedSceneS& s) { return shader(s)->SetDrawFaces(4); },
       IFX_E_INVALID_RANGE},
      {"a texture layer beyond 7", [&](shadedSceneS& s) { return shader(s)->SetTextureID(8, 1); },
       IFX_E_INVALID_RANGE},
      {"a raw image without description",
       [&](shadedSceneS& s) {
         auto* texture = s.member<IFXTextureObject>(CID_IFXTextureObject, IID_IFXTextureObject);
         // The pixel pointer is valid, which leaves the null description as the only reason to
         // refuse.
         const U8 pixel[3] = {};
         return texture->SetRawImage(nullptr, pixel);
       },
       IFX_E_INVALID_POINTER},
      {"a raw image whose size is not height x width x 3",
       [&](shadedSceneS& s) { return rawImage(s, source(32, 32, 3071, STextureSourceInfo::RGB24), 3071); },
       IFX_E_INVALID_RANGE},
      {"a raw image without pixels", [&](shadedSceneS& s) { return rawImage(s, source(0, 32, 0, 0x0E), 1); },
       IFX_E_INVALID_RANGE},
      {"a raw image of another type than RGB",
       [&](shadedSceneS& s) { return rawImage(s, source(32, 32, 4096, 0x0F), 4096); }, IFX_E_UNSUPPORTED},
      {"a shader list of null",
       [&](shadedSceneS& s) { return modifier(s)->SetElementShaderList(0, nullptr, 1); },
       IFX_E_INVALID_POINTER},
      {"an element other than the mesh",
       [&](shadedSceneS& s) { return modifier(s)->SetElementShaderList(1, list(s), 1); },
       IFX_E_INVALID_RANGE},
      {"a shader list held instead of copied",
       [&](shadedSceneS& s) { return modifier(s)->SetElementShaderList(0, list(s), 0); }, IFX_E_UNSUPPORTED},
      {"a shader in the texture palette",
       [&](shadedSceneS& s) {
         IFXPalette* textures = nullptr;
         EXPECT_EQ(s.graph->GetPalette(IFXSceneGraph::TEXTURE, &textures), IFX_OK);
         U32 id = 0;
         EXPECT_EQ(textures->Add(L"Texture0_0", &id), IFX_OK);
         // The result is kept in a local so that the palette can be released before returning.
         const IFXRESULT result = textures->SetResourcePtr(id, shader(s));
         IFXRELEASE(textures);
         return result;
       },
       IFX_E_UNSUPPORTED},
      {"a shading modifier in a second chain",
       [&](shadedSceneS& s) {
         IFXShadingModifier* m = modifier(s);
         // The first attachment must succeed, otherwise the second would not be tested against a
         // modifier already in use.
         EXPECT_EQ(s.chain->AddModifier(*m, IFXModifierChain::END, 1), IFX_OK);
         IFXModel* other = s.node<IFXModel>(CID_IFXModel, IID_IFXModel, L"Nut 1", s.world);
         // Hands the second node to the fixture for release; unlike the first model, it has no
         // member of its own.
         s.objects.push_back(other);
         IFXModifierChain* otherChain = nullptr;
         EXPECT_EQ(other->GetModifierChain(&otherChain), IFX_OK);
         const IFXRESULT result = otherChain->AddModifier(*m, IFXModifierChain::END, 1);
         IFXRELEASE(otherChain);
         return result;
       },
       IFX_E_ALREADY_ATTACHED},
  };
  sdkFolderC sdk("shading-contract");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  // All cases share one SDK, but each gets a fresh scene, so nothing one case leaves behind
  // reaches the next. The inner block destroys the scene before the count, which ties a leaked
  // component to the name of the case that leaked it.
  for (const caseS& c : cases) {
    {
      shadedSceneS scene(sdk);
      EXPECT_EQ(c.call(scene), c.expected) << c.name;
    }
    EXPECT_EQ(sdk.control()->liveComponents(), 0) << c.name;
  }
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

TEST(u3dShading, AShadedModelIsWrittenAsItsShadingModifierShadersAndPngTextureChains) {
  sdkFolderC sdk("shading-write");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  {
    shadedSceneS scene(sdk);
    // Red is entered before Blue, and the texture chains and images are expected in the file in
    // that order.
    const U32 red = scene.put(IFXSceneGraph::TEXTURE, L"Red", scene.texture(L"Red", 255, 0, 0));
    const U32 blue = scene.put(IFXSceneGraph::TEXTURE, L"Blue", scene.texture(L"Blue", 0x12, 0x34, 0xFE));
    auto* material = scene.member<IFXMaterialResource>(CID_IFXMaterialResource, IID_IFXMaterialResource);
    const U32 materialId = scene.put(IFXSceneGraph::MATERIAL, L"Material0_0", material);
    // The pairing is crossed on purpose with the palette order: the first shader takes the second
    // texture and the other way round, so an id mixed up with a position shows.
    const U32 first = scene.shader(L"Shader A", materialId, blue);
    const U32 second = scene.shader(L"Shader B", materialId, red);
    // List entry k names shader k: B serves shading id 0, A shading id 1.
    scene.shade({second, first});
    // Added after the shading modifier, so it has chain index 2 and the shading modifier index 1;
    // the node itself is block 0 of the chain.
    auto* clod = scene.member<IFXCLODModifier>(CID_IFXCLODModifier, IID_IFXCLODModifier);
    ASSERT_EQ(scene.chain->AddModifier(*clod, IFXModifierChain::END, 1), IFX_OK);
    ASSERT_EQ(scene.graph->Mark(), IFX_OK);
    const u3dread::fileT file = scene.written("shaded.u3d");
    const std::string text = u3dread::describe(file);
    // Node chain, two texture chains, two shaders, the material; then the two images.
    std::vector<uint32_t> types;
    for (const u3dread::blockT& block : file.blocks) types.push_back(block.type);
    EXPECT_EQ(types, (std::vector<uint32_t>{0xFFFFFF14, 0xFFFFFF14, 0xFFFFFF14, 0xFFFFFF53, 0xFFFFFF53,
                                            0xFFFFFF54, 0xFFFFFF5C, 0xFFFFFF5C}))
        << text;
    // Stops the test here if the count is off, because the checks below index the blocks by fixed
    // position.
    ASSERT_EQ(types.size(), 8u);
    EXPECT_EQ(file.header.declarationSize, file.declarationBytes) << "the images are continuations";

    const u3dread::chainT node = u3dread::readChain(file.blocks[0]);
    ASSERT_EQ(node.blocks.size(), 3u);
    const u3dread::shadingModifierT shading = u3dread::readShadingModifier(node.blocks[1]);
    EXPECT_EQ(shading.name, "Bolt 0");
    EXPECT_EQ(shading.chainIndex, 1u);
    EXPECT_EQ(shading.attributes, 1u);
    // There is one list per shading id, each with one shader name. The order follows the call of
    // shade(), B before A, and not the order in which the shaders were made.
    EXPECT_EQ(shading.shaderLists, (std::vector<std::vector<std::string>>{{"Shader B"}, {"Shader A"}}));
    EXPECT_EQ(u3dread::readClodModifier(node.blocks[2]).chainIndex, 2u);

    const char* textures[] = {"Red", "Blue"};
    // Texture n has its declaration in block 1 + n and its image in block 6 + n: block 0 is the
    // node chain, 1 and 2 the texture chains, 3 and 4 the shaders, 5 the material, 6 and 7 the
    // images.
    for (size_t n = 0; n < 2; ++n) {
      const u3dread::chainT chain = u3dread::readChain(file.blocks[1 + n]);
      EXPECT_EQ(chain.type, 2u) << textures[n];
      ASSERT_EQ(chain.blocks.size(), 1u) << textures[n];
      const u3dread::textureDeclarationT declaration = u3dread::readTextureDeclaration(chain.blocks[0]);
      EXPECT_EQ(declaration.name, textures[n]);
      EXPECT_EQ(declaration.width, 4u);
      EXPECT_EQ(declaration.height, 2u);
      EXPECT_EQ(declaration.imageType, 0x0Eu);
      const u3dread::textureContinuationT image = u3dread::readTextureContinuation(file.blocks[6 + n]);
      EXPECT_EQ(image.name, textures[n]);
      ASSERT_EQ(declaration.images.size(), 1u);
      // The declared count is that of the PNG bytes in the continuation block, not of the 24 raw
      // bytes handed to SetRawImage.
      EXPECT_EQ(declaration.images[0].byteCount, image.bytes.size());
      const u3dread::pngT png = u3dread::readPng(image.bytes);
      EXPECT_EQ(png.width, 4u);
      EXPECT_EQ(png.height, 2u);
      // The three parts of the second colour all differ, so swapped channels would be noticed,
      // which pure red alone shows only in part.
      EXPECT_EQ(png.firstPixel,
                n == 0 ? (std::array<uint8_t, 3>{255, 0, 0}) : (std::array<uint8_t, 3>{0x12, 0x34, 0xFE}));
    }
    // Shader blocks follow the palette, A then B, even though the modifier lists B first.
    const u3dread::litTextureShaderT a = u3dread::readLitTextureShader(file.blocks[3]);
    EXPECT_EQ(a.name, "Shader A");
    EXPECT_EQ(a.material, "Material0_0");
    EXPECT_EQ(a.channels, 1u);
    ASSERT_EQ(a.layers.size(), 1u);
    EXPECT_EQ(a.layers[0].texture, "Blue");
    EXPECT_EQ(u3dread::readLitTextureShader(file.blocks[4]).layers.at(0).texture, "Red");
    // The dump prints palette ids where the file has names: B is 2 and A is 1, hence (2 1).
    EXPECT_NE(sdk.dump(scene.services).find("modifier 1 shading shaders (2 1) quality 1000"),
              std::string::npos)
        << sdk.dump(scene.services);

    // Ids that name no entry, and a texture without image, cannot be written.
    scene.shader(L"Shader C", materialId + 1, red);
    ASSERT_EQ(scene.graph->Mark(), IFX_OK);
    scene.written("material-beyond.u3d", IFX_E_INVALID_RANGE);
    // Shader C with its bad material id is still in the scene, yet the expected result is now that
    // of the blank texture, so the writer has to meet textures before shaders. Swapping the two
    // checks would let the blank texture hide the material failure.
    scene.put(IFXSceneGraph::TEXTURE, L"Blank",
              scene.member<IFXTextureObject>(CID_IFXTextureObject, IID_IFXTextureObject));
    ASSERT_EQ(scene.graph->Mark(), IFX_OK);
    scene.written("texture-blank.u3d", IFX_E_NOT_INITIALIZED);
  }
  EXPECT_EQ(sdk.control()->liveComponents(), 0);
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

// Starts from a PNG that the writer itself produced and damages one property at a time, so each
// refusal can be traced to a single cause.
TEST(u3dShading, TheReaderRefusesAPngImageThatIsDamagedOrNoEightBitRgb) {
  sdkFolderC sdk("shading-png");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  // Declared outside the block because the bytes are needed after the scene and the SDK are gone.
  std::vector<uint8_t> png;
  {
    shadedSceneS scene(sdk);
    scene.put(IFXSceneGraph::TEXTURE, L"Red", scene.texture(L"Red", 255, 0, 0));
    ASSERT_EQ(scene.graph->Mark(), IFX_OK);
    const u3dread::fileT file = scene.written("png.u3d");
    // With no shader or material there are three blocks: the node chain, the texture chain and the
    // image, which is taken from index 2.
    ASSERT_EQ(file.blocks.size(), 3u);
    png = u3dread::readTextureContinuation(file.blocks[2]).bytes;
  }
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
  // 33 bytes are the signature (8) and the IHDR chunk (4 + 4 + 13 + 4 = 25); 12 are an empty IEND
  // chunk of length, type and CRC. Anything more means there is image data between them for the
  // cases to damage.
  ASSERT_GT(png.size(), 33u + 12u);
  // The undamaged bytes must decode first, or the refusals below would prove nothing.
  EXPECT_EQ(u3dread::readPng(png).firstPixel, (std::array<uint8_t, 3>{255, 0, 0}));
  // Offsets: signature 0 to 7, IHDR length 8, type 12, data 16 (bit depth 24, colour type 25,
  // interlace 28), CRC 29; the IDAT chunk from 33.
  struct damageS {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;  // a part of the refusal's text
  };
  // Cutting to 40 bytes ends the file inside the type field of the chunk that starts at 33, while
  // dropping the last 12 bytes removes exactly the IEND chunk and leaves the others whole.
  const damageS cases[] = {
      {"no signature", [](std::vector<uint8_t>& b) { b[1] = 'Q'; }, "no signature"},
      {"a wrong CRC", [](std::vector<uint8_t>& b) { b[29] ^= 0xFF; }, "CRC of chunk IHDR"},
      {"a chunk running past the file", [](std::vector<uint8_t>& b) { b.resize(40); }, "runs past the file"},
      {"no IEND", [](std::vector<uint8_t>& b) { b.resize(b.size() - 12); }, "no IEND"},
      {"image data that does not inflate",
       [](std::vector<uint8_t>& b) {
         // The length is stored high byte first and counts the data alone. A chunk's CRC covers
         // type and data but not the length, so the copy runs from the type at 37 to the end of
         // the data at 41 + length.
         const uint32_t length = uint32_t{b[33]} << 24 | uint32_t{b[34]} << 16 | uint32_t{b[35]} << 8 | b[36];
         std::vector<uint8_t> chunk(b.begin() + 37, b.begin() + 41 + length);
         chunk[4] ^= 0xFF;  // the zlib header's first byte
         const uLong crc = crc32(0, chunk.data(), static_cast<uInt>(chunk.size()));
         std::copy(chunk.begin(), chunk.end(), b.begin() + 37);
         // Writes the new CRC high byte first: n = 0 shifts by 24, n = 3 by 0. With a matching CRC
         // the reader gets past that check and fails at inflating, as the case wants.
         for (int n = 0; n < 4; ++n) b[41 + length + n] = static_cast<uint8_t>(crc >> (24 - 8 * n));
       },
       "does not inflate"},
      {"a 16-bit image",
       [](std::vector<uint8_t>& b) {
         b[24] = 16;
         // 17 bytes from offset 12 are the 4 of the type and the 13 of the IHDR data. Without the
         // new CRC this case would end in the CRC refusal and never reach the bit depth.
         const uLong crc = crc32(0, b.data() + 12, 17);
         for (int n = 0; n < 4; ++n) b[29 + n] = static_cast<uint8_t>(crc >> (24 - 8 * n));
       },
       "not an 8-bit RGB image"},
  };
  for (const damageS& c : cases) {
    // Each case damages its own copy, so the damage doesn't add up.
    std::vector<uint8_t> bytes = png;
    c.damage(bytes);
    // Stays in place if the reader throws nothing. None of the expected texts occurs in it, so an
    // image that is accepted fails the check below.
    std::string refusal = "none";
    try {
      u3dread::readPng(bytes);
    } catch (const u3dread::damageC& damage) {
      refusal = damage.what();
    }
    EXPECT_NE(refusal.find(c.message), std::string::npos) << c.name << ": " << refusal;
  }
}

}  // namespace
