// Tests of what happens while a program starts (the core loader comes into being at the first
// service use) run in a fresh process that inherits TAVORIN from the test, as a program started
// for an installation does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "win32/libloader.h"

// Runs check in a child process whose TAVORIN is tavorin; passes when check answers true.
template <class CheckF>
void expectInFreshProcess(const std::filesystem::path& tavorin, CheckF check) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* saved = std::getenv("TAVORIN");
  const std::string before = saved ? saved : "";
  setenv("TAVORIN", tavorin.c_str(), 1);
  EXPECT_EXIT(std::exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "");
  if (saved) {
    setenv("TAVORIN", before.c_str(), 1);
  } else {
    unsetenv("TAVORIN");
  }
}

// How often the module file was loaded in this process.
inline uint64_t loadsOf(const std::filesystem::path& file) {
  const auto stats = win32::libraryLoadStats();
  const auto it = stats.loadsByPath.find(file.wstring());
  return it == stats.loadsByPath.end() ? 0 : it->second;
}
