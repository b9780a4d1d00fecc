// The Solid Edge plug-in's conversion jobs run through the host program as a user runs them: the
// build's installation tree, the Solid Edge stand-in (started by the job) and a host script put
// together from pieces of convert-hosts.psx. Each case of convert.psx runs its JOB in a folder of
// its own (in/ the inputs, out/ the output location, temp/ the temporary folder, user/ the restart
// counter); the response text and output data of the context after the call (RESULT), the host's
// and the stand-in's journals (HOST, SOLIDEDGE) and the files left in the folder (FILES) are
// compared with the case, the run's folder written as "RUN" and a job's private folder as "seJob".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "QuilMetaApi/dlliface/mDllIfaceExecuteIO.h"
#include "hostRun.h"
#include "selinkTestSupport.h"
#include "solidedge/seLaunch.h"

namespace {

namespace fs = std::filesystem;

const metaFixtureC& cases() {
  static const metaFixtureC f(selinkData, "convert.psx");
  return f;
}
const metaFixtureC& hostPieces() {
  static const metaFixtureC f(selinkData, "convert-hosts.psx");
  return f;
}

const std::string geomcoreData = std::string(QUIL_SOURCE_DIR) + "/ifaces/solidedge/libs/geomcore/tests/data";

// The stand-in's journal is kept to the calls that show what a job does with documents.
const char* const journalFilter =
    "JOURNAL( FILE(\"solidedge.journal\")"
    " FILTER( CLASS(\"Application\") MEMBER(\"Setting59\") ) FILTER( CLASS(\"Application\") MEMBER(\"Quit\") "
    ")"
    " FILTER( CLASS(\"Documents\") MEMBER(\"Add\") ) FILTER( CLASS(\"Documents\") MEMBER(\"Open\") )"
    " FILTER( CLASS(\"Documents\") MEMBER(\"OpenWithTemplate\") )"
    " FILTER( CLASS(\"PartDocument\") MEMBER(\"SaveAs\") ) FILTER( CLASS(\"PartDocument\") "
    "MEMBER(\"SaveCopyAs\") )"
    " FILTER( CLASS(\"PartDocument\") MEMBER(\"Close\") )"
    " FILTER( CLASS(\"AssemblyDocument\") MEMBER(\"SaveAs\") ) FILTER( CLASS(\"AssemblyDocument\") "
    "MEMBER(\"Close\") )"
    " FILTER( CLASS(\"DraftDocument\") MEMBER(\"SaveAs\") ) FILTER( CLASS(\"DraftDocument\") "
    "MEMBER(\"Close\") ) )\n";

enum class tempE {
  folder,    // a folder of the run
  notFolder  // a file: no private folder can be made under it
};

struct convertCaseS {
  const char* name;                 // the case of convert.psx
  std::vector<const char*> pieces;  // of convert-hosts.psx, in order
  const char* arguments;            // more arguments of the host program
  tempE temp;
  bool nativeBesideForeign;  // in/pump.asm exists beside in/pump.jt
  bool counted;              // the restart counter (2 before the job) is raised
  int status;                // the host program's exit status
};

void PrintTo(const convertCaseS& c, std::ostream* out) { *out << c.name; }

// The text with every occurrence of what replaced by by.
std::string replaced(std::string text, const std::string& what, const std::string& by) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
  return text;
}

// Every string below node (node included): the folder as "RUN", the installation tree as "INST",
// a private folder's unique part left out.
void normalise(metaTreePtrT node, const std::string& folder) {
  static const std::regex privateFolder("seJob[0-9a-v]{12}");
  std::string text;
  int32_t isText = 0;
  if (store().isString(node, &isText) == 0 && isText && store().getStringText(node, &text) == 0) {
    text = replaced(replaced(text, folder, "RUN"), QUIL_INST_DIR, "INST");
    (void)store().setStringText(node, std::regex_replace(text, privateFolder, "seJob"));
  }
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child))
    normalise(child, folder);
}

