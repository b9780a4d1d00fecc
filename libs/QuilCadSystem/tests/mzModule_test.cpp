/*
 * Checks how an address is traced to the file of the module that holds it, how samples loaded with
 * dlopen keep module-wide state and cleanup lists of their own, and how cleanups run on request,
 * at unload and past a callback that throws. Tests load a sample through SampleModule, look its
 * functions up by name and call them. Callbacks append to the shared recorded list, which the
 * samples reach through the function pointer given to sampleSetRecorder. A test clears that list
 * just before the action whose order it compares.
 */
#include "QuilCadSystem/mzModule.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "QuilCadSystem/mzGlobalCleanup.h"
#include "QuilCadSystem/mzModuleWide.h"

namespace {

std::vector<std::string> recorded;
// Copies the text into a std::string, so an entry can still be compared after the module that
// passed the text is unloaded.
void record(const char* text) { recorded.emplace_back(text); }

std::string modulePath(const char* name) {
  return std::string(QUIL_TEST_BIN_DIR) + "/modules/" + name + ".so";
}

// Widens byte by byte, which fits ASCII paths only: a UTF-8 character of two bytes would become
// two wide characters.
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Owns one dlopen reference. Pointers obtained through get() are valid only until close() or the
// destructor gives that reference up.
struct SampleModule {
  void* handle = nullptr;
  template <class F>
  F get(const char* name) {
    return reinterpret_cast<F>(dlsym(handle, name));
  }
  explicit SampleModule(const char* name) {
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the equally named functions of two samples from binding to each other.
    handle = dlopen(modulePath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  void close() {
    if (handle) dlclose(handle);
    // Cleared so that the destructor does not release the reference again after an explicit
    // close().
    handle = nullptr;
  }
  ~SampleModule() { close(); }
};

// Serves two purposes: its address stands for the program's own module, and as a cleanup callback
// it leaves "exe" in the list.
bool exeCallback() {
  recorded.emplace_back("exe");
  return true;
}

}  // namespace

TEST(mzComModuleFileName, NamesTheProgramAndNothingForStackOrHeap) {
  char self[PATH_MAX];
  // readlink writes no terminator, so one byte is kept free for the zero set below.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  EXPECT_EQ(mzComModuleFileName(reinterpret_cast<const void*>(&exeCallback), true), wide(self));
  int onStack = 0;
  EXPECT_EQ(mzComModuleFileName(&onStack, true), L"");
  std::vector<int> onHeap(100);
  EXPECT_EQ(mzComModuleFileName(onHeap.data(), true), L"");

  // Room for seven characters and the terminator: a path "/home/build/x" would come back as
  // "/home/b".
  wchar_t small[8];
  QuilCoreGetModuleFileName(reinterpret_cast<const void*>(&exeCallback), small, 8);
  EXPECT_EQ(std::wstring(small), wide(self).substr(0, 7));
}

TEST(mzComModuleFileName, ALibraryLoadedAfterARefreshIsFoundOnTheNextRefresh) {
  (void)mzComModuleFileName(reinterpret_cast<const void*>(&exeCallback), true);
  SampleModule a("sample_module_a");
  ASSERT_NE(a.handle, nullptr) << dlerror();
  auto* inA = a.get<const void*>("sampleBaseName");
  // Without a refresh the lookup still works from the modules known before the dlopen, so the
  // address belongs to none of them; the call with true finds it.
  EXPECT_EQ(mzComModuleFileName(inA, false), L"");
  EXPECT_EQ(mzComModuleFileName(inA, true), wide(modulePath("sample_module_a")));
}

TEST(SampleModules, EachModuleHasItsOwnBaseLibraryState) {
  SampleModule a("sample_module_a"), b("sample_module_b");
  ASSERT_NE(a.handle, nullptr) << dlerror();
  ASSERT_NE(b.handle, nullptr) << dlerror();
  using Name = const wchar_t* (*)();
  using Object = void* (*)();
  EXPECT_STREQ(a.get<Name>("sampleBaseName")(), L"sample_module_a.so");
  EXPECT_STREQ(b.get<Name>("sampleBaseName")(), L"sample_module_b.so");
  void* objectA = a.get<Object>("sampleModuleWideObject")();
  void* objectB = b.get<Object>("sampleModuleWideObject")();
  // Both samples are loaded at once, so a module-wide object shared between them would show up
  // here as equal pointers.
  EXPECT_NE(objectA, objectB);
  EXPECT_EQ(a.get<Object>("sampleModuleWideObject")(), objectA);  // created once
  // The program's own copy is a third one.
  EXPECT_NE(std::wstring(mzThisModuleBaseName()), L"sample_module_a.so");
}

TEST(SampleModules, CleanupsRunByPriorityPerModuleAndAtUnload) {
  SampleModule a("sample_module_a"), b("sample_module_b");
  ASSERT_NE(a.handle, nullptr);
  ASSERT_NE(b.handle, nullptr);
  using Fn = void (*)();
  using SetRecorder = void (*)(void (*)(const char*));
  a.get<SetRecorder>("sampleSetRecorder")(record);
  b.get<SetRecorder>("sampleSetRecorder")(record);
  a.get<Fn>("sampleRegisterCleanups")();
  b.get<Fn>("sampleRegisterCleanups")();

  recorded.clear();
  // Runs only A's list, from the highest priority down: 0, -30000, -100000, -1000001. B's
  // callbacks, registered before this, must not appear until B is closed.
  a.get<Fn>("sampleRunOwnCleanups")();
  EXPECT_EQ(recorded, (std::vector<std::string>{"sample_module_a:0", "sample_module_a:-30000",
                                                "sample_module_a:-100000", "sample_module_a:-1000001"}));
  recorded.clear();
  a.get<Fn>("sampleRunOwnCleanups")();
  EXPECT_TRUE(recorded.empty());  // nothing left for A

  b.close();  // unloading runs what B has left
  EXPECT_EQ(recorded, (std::vector<std::string>{"sample_module_b:0", "sample_module_b:-30000",
                                                "sample_module_b:-100000", "sample_module_b:-1000001"}));
  recorded.clear();
  // A's list was emptied by the explicit run, so its unload has nothing to record.
  a.close();
  EXPECT_TRUE(recorded.empty());
}

TEST(SampleModules, ConcurrentUseLosesNoCleanupAndCreatesOneObject) {
  struct Case {
    int threads;
    int each;
  };
  // Few threads with many registrations, more threads with fewer, and sixteen with one each: the
  // expected totals are 2000, 4000 and 16, and a lost registration makes the returned count
  // smaller.
  for (const Case c : {Case{2, 1000}, Case{8, 500}, Case{16, 1}}) {
    SampleModule a("sample_module_a");
    ASSERT_NE(a.handle, nullptr);
    using Register = int (*)(int, int);
    EXPECT_EQ(a.get<Register>("sampleRegisterFromThreads")(c.threads, c.each), c.threads * c.each)
        << c.threads << " threads";
    using Objects = int (*)(int, bool*);
    // Starts false, so the check below passes only if the sample sets it.
    bool allSame = false;
    EXPECT_EQ(a.get<Objects>("sampleModuleWideFromThreads")(c.threads, &allSame), 1)
        << c.threads << " threads";
    EXPECT_TRUE(allSame);
    a.close();
    // Really unloaded, so the next round starts from fresh module-wide state.
    EXPECT_EQ(dlopen(modulePath("sample_module_a").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
}

TEST(mzRunGlobalCleanupFor, RunsOnlyTheCallbacksOfTheAddressesModule) {
  SampleModule a("sample_module_a");
  ASSERT_NE(a.handle, nullptr);
  using SetRecorder = void (*)(void (*)(const char*));
  a.get<SetRecorder>("sampleSetRecorder")(record);
  auto inA = a.get<mzGlobalCleanupCallback>("sampleCleanupCallback");
  // One list (the program's) with callbacks of two modules.
  mzRegisterGlobalCleanup(inA, 5);
  // Has the higher priority, so it would be recorded first if the address did not limit the run to
  // the sample's module.
  mzRegisterGlobalCleanup(&exeCallback, 10);
  recorded.clear();
  mzRunGlobalCleanupFor(reinterpret_cast<const void*>(inA));
  EXPECT_EQ(recorded, std::vector<std::string>{"sample_module_a:7"});
  recorded.clear();
  // The program's callback was left in the list by the run for the sample, and the sample's is not
  // run again. That first run also happens while the sample is still loaded, as its callback's
  // code is gone after unloading.
  mzRunGlobalCleanupFor(reinterpret_cast<const void*>(&exeCallback));
  EXPECT_EQ(recorded, std::vector<std::string>{"exe"});
}

namespace {

bool throwingExeCallback() { throw std::logic_error("the program's cleanup failed"); }

}  // namespace

// A cleanup callback that throws does not end the process, nor stop the callbacks after it, in
// either runner; without the component layer's log the fault goes to standard error, named with
// the module that had it.
TEST(mzRunGlobalCleanupFor, GoesOnAfterACallbackThatThrowsAndNamesTheModule) {
  // Priority 10 runs before 5, so "exe" in the list proves that the runner went on after the
  // exception.
  mzRegisterGlobalCleanup(&throwingExeCallback, 10);
  mzRegisterGlobalCleanup(&exeCallback, 5);
  recorded.clear();
  testing::internal::CaptureStderr();
  mzRunGlobalCleanupFor(reinterpret_cast<const void*>(&exeCallback));
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(recorded, std::vector<std::string>{"exe"});
  EXPECT_EQ(
      errors,
      "QuilCadSystem_tests: a cleanup callback failed with an exception: the program's cleanup failed\n");

  // At unload (the exit hook of the module's own list).
  SampleModule a("sample_module_a");
  ASSERT_NE(a.handle, nullptr);
  a.get<void (*)(void (*)(const char*))>("sampleSetRecorder")(record);
  a.get<void (*)()>("sampleRegisterThrowingCleanup")();
  recorded.clear();
  // The capture has to enclose close(), because the sample's remaining cleanups run, and report
  // their failure, during the unload.
  testing::internal::CaptureStderr();
  a.close();
  errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(recorded, (std::vector<std::string>{"sample_module_a:2", "sample_module_a:0"}));
  EXPECT_EQ(
      errors,
      "sample_module_a.so: a cleanup callback failed with an exception: sample_module_a cleanup failed\n");
}

namespace {

// Throws from its constructor while failuresLeft is above zero.
struct FlakyObject {
  static inline int failuresLeft = 0;
  static inline int constructed = 0;
  FlakyObject() {
    if (failuresLeft > 0) {
      // Counted down before the throw, so each failed attempt uses up one failure.
      --failuresLeft;
      throw std::runtime_error("not yet");
    }
    ++constructed;
  }
};

}  // namespace

TEST(mzModuleWideT, AThrowingConstructorLeavesNoHalfMadeObjectAndALaterCallCreatesIt) {
  using Flaky = mzModuleWideT<FlakyObject, 0>;
  // Two failures are used up by this thread (2 to 1) and the second thread (1 to 0); the third
  // thread's attempt then constructs the object.
  FlakyObject::failuresLeft = 2;
  EXPECT_THROW(Flaky::instance(), std::runtime_error);
  EXPECT_EQ(Flaky::existing(), nullptr);
  // Another thread finds the state absent again (it used to spin for ever on "being created").
  std::thread second([] { EXPECT_THROW(Flaky::instance(), std::runtime_error); });
  second.join();
  FlakyObject* object = nullptr;
  std::thread third([&] { object = Flaky::instance(); });
  third.join();
  ASSERT_NE(object, nullptr);
  // The object made by the third thread is returned here too, and constructed stays at 1.
  EXPECT_EQ(Flaky::instance(), object);
  EXPECT_EQ(Flaky::existing(), object);
  EXPECT_EQ(FlakyObject::constructed, 1);
}
