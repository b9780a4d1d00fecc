// Helpers of the launcher plug-ins' tests: scratch files, readings of description and job trees,
// the build stamp of a description checked and blanked, the trace entries of a plug-in's log, and
// run folders for conversions with the fake generator.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "hostRun.h"
#include "hostRunTree.h"
#include "translator/mzITranslatorPluginV1.h"
#include "translatorTestSupport.h"

// A fresh path for a file of the test, in a folder of this process.
inline std::string scratch(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::path(QUIL_TEST_BIN_DIR) / ("scratch-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / name;
  std::filesystem::remove(path);
  return path.string();
}

// The first element with the key in the node's subtree (the node and its following siblings
// included), in pre-order; null when there is none.
inline metaTreePtrT findKey(metaTreePtrT node, const std::string& key) {
  for (; node; node = metaops::nextSibling(node)) {
    int32_t isKey = 0;
    if (store().isKey(node, &isKey) == 0 && isKey && keyOf(node) == key) return node;
    if (metaTreePtrT found = findKey(metaops::firstChild(node), key)) return found;
  }
  return nullptr;
}

// The string a one-value element holds; "" when it holds none.
inline std::string textOf(metaTreePtrT element) {
  std::string text;
  if (element) (void)store().getStringText(metaops::firstChild(element), &text);
  return text;
}

// The description's DATE is the compiler's date, a colon and its time; its form is checked and
// then it is emptied, so the description can be compared with the expected one.
inline void blankBuildStamp(metaTreePtrT description) {
  const metaTreePtrT date = metaops::firstChild(findKey(description, "DATE"));
  ASSERT_NE(date, nullptr);
  std::string stamp;
  EXPECT_EQ(store().getStringText(date, &stamp), 0u);
  EXPECT_TRUE(isCompilerStamp(stamp)) << stamp << ": the compiler's date, a colon and its time";
  ASSERT_EQ(store().setStringText(date, ""), 0u);
}

// A job (or any neutral-model text) read into a tree of its own.
inline metaObjectC readTree(const std::string& path) {
  metaTreePtrT root = nullptr;
  EXPECT_EQ(store().readFile(path.c_str(), &root), 0u) << path;
  return metaObjectC(root, true);
}

// The trace entries of the plug-in's source file (its name, "nxlink.cpp") in the log, from the
// first entry of the text from on: level and text of each.
inline std::vector<std::pair<int, std::string>> pluginTraces(const std::string& log,
                                                             const std::string& source,
                                                             const std::string& from) {
  std::vector<std::pair<int, std::string>> traces;
  std::ifstream in(log);
  const std::string file = "/" + source + ":";
  for (std::string line; std::getline(in, line);) {
    // "[trace] LEVEL FILE:LINE: TEXT"
    if (line.rfind("[trace] ", 0) != 0) continue;
    const size_t place = line.find(file);
    const size_t text = line.find(": ", place);
    if (place == std::string::npos || text == std::string::npos) continue;
    traces.emplace_back(std::stoi(line.substr(8)), line.substr(text + 2));
  }
  size_t start = 0;
  while (start < traces.size() && traces[start] != std::pair<int, std::string>(0, from)) ++start;
  traces.erase(traces.begin(), traces.begin() + static_cast<long>(start));
  return traces;
}

// What a --caps run printed, read as a tree owned by the view.
inline metaObjectC printedDescription(const runS& run) {
  metaTreePtrT root = nullptr;
  EXPECT_EQ(store().parseString(printed(run), &root), 0u) << shown(run);
  return metaObjectC(root, true);
}

// A host script whose framework refuses the first registration of the application information
// and takes every later one.
inline const std::string refusingFrameworkScript = "ifaces/translator/tests/data/framework-refuses-once.psx";

// The host of translatorTestSupport.h with a launcher module loaded and its plug-in taken from the
// format manager.
class launcherHostTest : public translatorPluginHostTest {
 protected:
  // testPrecondition answers ok 1 for the jobs (files), an empty job and no job, and looks at none.
  void expectTakesEveryJob(const std::vector<std::string>& jobs) {
    std::vector<metaObjectC> held;
    for (const std::string& path : jobs) held.push_back(readTree(path));
    held.push_back(metaObjectC::create(mzComStringC("JOB"), true));
    std::vector<metaTreePtrT> inputs;
    for (const metaObjectC& job : held) inputs.push_back(job.getThis());
    inputs.push_back(nullptr);
    for (metaTreePtrT input : inputs) {
      const metaObjectC before = input ? copyTree(input) : metaObjectC();
      metaTreePtrT inout = input;
      int ok = -1;
      EXPECT_EQ(plugin_->testPrecondition(inout, ok), 0u) << canon(input);
      EXPECT_EQ(ok, 1) << canon(input);
      EXPECT_EQ(inout, input);
      if (input) {
        EXPECT_TRUE(sameTree(input, before.getThis())) << "the job is not looked at";
      }
    }
  }
};

// queryInterface of a launcher plug-in object: its two interfaces and the object itself, each
// side leading back to the one object; other interfaces refused.
inline void expectLauncherInterfaces(const mzComPtrT<mzIUnknown>& object) {
  struct caseS {
    const char* iid;
    unsigned status;
  };
  const caseS cases[] = {
      {"mzITranslatorPluginV1", 0},
      {"mzITranslatorDialogExt", 0},
      {"mzIUnknown", 0},
      {"MZITRANSLATORDIALOGEXT", 0},  // name identifiers compare without regard to case
      {"mzITranslatorRegistry", 1},
      {"mzIDispatch", 1},
  };
  mzComPtrC identity;
  ASSERT_EQ(object->queryInterface(mzIUnknown::iid(), identity), 0u);
  for (const caseS& c : cases) {
    mzComPtrC out;
    EXPECT_EQ(object->queryInterface(mzIIDS(c.iid), out), c.status) << c.iid;
    EXPECT_EQ(out.isValid(), c.status == 0) << c.iid;
    if (!out.isValid()) continue;
    mzComPtrC again;
    ASSERT_EQ(out->queryInterface(mzIUnknown::iid(), again), 0u) << c.iid;
    EXPECT_EQ(again.iface(), identity.iface()) << c.iid << ": one object behind every side";
  }
}

// The smallest host script (one object without members), for runs that want the host journal.
inline const std::string minimalHost = std::string(QUIL_SOURCE_DIR) + "/samples/jobs/minimal-host.psx";

// Replaces the placeholder in every string below node (node included) by the folder.
inline void placeFolder(metaTreePtrT node, const std::string& placeholder, const std::string& folder) {
  std::string text;
  if (store().getStringText(node, &text) == 0 && text == placeholder)
    (void)store().setStringText(node, folder);
  for (metaTreePtrT child = metaops::firstChild(node); child; child = metaops::nextSibling(child))
    placeFolder(child, placeholder, folder);
}

// One run's folder below the test's "generator-runs": a copy of the installation tree (the
// outside libraries, the launcher module and the fake generator under the generators' names,
// paths relative to the tree), the temporary folder and the output folder. It runs the host
// program, or a host in the test's process on the tree (with TAVORIN naming it while it converts).
class generatorRunFolderC {
 public:
  generatorRunFolderC(const std::string& name, const std::string& module, const std::string& script,
                      const std::vector<std::string>& generators, const std::string& tempName = "tmp")
      : module_(module), script_(script) {
    namespace fs = std::filesystem;
    root_ = fs::path(QUIL_TEST_BIN_DIR) / "generator-runs" / name;
    fs::remove_all(root_);
    layOutHostTree(root_ / "tree", module);
    for (const std::string& generator : generators) {
      fs::create_directories((root_ / "tree" / generator).parent_path());
      fs::copy_file(QUIL_FAKEGEN, root_ / "tree" / generator);
    }
    temp_ = root_ / tempName;
    fs::create_directories(temp_);
    fs::create_directories(root_ / "out");
  }
  // The folder holds copies of the tree's libraries: it goes when the test passed and stays for
  // a look when it failed (the next run of the test replaces it).
  ~generatorRunFolderC() {
    std::error_code ignored;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(root_, ignored);
  }
  generatorRunFolderC(const generatorRunFolderC&) = delete;
  generatorRunFolderC& operator=(const generatorRunFolderC&) = delete;
  std::string tree() const { return (root_ / "tree").string(); }
  std::string temp() const { return temp_.string(); }
  std::string out() const { return (root_ / "out").string(); }
  std::string at(const std::string& name) const { return (root_ / name).string(); }
  std::string inTemp(const std::string& name) const { return (temp_ / name).string(); }

  // The host on this tree with the module, the script (the folder's when empty), the job and the
  // arguments; the context goes to result.psx, the host journal to journal.psx, the fake's record
  // to record.psx.
  runS convert(const std::string& job, const std::string& arguments, const std::string& environment = "",
               const std::string& script = "") const {
    return runHost("--inst '" + tree() + "' --module " + module_ + " --host-script '" +
                       (script.empty() ? script_ : script) + "' --host-journal '" + at("journal.psx") +
                       "' --convert '" + job + "' --result '" + at("result.psx") + "' " + arguments,
                   "2>&1",
                   "env TAVORIN='" + tree() + "' TEMP='" + temp() + "' FAKEGEN_RECORD='" + at("record.psx") +
                       "' " + environment);
  }

 private:
  std::string module_;
  std::string script_;
  std::filesystem::path root_;
  std::filesystem::path temp_;
};