// The files below the folder, relative to it, sorted; the run's own files left out.
std::vector<std::string> filesBelow(const fs::path& folder) {
  const std::vector<std::string> own = {
      "host.psx",         "host.journal",         "job.psx",           "result.psx",
      "control.psx",      "solidedge.journal",    "template part.par", "template assembly.asm",
      "user/seiface.cfg", "user/seiface.cfg.lock"};
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string() + (entry.is_directory() ? "/" : "");
    if (std::find(own.begin(), own.end(), name) == own.end()) found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The host script of the pieces of convert-hosts.psx, in order.
std::string hostScript(const std::vector<const char*>& pieces) {
  std::string script;
  for (const char* piece : pieces) {
    for (metaTreePtrT element = metaops::firstChild(hostPieces().caseNode(piece)); element;
         element = metaops::nextSibling(element))
      script += canon(element) + "\n";
  }
  return script;
}

class selinkConvertTest : public ::testing::TestWithParam<convertCaseS> {
 protected:
  void SetUp() override {
    const convertCaseS& c = GetParam();
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / "selink-convert" / c.name;
    fs::remove_all(dir_);
    for (const char* sub : {"in", "out", "user"}) fs::create_directories(dir_ / sub);
    if (c.temp == tempE::folder)
      fs::create_directories(dir_ / "temp");
    else
      std::ofstream(dir_ / "temp") << "a file\n";
    // The inputs: the template of the builds, saved parts, a foreign file and the neutral models.
    const fs::path part = fs::path(geomcoreData) / "template part.par";
    fs::copy_file(part, dir_ / "template part.par");
    fs::copy_file(fs::path(QUIL_INST_DIR) / "cad/solidedge/templates/iso assembly.asm",
                  dir_ / "template assembly.asm");
    fs::copy_file(part, dir_ / "in/pump.par");
    fs::copy_file(part, dir_ / "in/online.par");
    std::ofstream(dir_ / "in/pump.jt") << "a foreign model\n";
    if (c.nativeBesideForeign)
      fs::copy_file(fs::path(QUIL_INST_DIR) / "cad/solidedge/templates/iso assembly.asm",
                    dir_ / "in/pump.asm");
    for (const char* input : {"INPUT3D", "INPUT2D"}) {
      const fs::path file = dir_ / "in" / textsOf(childNamed(cases().caseNode(input), "FILE")).at(0);
      int32_t written = 0;
      ASSERT_EQ(store().writeFile(cases().part(input, "CONTENT"), file.c_str(), 1, 1, &written), 0u);
      ASSERT_EQ(written, 1) << file;
    }
    // The host script and the job, the run's folder put in for "@RUN@".
    writePlaced(dir_ / "host.psx", hostScript(c.pieces));
    writePlaced(dir_ / "job.psx", canon(childNamed(cases().caseNode(c.name), "JOB")) + "\n");
    std::ofstream(dir_ / "control.psx") << journalFilter;
    std::ofstream(dir_ / "user/seiface.cfg") << "[Batchhost]\nRestartCounter=" << counterBefore << "\n";
  }
  void writePlaced(const fs::path& file, const std::string& text) const {
    std::ofstream(file) << replaced(text, "@RUN@", dir_.string());
  }
  // More settings of the host program's environment ("NAME=value ...") in environment.
  runS convert(const std::string& environment = "") const {
    const std::string d = dir_.string();
    return runHost("--module selink103 --host-script '" + d + "/host.psx' --host-journal '" + d +
                       "/host.journal' --convert '" + d + "/job.psx' --result '" + d + "/result.psx' " +
                       GetParam().arguments,
                   "2>&1",
                   "cd '" + d + "' && env TAVORIN='" QUIL_INST_DIR "' TEMP='" + d + "/temp' tavorin_user='" +
                       d +
                       "/user' QUIL_REGISTRY_MACHINE='" QUIL_INST_DIR
                       "/cad/HKEY_LOCAL_MACHINE.reg' "
                       "QUIL_SOLIDEDGE_CONTROL='" +
                       d + "/control.psx' " + environment);
  }
  // The tree of the file, normalised.
  metaObjectC readNormalised(const std::string& name) const {
    metaObjectC tree = readTree(dir_ / name);
    for (metaTreePtrT node = tree.getThis(); node; node = metaops::nextSibling(node))
      normalise(node, dir_.string());
    return tree;
  }
  int counterAfter() const {
    const std::string text = slurp(dir_ / "user/seiface.cfg");
    const size_t at = text.find("RestartCounter=");
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + 15));
  }
  static constexpr int counterBefore = 2;
  fs::path dir_;
};

