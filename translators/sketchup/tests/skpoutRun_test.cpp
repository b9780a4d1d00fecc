// The plug-in module skpout of the installation tree through the host program, as a user runs
// it: the mesh samples converted with the stand-in's folder as AddLibPath, the saved files read
// back through the stand-in's reader, and a refused output format.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"
#include "skpTestSupport.h"

namespace {

const std::string job = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/skpout.psx";
const std::filesystem::path fixtureFolder =
    std::filesystem::path(QUIL_SOURCE_DIR) / "translators/sketchup/tests/fixtures";

// A new empty folder for one test below the test program's build folder.
std::filesystem::path freshFolder(const std::string& name) {
  return freshTestFolder(QUIL_TEST_BIN_DIR, "skpout", name);
}

// The sample converted to location with the extra arguments, the host loading the module alone
// and choosing the plug-in by the job's INNAME and NAME.
childResultS convertSample(const std::string& sample, const std::filesystem::path& location,
                           const std::vector<std::string>& extra = {}) {
  childRunS run;
  run.program = std::string(QUIL_INST_DIR) + "/bin/x86/64/zentrova";
  run.arguments = {"--module",  "skpout",
                   "--convert", job,
                   "--input",   std::string(QUIL_SOURCE_DIR) + "/samples/mesh/" + sample,
                   "--entry",   "AddLibPath=" QUIL_SKPWRITER_DIR,
                   "--set",     "OUTPUTLOCATION=" + location.string()};
  run.arguments.insert(run.arguments.end(), extra.begin(), extra.end());
  run.settings = {{"TAVORIN", std::string(QUIL_INST_DIR)}};
  run.timeoutSeconds = 60;
  return runChildProcess(run);
}

bool says(const childResultS& run, const std::string& line) {
  std::istringstream in(run.err);
  for (std::string got; std::getline(in, got);) {
    if (got == line) return true;
  }
  return false;
}

// The model's groups and faces (with their materials) as the reader's canonical text.
std::string modelText(const std::filesystem::path& path) { return skptext::writeModel(readSaved(path)); }

}  // namespace

TEST(skpoutRun, BracketAssemblyGivesTheExpectedGroupsAndFaces) {
  const std::filesystem::path folder = freshFolder("bracket");
  const childResultS run = convertSample("bracket-asm.psx", folder / "bracket.skp");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(says(run, "zentrova: conversion by PSketchupPlugin: ok 1, answer 0")) << run.err;
  ASSERT_TRUE(std::filesystem::exists(folder / "bracket.skp")) << run.err;
  EXPECT_EQ(modelText(folder / "bracket.skp"), modelText(fixtureFolder / "bracket.skp"));
}

TEST(skpoutRun, PlatePartGivesOneGroupNamedByItsGenericName) {
  const std::filesystem::path folder = freshFolder("plate");
  const childResultS run = convertSample("plate-part.psx", folder / "plate.skp");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const skptext::modelS model = readSaved(folder / "plate.skp");
  ASSERT_EQ(model.entities.groups.size(), 1u);
  EXPECT_EQ(model.entities.groups[0]->name, "plate");
  EXPECT_EQ(model.entities.groups[0]->entities.faces.size(), 2u);
  EXPECT_TRUE(model.entities.faces.empty());
}

TEST(skpoutRun, AnotherOutputFormatExitsOneAndWritesNothing) {
  const std::filesystem::path folder = freshFolder("other");
  const childResultS run = convertSample("plate-part.psx", folder / "plate.skp",
                                         {"--plugin", "PSketchupPlugin", "--set", "NAME=OTHER"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_TRUE(says(run, "zentrova: conversion by PSketchupPlugin: ok 1, answer 1")) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}
