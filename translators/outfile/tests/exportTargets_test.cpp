// Every export plug-in and the host's own output files through the host program, as a user runs
// them: a disk that takes only part of the file (a file-size limit in the child) leaves the file
// written before byte for byte and fails the run with a reason; a FIFO or a link to a device as
// the target is refused at once and stays what it was. And a U3D file whose modifier chain holds
// no block is refused, not a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"

namespace {

namespace fs = std::filesystem;

const std::string source = QUIL_SOURCE_DIR;
const std::string jobs = source + "/samples/jobs/";
const std::string bracket = source + "/samples/geomcore/bracket.gca";
const std::string flange = source + "/samples/m2d/flange.psx";

fs::path freshFolder(const std::string& name) {
  return freshTestFolder(QUIL_TEST_BIN_DIR, "exportTargets", name);
}

childResultS runZentrova(const fs::path& folder, const std::vector<std::string>& arguments,
                         long long fileSizeLimit = -1) {
  childRunS run;
  run.program = std::string(QUIL_INST_DIR) + "/bin/x86/64/zentrova";
  run.arguments = arguments;
  fs::create_directories(folder / "temp");
  run.settings = {{"TAVORIN", std::string(QUIL_INST_DIR)}, {"TEMP", (folder / "temp").string()}};
  run.fileSizeLimit = fileSizeLimit;
  run.timeoutSeconds = 60;
  return runChildProcess(run);
}

bool says(const childResultS& run, const std::string& text) {
  return run.err.find(text) != std::string::npos;
}

// One export: the module's job and input; the output file's name.
struct exportS {
  const char* name;
  std::vector<std::string> arguments;  // OUTPUTLOCATION follows
  const char* file;
  const char* plugin;
};

const std::vector<exportS> exports = {
    {"U3D",
     {"--module", "u3dout", "--convert", jobs + "u3dout.psx", "--assembly", bracket},
     "out.u3d",
     "Pu3dPlugin"},
    {"JT",
     {"--module", "jtout", "--convert", jobs + "jtout.psx", "--assembly", bracket},
     "out.jt",
     "PMeshPlugin"},
    {"SketchUp",
     {"--module", "skpout", "--convert", jobs + "skpout.psx", "--input",
      source + "/samples/mesh/bracket-asm.psx", "--entry", "AddLibPath=" QUIL_SKPWRITER_DIR},
     "out.skp",
     "PSketchupPlugin"},
    {"TSN",
     {"--module", "tsnout", "--convert", jobs + "tsnout.psx", "--input", flange},
     "out.tsn",
     "TSNPlugin"},
    {"TSZ",
     {"--module", "tsnout", "--convert", jobs + "tsnout.psx", "--input", flange, "--plugin", "TSNPlugin",
      "--set", "NAME=TSZ"},
     "out.tsz",
     "TSNPlugin"},
    {"PNG",
     {"--module", "rasterout", "--convert", jobs + "rasterout.psx", "--input", flange, "--set", "NAME=PNG2D"},
     "out.png",
     "PRaster2DPlugin"},
    {"Allplan",
     {"--module", "nemout", "--convert", jobs + "nemout-drawing.psx", "--input", flange},
     "out.xml",
     "PNemPlugin"},
};

std::vector<std::string> to(const exportS& e, const fs::path& target) {
  std::vector<std::string> arguments = e.arguments;
  arguments.insert(arguments.end(), {"--set", "OUTPUTLOCATION=" + target.string()});
  return arguments;
}

// The special targets of a folder, named with the extension of the format (which some plug-ins
// take the format from): a FIFO and a link to a device.
std::vector<std::string> makeSpecialTargets(const fs::path& folder, const std::string& extension) {
  makeFifo(folder / ("fifo" + extension));
  fs::create_symlink("/dev/null", folder / ("null" + extension));
  return {"fifo" + extension, "null" + extension};
}

void expectSpecialTargetsKept(const fs::path& folder, const std::string& extension) {
  EXPECT_TRUE(fs::is_fifo(folder / ("fifo" + extension)));
  EXPECT_TRUE(fs::is_symlink(folder / ("null" + extension)));
  EXPECT_EQ(fs::read_symlink(folder / ("null" + extension)), "/dev/null");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace

TEST(exportTargets, AFullDiskLeavesTheFileWrittenBeforeAndFailsTheRunWithAReason) {
  for (const exportS& e : exports) {
    SCOPED_TRACE(e.name);
    const fs::path folder = freshFolder(std::string("full-") + e.name);
    const fs::path target = folder / e.file;
    childResultS run = runZentrova(folder, to(e, target));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string before = contentsOf(target);
    ASSERT_GT(before.size(), 2u);
    // The same file again on a disk that takes half of it.
    run = runZentrova(folder, to(e, target), static_cast<long long>(before.size() / 2));
    EXPECT_EQ(run.how(), "exit 1") << run.err;
    EXPECT_TRUE(says(run, std::string("conversion by ") + e.plugin + ": ok 1, answer 1")) << run.err;
    EXPECT_TRUE(contentsOf(target) == before) << "the file written before changed";
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{e.file, "temp"}));
  }
}

