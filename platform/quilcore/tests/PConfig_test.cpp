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

TEST(PConfig, WithoutTheFileReadEveryKeyHasItsDefault) {
  struct sourceS {
    std::string path;
    bool read;
    double expected;
  };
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

}  // namespace
