/*
 * Checks the configuration class against fixture files: lookups with defaults, numbered lists,
 * writing to disk, the shared cache and the lookup by name. A key is addressed by its name and its
 * block, and a list is stored as keys with a number after a dot, such as Name.1 and Name.2. Tests
 * that write to disk do so in a fresh test folder and leave the fixtures alone. Several read the
 * result back through a second object, so that the file is compared and not the memory of the
 * writer.
 */
#include "quilcore/PConfig.h"

#include <gtest/gtest.h>

#include "classesTestSupport.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string fixtures = QUIL_SOURCE_DIR "/platform/quilcore/tests/fixtures/";

struct boolCaseS {
  const char* file;
  const char* key;
  const char* block;
  const char* defaultValue;
  bool expected;
};

TEST(PConfig, BooleansFromEntriesAndDefaults) {
  // An entry found in the file beats the default, even when its text is no boolean: Word with
  // default 1 still reads false. The default is a text as well and is read the same way, so 1 and
  // true both give true.
  const boolCaseS cases[] = {
      {"plugin.cfg", "ThreadInDialog", "Custom", "0", true},
      {"plugin.cfg", "threadindialog", "CUSTOM", "0", true},  // keys and blocks in other case
      {"plugin.cfg", "Off", "Custom", "1", false},
      {"plugin.cfg", "Yes", "Custom", "0", true},
      {"plugin.cfg", "No", "Custom", "1", false},
      {"plugin.cfg", "Word", "Custom", "1", false},  // a text that is no boolean
      {"plugin.cfg", "Two", "Custom", "0", true},
      {"plugin.cfg", "Missing", "Custom", "0", false},  // the default
      {"plugin.cfg", "Missing", "Custom", "1", true},
      {"plugin.cfg", "Missing", "Custom", "true", true},
      {"plugin.cfg", "ThreadInDialog", "Material", "0", false},  // a key of another block
      {"noblock.cfg", "ThreadInDialog", "Custom", "0", false},   // outside every block
      {"missing.cfg", "ThreadInDialog", "Custom", "0", false},
      {"missing.cfg", "ThreadInDialog", "Custom", "1", true},
  };
  for (const boolCaseS& c : cases) {
    const PConfig config(PString((fixtures + c.file).c_str()), true);
    EXPECT_EQ(config(c.key, c.block, c.defaultValue).GetBool(), c.expected)
        << c.file << " [" << c.block << "] " << c.key << " default " << c.defaultValue;
  }
}

TEST(PConfig, BlocksAreFoundByNameWithOrWithoutEntries) {
  const struct {
    const char* file;
    const char* block;
    bool expected;
  } cases[] = {
      {"plugin.cfg", "Custom", true},   {"plugin.cfg", " material ", true},  // case and blanks
      {"plugin.cfg", "Missing", false}, {"plugin.cfg", "", false},
      {"noblock.cfg", "Custom", false}, {"missing.cfg", "Custom", false},
  };
  for (const auto& c : cases) {
    const PConfig config(PString((fixtures + c.file).c_str()), true);
    EXPECT_EQ(config.HasBlock(c.block), c.expected) << c.file << " [" << c.block << "]";
  }
  // A block set in memory counts; a removed one is gone.
  PConfig config(PString((fixtures + "plugin.cfg").c_str()), true);
  // The arguments are key, block, value. An empty value is enough to bring the block into being.
  config.setItemValue("Key", "New", "");
  EXPECT_TRUE(config.HasBlock("New"));
  ASSERT_TRUE(config.RemoveBlock("Custom"));
  EXPECT_FALSE(config.HasBlock("Custom"));
}

struct doubleCaseS {
  const char* key;
  const char* defaultValue;
  double expected;
};

TEST(PConfig, DoublesFromEntriesAndDefaults) {
  const PConfig config(PString((fixtures + "plugin.cfg").c_str()), true);
  // The default stands in only for a missing key. Bad and Empty exist, so they read as 0 and not
  // as their default 7; a default that is no number, like x, gives 0 too.
  const doubleCaseS cases[] = {
      {"AmbientR", "0", 0.25}, {"diffuseg", "0", -15.0}, {"Bad", "7", 0.0},  // no C-locale number
      {"Empty", "7", 0.0},     {"Missing", "0.5", 0.5},  {"Missing", "x", 0.0},
  };
  for (const doubleCaseS& c : cases)
    EXPECT_EQ(config(c.key, "Material", c.defaultValue).GetDouble(), c.expected) << c.key;
}