TEST(exportTargets, AFifoOrADeviceAsTheTargetIsRefusedAtOnceAndStaysWhatItWas) {
  for (const exportS& e : exports) {
    SCOPED_TRACE(e.name);
    const fs::path folder = freshFolder(std::string("special-") + e.name);
    const std::string extension = fs::path(e.file).extension();
    for (const std::string& name : makeSpecialTargets(folder, extension)) {
      // A FIFO without a reader blocks whoever opens it for writing: the run would not end.
      const childResultS run = runZentrova(folder, to(e, folder / name));
      EXPECT_EQ(run.how(), "exit 1") << name << "\n" << run.err;
      EXPECT_TRUE(says(run, std::string("conversion by ") + e.plugin + ": ok 1, answer 1")) << run.err;
      EXPECT_TRUE(says(run, "cannot write " + (folder / name).string() + ": it is a ")) << run.err;
    }
    expectSpecialTargetsKept(folder, extension);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"fifo" + extension, "null" + extension, "temp"}));
  }
}

// The plug-ins that had no words for a failed write say why now.
TEST(exportTargets, AFailedWriteSaysWhichFileAndWhy) {
  const struct {
    const char* format;
    const char* said;  // after the target's path
  } cases[] = {
      {"U3D", ": it is a FIFO, not a regular file"},
      {"JT", ": it is a FIFO, not a regular file"},
      {"TSN", ": it is a FIFO, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const exportS& e = *std::find_if(exports.begin(), exports.end(),
                                     [&](const exportS& x) { return std::string(x.name) == c.format; });
    const fs::path folder = freshFolder(std::string("said-") + e.name);
    const fs::path fifo = folder / ("fifo" + fs::path(e.file).extension().string());
    makeFifo(fifo);
    const childResultS run = runZentrova(folder, to(e, fifo));
    EXPECT_TRUE(says(run, "zentrova: response text: ")) << run.err;
    EXPECT_TRUE(says(run, "cannot write " + fifo.string() + c.said)) << run.err;
  }
}

TEST(exportTargets, TheHostsMeshDumpAndJournalAreWrittenWholeAndNeverIntoASpecialFile) {
  const fs::path folder = freshFolder("host");
  const fs::path u3d = folder / "bracket.u3d";
  ASSERT_EQ(runZentrova(folder, to(exports[0], u3d)).exitCode, 0);
  const std::vector<std::string> import = {"--module", "u3dout",     "--convert", jobs + "u3dout-import.psx",
                                           "--input",  u3d.string(), "--mesh-out"};
  const std::vector<std::string> journaled = {
      "--module",      "nemout",
      "--convert",     jobs + "nemout-drawing.psx",
      "--input",       flange,
      "--set",         "OUTPUTLOCATION=" + (folder / "drawing.xml").string(),
      "--host-script", jobs + "nemout-host.psx",
      "--host-journal"};
  for (const auto& arguments : {import, journaled}) {
    SCOPED_TRACE(arguments[1]);
    const fs::path target = folder / (arguments[1] + ".out");
    std::vector<std::string> run = arguments;
    run.push_back(target.string());
    const childResultS first = runZentrova(folder, run);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string before = contentsOf(target);
    ASSERT_GT(before.size(), 2u);
    const childResultS full = runZentrova(folder, run, static_cast<long long>(before.size() / 2));
    EXPECT_EQ(full.how(), "exit 1") << full.err;
    EXPECT_TRUE(says(full, "zentrova: cannot write")) << full.err;
    EXPECT_TRUE(contentsOf(target) == before) << "the file written before changed";

    const fs::path special = folder / ("special-" + arguments[1]);
    fs::create_directories(special);
    for (const std::string& name : makeSpecialTargets(special, ".out")) {
      run.back() = (special / name).string();
      const childResultS refused = runZentrova(folder, run);
      EXPECT_EQ(refused.how(), "exit 1") << name << "\n" << refused.err;
      EXPECT_TRUE(says(refused, "Not a regular file")) << refused.err;
    }
    expectSpecialTargetsKept(special, ".out");
  }
}

TEST(exportTargets, AU3dFileWhoseModifierChainHoldsNoBlockIsRefused) {
  const fs::path folder = freshFolder("empty-chain");
  for (const char* file : {"empty-generator-chain", "empty-texture-chain"}) {
    const std::string input = source + "/fuzz/u3dload/corpus/" + file;
    const childResultS run = runZentrova(
        folder, {"--module", "u3dout", "--convert", jobs + "u3dout-import.psx", "--input", input});
    EXPECT_EQ(run.how(), "exit 1") << file << "\n" << run.err;
    EXPECT_TRUE(says(run, "zentrova: response text: Die U3D-Datei kann nicht gelesen werden: " + input))
        << run.err;
  }
}
