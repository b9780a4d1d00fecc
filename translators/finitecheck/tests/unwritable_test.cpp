// Every export plug-in of the installation tree through the host program, given a model holding a
// number it cannot write: the conversion answers 1, its response text names the part or figure,
// and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QuilCadSystem/tests/childProcess.h"

namespace {

namespace fs = std::filesystem;

const fs::path source(QUIL_SOURCE_DIR);
// Built from source, which must stay defined above: objects at namespace scope in one file are
// initialized in the order of their definitions.
const fs::path data = source / "translators/finitecheck/tests/data";
const fs::path jobs = source / "samples/jobs";

// One run of the host program. The module also names the test folder, job is a file name below the
// jobs folder, and file is a bare name that the loop places in the test folder.
struct caseS {
  const char* label;
  const char* module;
  const char* job;
  // Kept as a list because the cases differ in option and count: some pass --input, others
  // --assembly, and some add a library path or a host script.
  std::vector<std::string> input;  // the input's arguments
  const char* file;                // the output location's name
  const char* response;            // the response text
};

}  // namespace

TEST(unwritableNumbers, EveryExporterRefusesTheModelNamingItsPartAndWritesNothing) {
  const std::string noHost = (source / "translators/allplan/tests/data/nemout-no-application.psx").string();
  const std::string mesh = (data / "bentPlate.psx").string();
  const std::string assembly = (data / "farAssembly.psx").string();
  const std::string drawing = (data / "sideView.psx").string();
  const std::string far = (data / "farPart.gca").string();
  // The first five cases meet nan or an infinity, which no writer takes. The last two meet 1e+39,
  // which is finite and fails only the single-precision limit. Their responses also put "the part"
  // before the quoted name, whereas unwritableNumberIn gives the quoted name alone.
  const caseS cases[] = {
      {"SketchUp, a part",
       "skpout",
       "skpout.psx",
       {"--input", mesh, "--entry", "AddLibPath=" QUIL_SKPWRITER_DIR},
       "model.skp",
       "\"bent plate\" holds the coordinate nan, not a finite number: nothing was exported"},
      {"SketchUp, an assembly",
       "skpout",
       "skpout.psx",
       {"--input", assembly, "--entry", "AddLibPath=" QUIL_SKPWRITER_DIR},
       "model.skp",
       "\"far part\" holds the coordinate -inf, not a finite number: nothing was exported"},
      {"Allplan 3D",
       "nemout",
       "nemout-mesh.psx",
       {"--input", assembly, "--host-script", noHost},
       "model.xml",
       "\"far part\" holds the coordinate -inf, not a finite number: nothing was exported"},
      {"Allplan 2D",
       "nemout",
       "nemout-drawing.psx",
       {"--input", drawing},
       "drawing.xml",
       "\"side view\" holds the coordinate inf, not a finite number: nothing was exported"},
      {"TSN",
       "tsnout",
       "tsnout.psx",
       {"--input", drawing},
       "drawing.tsn",
       "\"side view\" holds the coordinate inf, not a finite number: nothing was exported"},
      {"JT",
       "jtout",
       "jtout.psx",
       {"--assembly", far},
       "model.jt",
       "the part \"far part\" holds the coordinate 1e+39, beyond the range of single-precision numbers: "
       "nothing "
       "was exported"},
      {"U3D",
       "u3dout",
       "u3dout.psx",
       {"--assembly", far},
       "model.u3d",
       "the part \"far part\" holds the coordinate 1e+39, beyond the range of single-precision numbers: "
       "nothing "
       "was exported"},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.label);
    // The two skpout cases share a folder name, as do the two nemout cases, so the folder has to
    // start empty for the check of its contents below to speak for this case alone.
    const fs::path folder = freshTestFolder(QUIL_TEST_BIN_DIR, "unwritable", c.module);
    // TEMP points here for the child process, which brings temporary files that follow this
    // setting under the check at the end.
    fs::create_directories(folder / "temp");
    childRunS run;
    run.program = std::string(QUIL_INST_DIR) + "/bin/x86/64/zentrova";
    run.arguments = {"--module", c.module, "--convert", (jobs / c.job).string()};
    run.arguments.insert(run.arguments.end(), c.input.begin(), c.input.end());
    run.arguments.insert(run.arguments.end(), {"--set", "OUTPUTLOCATION=" + (folder / c.file).string()});
    run.settings = {{"TAVORIN", std::string(QUIL_INST_DIR)}, {"TEMP", (folder / "temp").string()}};
    run.timeoutSeconds = 60;
    const childResultS result = runChildProcess(run);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // The prefix and the line break frame the text, so a response with anything before or after
    // the expected refusal on its line does not match.
    EXPECT_NE(result.err.find(std::string("zentrova: response text: ") + c.response + "\n"),
              std::string::npos)
        << result.err;
    // The listing covers the whole folder, not just the output file, so a partial file left beside
    // the output location under another name fails the test as well.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"temp"});
    EXPECT_TRUE(fs::is_empty(folder / "temp"));
  }
}
