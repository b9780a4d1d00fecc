// The launcher's neutral job of the block sample (samples/jobs/proelink-block.psx) run as the
// catalog runs it: the host program on a tree of the build's installation with the generator wfgen5
// laid out where the launcher looks for it, the sample host script read by both programs, no
// Pro/ENGINEER session running at first, a private user, temporary and session folder. The
// generator starts the stand-in's session, builds the part, saves it into the output folder and
// ends the session. What the run leaves (the saved model, both programs' host journals, the
// stand-in's journal, the user's job counter) is read back through the tree store and compared with
// the files of data/wfgen (the run's folder written "$ROOT"; QUIL_RECORD_EXPECTED set writes them
// from the run, to be read over).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proelinkGeneratorRun.h"

namespace {

namespace fs = std::filesystem;
using namespace proelinkrun;

const fs::path source(QUIL_SOURCE_DIR);
const fs::path expectedFolder = source / "ifaces/proe/proelink/tests/data/wfgen";
const fs::path blockJob = source / "samples/jobs/proelink-block.psx";
const std::string wfgenHost = (source / "samples/jobs/proelink-wfgen-host.psx").string();
const std::string processingText = "Teil konnte nicht erzeugt werden. Fehler während der Verarbeitung";

// The generator's host journal cut down: the calls of the objects that carry the build's events
// (the exchange service's call-backs, the dictionary of each call-back's arguments) and of the
// framework keep their arguments.
metaObjectC cutGeneratorJournal(metaTreePtrT journal) {
  return cutJournal(journal, [](const std::string& object) {
    return object == "xchg" || object == "scripting.dictionary" || object == "framework";
  });
}

// The stand-in's journal (one string per call) cut to the session's and the models' calls.
metaObjectC sessionAndModelCalls(metaTreePtrT journal) {
  const metaObjectC cut = metaObjectC::create(mzComStringC("JOURNAL"), true);
  for (metaTreePtrT line = metaops::firstChild(journal); line; line = metaops::nextSibling(line)) {
    std::string text;
    (void)store().getStringText(line, &text);
    bool kept = false;
    for (const char* prefix : {"ProEngineer", "ProMdl", "ProSession"})
      kept = kept || text.rfind(prefix, 0) == 0;
    if (!kept) continue;
    metaTreePtrT copy = nullptr;
    EXPECT_EQ(store().copyNode(line, &copy), 0u);
    EXPECT_EQ(store().appendChild(copy, cut.getThis()), 0u);
  }
  return cut;
}

// The value of the key in the section of a configuration file ("[section]", "key=value" lines);
// "(none)" when it has none.
std::string configValue(const fs::path& file, const std::string& section, const std::string& key) {
  std::istringstream in(fileText(file));
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inSection = line == "[" + section + "]";
    } else if (inSection && line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return "(none)";
}

// The block's runs: the job converted into the output folder out/.
class proelinkWfgenTest : public generatorRunTest {
 protected:
  runS convert(const fs::path& job, const std::string& streams = "2>&1") const {
    const std::string d = root_.string();
    return zentrova(
        "--convert '" + job.string() + "' --output '" + d + "/out' --result '" + d + "/result.psx'",
        wfgenHost, streams);
  }
  static void expectFile(const metaObjectC& tree, const std::string& expected) {
    generatorRunTest::expectFile(tree, expectedFolder / expected);
  }
};

TEST_F(proelinkWfgenTest, TheJobHoldsTheBlockSampleWhole) {
  const metaObjectC job = readTree(blockJob);
  const metaObjectC sample = readTree(source / "samples/models/block.ps3");
  EXPECT_TRUE(sameTree(metaops::firstChild(childNamed(job.getThis(), "INPUTDATA")), sample.getThis()));
}

TEST_F(proelinkWfgenTest, TheGeneratorBuildsAndSavesTheBlockAndEndsTheSession) {
  const runS run = convert(blockJob);
  ASSERT_EQ(run.status, 0) << shown(run) << fileText(root_ / "run.log");
  EXPECT_TRUE(has(run, "zentrova: conversion by ProEWildfirePlugin: ok 1, answer 0")) << shown(run);
  for (const std::string& line : run.lines)
    EXPECT_EQ(line.rfind("zentrova: response text:", 0), std::string::npos);
  EXPECT_EQ(childNamed(readTree(root_ / "result.psx").getThis(), "RESTEXT"), nullptr);

  // The part in the pool the launcher set: the template's datums, the imported body, the
  // connection points' coordinate systems in their group, colour and factors, the material, the
  // mass feature ungrouped, every feature active.
  EXPECT_EQ(filesIn("out"), std::vector<std::string>{"block.prt.1"});
  expectFile(readNormalised("out/block.prt.1"), "block.prt.expected");
  // The generator's host: the framework's registration, the application and document events in
  // order (the document proxy as system object from DocBeforeCreate on), the context's reads of
  // the CAD system's name and version.
  expectFile(cutGeneratorJournal(readNormalised("generator.journal").getThis()), "generator.journal");
  // The catalog's host: the launcher started the generator of its version with the job file.
  expectFile(readNormalised("host.journal"), "host.journal");
  expectFile(sessionAndModelCalls(readNormalised("proe.journal").getThis()), "proe.journal");

  expectSessionGone();
  EXPECT_EQ(configValue(root_ / "user/proeiface.cfg", "Batchhost", "RestartCounter"), "0");
  // The launcher's job file stays (the launcher keeps it); the generator's folder is gone.
  EXPECT_EQ(filesIn("temp"), std::vector<std::string>{"iocOut.ps3"});
  // The imported file was written into the session's working folder (the run's) and is gone.
  EXPECT_FALSE(fs::exists(root_ / "block.stp"));
}

TEST_F(proelinkWfgenTest, TheJobAgainFindsThePartInThePoolAndBuildsNothing) {
  ASSERT_EQ(convert(blockJob).status, 0);
  const std::string first = fileText(root_ / "out/block.prt.1");
  fs::remove(root_ / "proe.journal");
  fs::remove(root_ / "generator.journal");
  const runS again = convert(blockJob);
  ASSERT_EQ(again.status, 0) << shown(again) << fileText(root_ / "run.log");
  EXPECT_EQ(filesIn("out"), std::vector<std::string>{"block.prt.1"});
  EXPECT_EQ(fileText(root_ / "out/block.prt.1"), first);
  // Opened from the pool after the open event; no other document event, no save.
  expectFile(sessionAndModelCalls(readNormalised("proe.journal").getThis()), "again-proe.journal");
  const metaObjectC journal = readTree(root_ / "generator.journal");
  std::vector<std::string> events;
  for (const std::vector<std::string>& call : callsOf(journal.getThis(), "ExecuteCallback"))
    events.push_back(call.at(0));
  EXPECT_EQ(events, (std::vector<std::string>{"OnAppBeforeCreate", "OnOpen", "OnAppAfterCreate"}));
  expectSessionGone();
}

TEST_F(proelinkWfgenTest, AMissingTemplateFailsTheJobWithTheProcessingText) {
  // The job with the template named in a folder that does not exist.
  const metaObjectC job = readTree(blockJob);
  const metaTreePtrT sets = childNamed(
      childNamed(metaops::firstChild(childNamed(job.getThis(), "INPUTDATA")), "CREAOPTS"), "CREAOPTSETS");
  bool changed = false;
  for (metaTreePtrT set = metaops::firstChild(sets); set; set = metaops::nextSibling(set)) {
    if (textsOf(childNamed(set, "KEY")) != std::vector<std::string>{"templatename"}) continue;
    ASSERT_EQ(store().setStringText(metaops::firstChild(childNamed(set, "VAL")),
                                    root_.string() + "/none/part.prt.1"),
              0u);
    changed = true;
  }
  ASSERT_TRUE(changed);
  const fs::path missing = root_ / "missing-template.psx";
  ASSERT_EQ(job.saveToFile(mzComStringC(missing.c_str()), 1, 1), 1);

  // Standard error alone.
  const runS run = convert(missing, "2>&1 >/dev/null");
  EXPECT_EQ(run.status, 1) << shown(run);
  EXPECT_TRUE(has(run, "zentrova: response text: " + processingText)) << shown(run);
  EXPECT_NE(fileText(root_ / "run.log")
                .find("PartBuilder: Couldn't Load Part Template: Unable To Copy Template File"),
            std::string::npos)
      << fileText(root_ / "run.log");
  EXPECT_TRUE(filesIn("out").empty());
  // The generator answered 0, its failure.
  expectFile(readNormalised("host.journal"), "missing-host.journal");
  expectSessionGone();
}

}  // namespace