TEST(PConfig, WithoutTheFileReadEveryKeyHasItsDefault) {
  struct sourceS {
    std::string path;
    bool read;
    double expected;
  };
  // The fixture holds 0.25 and the default is 0.75, so the result tells which of the two was used.
  // The last source exists but is not read, because the second constructor argument is false.
  const sourceS sources[] = {
      {fixtures + "plugin.cfg", true, 0.25},
      {fixtures + "missing.cfg", true, 0.75},
      {fixtures, true, 0.75},  // a folder is no configuration file
      {fixtures + "plugin.cfg", false, 0.75},
  };
  for (const sourceS& s : sources) {
    const PConfig config(PString(s.path.c_str()), s.read);
    EXPECT_EQ(config("AmbientR", "Material", "0.75").GetDouble(), s.expected) << s.path << " read " << s.read;
  }
}

PStringList texts(std::initializer_list<const char*> values) {
  PStringList list;
  for (const char* value : values) list.append(PString(value));
  return list;
}

// A numbered list and the values it reads (at most count of them; -1: all).
struct listCaseS {
  const char* key;
  const char* block;
  int count;
  PStringList values;
};

// A copy of a fixture in a folder of its own.
class PConfigFile : public testing::Test {
 protected:
  // copy_file throws if the destination exists, so the folder must come without an old
  // reports.cfg.
  void SetUp() override {
    folder_ = freshTestFolder("config");
    path_ = folder_ + "/reports.cfg";
    std::filesystem::copy_file(fixtures + "reports.cfg", path_);
  }
  std::string folder_;
  std::string path_;
};

TEST_F(PConfigFile, NumberedListsReadInOrderUpToTheFirstGap) {
  const PConfig config(path_.c_str(), true);
  const listCaseS cases[] = {
      {"Name", "MakeOrBuy", -1, texts({"Pumps", "Welle 20/30"})},
      {"path", "makeorbuy", -1, texts({"1_Pumps", "2_Welle 20_30"})},
      {"Name", "MakeOrBuy", 1, texts({"Pumps"})},
      {"Name", "Duplicates", -1, texts({"Flanges"})},  // Name.3 lies after a gap
      {"Address", "MailExporter", -1, texts({})},
      {"LastIndex", "ReportManagerSettings", -1, texts({})},  // a plain key is no list
  };
  for (const listCaseS& c : cases) {
    // A stale entry to start with: the call must replace the list, and empty it when no value is
    // found.
    PStringList values = texts({"stale"});
    // The return value is the number of values read, after the limit: count 1 on MakeOrBuy gives
    // Pumps alone and returns 1.
    EXPECT_EQ(config.GetNumberedKeyValues(c.key, c.block, values, c.count), c.values.size()) << c.key;
    EXPECT_EQ(values, c.values) << c.block << " " << c.key;
  }
}

