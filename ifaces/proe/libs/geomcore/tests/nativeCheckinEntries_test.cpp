// The interactive check-in entries in a program named as the Wildfire 5 generator, its module's
// texts translated with a test catalog (data/checkin/wfgen5_en.ts): the current model or a UDF
// group the stand-in's user selects (the control's queue), checked in on the simulated host in
// process, whose exchange service answers "NativeCheckin" as each test's host script says. The
// messages are read from the stand-in's journal (the message area), the host's check-ins from
// its journal, the UDF document compared with data/checkin/udf.psx.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuilMetaApi/tests/metaTestSupport.h"
#include "cad/proe/proeControl.h"
#include "cad/proe/proetoolkitWindows.h"
#include "checkinTestSupport.h"
#include "proe/nativeCheckin.h"
#include "proeTestSupport.h"
#include "quilcore/mzIResourceRegistry.h"
#include "quilcore/mzITranslationRegistry.h"
#include "translator/translatorQuery.h"
#include "zentrova/zentrovaHost.h"

extern const mzComResourceTableS checkinEntriesCatalog;

namespace {

namespace fs = std::filesystem;

const std::string checkinData = "ifaces/proe/libs/geomcore/tests/data/checkin";

using checkintest::fileText;
using checkintest::replaceAll;

class checkinEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id make the folder unique, so parallel runs do not delete or
    // read each other's metafile.
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = (fs::path(testing::TempDir()) / ("entries_" + name + "-" + std::to_string(getpid()))).string();
    fs::remove_all(root_);
    fs::create_directories(root_ + "/temp");
    ASSERT_EQ(setenv("TEMP", (root_ + "/temp").c_str(), 1), 0);
    ASSERT_EQ(setenv("TAVORIN_LANGUAGE", "en", 1), 0);
    for (const char* file : {"bracket.prt.1", "bracket.gph"})
      fs::copy_file(std::string(QUIL_SOURCE_DIR) + "/" + checkinData + "/" + file, root_ + "/" + file);
    // The entries take no target path. The tests expect the document under this name in the folder
    // TEMP points to, so TEMP has to be set before an entry runs.
    metafile_ = root_ + "/temp/meta.psx";
    quilProeControl()->reset();
    quilProeControl()->setRoot((root_ + "/").c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "/").c_str()), PRO_TK_NO_ERROR);
  }
  void TearDown() override {
    // Only a host that came up is taken down, and the catalog is unregistered while the registry
    // can still be reached through the running host.
    if (hostStarted_) {
      (void)engineInterface<mzIResourceRegistry>()->unregisterResource(&checkinEntriesCatalog);
      (void)host_.stop();
      (void)host_.unloadModules();
    }
    quilProeControl()->reset();
    unsetenv("TEMP");
    unsetenv("TAVORIN_LANGUAGE");
    fs::remove_all(root_);
  }
  // The host whose exchange service answers the check-in with the truth value, the module's
  // catalog registered.
  void startHost(bool answer) {
    // The script's stream is a temporary that closes at the end of its statement, so the whole
    // text is on disk before startSimulation reads it.
    const std::string script = root_ + "/host.psx";
    std::ofstream(script) << "OBJECT( NAME(\"app\") RUNNING(\"Zentrova.application\") )\n"
                          << "OBJECT( NAME(\"xchg\") RUNNING(\"iface.xchgservice\") "
                             "MEMBER( NAME(\"NativeCheckin\") ARGS(1) ANSWER(BOOL("
                          << (answer ? 1 : 0) << ")) ) )\n"
                          << "OPTION( CONFIG(\"proeiface\") SECTION(\"NativeCheckin\") "
                             "KEY(\"PreviewImage3DChoordHeight\") VALUE(\"0.05\") )\n"
                          << "OPTION( CONFIG(\"proeiface\") SECTION(\"NativeCheckin\") "
                             "KEY(\"PreviewImage3DAngleControl\") VALUE(\"0.5\") )\n";
    ASSERT_TRUE(host_.start(QUIL_INST_DIR));
    ASSERT_TRUE(host_.registerServices());
    ASSERT_TRUE(host_.startSimulation(script));
    // Set before the two registrations are asserted, so that a failure in either of them still
    // lets TearDown stop the host.
    hostStarted_ = true;
    ASSERT_EQ(engineInterface<mzIResourceRegistry>()->registerResource(&checkinEntriesCatalog), 0u);
    ASSERT_EQ(engineInterface<mzITranslationRegistry>()->registerTranslation(QuilCadComm::moduleName()), 0u);
  }
  // The stand-in's journal lines.
  std::vector<std::string> journal() const {
    // Each call writes the journal out again and parses it, so the result covers everything since
    // the control's last reset, not just the calls since the previous look.
    const std::string path = root_ + "/calls.journal";
    EXPECT_EQ(quilProeControl()->writeJournal(path.c_str()), 0);
    const metaObjectC read = parseTree(fileText(path));
    return textsOf(read.getThis());
  }
  // What the message area showed, its lines joined (each line's feed dropped).
  std::string messages() const {
    std::string shown;
    // Only calls with this format and an empty first argument count as messages. The text runs
    // from the end of this prefix to the line feed before the closing quote, so a call ending in
    // "Done", a line feed and the status yields "Done". Texts are joined without a separator,
    // which is why the tests compare with plain concatenations.
    const std::string start = "ProMessageDisplay(\"\", \"QUILMAR %0s\", \"";
    for (const std::string& line : journal()) {
      if (line.rfind(start, 0) != 0) continue;
      const std::string text = line.substr(start.size(), line.rfind("\n\") = ") - start.size());
      shown += text;
    }
    return shown;
  }
  size_t callsOf(const std::string& function) const {
    size_t count = 0;
    // The match is anchored at the line's start and includes the parenthesis, so a function whose
    // name merely begins with the same letters is not counted.
    for (const std::string& line : journal()) count += line.rfind(function + "(", 0) == 0 ? 1 : 0;
    return count;
  }
  // The files the host was asked to check in, in order.
  std::vector<std::string> hostCheckins() const {
    const metaObjectC hostJournal(host_.simulation()->journalTree(), true);
    std::vector<std::string> files;
    for (metaTreePtrT call = metaops::firstChild(hostJournal.getThis()); call;
         call = metaops::nextSibling(call))
      if (textsOf(childNamed(call, "MEMBER")) == std::vector<std::string>{"NativeCheckin"})
        for (const std::string& file : textsOf(childNamed(call, "ARGS"))) files.push_back(file);
    return files;
  }
  ProMdl bracket() const {
    ProMdl model = nullptr;
    EXPECT_EQ(ProMdlRetrieve(u"bracket", PRO_MDL_PART, &model), PRO_TK_NO_ERROR);
    return model;
  }
  // The bracket UDF placed in the part as the instance; its group.
  ProGroup placeUdf(ProMdl part, const char16_t* instance) const {
    ProUdfdata data = nullptr;
    EXPECT_EQ(ProUdfdataAlloc(&data), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProUdfdataNameSet(data, u"bracket.gph", instance), PRO_TK_NO_ERROR);
    ProGroup group{};
    EXPECT_EQ(ProUdfCreate(part, data, nullptr, nullptr, 0, &group), PRO_TK_NO_ERROR);
    EXPECT_EQ(ProUdfdataFree(data), PRO_TK_NO_ERROR);
    return group;
  }
  static ProFeature firstOf(const ProGroup& group) {
    ProFeature* features = nullptr;
    EXPECT_EQ(ProGroupFeaturesCollect(&group, &features), PRO_TK_NO_ERROR);
    // The first feature is copied out before the array is freed. The group must hold at least one
    // feature, as nothing checks the array's size.
    const ProFeature first = features[0];
    EXPECT_EQ(ProArrayFree(reinterpret_cast<ProArray*>(&features)), PRO_TK_NO_ERROR);
    return first;
  }
  static std::string translated(const char* text) {
    return QuilCadComm::translateModuleText(text).toStdString();
  }

  std::string root_, metafile_;
  zentrovaHostC host_;
  bool hostStarted_ = false;
};

