// The U3D importer against the U3D SDK stand-in: files written by the export, and those files
// changed block by block, read back into mesh assemblies whose geometry dumps are compared as
// trees with the expected dumps of data/imported.psx.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "QuilMetaApi/IMetaTreeApi.h"
#include "translators/u3d/U3DImporter.h"
#include "u3d/stream/u3dSceneFile.h"
#include "u3d/tests/u3dFileEdit.h"
#include "u3d/tests/u3dTestReader.h"
#include "u3dTranslatorTest.h"

// Runs the importer on files from disk and judges each outcome by its result code and by the
// assembly's dump, which is parsed and compared as a tree. Exporting a fixture gives the starting
// bytes; a case edits a parsed copy of their blocks, writes the new bytes to a scratch path and
// imports that. The mesh blocks that edits insert or replace are built by resourceS, from a mesh
// the test reader read or from values set by hand, while chainAt and baseMeshAt find where they
// go. Each test loads the expected trees anew through its fixture, and every tree call goes
// through the one API pointer kept by treeApi.
extern "C" getIMetaTreeApiFn getIMetaTreeApi;

namespace {

using namespace u3dtranslatortest;
using u3dedit::chainOf;
using u3dedit::editedFileS;
using u3dedit::plainBlock;
using u3dedit::setU32;

IMetaTreeApi& treeApi() {
  // The lambda runs on the first call alone; later calls reuse the pointer it stored.
  static IMetaTreeApi* const api = [] {
    IMetaTreeApi* store = nullptr;
    return getIMetaTreeApi(&store) == 0 ? store : nullptr;
  }();
  return *api;
}

std::vector<U8> bytesOf(const std::string& path) {
  const std::string text = readText(path);
  return {text.begin(), text.end()};
}

void store(const std::string& path, const std::vector<U8>& bytes) {
  // The changed files share one path, so truncation keeps the tail of a longer earlier file out of
  // a shorter one. Binary mode stops newline bytes from being expanded on Windows. The stream
  // closes when the function returns, so the bytes are on disk before the import opens the path.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The expected dumps: one element per case, named as the case, holding DUMP( GCDUMP(...) ).
class expectedDumpsC {
 public:
  expectedDumpsC() {
    if (treeApi().readFile(U3D_EXPORTER_TEST_DATA "/imported.psx", &root_) != 0) {
      std::string message;
      (void)treeApi().getReadError(&message);
      // ASSERT macros return from the function and cannot be used in a constructor, so the failure
      // is recorded and construction goes on.
      ADD_FAILURE() << "imported.psx: " << message;
    }
  }
  ~expectedDumpsC() {
    for (metaTreePtrT node = root_; node;) {
      // The sibling has to be fetched before the node is released, since the released node can no
      // longer be asked for it.
      metaTreePtrT next = nullptr;
      (void)treeApi().getNextSibling(node, &next);
      (void)treeApi().releaseNode(node);
      node = next;
    }
  }
  // Whether the dump reads as the same tree as the case's expected one.
  testing::AssertionResult matches(const std::string& name, const std::string& dump) const {
    metaTreePtrT expected = dumpOf(name);
    if (!expected)
      return testing::AssertionFailure() << "no expected dump " << name << "; the dump:\n" << dump;
    metaTreePtrT read = nullptr;
    if (treeApi().parseString(dump, &read) != 0)
      return testing::AssertionFailure() << "unreadable:\n" << dump;
    int32_t equal = 0;
    // The parsed dump is released before the status is looked at, so both outcomes free it. The
    // expected tree is borrowed from root_ and must not be released here. A comparison that itself
    // fails counts as a difference.
    const unsigned status = treeApi().compareTrees(read, expected, 1, &equal);
    (void)treeApi().releaseNode(read);
    if (status != 0 || !equal) return testing::AssertionFailure() << name << ": the dump differs:\n" << dump;
    return testing::AssertionSuccess();
  }

 private:
  // Finds the top-level node keyed with the case name, then its DUMP child, and returns the first
  // node below that, which is the level at which a parsed dump starts. The node still belongs to
  // root_. Null means that the case or its DUMP is absent.
  metaTreePtrT dumpOf(const std::string& name) const {
    for (metaTreePtrT node = root_; node; (void)treeApi().getNextSibling(node, &node)) {
      std::string key;
      if (treeApi().getKeyText(node, &key) != 0 || key != name) continue;
      metaTreePtrT child = nullptr;
      (void)treeApi().getFirstChild(node, &child);
      for (; child; (void)treeApi().getNextSibling(child, &child)) {
        if (treeApi().getKeyText(child, &key) == 0 && key == "DUMP") {
          metaTreePtrT dump = nullptr;
          (void)treeApi().getFirstChild(child, &dump);
          return dump;
        }
      }
    }
    return nullptr;
  }

  // First of the top-level siblings, one per case; this object owns the whole list and releases it
  // in the destructor.
  metaTreePtrT root_ = nullptr;
};

// A model resource as a test writes it: its CLOD mesh declaration and base mesh.
struct resourceS {
  // Each array holds one index per corner into the resource's array of the same name, so positions
  // {1, 3, 2} picks the second, fourth and third position.
  struct faceS {
    U32 shading = 0;
    std::array<U32, 3> positions{}, normals{}, diffuse{};
    std::vector<std::array<U32, 3>> texCoords;  // per layer of the face's shading
  };
  std::string name;
  U32 attributes = 0;  // 0x1: normals excluded
  std::vector<u3dread::shadingDescriptionT> shadings;
  std::vector<std::array<float, 3>> positions, normals;
  std::vector<std::array<float, 4>> diffuse, texCoords;
  std::vector<faceS> faces;

  // The resource of a file's model resource.
  static resourceS of(const u3dread::meshT& mesh) {
    // Diffuse colours are not carried over: the list stays empty and each face gets zero indices.
    // The copy therefore suits meshes whose shadings lack bit 0x1, for which baseMesh writes no
    // diffuse index.
    resourceS r;
    r.name = mesh.declaration.name;
    r.attributes = mesh.declaration.attributes;
    r.shadings = mesh.declaration.shadings;
    // Without a base mesh the result holds the declaration's data alone, and all its counts but
    // that of the shadings are zero.
    if (!mesh.base) return r;
    r.positions = mesh.base->positions;
    r.normals = mesh.base->normals;
    r.texCoords = mesh.base->texCoords;
    for (const u3dread::baseFaceT& face : mesh.base->faces)
      r.faces.push_back({face.shading, face.positions, face.normals, {}, face.texCoords});
    return r;
  }

  u3dstream::blockS declaration() const {
    return plainBlock(u3dstream::clodMeshDeclarationBlock, name, [&](u3dstream::bitWriterC& w) {
      const U32 points = static_cast<U32>(positions.size());
      for (U32 value : {0u, attributes, U32(faces.size()), points, U32(normals.size()), U32(diffuse.size()),
                        0u, U32(texCoords.size()), U32(shadings.size())})
        w.writeU32(value);
      for (const u3dread::shadingDescriptionT& shading : shadings) {
        // The number of layers goes before their dimensions so that a reader knows how many
        // follow. The shading {0x1, {}, 1} is written as 1, 0, 1.
        w.writeU32(shading.attributes);
        w.writeU32(static_cast<U32>(shading.texCoordDimensions.size()));
        for (U32 dimension : shading.texCoordDimensions) w.writeU32(dimension);
        w.writeU32(shading.originalShadingId);
      }
      // Minimum and maximum resolution are both the position count, so the base mesh holds every
      // vertex and no progressive mesh block is needed.
      for (U32 value : {points, points, 1000u, 1000u, 1000u}) w.writeU32(value);
      for (int n = 0; n < 5; ++n) w.writeF32(1.0f);
      for (F32 value : {-1.0f, 0.0f, 0.0f}) w.writeF32(value);
      w.writeU32(0);  // bones
    });
  }

  // The base mesh; compression false writes its compressed values plain, as profile 0x4 has them.
  u3dstream::blockS baseMesh(bool compression) const {
    return plainBlock(
        u3dstream::clodBaseMeshBlock, name,
        [&](u3dstream::bitWriterC& w) {
          const auto count = [](const auto& list) { return static_cast<U32>(list.size()); };
          // These counts tell a reader how long the arrays below are, so they must keep the same
          // order as the loops that write them.
          for (U32 value :
               {0u, count(faces), count(positions), count(normals), count(diffuse), 0u, count(texCoords)})
            w.writeU32(value);
          for (const auto& p : positions)
            for (float c : p) w.writeF32(c);
          for (const auto& n : normals)
            for (float c : n) w.writeF32(c);
          for (const auto& d : diffuse)
            for (float c : d) w.writeF32(c);
          for (const auto& t : texCoords)
            for (float c : t) w.writeF32(c);
          // The normal index is left out of every corner when the attribute excludes normals or
          // there are none to point at.
          const bool withNormals = !(attributes & 0x1) && !normals.empty();
          for (const faceS& face : faces) {
            // The shading comes before the corners because its attributes and layer count decide
            // which indices each corner has.
            EXPECT_EQ(w.writeCompressedU32(1, face.shading), IFX_OK);
            const u3dread::shadingDescriptionT& shading = shadings.at(face.shading);
            // Each corner index in the static context of its array's count.
            const auto index = [&](U32 size, U32 value) {
              // With four positions the context is 0x404, and the value has to be below four.
              EXPECT_EQ(w.writeCompressedU32(0x400 + size, value), IFX_OK);
            };
            // Indices are grouped by corner, not by array. A face of shading attributes 0x1 with
            // positions {0, 1, 2}, diffuse {1, 0, 0}, no normals and no layers gives 0 1, 1 0, 2
            // 0.
            for (size_t corner = 0; corner < 3; ++corner) {
              index(count(positions), face.positions[corner]);
              if (withNormals) index(count(normals), face.normals[corner]);
              if (shading.attributes & 0x1) index(count(diffuse), face.diffuse[corner]);
              for (size_t layer = 0; layer < shading.texCoordDimensions.size(); ++layer)
                index(count(texCoords), face.texCoords.at(layer)[corner]);
            }
          }
        },
        compression);
  }
};

// The position of the chain of the name among the file's blocks.
size_t chainAt(const editedFileS& file, const std::string& name) {
  for (size_t n = 0; n < file.blocks.size(); ++n) {
    if (file.blocks[n].type != 0xFFFFFF14) continue;
    u3dstream::modifierChainS chain;
    std::string message;
    // A chain that cannot be read is passed over like one of another name.
    if (u3dstream::readChainBlock(file.blocks[n], chain, message) == IFX_OK && chain.name == name) return n;
  }
  // A value must be returned, which rules out ASSERT; the test is marked as failed and goes on
  // with index 0.
  ADD_FAILURE() << "no chain " << name;
  return 0;
}

// The base mesh continuation of the resource of the name.
size_t baseMeshAt(const editedFileS& file, const std::string& name) {
  for (size_t n = 0; n < file.blocks.size(); ++n) {
    const u3dstream::blockS& block = file.blocks[n];
    // The name's characters start at byte 2, after the two-byte length that precedes a U3D string,
    // and as many bytes are compared as the wanted name has.
    if (block.type == u3dstream::clodBaseMeshBlock &&
        std::string(block.data.begin() + 2,
                    block.data.begin() + 2 + static_cast<std::ptrdiff_t>(name.size())) == name)
      return n;
  }
  ADD_FAILURE() << "no base mesh " << name;
  return 0;
}

// The import as the plug-in runs it: the SDK not started around it.
class u3dImportTest : public u3dExportTest {
 protected:
  // The round trip's file: the two-part fixture exported.
  std::vector<U8> exported() {
    // The file also stays at scenePath_, from where some tests import it directly, without using
    // the returned bytes.
    EXPECT_EQ(exportFixture("two_parts.gca"), IFX_OK);
    return bytesOf(scenePath_);
  }
  // The file's model resources as the test reader reads them.
  static std::map<std::string, u3dread::meshT> meshesOf(const std::vector<U8>& bytes) {
    return u3dread::readMeshes(u3dread::readFile(bytes));
  }

  expectedDumpsC expected_;
};

TEST_F(u3dImportTest, TheExportedTwoPartsComeBackAsTwoPartsColouredFromTheirTextures) {
  exported();
  // Drops the calls made by the export, so that the first journal line checked below belongs to
  // the import.
  sdkControl()->clearJournal();
  U3DImporterC importer;
  const refHandle<FEMeshAssemblyC> assembly = importer.Import(PString(scenePath_.c_str()));
  ASSERT_FALSE(assembly.isNull());
  EXPECT_EQ(importer.result(), IFX_OK);
  EXPECT_TRUE(expected_.matches("ROUND_TRIP", geomcoreDumpAssembly(*assembly)));
  // The SDK is released as the import found it, every object with it.
  const std::vector<std::string> lines = journal();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "IFXCOMInitialize() = 0");
  EXPECT_EQ(lines.back(), "IFXCOMUninitialize() = 0");
  const std::vector<std::string> progress = log().textsAt(5000);
  const auto import = std::find(progress.begin(), progress.end(), "Import");
  ASSERT_NE(import, progress.end());
  // Counting starts at the Import entry, which keeps earlier progress out; one getMeshCloud is
  // expected for each of the two parts.
  EXPECT_EQ(std::count(import, progress.end(), "getMeshCloud"), 2);
  EXPECT_EQ(progress.back(), "res ok");
  EXPECT_TRUE(log().checkpoints.empty());
}

TEST_F(u3dImportTest, ChangedFilesGiveTheirPartsAndColoursAndBrokenOnesAnEmptyAssembly) {
  const std::vector<U8> original = exported();
  const std::map<std::string, u3dread::meshT> meshes = meshesOf(original);
  using editT = std::function<void(editedFileS&)>;
  struct caseS {
    const char* what;
    editT edit;
    const char* expected;  // the case of imported.psx
    bool failed;           // the result code is negative after the import
  };
  const caseS cases[] = {
      {"an unknown block and a meta-data pair",
       [](editedFileS& f) {
         // Five data bytes are not a multiple of four, so the reader also has to skip the padding
         // after them to reach the next block.
         f.blocks.insert(f.blocks.begin() + static_cast<std::ptrdiff_t>(f.find(u3dstream::clodBaseMeshBlock)),
                         {0x00000123, {1, 2, 3, 4, 5}, {}});
         // The position is looked up again because the insertion moved the base mesh one place on.
         f.blocks[f.find(u3dstream::clodBaseMeshBlock)].meta.push_back({0, "key", "value"});
       },
       "ROUND_TRIP", false},
      {"profile 0x4 and uncompressed indices",
       [&](editedFileS& f) {
         // The profile is the second 32-bit value of the file header's data. It applies to the
         // whole file, so every base mesh has to be rewritten without compression to agree with
         // it.
         setU32(f.blocks[0].data, 4, 0x4);
         for (const auto& [name, mesh] : meshes)
           f.blocks[baseMeshAt(f, name)] = resourceS::of(mesh).baseMesh(false);
       },
       "ROUND_TRIP", false},
      {"a point set declaration between the two resource chains: the parts before it",
       [](editedFileS& f) {
         const u3dstream::blockS dots = plainBlock(0xFFFFFF36, "dots", [](u3dstream::bitWriterC& w) {
           for (U32 n = 0; n < 5; ++n) w.writeU32(n);
         });
         // The Bolt's chain is already behind this point and the Nut's still ahead, so BOLT_ONLY
         // shows that reading ends here without a negative result.
         f.blocks.insert(f.blocks.begin() + static_cast<std::ptrdiff_t>(chainAt(f, "Nut Resource 2")),
                         chainOf("dots", 1, dots));
       },
       "BOLT_ONLY", false},
      {"a mesh without faces first: no part of it",
       [](editedFileS& f) {
         resourceS empty;
         // Everything but the name keeps its default, so the declaration has zero faces, points
         // and shadings, and no base mesh block is added for it.
         empty.name = "Empty";
         f.blocks.insert(f.blocks.begin() + static_cast<std::ptrdiff_t>(chainAt(f, "Bolt Resource 1")),
                         chainOf("Empty", 1, empty.declaration()));
       },
       "ROUND_TRIP", false},
      {"a texture declared without image: the default colour, the later ones as written",
       [](editedFileS& f) {
         const u3dstream::blockS blank =
             plainBlock(u3dstream::textureDeclarationBlock, "Texture0_0", [](u3dstream::bitWriterC& w) {
               for (U32 value : {32u, 32u}) w.writeU32(value);
               w.writeU8(0x0E);
               w.writeU32(0);
             });
         f.blocks[chainAt(f, "Texture0_0")] = chainOf("Texture0_0", 2, blank);
         // The new declaration announces no image, so the first continuation block is taken out as
         // well; the others stay.
         f.blocks.erase(f.blocks.begin() +
                        static_cast<std::ptrdiff_t>(f.find(u3dstream::textureContinuationBlock)));
       },
       "TEXTURE_WITHOUT_IMAGE", false},
      {"a failed colour lookup: that colour and every later one the default",
       [&](editedFileS& f) {
         resourceS bolt = resourceS::of(meshes.at("Bolt Resource 1"));
         // Only the second shading changes. Faces refer to shadings by their place in the list,
         // not by this id, so the base mesh block can stay as it is.
         bolt.shadings.at(1).originalShadingId = 99;  // no texture has that id
         f.blocks[chainAt(f, "Bolt Resource 1")] = chainOf("Bolt Resource 1", 1, bolt.declaration());
       },
       "FAILED_LOOKUP", true},
      {"a mesh with diffuse colours after the two: its faces of diffuse shading take their first "
       "corner's colour",
       [](editedFileS& f) {
         resourceS painted;
         painted.name = "Painted";
         painted.attributes = 0x1;
         // The first shading has diffuse colours and the second has none, so the mesh mixes both
         // kinds of face.
         painted.shadings = {{0x1, {}, 1}, {0, {}, 2}};
         painted.positions = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}};
         painted.diffuse = {{1, 0, 0, 0.5f}, {0.25f, 0.5f, 0.75f, 1}};
         // Corners of one face differ in colour, so taking the wrong corner would show. The first
         // face starts with diffuse 1, giving (0.25, 0.5, 0.75, 1), and the third with diffuse 0,
         // giving (1, 0, 0, 0.5).
         painted.faces = {{0, {0, 1, 2}, {}, {1, 0, 0}, {}},
                          {1, {1, 3, 2}, {}, {}, {}},
                          {0, {2, 1, 0}, {}, {0, 1, 1}, {}}};
         f.blocks.insert(f.blocks.begin() + static_cast<std::ptrdiff_t>(chainAt(f, "Nut Resource 2") + 1),
                         chainOf("Painted", 1, painted.declaration()));
         // The base mesh continues the declaration and must come after it; the end of the file
         // satisfies that.
         f.blocks.push_back(painted.baseMesh(true));
       },
       "DIFFUSE", false},
      {"a truncated file", [](editedFileS&) {}, "EMPTY", true},
  };
  const std::string path = testDir + "/import-changed.u3d";
  for (const caseS& c : cases) {
    // Each case parses the original bytes again, so no edit carries over into the next case.
    editedFileS file(original);
    c.edit(file);
    std::vector<U8> bytes = file.bytes();
    // Editing whole blocks cannot cut one short, so the last five bytes are dropped after writing.
    // The case is recognised by its label, and the two texts must stay the same.
    if (std::string(c.what) == "a truncated file") bytes.resize(bytes.size() - 5);
    store(path, bytes);
    U3DImporterC importer;
    const refHandle<FEMeshAssemblyC> assembly = importer.Import(PString(path.c_str()));
    ASSERT_FALSE(assembly.isNull()) << c.what;
    EXPECT_EQ(IFXFAILURE(importer.result()), c.failed) << c.what << ": " << importer.result();
    EXPECT_TRUE(expected_.matches(c.expected, geomcoreDumpAssembly(*assembly))) << c.what;
  }
}

