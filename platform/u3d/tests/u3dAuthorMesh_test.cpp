// The author CLOD mesh, the geometry compiler and the resource they make: their results when a
// call breaks their contract, the journal of their element setters, and the meshes the write
// manager writes of them, read back with the test reader's own decoder.
#include <cmath>
#include <functional>

#include "u3d/IFXAuthorMesh.h"
#include "u3d/IFXIdentifiers.h"
#include "u3d/IFXSceneGraph.h"
#include "u3dTestReader.h"
#include "u3dTestSupport.h"

namespace {

using u3dtest::sceneS;
using u3dtest::sdkFolderC;

// Takes author meshes through allocation, filling, compiling and writing. One test runs a single
// mesh and compiler through a list of calls whose expected results depend on the state that
// earlier entries left. Another reads the journal after a run of setter calls with one injected
// failure. The last fills a grid mesh by setters and locked arrays, compiles it, puts the resource
// in the generator palette and compares the decoded file with the grid's formulas. The holder here
// releases its references at scope end; declared after the scene, it goes before the scene does.
struct meshPartsS {
  IFXAuthorCLODMesh* mesh = nullptr;
  IFXGeometryCompiler* compiler = nullptr;
  IFXAuthorCLODResource* resource = nullptr;
  ~meshPartsS() {
    IFXRELEASE(resource);
    IFXRELEASE(compiler);
    IFXRELEASE(mesh);
  }
};

// Counts left out here, such as NumDiffuseColors, keep the description's defaults. A case that
// needs one sets it on the returned value, as the vertex colour case does.
IFXAuthorMeshDesc descOf(U32 faces, U32 positions, U32 normals, U32 texCoords, U32 materials) {
  IFXAuthorMeshDesc d;
  d.NumFaces = faces;
  d.NumPositions = positions;
  d.NumNormals = normals;
  d.NumTexCoords = texCoords;
  d.NumMaterials = materials;
  return d;
}

TEST(u3dAuthorMesh, EachBrokenCallOfTheMeshAndTheCompilerAnswersItsResult) {
  sdkFolderC sdk("author-contract");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  {
    // The inner scope ends before uninitialize is called, so the mesh, compiler, resource and
    // scene have been let go by then.
    sceneS scene(sdk);
    meshPartsS m;
    ASSERT_EQ(sdk.create(CID_IFXAuthorCLODMesh, IID_IFXAuthorCLODMesh, &m.mesh), IFX_OK);
    ASSERT_EQ(sdk.create(CID_IFXGeometryCompiler, IID_IFXGeometryCompiler, &m.compiler), IFX_OK);
    IFXAuthorMeshDesc colours = descOf(1, 3, 0, 0, 1);
    colours.NumDiffuseColors = 3;
    // These counts set the edges that the cases step over: faces 0 to 1, positions 0 to 2 and
    // material records 0 to 1. Position 3 and material 2 are therefore the first indices refused,
    // and the description with 3 faces exceeds the allocation by one face.
    const IFXAuthorMeshDesc good = descOf(2, 3, 6, 4, 2);
    const IFXAuthorMeshDesc bigger = descOf(3, 3, 6, 4, 2);
    const IFXVector3 point{1, 2, 3};
    const IFXAuthorFace corners{0, 1, 2};
    IFXAuthorMaterial withColours;
    withColours.DiffuseColors = 1;
    IFXAuthorMaterial tooManyLayers;
    // Layer index 8 is refused as well, so 9 layers is one more than the indices 0 to 7 can serve.
    tooManyLayers.NumTextureLayers = 9;
    IFXAuthorMeshArrays arrays;
    IFXGeometryCompilerParams params;
    IFXGeometryCompilerParams otherMinimum;
    otherMinimum.compression.minimumResolution = {1, 2};
    int progress = 0;
    const IFXString name(L"mesh");
    // Lets go of the resource from an earlier compile first, because Compile writes its result
    // into the same pointer and the old reference would be lost. The callback defaults to null;
    // the progress case passes the address of an int, which merely has to be non-null.
    const auto compile = [&](const IFXGeometryCompilerParams& p, void* callback = nullptr) {
      IFXRELEASE(m.resource);
      return m.compiler->Compile(name, m.mesh, &m.resource, callback, &p);
    };
    // The call is kept as a function so that building the table runs nothing. The calls happen one
    // by one in the loop below, in table order.
    struct caseS {
      const char* what;
      std::function<IFXRESULT()> call;
      IFXRESULT expected;
    };
    // The order is part of the test. Setters are tried before Allocate, Compile before
    // SetSceneGraph, and both again between Lock and Unlock. Entries that damage the mesh are
    // followed by the compile that must refuse it and then by the repair, so that the last compile
    // meets a valid mesh. An entry put in between has to leave the state that the next ones
    // expect.
    const caseS cases[] = {
        {"a position before the allocation", [&] { return m.mesh->SetPosition(0, &point); },
         IFX_E_NOT_INITIALIZED},
        {"a description before the allocation", [&] { return m.mesh->SetMeshDesc(&good); },
         IFX_E_NOT_INITIALIZED},
        {"vertex colours", [&] { return m.mesh->Allocate(&colours); }, IFX_E_UNSUPPORTED},
        {"allocate null", [&] { return m.mesh->Allocate(nullptr); }, IFX_E_INVALID_POINTER},
        {"allocate", [&] { return m.mesh->Allocate(&good); }, IFX_OK},
        {"a description beyond the allocation", [&] { return m.mesh->SetMeshDesc(&bigger); },
         IFX_E_INVALID_RANGE},
        {"a position beyond the description", [&] { return m.mesh->SetPosition(3, &point); },
         IFX_E_INVALID_RANGE},
        {"a null position", [&] { return m.mesh->SetPosition(0, nullptr); }, IFX_E_INVALID_POINTER},
        {"a texture face on layer 8", [&] { return m.mesh->SetTexFace(8, 0, &corners); },
         IFX_E_INVALID_RANGE},
        {"a material with vertex colours", [&] { return m.mesh->SetMaterial(0, &withColours); },
         IFX_E_UNSUPPORTED},
        {"a material of 9 layers", [&] { return m.mesh->SetMaterial(0, &tooManyLayers); },
         IFX_E_INVALID_RANGE},
        {"compile without scene graph", [&] { return compile(params); }, IFX_E_NOT_INITIALIZED},
        {"the compiler's scene graph", [&] { return m.compiler->SetSceneGraph(scene.graph); }, IFX_OK},
        {"lock", [&] { return m.mesh->Lock(&arrays); }, IFX_OK},
        {"lock again", [&] { return m.mesh->Lock(&arrays); }, IFX_E_ALREADY_ATTACHED},
        {"a position while locked", [&] { return m.mesh->SetPosition(0, &point); }, IFX_E_ALREADY_ATTACHED},
        {"compile while locked", [&] { return compile(params); }, IFX_E_ALREADY_ATTACHED},
        {"unlock", [&] { return m.mesh->Unlock(); }, IFX_OK},
        {"unlock again", [&] { return m.mesh->Unlock(); }, IFX_E_NOT_INITIALIZED},
        {"a face material beyond the records", [&] { return m.mesh->SetFaceMaterial(1, 2); },
         IFX_E_INVALID_RANGE},
        {"a face material beyond the records through the locked arrays",
         [&] {
           // Writing through the locked arrays passes by the range check of SetFaceMaterial. Index
           // 2 with two records is stored and Unlock still answers IFX_OK, so it is Compile that
           // has to find it.
           const IFXRESULT locked = m.mesh->Lock(&arrays);
           if (IFXSUCCESS(locked)) arrays.faceMaterials[1] = 2;
           return IFXSUCCESS(locked) ? m.mesh->Unlock() : locked;
         },
         IFX_OK},
        {"compile a face whose material is no record", [&] { return compile(params); }, IFX_E_INVALID_RANGE},
        {"the face material mended", [&] { return m.mesh->SetFaceMaterial(1, 1); }, IFX_OK},
        {"a position corner beyond the positions",
         [&] {
           // Corner 3 is one past the positions 0 to 2, yet the setter accepts it. Unlike a face's
           // material, corner indices are checked against the counts by Compile and not by the
           // setter.
           const IFXAuthorFace beyond{0, 1, 3};
           return m.mesh->SetPositionFace(0, &beyond);
         },
         IFX_OK},
        {"compile a corner beyond the positions", [&] { return compile(params); }, IFX_E_INVALID_RANGE},
        {"the corner mended", [&] { return m.mesh->SetPositionFace(0, &corners); }, IFX_OK},
        {"compile with a progress callback", [&] { return compile(params, &progress); }, IFX_E_UNSUPPORTED},
        {"compile with another minimum resolution", [&] { return compile(otherMinimum); }, IFX_E_UNSUPPORTED},
        {"compile", [&] { return compile(params); }, IFX_OK},
    };
    // EXPECT instead of ASSERT lets the remaining calls run after a mismatch. Since state carries
    // over, one wrong result can bring on others, so the first one reported is the one to look at.
    for (const caseS& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    IFXAuthorCLODMesh* kept = nullptr;
    // The compiled resource hands back the very mesh it was made from, not a copy. The pointer
    // comes with a reference of its own, which is released below.
    ASSERT_EQ(m.resource->GetAuthorMesh(&kept), IFX_OK);
    EXPECT_EQ(kept, m.mesh);
    IFXRELEASE(kept);
  }
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

TEST(u3dAuthorMesh, ARunOfElementCallsIsOneJournalLineAndEachCallIsCountedForFailures) {
  sdkFolderC sdk("author-journal");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  {
    meshPartsS m;
    ASSERT_EQ(sdk.create(CID_IFXAuthorCLODMesh, IID_IFXAuthorCLODMesh, &m.mesh), IFX_OK);
    // With 8 positions and no faces, positions 0 to 7 are valid, while position 8 and texture face
    // 0 are both out of range.
    const IFXAuthorMeshDesc desc = descOf(0, 8, 0, 0, 0);
    ASSERT_EQ(m.mesh->Allocate(&desc), IFX_OK);
    // Clearing after Allocate keeps the creation and allocation calls out of the compared lines,
    // and the failure count set next starts with the first SetPosition.
    sdk.control()->clearJournal();
    sdk.control()->failCall(3, IFX_E_UNDEFINED);
    const IFXVector3 point{1, 2, 3};
    // The third call, position 2, takes the injected failure although positions 0 and 1 share one
    // journal line, so calls are counted and not lines. The skipped 5 breaks the run between 4 and
    // 6, and the changed result breaks it between 7 and 8.
    for (U32 p : {0u, 1u, 2u, 3u, 4u, 6u, 7u, 8u}) m.mesh->SetPosition(p, &point);
    const IFXAuthorFace corners;
    m.mesh->SetTexFace(1, 0, &corners);
    sdk.control()->clearFailures();
    const std::string failed = std::to_string(IFX_E_UNDEFINED), beyond = std::to_string(IFX_E_INVALID_RANGE);
    EXPECT_EQ(sdk.journal(), (std::vector<std::string>{
                                 "IFXAuthorCLODMesh::SetPosition(0 to 1) = 0",
                                 "IFXAuthorCLODMesh::SetPosition(2) = " + failed + " injected",
                                 "IFXAuthorCLODMesh::SetPosition(3 to 4) = 0",
                                 "IFXAuthorCLODMesh::SetPosition(6 to 7) = 0",
                                 "IFXAuthorCLODMesh::SetPosition(8) = " + beyond,
                                 "IFXAuthorCLODMesh::SetTexFace[1](0) = " + beyond,
                             }));
  }
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

// A mesh of a grid of n x n points, two faces per square, with two material records: faces of
// even index material 0 (no texture layer), odd ones material 1 (two layers, filled through the
// locked arrays).
struct gridS {
  // Must be at least 2: with 1 there are no squares and face() would divide by zero. For n = 4
  // there are 16 positions and 18 faces, for n = 130 there are 16900 and 33282.
  U32 n;
  U32 faces() const { return 2 * (n - 1) * (n - 1); }
  U32 positions() const { return n * n; }
  // Row by row, x fastest. The height cycles through 0, 0.5 and 1, so for n = 4 position 6 is (2,
  // 1, 0). These values are exact as floats, which lets the test compare them for equality.
  IFXVector3 position(U32 p) const { return {float(p % n), float(p / n), 0.5f * float(p % 3)}; }
  IFXAuthorFace face(U32 f) const {
    // Both faces of a square start at its lowest corner and share the diagonal to the opposite
    // one. For n = 4, face 9 lies in square 4, so x = 1, y = 1 and at = 5, which gives the corners
    // 5, 10, 9; its partner, face 8, has 5, 6, 10.
    const U32 square = f / 2, x = square % (n - 1), y = square / (n - 1), at = y * n + x;
    return f % 2 ? IFXAuthorFace{at, at + n + 1, at + n} : IFXAuthorFace{at, at + 1, at + n + 1};
  }
};

TEST(u3dAuthorMesh, TheWrittenMeshDecodesToTheArraysWithAndWithoutCompression) {
  struct caseS {
    const char* what;
    U32 profile;
    U32 gridPoints;  // 130 x 130 points: position indices beyond the static contexts go plain
  };
  // The largest static context, 0x43FE, has a range of 0x3FFE = 16382 values. 130 x 130 = 16900
  // positions exceed that, while 4 x 4 = 16 stay well within it.
  const caseS cases[] = {
      {"compressed", IFXPROFILE_BASE, 4},
      {"uncompressed", IFXPROFILE_NOCOMPRESSION, 4},
      {"compressed, more positions than a static context holds", IFXPROFILE_BASE, 130},
  };
  sdkFolderC sdk("author-write");
  ASSERT_EQ(sdk.initialize(), IFX_OK);
  for (const caseS& c : cases) {
    const gridS grid{c.gridPoints};
    sceneS scene(sdk, c.profile);
    meshPartsS m;
    ASSERT_EQ(sdk.create(CID_IFXAuthorCLODMesh, IID_IFXAuthorCLODMesh, &m.mesh), IFX_OK);
    // One normal serves the whole mesh. The normal faces are not filled in below, and the test
    // expects them to read back as corners 0, 0, 0, which is that normal.
    const IFXAuthorMeshDesc desc = descOf(grid.faces(), grid.positions(), 1, 3, 2);
    ASSERT_EQ(m.mesh->Allocate(&desc), IFX_OK);
    for (U32 p = 0; p < grid.positions(); ++p) {
      const IFXVector3 position = grid.position(p);
      ASSERT_EQ(m.mesh->SetPosition(p, &position), IFX_OK);
    }
    const IFXVector3 up{0, 0, 1};
    ASSERT_EQ(m.mesh->SetNormal(0, &up), IFX_OK);
    const IFXVector4 texCoords[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 1, 0, 0}};
    for (U32 t = 0; t < 3; ++t) ASSERT_EQ(m.mesh->SetTexCoord(t, &texCoords[t]), IFX_OK);
    // The original ids 7 and 9 differ from the record indices 0 and 1, so a mix-up of the two
    // would show in the declaration.
    IFXAuthorMaterial plain;
    plain.OriginalMaterialID = 7;
    IFXAuthorMaterial layered;
    layered.NumTextureLayers = 2;
    layered.TexCoordDimensions[0] = 2;
    layered.TexCoordDimensions[1] = 3;
    layered.OriginalMaterialID = 9;
    ASSERT_EQ(m.mesh->SetMaterial(0, &plain), IFX_OK);
    ASSERT_EQ(m.mesh->SetMaterial(1, &layered), IFX_OK);
    IFXAuthorMeshArrays arrays;
    ASSERT_EQ(m.mesh->Lock(&arrays), IFX_OK);
    // The texture corners are filled in for even faces too, though their material has no layer;
    // the file must leave those out. The second layer turns the corners by face, so face 1 has 0,
    // 1, 2 on the first layer and 1, 2, 0 on the second.
    for (U32 f = 0; f < grid.faces(); ++f) {
      arrays.positionFaces[f] = grid.face(f);
      arrays.faceMaterials[f] = f % 2;
      arrays.texFaces[0][f] = {0, 1, 2};
      arrays.texFaces[1][f] = {f % 3, (f + 1) % 3, (f + 2) % 3};
    }
    // Has to come before Compile, which refuses a locked mesh with IFX_E_ALREADY_ATTACHED.
    ASSERT_EQ(m.mesh->Unlock(), IFX_OK);
    ASSERT_EQ(sdk.create(CID_IFXGeometryCompiler, IID_IFXGeometryCompiler, &m.compiler), IFX_OK);
    ASSERT_EQ(m.compiler->SetSceneGraph(scene.graph), IFX_OK);
    IFXGeometryCompilerParams params;
    // Only the default and the normals get a quality. Positions and texture coordinates have to
    // fall back to 300, and 1200 is beyond the limit to show that it is cut to 1000.
    params.compression.defaultQuality = {1, 300};
    params.compression.normalQuality = {1, 1200};
    ASSERT_EQ(m.compiler->Compile(IFXString(L"grid"), m.mesh, &m.resource, nullptr, &params), IFX_OK);
    IFXPalette* generators = nullptr;
    U32 id = 0;
    // The resource reaches the file through the generator palette. The name given to Add is the
    // one under which the decoded mesh is looked up below.
    ASSERT_EQ(scene.graph->GetPalette(IFXSceneGraph::GENERATOR, &generators), IFX_OK);
    ASSERT_EQ(generators->Add(IFXString(L"grid"), &id), IFX_OK);
    ASSERT_EQ(generators->SetResourcePtr(id, m.resource), IFX_OK);
    IFXRELEASE(generators);
    ASSERT_EQ(scene.graph->Mark(), IFX_OK);
    const u3dread::fileT file = scene.written("author.u3d");

    EXPECT_EQ(file.header.profile, c.profile) << c.what;
    EXPECT_LT(file.header.declarationSize, file.size) << c.what << ": the base mesh follows the declarations";
    const std::map<std::string, u3dread::meshT> meshes = u3dread::readMeshes(file);
    ASSERT_EQ(meshes.size(), 1u) << c.what;
    const u3dread::meshT& mesh = meshes.at("grid");
    const u3dread::clodMeshDeclarationT& d = mesh.declaration;
    EXPECT_EQ(d.faces, grid.faces()) << c.what;
    EXPECT_EQ(d.positions, grid.positions()) << c.what;
    EXPECT_EQ(d.normals, 1u) << c.what;
    EXPECT_EQ(d.texCoords, 3u) << c.what;
    ASSERT_EQ(d.shadings.size(), 2u) << c.what;
    EXPECT_EQ(d.shadings[0].texCoordDimensions, std::vector<uint32_t>{}) << c.what;
    EXPECT_EQ(d.shadings[0].originalShadingId, 7u) << c.what;
    EXPECT_EQ(d.shadings[1].texCoordDimensions, (std::vector<uint32_t>{2, 3})) << c.what;
    EXPECT_EQ(d.shadings[1].originalShadingId, 9u) << c.what;
    // Equal minimum and maximum resolutions mean that the base mesh already holds every position,
    // with nothing left for progressive updates.
    EXPECT_EQ(d.minimumResolution, grid.positions()) << c.what;
    EXPECT_EQ(d.maximumResolution, grid.positions()) << c.what;
    EXPECT_EQ(d.positionQuality, 300u) << c.what << ": the default quality";
    EXPECT_EQ(d.normalQuality, 1000u) << c.what << ": its own setting, at most 1000";
    EXPECT_EQ(d.texCoordQuality, 300u) << c.what;
    // The positions' box has its centre at ((n-1)/2, (n-1)/2, 0.5); its corners lie farthest.
    const double half = (c.gridPoints - 1) / 2.0;
    // Half the box's height is 0.5, hence the 0.25. For n = 4 this is sqrt(2 * 2.25 + 0.25), about
    // 2.18. The expected factor divides it by a power whose exponent grows with the quality, here
    // 300 + 545 = 845, so a higher quality gives a smaller factor.
    const double radius = std::sqrt(2 * half * half + 0.25);
    EXPECT_FLOAT_EQ(d.positionInverse, static_cast<float>(radius / std::pow(1.0076537604, 300 + 545)))
        << c.what;
    EXPECT_FLOAT_EQ(d.normalInverse, 1.0f / 16384) << c.what;
    EXPECT_FLOAT_EQ(d.texCoordInverse, static_cast<float>(1 / std::pow(1.0048638204, 300 + 857))) << c.what;
    // The mesh has no diffuse colours, but the declaration carries their factor all the same,
    // worked out from the default quality.
    EXPECT_FLOAT_EQ(d.diffuseInverse, static_cast<float>(1 / std::pow(1.0022294515, 300 + 1741))) << c.what;

    ASSERT_TRUE(mesh.base) << c.what;
    const u3dread::baseMeshT& base = *mesh.base;
    ASSERT_EQ(base.positions.size(), grid.positions()) << c.what;
    // Equality without a tolerance: the base mesh keeps the floats as they are, and the quality of
    // 300 does not round them.
    for (U32 p = 0; p < grid.positions(); ++p) {
      const IFXVector3 expected = grid.position(p);
      EXPECT_EQ(base.positions[p], (std::array<float, 3>{expected.x, expected.y, expected.z}))
          << c.what << " " << p;
    }
    EXPECT_EQ(base.normals, (std::vector<std::array<float, 3>>{{0, 0, 1}})) << c.what;
    EXPECT_EQ(base.texCoords,
              (std::vector<std::array<float, 4>>{{0, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 1, 0, 0}}))
        << c.what;
    ASSERT_EQ(base.faces.size(), grid.faces()) << c.what;
    // Differing faces are counted and reported once, since an expectation per face could print
    // 33282 messages for the large grid.
    size_t wrong = 0;
    for (U32 f = 0; f < grid.faces(); ++f) {
      const u3dread::baseFaceT& face = base.faces[f];
      const IFXAuthorFace corners = grid.face(f);
      const std::vector<std::array<uint32_t, 3>> texCorners =
          f % 2 ? std::vector<std::array<uint32_t, 3>>{{0, 1, 2}, {f % 3, (f + 1) % 3, (f + 2) % 3}}
                : std::vector<std::array<uint32_t, 3>>{};
      wrong += face.shading != f % 2 ||
               face.positions != std::array<uint32_t, 3>{corners.a, corners.b, corners.c} ||
               face.normals != std::array<uint32_t, 3>{0, 0, 0} || face.texCoords != texCorners;
    }
    EXPECT_EQ(wrong, 0u) << c.what << ": faces that differ from the arrays";
  }
  EXPECT_EQ(sdk.uninitialize(), IFX_OK);
}

}  // namespace