TEST_F(checkinEntries, NoCurrentModelChecksInNothing) {
  ASSERT_NO_FATAL_FAILURE(startHost(true));
  EXPECT_EQ(ProENativeCheckin::CheckinModel(), 0);
  EXPECT_EQ(ProENativeCheckin::NativeCheckinModel(), 0);
  // The status 0 is also what a successful check-in gives, so the missing file and the empty host
  // journal are what show that nothing was done.
  EXPECT_FALSE(fs::exists(metafile_));
  EXPECT_TRUE(hostCheckins().empty());
}

TEST_F(checkinEntries, AModifiedModelIsSavedFirstAndTheHostsAnswerDecides) {
  struct caseS {
    const char* what;
    bool modified;
    bool answer;
    int status;
  };
  const caseS cases[] = {
      {"unmodified, checked in", false, true, 0},
      {"modified, checked in", true, true, 0},
      {"the host refusing", false, false, -1},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer is part of the script read at the start, so each case needs a new host. The flag
    // is cleared at once, so that if the next start fails, TearDown does not stop the old host a
    // second time.
    if (hostStarted_) {
      (void)engineInterface<mzIResourceRegistry>()->unregisterResource(&checkinEntriesCatalog);
      (void)host_.stop();
      (void)host_.unloadModules();
      hostStarted_ = false;
    }
    ASSERT_NO_FATAL_FAILURE(startHost(c.answer));
    // Starts a new session with an empty journal. Without it the third case, which expects no
    // ProMdlSave, would still count the save of the second.
    quilProeControl()->reset();
    quilProeControl()->setRoot((root_ + "/").c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "/").c_str()), PRO_TK_NO_ERROR);
    fs::remove(metafile_);
    const ProMdl model = bracket();
    ASSERT_EQ(ProMdlDisplay(model), PRO_TK_NO_ERROR);
    if (c.modified) {
      ProFeature added{};
      ASSERT_EQ(quilProeControl()->addFeature(model, 922, &added), PRO_TK_NO_ERROR);
    }
    EXPECT_EQ(ProENativeCheckin::NativeCheckinModel(), c.status);
    EXPECT_EQ(callsOf("ProMdlSave"), c.modified ? 1u : 0u);
    EXPECT_TRUE(fs::exists(metafile_));
    // A refused check-in is still handed over: the file is written and the host is asked exactly
    // once, and only the status turns to -1.
    EXPECT_EQ(hostCheckins(), std::vector<std::string>{metafile_});
  }
}

