// The load manager and the file read buffer: files the write manager wrote come back as author
// meshes and textures of a new scene graph, and damaged files fail whole, naming their block.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "u3d/IFXAuthorMesh.h"
#include "u3d/IFXLoadManager.h"
#include "u3d/IFXShading.h"
#include "u3d/stream/u3dBitStream.h"
#include "u3d/stream/u3dBlockFrame.h"
#include "u3d/stream/u3dSceneRead.h"
#include "u3dFileEdit.h"
#include "u3dTestSupport.h"

namespace {

using u3dedit::chainOf;
using u3dedit::editedFileS;
using u3dedit::plainBlock;
using u3dedit::setU32;
using u3dtest::sceneS;
using u3dtest::sdkFolderC;

// Reads in binary mode, so no byte is translated. A file that cannot be opened yields an empty
// vector.
std::vector<U8> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, because the changed files share one path and a shorter one must not keep the
// tail of the one before.
void store(const std::string& path, const std::vector<U8>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Loads the file at path into the scene through a file read buffer; answers the first failure.
IFXRESULT loadScene(const sdkFolderC& sdk, IFXCoreServices* services, const std::string& path) {
  // All three start as null, and each step runs only while the result is a success. Whatever step
  // fails, the releases at the end are reached and skip what was never created.
  IFXLoadManager* manager = nullptr;
  IFXReadBuffer* buffer = nullptr;
  IFXFile* file = nullptr;
  IFXRESULT result = sdk.create(CID_IFXLoadManager, IID_IFXLoadManager, &manager);
  if (IFXSUCCESS(result)) result = manager->Initialize(services);
  if (IFXSUCCESS(result)) result = sdk.create(CID_IFXFileReadBuffer, IID_IFXReadBuffer, &buffer);
  // Opening and closing belong to the file interface, reading to the buffer interface. Both are
  // asked of the same object, so the file opened here is the one the manager reads.
  if (IFXSUCCESS(result)) result = buffer->QueryInterface(IID_IFXFile, reinterpret_cast<void**>(&file));
  // Each char becomes one wide character, which gives the same path only for ASCII names.
  const std::wstring wide(path.begin(), path.end());
  if (IFXSUCCESS(result)) result = file->Open(wide.c_str());
  if (IFXSUCCESS(result)) result = manager->Load(buffer, 1, IFXString(), 0, 0);
  // Close is called after a successful load only, so that its own result counts too. After a
  // failure the first error is kept and the release lets the buffer go.
  if (IFXSUCCESS(result)) result = file->Close();
  IFXRELEASE(file);
  IFXRELEASE(buffer);
  IFXRELEASE(manager);
  return result;
}

// The arrays of every author mesh of the generator palette and the image of every texture, as
// text: what a written and loaded scene must give alike.
std::string contentText(IFXSceneGraph* graph) {
  // Numbers are written with the stream's default of six significant digits, so equal texts mean
  // equal counts and indices, and floats that agree to that precision.
  std::ostringstream text;
  IFXPalette* generators = nullptr;
  EXPECT_EQ(graph->GetPalette(IFXSceneGraph::GENERATOR, &generators), IFX_OK);
  U32 id = 0;
  // The walk starts behind the default entry and ends when First or Next sets id to 0. A palette
  // without added entries gives no line at all.
  for (IFXRESULT walk = generators->First(&id); id != 0; walk = generators->Next(&id)) {
    EXPECT_EQ(walk, IFX_OK);
    IFXString name;
    std::string utf8;
    generators->GetName(id, &name);
    name.ToUTF8(utf8);
    text << "generator " << id << " \"" << utf8 << "\"";
    IFXAuthorCLODResource* resource = nullptr;
    // A generator of another kind, like the point set in a case below, has no author CLOD
    // interface. It is noted with a line of its own and not taken for an error.
    if (IFXFAILURE(
            generators->GetResourcePtr(id, IID_IFXAuthorCLODResource, reinterpret_cast<void**>(&resource)))) {
      text << " no resource\n";
      continue;
    }
    IFXAuthorCLODMesh* mesh = nullptr;
    EXPECT_EQ(resource->GetAuthorMesh(&mesh), IFX_OK);
    IFXAuthorMeshDesc d;
    mesh->GetMeshDesc(&d);
    text << " faces " << d.NumFaces << " positions " << d.NumPositions << " normals " << d.NumNormals
         << " texcoords " << d.NumTexCoords << " materials " << d.NumMaterials << "\n";
    IFXAuthorMeshArrays a;
    // The pointers in the arrays are used only up to the Unlock below. The counts that bound the
    // loops come from the description read before.
    EXPECT_EQ(mesh->Lock(&a), IFX_OK);
    for (U32 p = 0; p < d.NumPositions; ++p)
      text << " p " << a.positions[p].x << " " << a.positions[p].y << " " << a.positions[p].z << "\n";
    for (U32 n = 0; n < d.NumNormals; ++n)
      text << " n " << a.normals[n].x << " " << a.normals[n].y << " " << a.normals[n].z << "\n";
    for (U32 t = 0; t < d.NumTexCoords; ++t)
      text << " t " << a.texCoords[t].r << " " << a.texCoords[t].g << " " << a.texCoords[t].b << " "
           << a.texCoords[t].a << "\n";
    for (U32 m = 0; m < d.NumMaterials; ++m) {
      const IFXAuthorMaterial& r = a.materials[m];
      text << " m layers " << r.NumTextureLayers << " id " << r.OriginalMaterialID << " normals " << r.Normals
           << "\n";
    }
    for (U32 f = 0; f < d.NumFaces; ++f) {
      const U32 material = a.faceMaterials[f];
      text << " f " << material << " " << a.positionFaces[f].a << " " << a.positionFaces[f].b << " "
           << a.positionFaces[f].c;
      // Only the layers of the face's own material are printed. Texture corners stored for a face
      // whose material has no layer are left out, since they take no part in what the mesh means.
      for (U32 layer = 0; layer < a.materials[material].NumTextureLayers; ++layer) {
        // A layer without a face array gives three zeros in place of a read through null.
        const IFXAuthorFace corners = a.texFaces[layer] ? a.texFaces[layer][f] : IFXAuthorFace{};
        text << " | " << corners.a << " " << corners.b << " " << corners.c;
      }
      text << "\n";
    }
    EXPECT_EQ(mesh->Unlock(), IFX_OK);
    IFXRELEASE(mesh);
    IFXRELEASE(resource);
  }
  IFXRELEASE(generators);
  IFXPalette* textures = nullptr;
  EXPECT_EQ(graph->GetPalette(IFXSceneGraph::TEXTURE, &textures), IFX_OK);
  // Unlike the loop above, this one also stops at a result other than IFX_OK.
  for (IFXRESULT walk = textures->First(&id); id != 0 && walk == IFX_OK; walk = textures->Next(&id)) {
    IFXTextureObject* texture = nullptr;
    if (IFXFAILURE(textures->GetResourcePtr(id, IID_IFXTextureObject, reinterpret_cast<void**>(&texture)))) {
      text << "texture " << id << " none\n";
      continue;
    }
    STextureSourceInfo source;
    const U8* image = nullptr;
    EXPECT_EQ(texture->GetRawImage(&source, &image), IFX_OK);
    text << "texture " << id << " " << source.m_width << " x " << source.m_height << " bytes "
         << source.m_size;
    // Converted to int, because a U8 would go into the stream as a character. The image is read
    // before the texture is released below, as the pointer was obtained from it.
    for (U32 n = 0; n < source.m_size; ++n) text << " " << int{image[n]};
    text << "\n";
    IFXRELEASE(texture);
  }
  IFXRELEASE(textures);
  return text.str();
}

// A grid mesh of two material records (the second of two texture layers) and two textures.
struct writtenSceneS : sceneS {
  // n is the number of grid points along one side. For n = 3 that makes 9 positions, 2 x 2 squares
  // and, at two faces a square, 8 faces.
  writtenSceneS(const sdkFolderC& sdk, U32 profile, U32 n) : sceneS(sdk, profile) {
    IFXAuthorCLODMesh* mesh = nullptr;
    EXPECT_EQ(sdk.create(CID_IFXAuthorCLODMesh, IID_IFXAuthorCLODMesh, &mesh), IFX_OK);
    const U32 faces = 2 * (n - 1) * (n - 1);
    IFXAuthorMeshDesc desc;
    desc.NumFaces = faces;
    desc.NumPositions = n * n;
    desc.NumNormals = 1;
    desc.NumTexCoords = 3;
    desc.NumMaterials = 2;
    desc.NumBaseVertices = n * n;
    EXPECT_EQ(mesh->Allocate(&desc), IFX_OK);
    IFXAuthorMaterial plain;
    plain.OriginalMaterialID = 2;
    IFXAuthorMaterial layered;
    // Two layers with texture coordinates of 2 and 3 dimensions. The other record has no layer, so
    // the file has to carry two different shading descriptions.
    layered.NumTextureLayers = 2;
    layered.TexCoordDimensions[0] = 2;
    layered.TexCoordDimensions[1] = 3;
    layered.OriginalMaterialID = 1;
    EXPECT_EQ(mesh->SetMaterial(0, &plain), IFX_OK);
    EXPECT_EQ(mesh->SetMaterial(1, &layered), IFX_OK);
    IFXAuthorMeshArrays a;
    EXPECT_EQ(mesh->Lock(&a), IFX_OK);
    // The heights repeat over three steps, and the factors 0.5 and 0.25 are exact in binary, so
    // rounding does not blur the comparison.
    for (U32 p = 0; p < n * n; ++p)
      a.positions[p] = {float(p % n), float(p / n) * 0.5f, -0.25f * float(p % 3)};
    a.normals[0] = {0, 0, 1};
    a.texCoords[1] = {1, 0, 0, 0};
    a.texCoords[2] = {0.5f, 1, 0, 0};
    for (U32 f = 0; f < faces; ++f) {
      // square counts row by row, and at is the first corner of that square. For n = 3 and f = 5,
      // square is 2, row 1 and column 0, so at is 3. The face is odd and gets the corners 3, 7, 6;
      // face 4 of the same square gets 3, 4, 7.
      const U32 square = f / 2, at = (square / (n - 1)) * n + square % (n - 1);
      a.positionFaces[f] =
          f % 2 ? IFXAuthorFace{at, at + n + 1, at + n} : IFXAuthorFace{at, at + 1, at + n + 1};
      // Even faces take the plain material and odd ones the layered one, so both kinds of face
      // alternate through the whole mesh.
      a.faceMaterials[f] = f % 2;
      a.texFaces[0][f] = {0, 1, 2};
      // The second layer turns the corners by one from face to face: face 5 gets 2, 0, 1. A reader
      // that mixed up the layers or the order of the corners would give another text.
      a.texFaces[1][f] = {f % 3, (f + 1) % 3, (f + 2) % 3};
    }
    EXPECT_EQ(mesh->Unlock(), IFX_OK);
    IFXGeometryCompiler* compiler = nullptr;
    IFXAuthorCLODResource* resource = nullptr;
    EXPECT_EQ(sdk.create(CID_IFXGeometryCompiler, IID_IFXGeometryCompiler, &compiler), IFX_OK);
    // The compiler works for one scene graph, which has to be set before Compile. The resource it
    // answers goes into the generator palette under the mesh's name.
    EXPECT_EQ(compiler->SetSceneGraph(graph), IFX_OK);
    IFXGeometryCompilerParams params;
    EXPECT_EQ(compiler->Compile(IFXString(L"grid"), mesh, &resource, nullptr, &params), IFX_OK);
    put(IFXSceneGraph::GENERATOR, L"grid", resource);
    for (const auto& [name, rgb] : {std::pair{L"Red", std::array<U8, 3>{255, 0, 0}},
                                    std::pair{L"Ocean", std::array<U8, 3>{0x12, 0x34, 0xFE}}}) {
      IFXTextureObject* texture = nullptr;
      EXPECT_EQ(sdk.create(CID_IFXTextureObject, IID_IFXTextureObject, &texture), IFX_OK);
      EXPECT_EQ(texture->SetSceneGraph(graph), IFX_OK);
      // Six pixels of three bytes, each one a step less blue. Sized first and filled in place: g++
      // 12 at -O3 takes growing the vector by an initializer list for a write past its end.
      std::vector<U8> image(6 * 3);
      for (size_t pixel = 0; pixel < 6; ++pixel) {
        image[3 * pixel] = rgb[0];
        image[3 * pixel + 1] = rgb[1];
        // The cast keeps the low byte, so the blue of "Red" goes 0, 255, 254 down to 251, while
        // "Ocean" goes from 0xFE to 0xF9. The six pixels of a picture thus all differ.
        image[3 * pixel + 2] = U8(rgb[2] - pixel);
      }
      STextureSourceInfo source;
      source.m_name = name;
      source.m_width = 3;
      source.m_height = 2;
      // 3 x 2 pixels of three bytes make 18, the size of the vector.
      source.m_size = static_cast<U32>(image.size());
      EXPECT_EQ(texture->SetRawImage(&source, image.data()), IFX_OK);
      put(IFXSceneGraph::TEXTURE, name, texture);
      // Gives back only the reference from create. The entry made by put keeps the texture for the
      // scene.
      IFXRELEASE(texture);
    }
    IFXRELEASE(resource);
    IFXRELEASE(compiler);
    IFXRELEASE(mesh);
    EXPECT_EQ(graph->Mark(), IFX_OK);
  }
  // Adds the name first, because SetResourcePtr needs the id that Add answers. The caller keeps
  // its own reference to the object and must still release it.
  void put(IFXSceneGraph::EIFXPalette kind, const IFXCHAR* name, IFXUnknown* object) {
    IFXPalette* palette = nullptr;
    EXPECT_EQ(graph->GetPalette(kind, &palette), IFX_OK);
    U32 id = 0;
    EXPECT_EQ(palette->Add(name, &id), IFX_OK);
    EXPECT_EQ(palette->SetResourcePtr(id, object), IFX_OK);
    IFXRELEASE(palette);
  }
};

// Each scene is written, turned into text and destroyed before its file is loaded into a new one.
// What the loaded scene holds can therefore come from the file only. The grids have 16 or 16,900
// positions.
TEST(u3dLoad, AWrittenSceneLoadsBackToItsMeshesAndTextures) {
  struct caseS {
    const char* what;
    U32 profile;
    U32 gridPoints;
  };
  const caseS cases[] = {
      {"compressed", IFXPROFILE_BASE, 4},
      {"uncompressed", IFXPROFILE_NOCOMPRESSION, 4},
      {"more positions than a static context holds", IFXPROFILE_BASE, 130},
  };
  sdkFolderC sdk("load-roundtrip");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  for (const caseS& c : cases) {
    const std::string path = u3dtest::testPath(std::string("load-") + c.what + ".u3d");
    std::string written;
    {
      writtenSceneS scene(sdk, c.profile, c.gridPoints);
      ASSERT_EQ(u3dtest::saveScene(sdk, scene.services, path), IFX_OK) << c.what;
      // Taken after saving, so a save that changed the scene would show in the comparison too.
      written = contentText(scene.graph);
    }
    sceneS loaded(sdk);
    ASSERT_EQ(loadScene(sdk, loaded.services, path), IFX_OK) << c.what;
    EXPECT_EQ(contentText(loaded.graph), written) << c.what;
  }
  EXPECT_EQ(sdk.control()->liveComponents(), 0);
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

// One good file is written once, and each case changes a copy of its blocks. A load either gives
// the written content, with what the case adds, or fails, names the block in the journal and
// leaves the new scene as it was before.
TEST(u3dLoad, AChangedFileLoadsAsItsBlocksSayOrFailsWholeNamingTheBlock) {
  sdkFolderC sdk("load-edited");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  const std::string original = u3dtest::testPath("load-original.u3d");
  std::string written;
  {
    // With 3 points a side the mesh has 9 positions and 8 faces, so the 10 positions of a case
    // below are just one more than declared.
    writtenSceneS scene(sdk, IFXPROFILE_BASE, 3);
    ASSERT_EQ(u3dtest::saveScene(sdk, scene.services, original), IFX_OK);
    written = contentText(scene.graph);
  }
  const std::vector<U8> bytes = bytesOf(original);
  // Blocks of the original: header, grid chain, two texture chains, base mesh, two images.
  using editT = std::function<void(editedFileS&)>;
  struct caseS {
    const char* what;
    // Gets the blocks already parsed. The frame sizes and the file size are worked out again
    // afterwards, so an edit may change lengths freely.
    editT edit;
    IFXRESULT result;
    std::string message;  // a part of the load's journal line; "" for a success
    // What the loaded scene gives beside the written one's content (null: the same).
    std::string (*expected)(const std::string& written) = nullptr;
  };
  const U32 unknownType = 0x00000123, pointSet = 0xFFFFFF36;
  const caseS cases[] = {
      {"an unknown block with meta data before the base mesh",
       [&](editedFileS& f) {
         u3dstream::blockS unknown{
             unknownType, {1, 2, 3, 4, 5}, {{0, "key", "value"}, {1, "bin", std::string("\0\1", 2)}}};
         // Placed by type and not by number, right before the base mesh. The loader must step over
         // its padding and its two meta pairs to find the mesh behind it.
         f.blocks.insert(f.blocks.begin() + static_cast<std::ptrdiff_t>(f.find(u3dstream::clodBaseMeshBlock)),
                         unknown);
       },
       IFX_OK, ""},
      {"a priority update and a progressive mesh block",
       [&](editedFileS& f) {
         f.blocks.insert(f.blocks.begin() + 1, {0xFFFFFF15, {0, 0, 0, 0}, {}});
         // Stands at the very end, under the name of the mesh it would refine. The expected text
         // is unchanged, so neither block may alter the author mesh.
         f.blocks.push_back(plainBlock(0xFFFFFF3C, "grid", [](u3dstream::bitWriterC& w) { w.writeU32(0); }));
       },
       IFX_OK, ""},
      {"a point set chain after the mesh: an entry without author CLOD resource",
       [&](editedFileS& f) {
         // Position 2 is right behind the grid's chain, so the point set becomes generator 2 and
         // the numbers of the textures stay as they were.
         f.blocks.insert(f.blocks.begin() + 2,
                         chainOf("dots", 1, plainBlock(pointSet, "dots", [](u3dstream::bitWriterC& w) {
                                   for (U32 n = 0; n < 5; ++n) w.writeU32(n);
                                 })));
       },
       IFX_OK, "",
       [](const std::string& written) {
         // The new line goes before the first texture line, because contentText prints all
         // generators before the textures.
         std::string text = written;
         return text.insert(text.find("texture 1"), "generator 2 \"dots\" no resource\n");
       }},
      {"a texture declared without image",
       [](editedFileS& f) {
         // Position 4 is behind both texture chains, which makes this the third texture. It
         // declares 2 x 2 pixels, but no image block follows, so the loaded object reports 0 x 0
         // and no bytes.
         f.blocks.insert(f.blocks.begin() + 4, chainOf("Blank", 2,
                                                       plainBlock(u3dstream::textureDeclarationBlock, "Blank",
                                                                  [](u3dstream::bitWriterC& w) {
                                                                    w.writeU32(2);
                                                                    w.writeU32(2);
                                                                    w.writeU8(0x0E);
                                                                    w.writeU32(0);
                                                                  })));
       },
       IFX_OK, "", [](const std::string& written) { return written + "texture 3 0 x 0 bytes 0\n"; }},
      {"a truncated file", [](editedFileS&) {}, IFX_E_INVALID_FILE, "runs past"},
      {"a header that is not first", [](editedFileS& f) { std::swap(f.blocks[0], f.blocks[1]); },
       IFX_E_INVALID_FILE, "begin with its header"},
      {"another encoding", [](editedFileS& f) { setU32(f.blocks[0].data, 20, 4); }, IFX_E_INVALID_FILE,
       "block 0"},
      {"an unknown profile bit", [](editedFileS& f) { setU32(f.blocks[0].data, 4, 0x1); }, IFX_E_INVALID_FILE,
       "profile bits"},
      {"a base mesh of another name",
       [](editedFileS& f) { f.blocks[f.find(u3dstream::clodBaseMeshBlock)].data[2] = 'G'; },
       IFX_E_INVALID_FILE, "block 4 (type 0xFFFFFF3B): a base mesh of no CLOD mesh declaration \"Grid\""},
      {"a base mesh with more positions than declared",
       [](editedFileS& f) { setU32(f.blocks[f.find(u3dstream::clodBaseMeshBlock)].data, 2 + 4 + 4 + 4, 10); },
       IFX_E_INVALID_FILE, "block 4 (type 0xFFFFFF3B)"},
      {"a face count the data cannot hold",
       [](editedFileS& f) {
         // The declaration's face count too, so only the data bounds it.
         u3dstream::modifierChainS chain;
         std::string message;
         ASSERT_EQ(u3dstream::readChainBlock(f.blocks[1], chain, message), IFX_OK) << message;
         // Counted from the start of the declaration's data: 2 + 4 bytes for the name "grid", then
         // two U32 values, so the face count is at 14. The chain block has to be built again,
         // because the declaration lies inside its data.
         setU32(chain.blocks[0].data, 2 + 4 + 4 + 4, 0x7FFFFFFF);
         ASSERT_EQ(u3dstream::makeChainBlock(chain, f.blocks[1]), IFX_OK);
         // In the base mesh the face count comes one U32 earlier, at 10. It now equals the
         // declared one, so that comparison passes and the check against the remaining data must
         // refuse it.
         setU32(f.blocks[f.find(u3dstream::clodBaseMeshBlock)].data, 2 + 4 + 4, 0x7FFFFFFF);
       },
       IFX_E_INVALID_FILE, "block 4 (type 0xFFFFFF3B): the face count 2147483647 runs past the data"},
      {"a face whose shading id has no shading description",
       [](editedFileS& f) {
         // Profile 0x4 makes the shading ids plain: the first face's U32 follows the arrays.
         setU32(f.blocks[0].data, 4, 0x4);
         f.blocks[f.find(u3dstream::clodBaseMeshBlock)] =
             plainBlock(u3dstream::clodBaseMeshBlock, "grid", [](u3dstream::bitWriterC& w) {
               // The values begin with the chain index 0, followed by the counts of faces and
               // positions.
               for (U32 value : {0u, 1u, 3u, 0u, 0u, 0u, 0u}) w.writeU32(value);  // one face, three positions
               // Three positions of three coordinates each.
               for (int n = 0; n < 9; ++n) w.writeF32(0);
               // Two descriptions have the ids 0 and 1, so 2 is the first id beyond them.
               w.writeU32(2);  // shading id 2 of two descriptions
               for (int n = 0; n < 3; ++n) w.writeU32(0);
             });
       },
       IFX_E_INVALID_FILE, "a face's shading id 2 beyond 2"},
      {"an image index beyond its declaration",
       [](editedFileS& f) { setU32(f.blocks[f.find(u3dstream::textureContinuationBlock)].data, 2 + 3, 1); },
       IFX_E_INVALID_FILE, "block 5 (type 0xFFFFFF5C): an image index beyond its declaration"},
      {"a PNG of another width",
       [](editedFileS& f) {
         // Behind the name "Red" (2 + 3 bytes) and the image index (4) come the PNG's signature
         // (8) and the length and type of its first chunk (8). The width follows with its high
         // byte first, so the byte 3 further on is its lowest: 3 becomes 9.
         f.blocks[f.find(u3dstream::textureContinuationBlock)].data[2 + 3 + 4 + 8 + 8 + 3] = 9;
       },
       IFX_E_INVALID_FILE, "a PNG of another size than its declaration"},
      {"a generator chain without blocks",
       [](editedFileS& f) {
         f.blocks.insert(f.blocks.begin() + 1, chainOf("empty", 1, std::vector<u3dstream::blockS>{}));
       },
       IFX_E_INVALID_FILE, "block 1 (type 0xFFFFFF14): the modifier chain \"empty\" without a declaration"},
      {"a texture chain without blocks",
       [](editedFileS& f) {
         f.blocks.insert(f.blocks.begin() + 1, chainOf("empty", 2, std::vector<u3dstream::blockS>{}));
       },
       IFX_E_INVALID_FILE, "block 1 (type 0xFFFFFF14): the modifier chain \"empty\" without a declaration"},
      {"a generator name taken twice",
       [](editedFileS& f) { f.blocks.insert(f.blocks.begin() + 2, f.blocks[1]); }, IFX_E_INVALID_FILE,
       "block 2 (type 0xFFFFFF14): the generator name \"grid\" taken twice"},
  };
  for (const caseS& c : cases) {
    // Parsed anew for each case, so no edit carries over to the next.
    editedFileS file(bytes);
    c.edit(file);
    std::vector<U8> changed = file.bytes();
    // Cut after the file size has been set, so the last block really lacks bytes that its frame
    // announces.
    if (std::string(c.what) == "a truncated file") changed.resize(changed.size() - 5);
    const std::string path = u3dtest::testPath("load-changed.u3d");
    store(path, changed);
    sceneS loaded(sdk);
    const std::string before = contentText(loaded.graph);
    // Leaves only the lines of this load, of which the one that starts with the Load call is
    // picked below.
    sdk.control()->clearJournal();
    EXPECT_EQ(loadScene(sdk, loaded.services, path), c.result) << c.what;
    std::string loadLine;
    for (const std::string& line : sdk.journal()) {
      // rfind with position 0 only tests whether the line starts with the text, without searching
      // further.
      if (line.rfind("IFXLoadManager::Load(", 0) == 0) loadLine = line;
    }
    if (c.result == IFX_OK) {
      EXPECT_EQ(contentText(loaded.graph), c.expected ? c.expected(written) : written) << c.what;
    } else {
      // Several cases fail at block 4 or 5, after intact chains. The unchanged text shows that the
      // meshes and textures read before the failure were not added.
      EXPECT_EQ(contentText(loaded.graph), before) << c.what << ": nothing is added";
      EXPECT_NE(loadLine.find(c.message), std::string::npos) << c.what << ": " << loadLine;
    }
  }
  EXPECT_EQ(sdk.control()->liveComponents(), 0);
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

// The three paths go through loadScene, where the manager is already initialized, so
// IFX_E_CANNOT_OPEN_FILE comes from Open. The buffer and the manager are then called without the
// step that has to come first.
TEST(u3dLoad, TheReadBufferOpensOnlyAnExistingRegularFileAndAnswersBeforeOpen) {
  sdkFolderC sdk("load-open");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  const std::string folder = u3dtest::testPath("load-folder");
  // Also succeeds when the folder is left over from an earlier run.
  std::filesystem::create_directories(folder);
  struct caseS {
    const char* what;
    std::string path;
  };
  const caseS cases[] = {
      {"a missing file", u3dtest::testPath("load-missing.u3d")},
      {"a folder", folder},
      {"the empty path", ""},
  };
  for (const caseS& c : cases) {
    sceneS scene(sdk);
    EXPECT_EQ(loadScene(sdk, scene.services, c.path), IFX_E_CANNOT_OPEN_FILE) << c.what;
  }
  IFXReadBuffer* buffer = nullptr;
  ASSERT_EQ(sdk.create(CID_IFXFileReadBuffer, IID_IFXReadBuffer, &buffer), IFX_OK);
  U64 size = 0;
  U8 byte = 0;
  // Nothing has been opened yet, so neither the size nor a single byte may be answered.
  EXPECT_EQ(buffer->GetTotalSize(&size), IFX_E_NOT_INITIALIZED);
  EXPECT_EQ(buffer->Read(&byte, 0, 1), IFX_E_NOT_INITIALIZED);
  // The macro also sets the pointer to null, so the same variable can take the next buffer.
  IFXRELEASE(buffer);
  IFXLoadManager* manager = nullptr;
  ASSERT_EQ(sdk.create(CID_IFXLoadManager, IID_IFXLoadManager, &manager), IFX_OK);
  ASSERT_EQ(sdk.create(CID_IFXFileReadBuffer, IID_IFXReadBuffer, &buffer), IFX_OK);
  // This manager was never given the core services, and without them it has no scene to load into.
  EXPECT_EQ(manager->Load(buffer, 1, IFXString(), 0, 0), IFX_E_NOT_INITIALIZED);
  IFXRELEASE(buffer);
  IFXRELEASE(manager);
  EXPECT_EQ(sdk.control()->liveComponents(), 0);
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

}  // namespace