TEST_F(PConfigFile, ThreeNumberedListsRoundTripAndARemovedBlockLeavesNoStaleKey) {
  {
    PConfig config(path_.c_str(), true);
    config.SetNumberedKeyValues("Name", "MakeOrBuy", texts({"Pumps", "Welle", "Neu"}), -1);
    config.SetNumberedKeyValues("Path", "MakeOrBuy", texts({"1_Pumps", "2_Welle", "4_Neu"}), -1);
    config.SetNumberedKeyValues("IndexPath", "MakeOrBuy", texts({"cat/pumps", "", "cat/new"}), -1);
    // Removes the block before refilling it: the fixture's Duplicates has a Name.3 after a gap,
    // which must not come back beside the new Name.1.
    config.RemoveBlock("Duplicates");
    config.SetNumberedKeyValues("Name", "Duplicates", texts({"Flanges"}), -1);
    config.SetNumberedKeyValues("Address", "MailExporter", texts({"a@example.com", "b@example.com", "c"}), 2);
    config.Item("LastIndex", "ReportManagerSettings", "").SetValue("4");
    ASSERT_TRUE(config.WriteConfigFile());
  }
  const PConfig back(path_.c_str(), true);
  PStringList values;
  back.GetNumberedKeyValues("Name", "MakeOrBuy", values, -1);
  EXPECT_EQ(values, texts({"Pumps", "Welle", "Neu"}));
  back.GetNumberedKeyValues("Path", "MakeOrBuy", values, -1);
  EXPECT_EQ(values, texts({"1_Pumps", "2_Welle", "4_Neu"}));
  // An empty text in the middle keeps its number; it is an entry, not a gap that would end the
  // list at cat/pumps.
  back.GetNumberedKeyValues("IndexPath", "MakeOrBuy", values, -1);
  EXPECT_EQ(values, texts({"cat/pumps", "", "cat/new"}));
  back.GetNumberedKeyValues("Address", "MailExporter", values, -1);
  EXPECT_EQ(values, texts({"a@example.com", "b@example.com"}));
  EXPECT_EQ(back.getItemValue("LastIndex", "ReportManagerSettings", "0"), "4");
  // The removed block's keys are gone, the one after its gap too.
  EXPECT_EQ(back.getItemValue("Path.1", "Duplicates", "none"), "none");
  EXPECT_EQ(back.getItemValue("Name.3", "Duplicates", "none"), "none");
  back.GetNumberedKeyValues("Name", "Duplicates", values, -1);
  EXPECT_EQ(values, texts({"Flanges"}));

  // A shorter list removes the numbers beyond it, also those after a gap.
  PConfig shorter(path_.c_str(), true);
  // Far past the end of the list: counting up until a number is missing would not reach it, since
  // Name.4 is already absent.
  shorter.setItemValue("Name.1000", "MakeOrBuy", "far");
  // Shares its first letters with Name but is another key, so both calls below must leave it.
  shorter.setItemValue("Names.1", "MakeOrBuy", "kept");
  shorter.SetNumberedKeyValues("Name", "MakeOrBuy", texts({"Pumps"}), -1);
  EXPECT_EQ(shorter.getItemValue("Name.2", "MakeOrBuy", "none"), "none");
  EXPECT_EQ(shorter.getItemValue("Name.1000", "MakeOrBuy", "none"), "none");
  EXPECT_EQ(shorter.getItemValue("Path.3", "MakeOrBuy", "none"), "4_Neu");
  // An empty list removes every number of the key, here given in other case.
  shorter.SetNumberedKeyValues("name", "MakeOrBuy", texts({}), -1);
  EXPECT_EQ(shorter.getItemValue("Name.1", "MakeOrBuy", "none"), "none");
  EXPECT_EQ(shorter.getItemValue("Names.1", "MakeOrBuy", ""), "kept") << "another key";
}

TEST(PConfig, NumberedListsTakeTheFirstEntryOfEachNumberInTheBlocksFirstOccurrence) {
  const PConfig config(PString((fixtures + "numbered.cfg").c_str()), true);
  // Case and outer blanks do not count, so " name" finds Name.1. The blank in "Name " would stand
  // before the dot, inside the full key, and there it counts.
  const listCaseS cases[] = {
      {"Name", "Lists", -1, texts({"first", "second", "third"})},  // not "Name.02", nor "Name.5"
      {" name", "LISTS", 2, texts({"first", "second"})},
      {"Name ", "Lists", -1, texts({})},  // "Name .1" is another key
      {"Names", "Lists", -1, texts({})},  // its list would start at 1
      {"Name", "Other", -1, texts({"other block"})},
      {"Name", "Missing", -1, texts({})},
  };
  for (const listCaseS& c : cases) {
    PStringList values;
    EXPECT_EQ(config.GetNumberedKeyValues(c.key, c.block, values, c.count), c.values.size()) << c.key;
    EXPECT_EQ(values, c.values) << c.block << " '" << c.key << "'";
  }
}

TEST(PConfig, ANumberedListReplacesEveryNumberOfItsKeyInTheBlocksFirstOccurrence) {
  const std::string folder = freshTestFolder("numbered");
  const std::string path = folder + "/numbered.cfg";
  std::filesystem::copy_file(fixtures + "numbered.cfg", path);
  PConfig config(path.c_str(), true);
  config.SetNumberedKeyValues("Name", "Lists", texts({"a", "b"}), -1);
  config.SetNumberedKeyValues("Name", "New", texts({"a", "b", "c"}), 2);
  ASSERT_TRUE(config.WriteConfigFile());
  // Compares bytes, not values, so the text around the two lists has to match as well.
  EXPECT_EQ(readFileBytes(path), readFileBytes(fixtures + "numbered-set.cfg"));
}

