#include "win32/dbghelp.h"

#include <gtest/gtest.h>

#include <alloca.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// One step of a walk as StackWalk64 answers it.
struct stepS {
  DWORD64 pc, frame, stack, returnTo;
  bool operator==(const stepS&) const = default;
};

std::vector<stepS> walk(DWORD64 code, DWORD64 frameAddress, DWORD64 stackAddress) {
  STACKFRAME64 frame{};
  frame.AddrPC.Offset = code;
  frame.AddrPC.Mode = AddrModeFlat;
  frame.AddrFrame.Offset = frameAddress;
  frame.AddrFrame.Mode = AddrModeFlat;
  frame.AddrStack.Offset = stackAddress;
  frame.AddrStack.Mode = AddrModeFlat;
  CONTEXT context{};
  std::vector<stepS> steps;
  while (steps.size() < 40 &&
         StackWalk64(IMAGE_FILE_MACHINE_AMD64, GetCurrentProcess(), GetCurrentThread(), &frame, &context,
                     nullptr, &SymFunctionTableAccess64, &SymGetModuleBase64, nullptr))
    steps.push_back(
        {frame.AddrPC.Offset, frame.AddrFrame.Offset, frame.AddrStack.Offset, frame.AddrReturn.Offset});
  return steps;
}

// From the caller's frame: the walk given its stack pointer, the unwinder's walk and the kernel's
// capture of the return addresses.
struct walksS {
  std::vector<stepS> ruled, unwound;
  std::vector<DWORD64> captured;
};

__attribute__((noinline)) void walkTwice(walksS& walks) {
  const auto code = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  PVOID captured[40];
  ULONG hash = 0;
  const USHORT n = RtlCaptureStackBackTrace(1, 40, captured, &hash);
  walks.ruled = walk(code, frame, frame + 16);
  walks.unwound = walk(code, frame, 0);
  ULONG sum = 0;
  for (USHORT i = 0; i < n; ++i) {
    walks.captured.push_back(reinterpret_cast<uintptr_t>(captured[i]));
    sum += static_cast<ULONG>(reinterpret_cast<uintptr_t>(captured[i]));
  }
  if (sum != hash) walks.captured.clear();  // a wrong hash fails the case
  __asm__ volatile("" ::: "memory");
}

__attribute__((noinline)) void recurse(int depth, walksS& walks) {
  if (depth == 0)
    walkTwice(walks);
  else
    recurse(depth - 1, walks);
  __asm__ volatile("" ::: "memory");
}

// A frame of a size chosen at run time, which the compiler computes from the frame pointer.
__attribute__((noinline)) void withAlloca(size_t bytes, walksS& walks) {
  auto* room = static_cast<volatile char*>(alloca(bytes));
  room[0] = 1;
  recurse(2, walks);
  room[bytes - 1] = 2;
  __asm__ volatile("" ::: "memory");
}

// The capture answers the unwinder's return addresses, as many as it was asked for (the unwinder's
// walk may end before the stack does: its room is smaller).
bool capturedAsUnwound(const walksS& walks) {
  if (walks.captured.size() < std::min<size_t>(walks.unwound.size(), 40)) return false;
  for (size_t i = 0; i < walks.captured.size() && i < walks.unwound.size(); ++i)
    if (walks.captured[i] != walks.unwound[i].pc) return false;
  return true;
}

walksS* sortWalks = nullptr;
int compareWalking(const void* a, const void* b) {
  if (sortWalks && sortWalks->ruled.empty()) walkTwice(*sortWalks);
  return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

__attribute__((noinline)) void walkFromModule(void* walks) {
  walkTwice(*static_cast<walksS*>(walks));
  __asm__ volatile("" ::: "memory");
}

}  // namespace

