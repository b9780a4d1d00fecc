// The session scopes against the Pro/TOOLKIT stand-in: the working directory switch, the option
// setter and the default layer saver, each with its journal and its log compared with expected
// files.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "QuilMetaApi/docattr/mDocCreationOptions.h"
#include "proe/tkproe.h"
#include "tkproeSessionSupport.h"

namespace {

using namespace tkproetest;

// Reads the session's state back as plain text, so that a test can compare what holds inside a
// scope with what holds after it.
class tkproeScopes : public sessionFixture {
 protected:
  // The session's working directory.
  static std::string current() {
    ProPath path;
    // A failed query gives "?", which equals no folder, so it shows up as a failed comparison.
    return ProDirectoryCurrentGet(path) == PRO_TK_NO_ERROR ? proetest::narrow(path) : std::string("?");
  }
  // The option's value, "unset" when the session has none.
  static std::string option(const char16_t* name) {
    ProLine value;
    // An option set to the empty value gives "", which keeps it apart from one that was never set.
    return ProConfigoptGet(name, value) == PRO_TK_NO_ERROR ? proetest::narrow(value) : std::string("unset");
  }
  // The default layers of the types from 0 to last, in order, separated by ",".
  static std::string defaultLayers(int last) {
    // A type without a default layer gives "none" and one with an empty name gives nothing between
    // the commas: ",,,none" is three emptied types and a fourth that was never set.
    std::string names;
    for (int type = 0; type <= last; ++type) {
      ProName name;
      names +=
          (type ? "," : "") +
          (ProLayerDefLayerGet(type, name) == PRO_TK_NO_ERROR ? proetest::narrow(name) : std::string("none"));
    }
    return names;
  }
};

TEST_F(tkproeScopes, SwitchChangesToTheFolderAndItsResetChangesBack) {
  std::filesystem::create_directory(root_ + "sub");
  std::string inside;
  // The switch lives inside the measured work, so its destructor runs there and the change back is
  // part of the log.
  const std::string log = logText([&] {
    WorkingDirectorySwitchC into("sub");
    inside = current();
  });
  EXPECT_EQ(inside, root_ + "sub/");
  EXPECT_EQ(current(), root_);
  EXPECT_EQ(log, expected("switch-and-reset.log"));
  EXPECT_TRUE(journalIs("switch-and-reset.journal"));
}

TEST_F(tkproeScopes, SwitchToNothingOrToTheSameFolderChangesNothing) {
  std::string upper = root_;
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Without a lower-case letter in the root the last path below would be the same string and would
  // not show that case is ignored.
  ASSERT_NE(upper, root_);
  const std::u16string given[] = {u"", u"./", u".\\", proetest::wide(upper)};
  for (const std::u16string& path : given) {
    fresh();
    const std::string wideLog = logText([&] {
      WorkingDirectorySwitchC stay(path.c_str());
      // The explicit reset comes on top of the one at the end of the scope; after a skipped switch
      // neither may change the folder.
      stay.resetPath();
    });
    EXPECT_EQ(wideLog, expected("switch-skipped.log")) << proetest::narrow(path.c_str());
    EXPECT_TRUE(journalIs("switch-skipped.journal")) << proetest::narrow(path.c_str());
    // The resolving form skips the same paths.
    fresh();
    const std::string log = logText([&] {
      WorkingDirectorySwitchC stay(mzComStringC::fromUtf16(path.c_str()));
      stay.resetPath();
    });
    // The string form's log is only searched for the two lines of a real switch, while its journal
    // must equal that of the wide form.
    EXPECT_EQ(log.find("New Path="), std::string::npos) << log;
    EXPECT_EQ(log.find("Reset Path="), std::string::npos) << log;
    EXPECT_TRUE(journalIs("switch-skipped.journal")) << proetest::narrow(path.c_str());
  }
}

// The session never left the root, so the end of the scope has nothing to undo.
TEST_F(tkproeScopes, SwitchToAMissingFolderIsNotSetBack) {
  const std::string log = logText([&] { WorkingDirectorySwitchC into("no-such-folder"); });
  EXPECT_EQ(current(), root_);
  EXPECT_EQ(log, expected("switch-missing-folder.log"));
  EXPECT_TRUE(journalIs("switch-missing-folder.journal"));
}

TEST_F(tkproeScopes, EveryResetChangesBackAgain) {
  std::filesystem::create_directory(root_ + "sub");
  std::filesystem::create_directory(root_ + "other");
  const std::string log = logText([&] {
    WorkingDirectorySwitchC into("sub");
    into.resetPath();
    // An ASSERT in here leaves only the lambda, not the test; the checks after it still run.
    ASSERT_EQ(ProDirectoryChange(u"other"), PRO_TK_NO_ERROR);
    // The first reset does not use the switch up: from "other" the second one leads to the root
    // again.
    into.resetPath();
    EXPECT_EQ(current(), root_);
  });
  EXPECT_EQ(log, expected("switch-reset-twice.log"));
  EXPECT_TRUE(journalIs("switch-reset-twice.journal"));
}

TEST_F(tkproeScopes, OnlyTheStringFormResolvesVariables) {
  std::filesystem::create_directory(root_ + "scratch");
  const char* old = std::getenv("temp");
  // Copied before setenv, which may invalidate the text that getenv points to. Afterwards the old
  // pointer is only tested for null.
  const std::string kept = old ? old : "";
  setenv("temp", (root_ + "scratch/").c_str(), 1);
  std::string resolved;
  const std::string log = logText([&] {
    {
      // The inner block ends this switch, so the literal one below starts from the root again.
      WorkingDirectorySwitchC into(mzComStringC("$temp"));
      resolved = current();
    }
    // The wide form takes "$temp" as a folder name, and no such folder exists below the root.
    WorkingDirectorySwitchC literal(u"$temp");
  });
  if (old)
    setenv("temp", kept.c_str(), 1);
  else
    unsetenv("temp");
  // Checked after the variable is back to its former value, or unset if it had none.
  EXPECT_EQ(resolved, root_ + "scratch/");
  EXPECT_EQ(current(), root_);
  EXPECT_EQ(log, expected("switch-resolved.log"));
  EXPECT_TRUE(journalIs("switch-resolved.journal"));
}

// The settings of a creation-option fixture of data/scopes/.
class optionsFixtureC {
 public:
  // The tree is read once here and kept as a member, because settings() reads from it on each
  // call.
  explicit optionsFixtureC(const std::string& name)
      : tree_(metaObjectVirtualDataBaseC::createFromFile(
            mzComStringC::fromLocal8Bit((testData + "scopes/" + name).c_str()), true, 0)) {}
  mDocumentCreationOptionSettingsC settings() const {
    return mDocumentCreationOptionsC(tree_.getThis(), false).getSettings();
  }
  // To be asserted before settings() is used, so that an unreadable fixture is reported as such.
  bool read() const { return tree_.isValidObj(); }

