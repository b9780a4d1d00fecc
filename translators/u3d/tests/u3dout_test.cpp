// The plug-in module u3dout of the installation tree through the host program, as a user runs it:
// the bracket sample exported as a U3D file that the U3D test reader takes apart, exported as U3D
// metadata, and imported again with its mesh dump.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "QuilMetaApi/metaObjValue.h"
#include "QuilMetaApi/tests/metaTestSupport.h"
#include "geomcore/geomcoreFixture.h"
#include "u3dTranslatorTest.h"

namespace {

namespace fs = std::filesystem;
using u3dtranslatortest::exportedS;
using u3dtranslatortest::meshOf;
using u3dtranslatortest::partMeshS;
using u3dtranslatortest::readExport;

const std::string bracket = QUIL_SOURCE_DIR "/samples/geomcore/bracket.gca";
const std::string jobs = QUIL_SOURCE_DIR "/samples/jobs/";
// Unlike the jobs path, this one is joined by its users with a leading slash, as in data +
// "/bracketMeta.psx".
const std::string data = U3D_EXPORTER_TEST_DATA;

// Each test passes a folder name of its own, so no test finds files that another one left behind.
fs::path freshFolder(const std::string& name) { return freshTestFolder(QUIL_TEST_BIN_DIR, "u3dout", name); }

// The host program on the installation tree, its temporary folder TEMP.
childResultS runZentrova(const std::vector<std::string>& arguments, const fs::path& temp) {
  childRunS run;
  run.program = std::string(QUIL_INST_DIR) + "/bin/x86/64/zentrova";
  run.arguments = arguments;
  // The module option goes in front, so the host program reads it before the caller's own
  // arguments.
  run.arguments.insert(run.arguments.begin(), {"--module", "u3dout"});
  run.settings = {{"TAVORIN", std::string(QUIL_INST_DIR)}, {"TEMP", temp.string()}};
  run.timeoutSeconds = 60;
  return runChildProcess(run);
}

// The U3D file of the bracket's export, written by the host program.
fs::path exportBracket(const fs::path& folder) {
  const fs::path location = folder / "bracket.u3d";
  const childResultS run = runZentrova({"--convert", jobs + "u3dout.psx", "--assembly", bracket, "--set",
                                        "OUTPUTLOCATION=" + location.string()},
                                       folder);
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failed
  // export the path is still returned, and the caller goes on with a file that may not exist.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return location;
}

}  // namespace

TEST(u3dout, TheExportWritesAModelNodeChainPerPartNamingTheResourceThatHoldsItsTriangles) {
  const fs::path folder = freshFolder("export");
  const exportedS file = readExport(exportBracket(folder).string());
  std::string message;
  // The expected triangles come from the sample itself, read without the exporter, so the two
  // sides of the comparison are independent.
  const refHandle<FEMeshAssemblyC> assembly = geomcoreReadFixtureFile(bracket.c_str(), message);
  ASSERT_FALSE(assembly.isNull()) << message;
  // The loop below indexes resources and the assembly's parts by model number, so any other count
  // has to stop the test here.
  ASSERT_EQ(file.models.size(), 2u);
  EXPECT_EQ(file.meshes.size(), 2u);
  // The order matters: model 0 must name the first resource and model 1 the second. The number at
  // the end counts from 1, and the colon, angle brackets and bar of the second name must arrive
  // unchanged.
  const std::vector<std::string> resources = {"Angle Resource 1", "Flange: M8 <left>|x Resource 2"};
  for (size_t n = 0; n < file.models.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(file.models[n].resource, resources[n]);
    const auto mesh = file.meshes.find(file.models[n].resource);
    ASSERT_NE(mesh, file.meshes.end());
    ASSERT_TRUE(mesh->second.base);
    // Each face's corners are the sample part's triangle's points, in the part's coordinates.
    const partMeshS part = meshOf(*assembly->GetParts()[static_cast<int>(n)]);
    const u3dread::baseMeshT& base = *mesh->second.base;
    // Equal counts keep part.corners[f] in range in the loop below.
    ASSERT_EQ(base.faces.size(), part.corners.size());
    for (size_t f = 0; f < base.faces.size(); ++f) {
      // Corners are compared by the point they lead to, not by index, so the file may number its
      // points differently. The order of the faces, and of the three corners in each, must still
      // match. An index outside the points makes at() throw, which fails the test.
      for (size_t corner = 0; corner < 3; ++corner)
        EXPECT_EQ(base.positions.at(base.faces[f].positions[corner]), part.points.at(part.corners[f][corner]))
            << "face " << f << " corner " << corner;
    }
  }
}