TEST_P(selinkConvertTest, TheJobAnswersAndLeavesWhatTheCaseSays) {
  const convertCaseS& c = GetParam();
  const runS run = convert();
  ASSERT_EQ(run.status, c.status) << shown(run);
  // The context's response and output data.
  const metaObjectC result = readNormalised("result.psx");
  const metaObjectC answered = metaObjectC::create(mzComStringC("RESULT"), true);
  for (const char* key : {"RESTEXT", "OUTPUTDATA"}) {
    if (const metaTreePtrT element = childNamed(result.getThis(), key)) {
      metaTreePtrT copy = nullptr;
      ASSERT_EQ(store().copyNode(element, &copy), 0u);
      ASSERT_EQ(store().appendChild(copy, answered.getThis()), 0u);
    }
  }
  EXPECT_TRUE(sameTree(answered.getThis(), childNamed(cases().caseNode(c.name), "RESULT"))) << shown(run);
  EXPECT_TRUE(sameTree(readNormalised("host.journal").getThis(), cases().part(c.name, "HOST")));
  // A job that never reaches Solid Edge leaves no journal of the stand-in (SOLIDEDGE empty).
  if (const metaTreePtrT solidEdge = cases().part(c.name, "SOLIDEDGE"))
    EXPECT_TRUE(sameTree(readNormalised("solidedge.journal").getThis(), solidEdge));
  else
    EXPECT_FALSE(fs::exists(dir_ / "solidedge.journal")) << "Solid Edge was reached";
  EXPECT_EQ(filesBelow(dir_), textsOf(childNamed(cases().caseNode(c.name), "FILES")));
  EXPECT_EQ(counterAfter(), counterBefore + (c.counted ? 1 : 0));
}