TEST_F(u3dImportTest, AMissingFileGivesAnEmptyAssemblyAndANegativeResult) {
  U3DImporterC importer;
  const refHandle<FEMeshAssemblyC> assembly =
      importer.Import(PString((testDir + "/no-such-file.u3d").c_str()));
  // The caller gets an assembly even on failure, so only result() tells a missing file from an
  // empty one.
  ASSERT_FALSE(assembly.isNull());
  EXPECT_TRUE(IFXFAILURE(importer.result()));
  EXPECT_TRUE(expected_.matches("EMPTY", geomcoreDumpAssembly(*assembly)));
}

TEST_F(u3dImportTest, AFailedCallWithACallTextIsReportedAndTheResourceMeshIsNotTaken) {
  exported();
  // Set after the export, so that only the import meets the failing call.
  sdkControl()->failOperation("IFXAuthorCLODResource::GetAuthorMesh", IFX_E_UNSUPPORTED);
  U3DImporterC importer;
  const refHandle<FEMeshAssemblyC> assembly = importer.Import(PString(scenePath_.c_str()));
  // Cleared before the first ASSERT, which would leave the test early and skip it.
  sdkControl()->clearFailures();
  ASSERT_FALSE(assembly.isNull());
  EXPECT_TRUE(expected_.matches("EMPTY", geomcoreDumpAssembly(*assembly)));
  const std::string text = "call pAuthorClodResource->GetAuthorMesh(pAuthorClodMesh) failed with " +
                           std::to_string(IFX_E_UNSUPPORTED);
  // Whole lists are compared, so the text has to appear exactly once in each, with nothing beside
  // it.
  EXPECT_EQ(log().checkpoints, std::vector<std::string>{text});
  EXPECT_EQ(log().textsAt(40000), std::vector<std::string>{text});
}

}  // namespace