TEST_F(checkinEntries, AFailingModificationQueryOrSaveChecksInNothing) {
  ASSERT_NO_FATAL_FAILURE(startHost(true));
  for (const char* failing : {"ProMdlModificationVerify", "ProMdlSave"}) {
    SCOPED_TRACE(failing);
    const ProMdl model = bracket();
    ASSERT_EQ(ProMdlDisplay(model), PRO_TK_NO_ERROR);
    // The added feature makes the model modified. Without it the entry would not call ProMdlSave,
    // and the rule for that function would never take effect.
    ProFeature added{};
    ASSERT_EQ(quilProeControl()->addFeature(model, 922, &added), PRO_TK_NO_ERROR);
    quilProeControl()->addRule(failing, 0, PRO_TK_GENERAL_ERROR);
    EXPECT_EQ(ProENativeCheckin::CheckinModel(), -1);
    EXPECT_FALSE(fs::exists(metafile_));
    // Drops the rule so that the next function fails alone. The reset also loses the root and the
    // working directory, so both are set again before the bracket is retrieved.
    quilProeControl()->reset();
    quilProeControl()->setRoot((root_ + "/").c_str());
    ASSERT_EQ(ProDirectoryChange(proetest::wide(root_ + "/").c_str()), PRO_TK_NO_ERROR);
  }
  EXPECT_TRUE(hostCheckins().empty());
}

TEST_F(checkinEntries, TheSelectedUdfGroupIsCheckedInWithItsInstanceName) {
  ASSERT_NO_FATAL_FAILURE(startHost(true));
  const ProFeature feature = firstOf(placeUdf(bracket(), u"BRACKET_A"));
  // The answer is queued beforehand, as the entry asks for the selection while it runs and nobody
  // could reply then.
  quilProeControl()->addSelectAnswer(&feature, 1);
  EXPECT_EQ(ProENativeCheckin::NativeCheckinUDF(), 0);
  EXPECT_EQ(messages(), translated("UDF-Gruppe selektieren"));
  std::string text = fileText(metafile_);
  // The folder differs with each run, so it is replaced by the fixed prefix the fixture uses: a
  // path root/temp/x reads $ROOT/udf/temp/x before the comparison.
  replaceAll(text, root_, "$ROOT/udf");
  const metaObjectC masked = parseTree(text);
  const metaFixtureC cases(checkinData, "udf.psx");
  EXPECT_TRUE(sameTree(masked.getThis(), cases.expected("BRACKET_INSTANCE")));
  EXPECT_EQ(hostCheckins(), std::vector<std::string>{metafile_});
}

