#include "quilcore/PConfig.h"

#include <gtest/gtest.h>

#include "classesTestSupport.h"

#include <string>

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

struct doubleCaseS {
  const char* key;
  const char* defaultValue;
  double expected;
};

TEST(PConfig, DoublesFromEntriesAndDefaults) {
  const PConfig config(PString((fixtures + "plugin.cfg").c_str()), true);
  const doubleCaseS cases[] = {
      {"AmbientR", "0", 0.25}, {"diffuseg", "0", -15.0}, {"Bad", "7", 0.0},  // no C-locale number
      {"Empty", "7", 0.0},     {"Missing", "0.5", 0.5},  {"Missing", "x", 0.0},
  };
  for (const doubleCaseS& c : cases)
    EXPECT_EQ(config(c.key, "Material", c.defaultValue).GetDouble(), c.expected) << c.key;
}

TEST(PConfig, MissingFileAndUnreadFileGiveTheDefaults) {
  const PConfig missing(PString((fixtures + "missing.cfg").c_str()), true);
  EXPECT_FALSE(missing.isRead());
  EXPECT_EQ(missing("AmbientR", "Material", "0.75").GetString(), "0.75");
  const PConfig folder(PString(fixtures.c_str()), true);
  EXPECT_FALSE(folder.isRead()) << "a folder is no configuration file";
  const PConfig unread(PString((fixtures + "plugin.cfg").c_str()), false);
  EXPECT_FALSE(unread.isRead());
  EXPECT_EQ(unread("AmbientR", "Material", "0.75").GetDouble(), 0.75);
  const PConfig read(PString((fixtures + "plugin.cfg").c_str()), true);
  EXPECT_TRUE(read.isRead());
  EXPECT_EQ(read("Word", "Custom", "").GetString(), "maybe");
}

}  // namespace