// clang-format off
const convertCaseS convertCases[] = {
    // META3DV2 to the native part, in process: the input file, and an embedded tree whose PoolPath
    // is the output location; an invalid tree; a generation that fails.
    {"PART_FROM_FILE", {"BASE", "XCHG"}, "", tempE::folder, false, false, 0},
    {"PART_EMBEDDED", {"BASE", "XCHG"}, "", tempE::folder, false, false, 0},
    {"ASSEMBLY_EMBEDDED", {"BASE", "XCHG"}, "", tempE::folder, false, false, 0},
    {"INVALID_TREE", {"BASE", "XCHG"}, "--plugin PSEPlugin", tempE::folder, false, false, 1},
    {"GENERATION_FAILS", {"BASE", "XCHG_REFUSES"}, "", tempE::folder, false, false, 1},
    // Another letter case of the native target is the native target; "metanative" is no check-in.
    {"NATIVE_OTHER_CASE", {"BASE", "XCHG"}, "--plugin PSEPlugin", tempE::folder, false, false, 0},
    {"METANATIVE_OTHER_CASE", {"BASE", "XCHG"}, "--plugin PSEPlugin", tempE::folder, false, false, 1},
    // NAME goes first: a META3DV2 input with NAME METANATIVE is a check-in (of the input file).
    {"METANATIVE_BEFORE_INNAME", {"BASE", "XCHG"}, "--plugin PSEPlugin", tempE::folder, false, true, 0},
    // An exchange format: built in the job's private folder, only the export in the output
    // location, the folder gone; an unknown export key leaves the output location untouched.
    {"PARASOLID", {"BASE", "XCHG"}, "", tempE::folder, false, false, 0},
    {"UNKNOWN_EXPORT_KEY", {"BASE", "XCHG"}, "--plugin PSEPlugin", tempE::folder, false, false, 1},
    // The online plug-in: its file opened (and closed in batch mode), the counter raised; the
    // embedded tree written to the job's folder; no file; a failing call; no folder for the tree.
    {"ONLINE_FILE", {"BASE", "XCHG", "ONLINE_FILE"}, "", tempE::folder, false, true, 0},
    {"ONLINE_EMBEDDED_PARASOLID", {"BASE", "XCHG", "ONLINE_FILE"}, "", tempE::folder, false, true, 0},
    {"ONLINE_NO_FILE", {"BASE", "XCHG", "ONLINE_NONE"}, "", tempE::folder, false, false, 1},
    {"ONLINE_FAILS", {"BASE", "XCHG", "ONLINE_FAILS"}, "", tempE::folder, false, false, 1},
    {"ONLINE_NO_TEMP", {"BASE", "XCHG", "ONLINE_FILE"}, "", tempE::notFolder, false, false, 1},
    {"ONLINE_DRAWING", {"BASE", "XCHG", "ONLINE_FILE"}, "", tempE::folder, false, true, 0},
    // META2DV2 in process: a draft; a missing input file.
    {"DRAWING", {"BASE", "XCHG"}, "", tempE::folder, false, false, 0},
    {"DRAWING_FILE_MISSING", {"BASE", "XCHG"}, "", tempE::folder, false, false, 1},
    // The check-in: a native file and a foreign file (closed in batch mode, the counter raised);
    // a native file of the save name beside the foreign file; the host's post-processing refuses.
    {"CHECKIN_NATIVE", {"BASE", "XCHG"}, "", tempE::folder, false, true, 0},
    {"CHECKIN_FOREIGN", {"BASE", "XCHG"}, "", tempE::folder, false, true, 0},
    {"CHECKIN_SAVE_NAME_TAKEN", {"BASE", "XCHG"}, "", tempE::folder, true, false, 1},
    {"CHECKIN_POSTPROCESS_REFUSES", {"BASE", "XCHG_REFUSES"}, "", tempE::folder, false, false, 1},
    // In English the response texts are translated, but for the text of the reverse mapping.
    {"ONLINE_NO_FILE_ENGLISH", {"BASE", "XCHG", "ONLINE_NONE"}, "--language en", tempE::folder, false, false, 1},
    {"CHECKIN_POSTPROCESS_REFUSES_ENGLISH", {"BASE", "XCHG_REFUSES"}, "--language en", tempE::folder, false, false, 1},
    // A file Solid Edge cannot read is named in the failure text.
    {"CHECKIN_UNREADABLE", {"BASE", "XCHG"}, "", tempE::folder, false, false, 1},
    // Names the builders refuse: an assembly that would hold itself, a member under the
    // assembly's file name, names that leave the output location (also of an export job): exit 1,
    // nothing written. Creation options spelt as a job file writes them build.
    {"SUB_OF_PARENTS_NAME", {"BASE", "XCHG"}, "", tempE::folder, false, false, 1},
    {"PART_OF_ASSEMBLYS_NAME", {"BASE", "XCHG"}, "", tempE::folder, false, false, 1},
    {"NAME_LEAVES_FOLDER", {"BASE", "XCHG"}, "", tempE::folder, false, false, 1},
    {"PARASOLID_NAME_LEAVES_FOLDER", {"BASE", "XCHG"}, "", tempE::folder, false, false, 1},
    {"KEYS_AS_SPELT", {"BASE", "XCHG"}, "", tempE::folder, false, false, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(, selinkConvertTest, ::testing::ValuesIn(convertCases),
                         [](const ::testing::TestParamInfo<convertCaseS>& info) {
                           return std::string(info.param.name);
                         });

// The traces of a check-in of a foreign file: each operation of the plug-in's sources logs its
// entry (level 0, the signature) and exit (level 1), nested in the order they run.
class selinkTraceTest : public selinkConvertTest {};

TEST_P(selinkTraceTest, EachJobOperationIsTracedWithItsSignature) {
  const fs::path log = dir_ / "trace.log";
  const runS run = convert("QUILCORE_LOG_TRACE=1 QUILCORE_LOG_FILE='" + log.string() + "'");
  ASSERT_EQ(run.status, 0) << shown(run);
  // "[trace] LEVEL FILE:LINE: TEXT" of selink.cpp and selinkJobs.cpp: level and text.
  static const std::regex entry(R"(^\[trace\] ([01]) .*/selink(Jobs)?\.cpp:[0-9]+: (.*)$)");
  std::vector<std::string> traces;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::smatch found;
    if (std::regex_match(line, found, entry)) traces.push_back(found[1].str() + " " + found[3].str());
  }
  const std::vector<std::string> expected = {"0 PSEPlugin CTOR",
                                             "1 ",
                                             "0 convertMetaTree(opts,callback)",
                                             "0 toMetaNative( options )",
                                             "0 openForeignFormat( creationData, fileName )",
                                             "1 ",
                                             "1 ",
                                             "1 "};
  EXPECT_EQ(traces, expected);
}

INSTANTIATE_TEST_SUITE_P(
    , selinkTraceTest,
    ::testing::Values(convertCaseS{"CHECKIN_FOREIGN", {"BASE", "XCHG"}, "", tempE::folder, false, true, 0}),
    [](const ::testing::TestParamInfo<convertCaseS>& info) { return std::string(info.param.name); });

// Two jobs in the test's own host, whose framework refuses the first registration of the
// application information: the first job fails with the text of a broken environment and leaves it
// unloaded, the second loads it and builds its part.
class selinkEnvironmentTest : public translatorPluginHostTest {
 protected:
  void SetUp() override {
    translatorPluginHostTest::SetUp();
    dir_ = fs::path(QUIL_TEST_BIN_DIR) / "selink-environment";
    fs::remove_all(dir_);
    for (const char* sub : {"out", "temp", "user"}) fs::create_directories(dir_ / sub);
    fs::copy_file(fs::path(geomcoreData) / "template part.par", dir_ / "template part.par");
    std::ofstream(dir_ / "host.psx") << slurp(fs::path(QUIL_SOURCE_DIR) / refusingFramework)
                                     << hostScript({"BASE", "XCHG"});
    previous_ = fs::current_path();
    fs::current_path(dir_);
    ::setenv("TEMP", (dir_ / "temp").c_str(), 1);
    ::setenv("tavorin_user", (dir_ / "user").c_str(), 1);
    // The module has a registry of its own: it finds Solid Edge through the setting.
    ::setenv("QUIL_REGISTRY_MACHINE", QUIL_INST_DIR "/cad/HKEY_LOCAL_MACHINE.reg", 1);
  }
  void TearDown() override {
    // The Solid Edge the job started goes with the test.
    (void)quitSE();
    translatorPluginHostTest::TearDown();
    ::unsetenv("QUIL_REGISTRY_MACHINE");
    ::unsetenv("TEMP");
    ::unsetenv("tavorin_user");
    fs::current_path(previous_);
  }
  // The job of the case of convert.psx, its output location the test's "out".
  metaObjectC job(const char* name) const {
    const metaObjectC copy = copyTree(childNamed(cases().caseNode(name), "JOB"));
    (void)store().setStringText(metaops::firstChild(childNamed(copy.getThis(), "OUTPUTLOCATION")),
                                (dir_ / "out").string());
    return copy;
  }
  static constexpr const char* refusingFramework = "ifaces/translator/tests/data/framework-refuses-once.psx";
  fs::path dir_;
  fs::path previous_;
};

TEST_F(selinkEnvironmentTest, AJobAfterABrokenEnvironmentLoadsItAndConverts) {
  ASSERT_TRUE(host_.startSimulation((dir_ / "host.psx").string()));
  loadPlugin("selink103.so", "PSEPlugin");
  const metaObjectC first = job("PART_EMBEDDED");
  EXPECT_EQ(plugin_->convertMetaTree(first.getThis(), mzComPtrT<mzITranslatorProgress>()), 1u);
  EXPECT_EQ(mDllIfaceExecuteIOC(first.getThis(), false).getResponseText().toStdString(),
            "Cad Umgebung defekt!");
  EXPECT_FALSE(fs::exists(dir_ / "out/washer.par")) << "nothing built";
  const metaObjectC second = job("PART_EMBEDDED");
  EXPECT_EQ(plugin_->convertMetaTree(second.getThis(), mzComPtrT<mzITranslatorProgress>()), 0u);
  EXPECT_EQ(childNamed(second.getThis(), "RESTEXT"), nullptr) << canon(second.getThis());
  EXPECT_TRUE(fs::is_regular_file(dir_ / "out/washer.par"));
  // The framework was asked twice: refused, then taken.
  ASSERT_TRUE(host_.writeJournal((dir_ / "host.journal").string()));
  const metaObjectC journal = readTree(dir_ / "host.journal");
  int asked = 0;
  for (metaTreePtrT call = metaops::firstChild(journal.getThis()); call; call = metaops::nextSibling(call)) {
    if (textsOf(childNamed(call, "MEMBER")) == std::vector<std::string>{"registerApplicationInfo"}) ++asked;
  }
  EXPECT_EQ(asked, 2);
}

}  // namespace