TEST_F(checkinEntries, TheSelectionAndTheGroupEndTheCheckinWithTheirMessages) {
  // The host refuses throughout, so the one case that gets as far as the check-in is told by its
  // -1 together with the written file.
  ASSERT_NO_FATAL_FAILURE(startHost(false));
  const ProMdl part = bracket();
  const ProFeature placed = firstOf(placeUdf(part, u""));
  ProFeature single{}, grouped{};
  ASSERT_EQ(quilProeControl()->addFeature(part, 922, &single), PRO_TK_NO_ERROR);
  ASSERT_EQ(quilProeControl()->addFeature(part, 922, &grouped), PRO_TK_NO_ERROR);
  ProGroup local{};
  // Puts a feature into a group that was not made from a UDF. It gives the same message as a
  // feature in no group, but the status -1 instead of 0.
  ASSERT_EQ(ProLocalGroupCreate(part, &grouped.id, 1, u"LOCAL", &local), PRO_TK_NO_ERROR);
  const ProFeature two[] = {placed, single};
  const std::string select = translated("UDF-Gruppe selektieren");
  struct caseS {
    const char* what;
    const ProFeature* items;
    int count;
    // The definition file is gone.
    bool removed;
    // What is shown after the selection prompt. Empty means that no error is expected and the
    // document reaches the host.
    std::string message;
    int status;
  };
  // A null list stands for a cancelled selection, while a list with count 0 is a selection
  // confirmed with nothing in it; the two give different messages. In the case of two items the
  // first is a valid UDF feature, so it is the count alone that rejects them.
  const caseS cases[] = {
      {"cancelled", nullptr, 0, false, translated("Selektion abgebrochen"), 0},
      {"two items", two, 2, false, "Error: " + translated("Kein Element ausgew\xe4hlt"), 0},
      {"no item", two, 0, false, "Error: " + translated("Kein Element ausgew\xe4hlt"), 0},
      {"a feature in no group", &single, 1, false, "Error: " + translated("Keine UDF-Gruppe ausgew\xe4hlt"),
       0},
      {"a group of no UDF", &grouped, 1, false, "Error: " + translated("Keine UDF-Gruppe ausgew\xe4hlt"), -1},
      {"no definition file", &placed, 1, true,
       "Error: " + translated("Gruppe nicht an UDF gebunden oder UDF-Definitionsdatei weder im aktuellen "
                              "Verzeichnis noch in den Suchpfaden gefunden. Operation abgebrochen!"),
       -1},
      // The host refusing the check-in fails it.
      {"the host refusing", &placed, 1, false, "", -1},
  };
  for (const caseS& c : cases) {
    SCOPED_TRACE(c.what);
    // One session and one host serve all the cases, so messages and check-ins pile up. Each case
    // is measured by its growth: the second expects the first one's texts, then the prompt and its
    // own error.
    const std::string shownBefore = messages();
    const size_t checkinsBefore = hostCheckins().size();
    fs::remove(metafile_);
    if (c.removed) fs::rename(root_ + "/bracket.gph", root_ + "/bracket.kept");
    quilProeControl()->addSelectAnswer(c.items, c.count);
    EXPECT_EQ(ProENativeCheckin::CheckinUDF(), c.status);
    EXPECT_EQ(messages(), shownBefore + select + c.message);
    const bool handedOver = c.message.empty();
    EXPECT_EQ(fs::exists(metafile_), handedOver);
    EXPECT_EQ(hostCheckins().size(), checkinsBefore + (handedOver ? 1 : 0));
    // The definition file is put back because the next case needs it to get as far as the host.
    if (c.removed) fs::rename(root_ + "/bracket.kept", root_ + "/bracket.gph");
  }
}

}  // namespace