TEST(u3dout, TheMetadataExportNamesItsFileInAPrivateFolderThatGoesWithTheHost) {
  const fs::path folder = freshFolder("meta");
  const fs::path result = folder / "result.psx";
  // A link where the file once went: it and the file it names stay as they are.
  const fs::path other = folder / "other.txt";
  // The unnamed stream closes at the end of this statement, so the bytes are on disk before the
  // host starts.
  std::ofstream(other) << "other bytes";
  // An export that wrote straight to TEMP/temp.u3d would follow this link and overwrite other.txt,
  // which the content check after the run would show.
  fs::create_symlink(other, folder / "temp.u3d");
  const childResultS run = runZentrova(
      {"--convert", jobs + "u3dout-meta.psx", "--assembly", bracket, "--result", result.string()}, folder);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(contentsOf(other), "other bytes");
  const metaObjectC context = readTree(result);
  const metaTreePtrT output = metaops::firstChild(childNamed(context.getThis(), "OUTPUTDATA"));
  const std::string written = textsOf(childNamed(output, "FILENAME")).at(0);
  // "temp.u3d" in a folder of its own below TEMP, removed when the host unloaded the plug-in.
  EXPECT_TRUE(std::regex_match(written, std::regex(folder.string() + "/u3dmeta[0-9a-v]{12}/temp\\.u3d")))
      << written;
  // The parent is the private folder itself, so deleting only the U3D file in it would not be
  // enough.
  EXPECT_FALSE(fs::exists(fs::path(written).parent_path()));
  metaObjectC expected = readTree(data + "/bracketMeta.psx");
  // The private folder's name is known only after the run, so the name just checked replaces the
  // stored one. The tree comparison then covers everything else.
  metaObjStrC(expected.findAttr(mzComStringC("FILENAME")), false).set(mzComStringC(written.c_str()));
  EXPECT_TRUE(sameTree(output, expected.getThis()));
}

TEST(u3dout, AMetadataExportWithoutTempSaysSoAndAFailedExportGivesItsReason) {
  const fs::path folder = freshFolder("notemp");
  // Built by hand because runZentrova always sets TEMP. This run also goes without the module
  // option.
  childRunS run;
  run.program = std::string(QUIL_INST_DIR) + "/bin/x86/64/zentrova";
  run.arguments = {"--convert", jobs + "u3dout-meta.psx", "--assembly", bracket};
  run.settings = {{"TAVORIN", std::string(QUIL_INST_DIR)}, {"TEMP", std::nullopt}};
  run.timeoutSeconds = 60;
  const childResultS withoutTemp = runChildProcess(run);
  EXPECT_EQ(withoutTemp.exitCode, 1) << withoutTemp.err;
  EXPECT_NE(withoutTemp.err.find("response text: TEMP is not set: there is no folder for the U3D file"),
            std::string::npos)
      << withoutTemp.err;
  // A file of the output format "u3d" has no destination: the export fails and says with what.
  const childResultS failed = runZentrova({"--convert", jobs + "u3dout.psx", "--assembly", bracket,
                                           "--plugin", "Pu3dPlugin", "--set", "NAME=u3d"},
                                          folder);
  EXPECT_EQ(failed.exitCode, 1) << failed.err;
  // The two spaces enclose the empty file name. The text stops before the result code, so the test
  // does not depend on its value.
  EXPECT_NE(failed.err.find("response text: the U3D file  could not be written: the export ended with "),
            std::string::npos)
      << failed.err;
  // The folder was TEMP for the second run only; that failed export must leave nothing in it.
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{});
}

TEST(u3dout, TheImportOfTheExportedFileGivesTheBracketsTrianglesAndAMissingFileAnEmptyAssembly) {
  const fs::path folder = freshFolder("import");
  const fs::path file = exportBracket(folder);
  struct caseS {
    const char* name;
    fs::path input;
    // Expected twice: as the exit code of the process and as the answer in the conversion line.
    int exitCode;
    const char* dump;  // the expected dump's file in the test data
  };
  const std::vector<caseS> cases = {
      {"the exported bracket", file, 0, "bracketImport.dump"},
      {"a missing file", folder / "missing.u3d", 1, "emptyImport.dump"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dump = folder / "mesh.dump";
    // Both cases dump to the same path. Without this, the second could pass or fail on the first
    // one's dump. Removing a file that does not exist is no error, so the first pass is fine too.
    fs::remove(dump);
    const childResultS run = runZentrova(
        {"--convert", jobs + "u3dout-import.psx", "--input", c.input.string(), "--mesh-out", dump.string()},
        folder);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // A missing file still gives "ok 1", but with "answer 1", while the exported bracket gives "ok
    // 1, answer 0".
    EXPECT_NE(run.err.find("conversion by Pu3dPlugin: ok 1, answer " + std::to_string(c.exitCode)),
              std::string::npos)
        << run.err;
    // The dump is read after exit code 1 as well: a failed import must still write one, holding
    // the empty assembly.
    EXPECT_TRUE(sameTree(readTree(dump).getThis(), readTree(data + "/" + c.dump).getThis()));
  }
}

TEST(u3dout, AMeshDumpAskedOfAnExportFailsTheRunAfterTheConversion) {
  const fs::path folder = freshFolder("no-mesh");
  const childResultS run = runZentrova(
      {"--convert", jobs + "u3dout.psx", "--assembly", bracket, "--set",
       "OUTPUTLOCATION=" + (folder / "bracket.u3d").string(), "--mesh-out", (folder / "mesh.dump").string()},
      folder);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // Answer 0 beside exit code 1 shows that the conversion succeeded and the failure came from the
  // dump step after it.
  EXPECT_NE(run.err.find("conversion by Pu3dPlugin: ok 1, answer 0"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("zentrova: OUTPUTDATA holds no mesh assembly for --mesh-out"), std::string::npos)
      << run.err;
  // The late failure does not undo the export: the U3D file stays, and no dump file is created.
  EXPECT_TRUE(fs::exists(folder / "bracket.u3d"));
  EXPECT_FALSE(fs::exists(folder / "mesh.dump"));
}
