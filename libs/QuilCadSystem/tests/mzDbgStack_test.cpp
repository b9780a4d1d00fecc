/*
 * Checks how a call stack is captured, walked and turned into text, and the module lookup behind
 * it. Small functions that are never inlined give the captures a known shape, and hand-filled
 * frames give the text routine addresses with a known outcome. Anonymous memory pages supply bytes
 * outside the modules and a definite edge where reading must stop. The text tests rely on one line
 * per frame, laid out as file(line) : function (address Modul: module) SEQ: code bytes.
 */
#include "QuilCadSystem/mzDbgStack.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "QuilCadSystem/memman.h"
#include "win32/dbghelp.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

__attribute__((noinline)) void captureHere(mzDbgStackC& stack) {
  mzDbgCaptureStack(stack);
  // Something left to do after the call keeps the compiler from making it a tail call, which would
  // drop this function's frame from the stack.
  __asm__ volatile("" ::: "memory");
}

__attribute__((noinline)) void captureAtDepth(int depth, mzDbgStackC& stack) {
  if (depth == 0) {
    captureHere(stack);
  } else {
    captureAtDepth(depth - 1, stack);
  }
  __asm__ volatile("" ::: "memory");
}

// Walks from a frame address that cannot be read, starting at the return address into the caller.
__attribute__((noinline)) uint64_t walkFromUnreadableFrame(mzDbgStackC& stack) {
  const auto start = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  // Address 8 lies in the lowest page, which is normally unmapped, so no saved frame pointer can
  // be read there and the walk must go on by other means.
  mzDbgWalkFrames(start, 8, stack);
  __asm__ volatile("" ::: "memory");
  return start;
}

}  // namespace

TEST(mzDbgStackC, CaptureStartsWithTheReturnAddressIntoTheCaller) {
  ASSERT_TRUE(mzDbgLoadHelp());
  mzDbgStackC stack;
  captureHere(stack);
  ASSERT_GE(stack.depth(), 2);
  // The first frame lies in captureHere, right after its call of the capture routine.
  const auto begin = reinterpret_cast<uintptr_t>(&captureHere);
  EXPECT_GT(stack.frames[0], begin);
  // Assumes that the return address lies within the first 256 bytes of the function; a much longer
  // captureHere would break this check.
  EXPECT_LT(stack.frames[0], begin + 256);
  std::string text;
  mzDbgStackText(stack, text);
  const auto all = lines(text);
  ASSERT_EQ(static_cast<int>(all.size()), stack.depth());
  EXPECT_NE(all[0].find("mzDbgStack_test.cpp("), std::string::npos) << all[0];
  EXPECT_NE(all[0].find("captureHere"), std::string::npos) << all[0];
  EXPECT_NE(all[0].find(" Modul: "), std::string::npos) << all[0];
}

TEST(mzDbgStackC, AFullStackHasSixteenFramesAndNoEndMark) {
  mzDbgStackC stack;
  // Depth 30 puts 31 calls of captureAtDepth and one of captureHere on the stack, 32 frames, so
  // the 16 entries fill up.
  captureAtDepth(30, stack);
  EXPECT_EQ(stack.depth(), 16);
  for (uint64_t frame : stack.frames) EXPECT_NE(frame, 0u);
  std::string text;
  mzDbgStackText(stack, text);
  EXPECT_EQ(lines(text).size(), 16u);
}

TEST(mzDbgStackC, StackTextLeavesOutTrackerFramesAndShowsNoFileWithoutLines) {
  // Outside every module: a page of its own, whose bytes stay as they are between the two texts
  // (bytes on the stack would change with the calls that write them).
  const long page = sysconf(_SC_PAGESIZE);
  auto* outside = static_cast<unsigned char*>(
      mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(outside, MAP_FAILED);
  const unsigned char bytes[] = {0x48, 0x89, 0xe5, 0x00, 0x5d, 0xc3, 0x90, 0x0f};
  std::memcpy(outside, bytes, sizeof bytes);
  mzDbgStackC stack;
  // A frame in the memory tracker's sources, one of this test, one outside every module.
  stack.frames[0] = reinterpret_cast<uintptr_t>(&QuilMemAlloc) + 1;
  // One byte past the entry behaves like a return address: stepping back one byte still lands
  // inside captureHere.
  stack.frames[1] = reinterpret_cast<uintptr_t>(&captureHere) + 1;
  stack.frames[2] = reinterpret_cast<uintptr_t>(outside);
  std::string text;
  mzDbgStackText(stack, text);
  const auto all = lines(text);
  // Three frames give two lines, because the one in QuilMemAlloc is left out.
  ASSERT_EQ(all.size(), 2u) << text;
  for (const char* word : {"dynobjmgr", "memman", "dynobjop"})
    EXPECT_EQ(text.find(word), std::string::npos) << text;
  EXPECT_NE(all[0].find("mzDbgStack_test.cpp("), std::string::npos) << all[0];
  // The two blanks after the colon enclose an empty function name; the module name stays empty as
  // well.
  EXPECT_EQ(all[1].rfind("no file(0) :  (", 0), 0u) << all[1];
  // The zero fourth byte must appear as 00 and not end the sequence.
  EXPECT_NE(all[1].find(" Modul: ) SEQ: 4889e5005dc3900f"), std::string::npos) << all[1];

  // The fixed-buffer form gives the same text and cuts whole lines.
  char buffer[4096];
  // The last argument is the length of the text already in the buffer; the result is the total
  // length after appending.
  const size_t length = mzDbgStackText(stack, buffer, sizeof buffer, 0);
  EXPECT_EQ(std::string(buffer, length), text);
  char small[8] = "ab";
  // With "ab" kept, six bytes remain, too few for a line, so nothing is appended and the length
  // stays 2.
  EXPECT_EQ(mzDbgStackText(stack, small, sizeof small, 2), 2u);
  EXPECT_STREQ(small, "ab");
  munmap(outside, page);
}

TEST(mzDbgStackC, StackLineHasTheFixedLayout) {
  mzDbgStackC stack;
  stack.frames[0] = reinterpret_cast<uintptr_t>(&captureHere) + 1;
  std::string text;
  mzDbgStackText(stack, text);
  char code[17];
  mzDbgCodeBytes(stack.frames[0], code);
  char address[16];
  // The line shows just the low 32 bits without leading zeros: 0x7f0000001234 would appear as
  // 1234.
  std::snprintf(address, sizeof address, "%x", static_cast<unsigned>(stack.frames[0]));
  const std::string tail = std::string(" (") + address + " Modul: ";
  EXPECT_NE(text.find(") : "), std::string::npos) << text;
  EXPECT_NE(text.find(tail), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(") SEQ: ") + code + "\n"), std::string::npos) << text;
}

