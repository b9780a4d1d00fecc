// A test program's base library, a shared library that test programs share or a copy linked into
// the program, names the program as the module it belongs to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "QuilCadSystem/mzModule.h"

namespace {

std::filesystem::path path(const std::wstring& name) { return std::filesystem::path(name); }

void programFunction() {}

}  // namespace

TEST(mzThisModuleInATestProgram, IsTheProgramWhereverTheBaseLibrarysCodeLies) {
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
  const std::filesystem::path code =
      path(mzComModuleFileName(reinterpret_cast<const void*>(&mzThisModuleFileName), true));
  SCOPED_TRACE("the base library's code lies in " + code.string());
  ASSERT_FALSE(code.empty());
  if (code != program) {
    EXPECT_EQ(code.filename(), "libquil_test_runtime.so");
  }
  EXPECT_EQ(std::filesystem::canonical(path(mzThisModuleFileName())), program);
  EXPECT_EQ(path(mzThisModuleBaseName()), program.filename());
  EXPECT_TRUE(mzThisModuleIsProgram());
  // Other addresses keep the module that holds them.
  EXPECT_EQ(std::filesystem::canonical(
                path(mzComModuleFileName(reinterpret_cast<const void*>(&programFunction), true))),
            program);
}