 private:
  metaObjectC tree_;
};

TEST_F(tkproeScopes, OptionSetterSetsEveryProOptionAndSetsThemBackInOrder) {
  // Both options get a value first, so that setting them back can be told from leaving them unset.
  ASSERT_EQ(ProConfigoptSet(u"a", u"0"), PRO_TK_NO_ERROR);
  ASSERT_EQ(ProConfigoptSet(u"b", u"old b"), PRO_TK_NO_ERROR);
  const optionsFixtureC options("two-options.psx");
  ASSERT_TRUE(options.read());
  std::string a, b, other;
  const std::string log = logText([&] {
    // The setter must have a name: a temporary would set the options back before the next line
    // reads them.
    const ProOptionSetterC setter(options.settings());
    a = option(u"a");
    b = option(u"b");
    other = option(u"c");
  });
  EXPECT_EQ(a, "1");
  EXPECT_EQ(b, "2");
  EXPECT_EQ(other, "unset") << "a setting of another prefix is no option";
  EXPECT_EQ(option(u"a"), "0");
  EXPECT_EQ(option(u"b"), "old b");
  EXPECT_EQ(log, expected("options-two.log"));
  EXPECT_TRUE(journalIs("options-two.journal"));
}

TEST_F(tkproeScopes, AnUnsetOptionNamedWithoutValueIsSetEmptyAndSetBackEmpty) {
  const optionsFixtureC options("name-only.psx");
  ASSERT_TRUE(options.read());
  std::string inside;
  const std::string log = logText([&] {
    const ProOptionSetterC setter(options.settings());
    // Gives "" and not "unset", so the option was really set although the fixture names no value.
    inside = option(u"display_mode");
  });
  EXPECT_EQ(inside, "");
  EXPECT_EQ(option(u"display_mode"), "") << "set back to the empty value";
  EXPECT_EQ(log, expected("options-unset-name-only.log"));
  EXPECT_TRUE(journalIs("options-unset-name-only.journal"));
}

TEST_F(tkproeScopes, AnOptionNameOverABufferIsCutWithItsLogLines) {
  const optionsFixtureC options("long-name.psx");
  ASSERT_TRUE(options.read());
  // The setter ends at once, so the log and the journal hold both the setting and the setting
  // back.
  const std::string log = logText([&] { const ProOptionSetterC setter(options.settings()); });
  EXPECT_EQ(log, expected("options-long-name.log"));
  EXPECT_TRUE(journalIs("options-long-name.journal"));
}

TEST_F(tkproeScopes, TheWideFormSetsAnOptionAsTheStringFormDoes) {
  ProOptionRecordS record;
  ASSERT_EQ(ProConfigoptSet(u"a", u"0"), PRO_TK_NO_ERROR);
  // The record keeps the name and the value from before the change, which is what a later setting
  // back needs.
  SetConfigOption(record, u"a", u"1");
  EXPECT_EQ(proetest::narrow(record.name), "a");
  EXPECT_EQ(proetest::narrow(record.oldValue), "0");
  EXPECT_EQ(option(u"a"), "1");
  // The same record is used again: a null name must empty it, or it would still name "a".
  SetConfigOption(record, nullptr, nullptr);
  EXPECT_EQ(proetest::narrow(record.name), "");
}

TEST_F(tkproeScopes, DefaultLayerSaverEmptiesTheLayersAndRestoresThem) {
  // The first pair is spelled out to fix the element type; the braces after it convert to that
  // type.
  for (const auto& [type, name] : {std::pair{0, u"L0"}, {1, u"L1"}, {2, u"L2"}})
    ASSERT_EQ(ProLayerDefLayerSet(type, name), PRO_TK_NO_ERROR);
  std::string during;
  const std::string log = logText([&] {
    DefaultLayerSaverC saver;
    saver.init();
    // Reads one type beyond the three that were set, to show that init gives no layer to a type
    // without one.
    during = defaultLayers(3);
    saver.restore();
    saver.restore();
  });
  EXPECT_EQ(during, ",,,none");
  EXPECT_EQ(defaultLayers(2), "L0,L1,L2");
  EXPECT_EQ(log, expected("default-layers-three.log")) << "a second restore sets nothing";
  EXPECT_TRUE(journalIs("default-layers-three.journal"));
}

TEST_F(tkproeScopes, DefaultLayerSaverOfASessionWithoutDefaultLayersSetsNothing) {
  const std::string log = logText([&] {
    DefaultLayerSaverC saver;
    // A restore before init has nothing saved and must set nothing, as must the one after an init
    // that found no layers.
    saver.restore();
    saver.init();
    saver.restore();
  });
  EXPECT_EQ(log, expected("default-layers-none.log"));
  EXPECT_TRUE(journalIs("default-layers-none.journal"));
}

TEST_F(tkproeScopes, AFailingDefaultLayerSetIsFlushedAndTheOthersAreStillSet) {
  for (const auto& [type, name] : {std::pair{0, u"L0"}, {1, u"L1"}, {2, u"L2"}})
    ASSERT_EQ(ProLayerDefLayerSet(type, name), PRO_TK_NO_ERROR);
  // The fifth set is init's second, of type 1.
  quilProeControl()->addRule("ProLayerDefLayerSet", 5, PRO_TK_GENERAL_ERROR);
  const std::string log = logText([&] {
    DefaultLayerSaverC saver;
    saver.init();
    // Type 1 keeps "L1" because its set failed, while the empty names around it show that init
    // went on to type 2.
    EXPECT_EQ(defaultLayers(2), ",L1,");
    saver.restore();
  });
  EXPECT_EQ(defaultLayers(2), "L0,L1,L2");
  EXPECT_EQ(log, expected("default-layers-failing-set.log"));
  EXPECT_TRUE(journalIs("default-layers-failing-set.journal"));
}

}  // namespace
