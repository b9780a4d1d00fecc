// A module that carries the stand-in's static part takes no block of static thread-local storage:
// the C library keeps only a little room for the modules loaded after the program starts, so a
// host could load only a few plug-ins if each took one. The one such block is the process-wide
// library's.
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "win32/winbase.h"

// Sanitizer instrumentation reads its own thread-locals in the initial-exec model, so sanitized
// modules take a static block whatever the stand-in does; their runtime sits in the program.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitizedBuild = true;
#else
constexpr bool sanitizedBuild = false;
#endif
#else
constexpr bool sanitizedBuild = false;
#endif

namespace {

// Whether the module file's dynamic section sets DF_STATIC_TLS (a 64-bit ELF file of this machine).
bool takesStaticTls(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ElfW(Ehdr) header{};
  if (bytes.size() < sizeof header) {
    ADD_FAILURE() << path << ": no ELF file";
    return true;
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  for (size_t k = 0; k < header.e_shnum; ++k) {
    ElfW(Shdr) section{};
    const size_t at = header.e_shoff + k * header.e_shentsize;
    if (at + sizeof section > bytes.size()) break;
    std::memcpy(&section, bytes.data() + at, sizeof section);
    if (section.sh_type != SHT_DYNAMIC) continue;
    const size_t end = std::min<size_t>(section.sh_offset + section.sh_size, bytes.size());
    for (size_t offset = section.sh_offset; offset + sizeof(ElfW(Dyn)) <= end; offset += sizeof(ElfW(Dyn))) {
      ElfW(Dyn) entry{};
      std::memcpy(&entry, bytes.data() + offset, sizeof entry);
      if (entry.d_tag == DT_FLAGS) return (entry.d_un.d_val & DF_STATIC_TLS) != 0;
    }
  }
  return false;
}

TEST(staticTls, NoModuleOfTheInstallationButTheProcessWideLibraryTakesAStaticThreadLocalBlock) {
  if (sanitizedBuild) GTEST_SKIP() << "sanitized modules take a static block of their own";
  const std::filesystem::path folder = std::filesystem::path(QUIL_INST_DIR) / "bin/x86/64";
  int modules = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".so") continue;
    ++modules;
    const bool expected = entry.path().filename() == "quilwin32sys.so";
    EXPECT_EQ(takesStaticTls(entry.path().string()), expected) << entry.path();
  }
  EXPECT_GT(modules, 1);
}

TEST(staticTls, TheThreadIdIsTheKernelsAlsoInAForkedChild) {
  EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(syscall(SYS_gettid)));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(GetCurrentThreadId() == static_cast<DWORD>(syscall(SYS_gettid)) ? 0 : 1);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