// The walk given the stack pointer of its first frame follows the frames' rules for its first
// frames and the unwinder after them or where a frame has none; either way it answers the steps
// the unwinder answers, through frames of every kind, and again when the rules are known. The
// kernel's capture, which follows the rules alone, answers the same return addresses.
TEST(StackWalk64, AWalkGivenTheStackPointerAnswersTheUnwindersSteps) {
  ASSERT_TRUE(SymInitialize(GetCurrentProcess(), nullptr, TRUE));
  struct caseS {
    const char* what;
    std::function<void(walksS&)> run;
  } cases[] = {
      {"a few frames", [](walksS& w) { recurse(2, w); }},
      {"more frames than the rules are followed for", [](walksS& w) { recurse(30, w); }},
      {"a frame of a size chosen at run time", [](walksS& w) { withAlloca(64, w); }},
      {"the same frame of another size", [](walksS& w) { withAlloca(4000, w); }},
      {"frames of the C library",
       [](walksS& w) {
         int values[] = {3, 1, 2};
         sortWalks = &w;
         std::qsort(values, 3, sizeof values[0], &compareWalking);
         sortWalks = nullptr;
       }},
      {"another thread's stack",
       [](walksS& w) {
         std::thread thread([&w] { recurse(3, w); });
         thread.join();
       }},
      {"threads that walk at the same time (rules and modules are looked up by all at once)",
       [](walksS& w) {
         std::vector<walksS> others(4);
         std::vector<std::thread> threads;
         for (size_t t = 0; t < others.size(); ++t)
           threads.emplace_back([&others, t] { recurse(static_cast<int>(5 + t), others[t]); });
         for (std::thread& thread : threads) thread.join();
         w = others.front();
         for (const walksS& other : others)
           if (other.ruled != other.unwound || !capturedAsUnwound(other))
             w.ruled.clear();  // a thread whose walks differ fails the case
       }},
  };
  for (int round = 0; round < 2; ++round) {
    for (const caseS& c : cases) {
      walksS walks;
      c.run(walks);
      ASSERT_GE(walks.unwound.size(), 3u) << c.what;
      EXPECT_EQ(walks.ruled.size(), walks.unwound.size()) << c.what << ", round " << round;
      for (size_t i = 0; i < walks.ruled.size() && i < walks.unwound.size(); ++i)
        EXPECT_EQ(walks.ruled[i], walks.unwound[i]) << c.what << ", round " << round << ", frame " << i;
      EXPECT_TRUE(capturedAsUnwound(walks)) << c.what << ", round " << round << ": " << walks.captured.size()
                                            << " frames captured, " << walks.unwound.size() << " unwound";
    }
  }
}

// One build of a module unloaded and another loaded in its place, the call at the same return
// address in frames of different shape: each walk through the module steps by the rules of the
// build loaded then, though this thread walked the other build's frame at that address before.
TEST(StackWalk64, AModuleLoadedWhereAnotherWasIsWalkedByItsOwnRules) {
  ASSERT_TRUE(SymInitialize(GetCurrentProcess(), nullptr, TRUE));
  using throughF = void (*)(void (*)(void*), void*);
  uintptr_t before = 0;
  int inThePlace = 0;
  for (int round = 0; round < 6; ++round) {
    const std::string path =
        std::string(QUIL_TEST_BIN_DIR) + "/modules/quil_walk_module" + std::to_string(1 + round % 2) + ".so";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto through = reinterpret_cast<throughF>(dlsym(module, "quilWalkThrough"));
    ASSERT_NE(through, nullptr);
    walksS walks[2];
    for (walksS& w : walks) through(&walkFromModule, &w);  // the second with the rules known
    dlclose(module);
    const auto at = reinterpret_cast<uintptr_t>(through);
    inThePlace += at == before;
    before = at;
    for (const walksS& w : walks) {
      EXPECT_EQ(w.ruled, w.unwound) << path << ", round " << round;
      EXPECT_TRUE(capturedAsUnwound(w)) << path << ", round " << round;
      ASSERT_GE(w.captured.size(), 2u) << path << ", round " << round;
      EXPECT_EQ(w.captured[1], at + 12) << path << ", round " << round << ": the module's frame";
    }
  }
  // The loader maps a module of the same size where the one before it was, so the case is met.
  EXPECT_GT(inThePlace, 0) << "no build was loaded where the other had been";
}