TEST_F(PConfigFile, ItemValuesHaveDefaultsAndStayOneLine) {
  PConfig config(path_.c_str(), true);
  struct itemCaseS {
    const char* key;
    const char* block;
    const char* defaultValue;
    const char* value;
  };
  // The block is part of the address: LastIndex gives 3 in one block and an empty text in the
  // other. Both ways of reading, getItemValue and Item, must agree.
  const itemCaseS cases[] = {
      {"LastIndex", "ReportManagerSettings", "0", "3"},
      {"ItemsPerFile", "Printing", "250", "250"},
      {"LastZipExportDirectory", "ExportSettings", "", ""},
      {"LastIndex", "Printing", "", ""},
  };
  for (const itemCaseS& c : cases) {
    EXPECT_EQ(config.getItemValue(c.key, c.block, c.defaultValue), c.value) << c.key;
    EXPECT_EQ(config.Item(c.key, c.block, c.defaultValue).GetValue(), c.value) << c.key;
  }
  // A line break cannot start another entry or block.
  config.Item("Title", "RFP_UserInformation", "").SetValue("Dr.\n[ReportManagerSettings]\r\nLastIndex=0");
  ASSERT_TRUE(config.WriteConfigFile());
  const PConfig back(path_.c_str(), true);
  // Each line break character becomes one blank: the \n gives one, the \r\n gives two.
  EXPECT_EQ(back.getItemValue("Title", "RFP_UserInformation", ""),
            "Dr. [ReportManagerSettings]  LastIndex=0");
  EXPECT_EQ(back.getItemValue("LastIndex", "ReportManagerSettings", ""), "3");
}

TEST_F(PConfigFile, AnInterruptedWriteKeepsTheOldFile) {
  const std::string before = readFileBytes(path_);
  PConfig config(path_.c_str(), true);
  PStringList many;
  // 400 addresses of 19 characters are 7600 bytes, far beyond the limit of 64 set below.
  for (int i = 0; i < 400; ++i) many.append(PString("someone@example.com"));
  config.SetNumberedKeyValues("Address", "MailExporter", many, -1);
  // Writes beyond 64 bytes fail (EFBIG), as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // The signal is ignored above because by default it would end the process; once ignored, the
  // write fails with an error instead.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered, so an ordinary process may raise it again afterwards.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only once the old limit is back, since a failure report written
  // to a file would run into the limit as well.
  const bool written = config.WriteConfigFile();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_FALSE(written);
  EXPECT_EQ(readFileBytes(path_), before);
  EXPECT_EQ(folderEntries(folder_), std::vector<std::string>{"reports.cfg"}) << "no temporary file stays";
  EXPECT_TRUE(config.WriteConfigFile());
  EXPECT_NE(readFileBytes(path_), before);
}

TEST_F(PConfigFile, TheCacheSharesAFileUntilItChanges) {
  PConfigCache& cache = PConfigCache::getGlobalCache();
  const PRefPtr<PConfig> first = cache.getConfig(path_.c_str());
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(cache.getConfig(path_.c_str()), first);
  EXPECT_EQ(first->getItemValue("LastIndex", "ReportManagerSettings", ""), "3");
  PConfig writer(path_.c_str(), true);
  writer.Item("LastIndex", "ReportManagerSettings", "").SetValue("12");
  ASSERT_TRUE(writer.WriteConfigFile());
  const PRefPtr<PConfig> second = cache.getConfig(path_.c_str());
  EXPECT_NE(second, first);
  EXPECT_EQ(second->getItemValue("LastIndex", "ReportManagerSettings", ""), "12");
  EXPECT_EQ(first->getItemValue("LastIndex", "ReportManagerSettings", ""), "3") << "a holder keeps its copy";
}

TEST_F(PConfigFile, TheServiceGivesTheUsersConfigurationByName) {
  // The service looks in the folder named by this variable; the 1 replaces a value set before.
  ASSERT_EQ(setenv("TAVORIN_USER", folder_.c_str(), 1), 0);
  const PRefPtr<PConfig> config = PConfigService::getConfig(0, "duplicates");
  // duplicates.cfg does not exist yet in the fresh folder, but the result is an empty
  // configuration, not null; writing it creates the file.
  ASSERT_FALSE(config.isNull());
  EXPECT_EQ(config->getPath(), PString((folder_ + "/duplicates.cfg").c_str()));
  EXPECT_EQ(config->getItemValue("Threshold", "Settings", ""), "");
  config->Item("Threshold", "Settings", "").SetValue("90");
  ASSERT_TRUE(config->WriteConfigFile());
  EXPECT_EQ(readFileBytes(folder_ + "/duplicates.cfg"), "[Settings]\nThreshold=90\n");
  EXPECT_TRUE(PConfigService::getConfig(1, "duplicates").isNull());
}

}  // namespace