TEST(mzDbgCodeBytes, GivesSixteenHexDigitsAndStopsAtAnUnreadableByte) {
  const long page = sysconf(_SC_PAGESIZE);
  auto* memory = static_cast<unsigned char*>(
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(memory, MAP_FAILED);
  // Unmapping the second page makes a read beyond the first one fail, which gives an exact place
  // for the bytes to end.
  ASSERT_EQ(munmap(memory + page, page), 0);
  const unsigned char bytes[] = {0x00, 0x1f, 0xab, 0xff, 0x10, 0x02, 0xc3, 0x90};
  // Starting three bytes before the edge, 00 1f ab are readable and give 001fab; starting on the
  // edge gives an empty text.
  struct Case {
    size_t offset;
    const char* expected;
  } cases[] = {
      {0, "001fabff1002c390"},
      {static_cast<size_t>(page) - 3, "001fab"},
      {static_cast<size_t>(page), ""},
  };
  for (const Case& c : cases) {
    // Copies no further than the mapped page: with 4096-byte pages, offset 4093 gets three bytes
    // and offset 4096 none.
    if (c.offset + sizeof bytes <= static_cast<size_t>(page)) {
      std::memcpy(memory + c.offset, bytes, sizeof bytes);
    } else if (c.offset < static_cast<size_t>(page)) {
      std::memcpy(memory + c.offset, bytes, page - c.offset);
    }
    // Old contents show whether the text is terminated even when no byte could be read.
    char text[17] = "garbage";
    mzDbgCodeBytes(reinterpret_cast<uintptr_t>(memory + c.offset), text);
    EXPECT_STREQ(text, c.expected) << c.offset;
  }
  munmap(memory, page);
}

TEST(mzDbgWalkFrames, AnUnreadableFrameFallsBackToTheUnwinder) {
  mzDbgStackC walked;
  const uint64_t start = walkFromUnreadableFrame(walked);
  // A depth of two or more proves that the walk got beyond the start address it was given.
  ASSERT_GE(walked.depth(), 2);
  EXPECT_EQ(walked.frames[0], start);
}

// Module bases are kept between lookups: a module loaded after a lookup is found, and once it is
// unloaded its code is no module's any more.
TEST(SymGetModuleBase64, FindsAModuleLoadedAfterALookupAndNoneOnceItIsUnloaded) {
  ASSERT_TRUE(mzDbgLoadHelp());
  const HANDLE process = GetCurrentProcess();
  const auto own = reinterpret_cast<uintptr_t>(&captureHere);
  const DWORD64 ownBase = SymGetModuleBase64(process, own);
  EXPECT_NE(ownBase, 0u);
  int onTheStack = 0;
  // A stack address belongs to no module, and the answer for that is 0.
  EXPECT_EQ(SymGetModuleBase64(process, reinterpret_cast<uintptr_t>(&onTheStack)), 0u);

  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/modules/sample_module_a.so";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto code = reinterpret_cast<uintptr_t>(dlsym(module, "sampleBaseName"));
  ASSERT_NE(code, 0u);
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(code), &info), 0);
  // The loader's own answer from dladdr serves as the independent reference for the base.
  EXPECT_EQ(SymGetModuleBase64(process, code), reinterpret_cast<uintptr_t>(info.dli_fbase));
  EXPECT_EQ(SymGetModuleBase64(process, own), ownBase);
  dlclose(module);
  // RTLD_NOLOAD yields a handle just when the module is still loaded, and that handle counts as a
  // reference, so it has to be closed too.
  if (void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    dlclose(still);  // the loader keeps it: its code is still a module's
  } else {
    // The old address is used purely as a number here; its code may no longer be mapped.
    EXPECT_EQ(SymGetModuleBase64(process, code), 0u);
  }
  EXPECT_EQ(SymGetModuleBase64(process, own), ownBase);
}
