// Helpers of the launcher plug-ins' tests: scratch files, readings of description and job trees,
// the build stamp of a description checked and blanked, and the trace entries of a plug-in's log.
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

// The description's DATE is the compiler's date, a colon and its time; it is checked and then
// emptied, so the description can be compared with the expected one.
inline void blankBuildStamp(metaTreePtrT description) {
  const metaTreePtrT date = metaops::firstChild(findKey(description, "DATE"));
  ASSERT_NE(date, nullptr);
  std::string stamp;
  EXPECT_EQ(store().getStringText(date, &stamp), 0u);
  const std::string day = std::string(__DATE__) + ":";
  EXPECT_EQ(stamp.substr(0, day.size()), day) << stamp;
  EXPECT_EQ(stamp.size(), day.size() + 8) << stamp << ": hh:mm:ss after the colon";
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
inline void expectLauncherInterfaces(const hostUnknownPtrT& object) {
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
