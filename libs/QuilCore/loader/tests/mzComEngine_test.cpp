// Engine attachment and the forwarders, against the core library stand-in of the installation
// tree. Tests that need a fresh library load the engine_probe module; the others use this test
// program's own attachment.
#include "QuilCore/loader/mzComEngine.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "QuilCore/loader/mzComBase.h"
#include "QuilCore/loader/mzComDispatchBase.h"
#include "QuilCore/loader/mzIClassFactory.h"
#include "coreTestSupport.h"
#include "quilcore/mzIComClassReceiver.h"
#include "quilcore/mzIComSystemObjects.h"
#include "quilcore/mzISystemMarshaller.h"
#include "quilcore/mzIThreadAffinity.h"
#include "quilcore/quilcoreEngineControl.h"
#include "win32/winbase.h"

namespace {

// Before any test: the installation this program's attachment loads the core library from.
const bool installationSet = [] { return setenv("TAVORIN", QUIL_INST_DIR, 0) == 0; }();

const quilcoreEngineControlS* control() { return standInEngineControl(); }

std::vector<std::string> journal() { return standInJournal(); }

// Only whole lines match, never parts of lines, so an expected line must spell out its module name
// and arguments in full.
size_t count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// Position of the first line, or -1.
long position(const std::vector<std::string>& lines, const std::string& line) {
  // Answers the index of the first equal line. Callers comparing two positions have to rule out -1
  // first, because a missing line would otherwise count as earlier than every present one.
  auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

// The last occurrence; -1 when there is none.
long lastPosition(const std::vector<std::string>& lines, const std::string& line) {
  // Searches from the back and turns the reverse iterator into a forward index. With five lines
  // and the last match at index 3, it stands one step past rbegin, so rend - it is 4, and less 1
  // gives 3.
  auto it = std::find(lines.rbegin(), lines.rend(), line);
  return it == lines.rend() ? -1 : static_cast<long>(lines.rend() - it) - 1;
}

// The calls by name here never read their arguments: the marshaller carries them by reference
// and the objects ignore them. This storage stands in for them.
alignas(16) unsigned char unreadArgument[64];
const mzComStringC& anyName() { return *reinterpret_cast<const mzComStringC*>(unreadArgument); }
// Shares its bytes with anyName and anyResult. An object or marshaller that began to read one of
// them would see zero bytes, not a constructed value.
const mzComVariantArrayC& anyArguments() {
  return *reinterpret_cast<const mzComVariantArrayC*>(unreadArgument);
}
mzComVariantC& anyResult() { return *reinterpret_cast<mzComVariantC*>(unreadArgument); }

class engineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installationSet);
    ASSERT_NE(control(), nullptr) << "no core library in " QUIL_INST_DIR;
    control()->reset();
  }
  void TearDown() override { control()->reset(); }
};

// A fresh library for one test: a copy of the probe module under a name of its own, unloaded
// (which runs its cleanup callbacks) by unload() or at the end of the test.
class probeModuleC {
 public:
  // A copy is needed because dlopen hands back the already loaded library for the same file,
  // static state included. The process id keeps parallel test runs apart and the counter keeps the
  // copies of one run apart: process 812 makes engine_probe_812_1.so, then engine_probe_812_2.so.
  probeModuleC() {
    static int copies = 0;
    name_ = "engine_probe_" + std::to_string(getpid()) + "_" + std::to_string(++copies) + ".so";
    path_ = (std::filesystem::temp_directory_path() / name_).string();
    // Overwriting lets a file left behind by an earlier process with the same id be replaced.
    // Other copy failures throw and so fail the test at once.
    std::filesystem::copy_file(QUIL_TEST_BIN_DIR "/engine_modules/engine_probe.so", path_,
                               std::filesystem::copy_options::overwrite_existing);
    // RTLD_LOCAL keeps this copy's symbols from serving libraries loaded later, and RTLD_NOW makes
    // an unresolved function fail here and not at its first call. A failure leaves handle_ null,
    // which loaded() reports.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  // The file is removed after unloading, since unload() looks the module up by its path. The error
  // code overload is used so that a failed removal does not throw out of the destructor.
  ~probeModuleC() {
    unload();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  // The object owns one dlopen reference and one file; a copy would close and remove both a second
  // time.
  probeModuleC(const probeModuleC&) = delete;
  probeModuleC& operator=(const probeModuleC&) = delete;
  bool loaded() const { return handle_ != nullptr; }
  // The module's name in the engine's journal.
  const std::string& name() const { return name_; }
  // Unloads the module; answers whether it is gone from the process afterwards.
  bool unload() {
    // Clearing the handle makes a second call, such as the destructor's after an explicit
    // unload(), skip the close and only repeat the check.
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
    // A dlclose that succeeds does not prove that the library has left the process. RTLD_NOLOAD
    // answers a handle only if it is still resident, and that handle counts as a new reference, so
    // it has to be closed as well.
    void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (still) dlclose(still);
    return still == nullptr;
  }
  // The tests expect the number of threads that reached an engine: 2 for two threads, 0 while the
  // engine refuses its interface.
  int attachFromThreads(int threads) { return fn<int (*)(int)>("probeAttachFromThreads")(threads); }
  unsigned initialize(uint32_t mode) { return fn<unsigned (*)(uint32_t)>("probeInitialize")(mode); }
  unsigned uninitialize() { return fn<unsigned (*)()>("probeUninitialize")(); }
  unsigned forwarderStatuses() { return fn<unsigned (*)()>("probeForwarderStatuses")(); }

 private:
  // Looks an export up by its unmangled name. dlsym gives an untyped address, so F must match the
  // probe's own signature exactly; neither compiler nor linker notices a difference.
  template <class F>
  F fn(const char* name) {
    return reinterpret_cast<F>(dlsym(handle_, name));
  }
  std::string name_;
  std::string path_;
  void* handle_ = nullptr;
};

// A plain object that can be created, registered and called by name; records its calls.
class testObjectC final : public mzComDispatchBaseC,
                          public mzIThreadAffinity,
                          public mzIComObjectStub,
                          public mzIComMoniker {
 public:
  explicit testObjectC(bool withAffinityAndStub = false) : extras_(withAffinityAndStub) {}
  // The optional interfaces are offered only when switched on, and everything else goes to the
  // base class. bindStatus is read at each query, so a test may set it after construction, but
  // must do so before the engine asks for mzIComMoniker.
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (extras_ && answerInterface<mzIThreadAffinity>(iid, this, out)) return 0;
    if (extras_ && answerInterface<mzIComObjectStub>(iid, this, out)) return 0;
    if (bindStatus >= 0 && answerInterface<mzIComMoniker>(iid, this, out)) return 0;
    return mzComDispatchBaseC::queryInterface(iid, out);
  }
  // Several bases declare addRef and release. These overrides lead them all to the one count in
  // mzComBaseC, whichever interface a caller holds.
  unsigned addRef() override { return mzComBaseC::addRef(); }
  unsigned release() override { return mzComBaseC::release(); }

  // Returning the flags as the status lets a test see that both crossed the marshaller: a call
  // with 42 must answer 42. The thread id recorded here shows where the call really ran.
  unsigned invokeByName(const mzComStringC&, unsigned flags, const mzComVariantArrayC&, mzComVariantC&,
                        mzComPtrT<mzIException>&) override {
    calledOn = GetCurrentThreadId();
    return flags;
  }
  // Reports whatever the test put in owner. The marshalling tests set it before wrapping the
  // object.
  unsigned getStickyThreadId(int64_t* threadId) override {
    *threadId = owner;
    return 0;
  }
  // Adding one keeps a real answer apart from the 1 that stands for an object without a stub: 4
  // comes back as 5. A value of 0 would give 1 and prove nothing.
  unsigned stubOp(uintptr_t value) override { return static_cast<unsigned>(value) + 1; }
  // Fills out only for status 0; a refusal leaves it untouched, so a moniker that was asked in
  // vain leaves no trace in the result.
  unsigned bindObject(uintptr_t, uintptr_t, mzComPtrC& out) override {
    if (bindStatus == 0) out.attach(getIUnknown());
    return static_cast<unsigned>(bindStatus);
  }

  // Atomic because the call may run on another thread than the one that checks it. It stays 0
  // until the first call, which is how a test shows that none took place.
  std::atomic<DWORD> calledOn{0};
  int64_t owner = 0;
  // Answers mzIComMoniker when 0 or more, binding with that status.
  int bindStatus = -1;

 private:
  bool extras_;
};

// Puts a newly made object under a counted pointer. A raw pointer the test keeps beside it is good
// only while such a reference lives.
mzComPtrC hold(testObjectC* object) { return mzComPtrC(object->getIUnknown()); }

// The context is the address of a test's mzComPtrC, which must still exist whenever the class is
// created. Each creation gives out that same object, so a test can compare pointers.
unsigned createTestObject(void* context, mzComPtrC& out) {
  out.attach(static_cast<mzComPtrC*>(context)->iface());
  return 0;
}

// A factory whose classes can grow; it tells the engine through the change counter.
class testFactoryC final : public mzComBaseC, public mzIClassFactory {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (answerInterface<mzIClassFactory>(iid, this, out)) return 0;
    return mzComBaseC::queryInterface(iid, out);
  }
  unsigned addRef() override { return mzComBaseC::addRef(); }
  unsigned release() override { return mzComBaseC::release(); }

  // Makes a new object for each call. The temporary from hold() keeps it alive through the query
  // and drops its reference at the end of the statement, so out is left as the holder. An unknown
  // class answers 1.
  unsigned CreateInstance(uint32_t, const mzIIDS& classId, mzComPtrC& out) override {
    for (const std::string& name : classes)
      if (classId.equals(name.c_str())) return hold(new testObjectC)->queryInterface(mzIUnknown::iid(), out);
    return 1;
  }
  // Keeps the engine's counter address for addClass and then reports the present classes. The
  // address has to stay valid for as long as classes may be added.
  unsigned enumClasses(const mzComPtrC& receiver, int32_t* changeCounter) override {
    counter = changeCounter;
    mzComPtrT<mzIComClassReceiver> target(receiver);
    for (const std::string& name : classes) (void)target->reportClass(this, mzIIDS{name.c_str()}, anyName());
    return 0;
  }
  // The class is listed before the counter moves, so an engine that reacts to the new count finds
  // it. Before the first enumeration there is no counter and none is needed, because enumClasses
  // reports the whole list.
  void addClass(const std::string& name) {
    classes.push_back(name);
    if (counter) __atomic_add_fetch(counter, 1, __ATOMIC_ACQ_REL);
  }

  std::vector<std::string> classes;
  int32_t* counter = nullptr;
};

// ---- attachment, on fresh libraries ----

TEST_F(engineTest, TwoThreadsOnAFreshLibraryCallTheExportAndAttachOnce) {
  // The engine is started first, so the attachment itself has to run serverInit. With both threads
  // racing, the journal must still show one export call, one attachment and one serverInit.
  ASSERT_EQ(control()->start(), 0u);
  probeModuleC probe;
  ASSERT_TRUE(probe.loaded()) << dlerror();
  EXPECT_EQ(probe.attachFromThreads(2), 2);
  const auto lines = journal();
  EXPECT_EQ(count(lines, "mzComGetEngineRemote " + probe.name()), 1u);
  EXPECT_EQ(count(lines, "attachModule " + probe.name()), 1u);
  EXPECT_EQ(count(lines, "engine_probe: serverInit"), 1u);
  EXPECT_EQ(control()->attachedModules(), 1);
}

TEST_F(engineTest, AttachedListenersRunWhenTheEngineStartsAndStopsAndTheUnloadCleanupReleases) {
  probeModuleC probe;
  ASSERT_TRUE(probe.loaded());
  ASSERT_EQ(probe.attachFromThreads(1), 1);
  EXPECT_EQ(count(journal(), "engine_probe: serverInit"), 0u) << "the engine is not up yet";
  control()->start();
  control()->stop();
  // Unloading here, before the journal is read, makes the module's cleanup write the detach and
  // uninitialize lines that are checked below.
  EXPECT_TRUE(probe.unload());
  const auto lines = journal();
  const long init = position(lines, "engine_probe: serverInit");
  const long done = position(lines, "engine_probe: serverDone");
  const long detach = position(lines, "detachModule " + probe.name());
  const long uninit = position(lines, "uninitialize " + probe.name());
  // Only the first position is tested against -1. Each later one must be greater than its
  // predecessor, which rules out -1 for them too.
  ASSERT_GE(init, 0);
  EXPECT_GT(done, init);
  EXPECT_GT(detach, done);
  EXPECT_GT(uninit, detach);
  EXPECT_EQ(count(lines, "engine_probe: serverDone"), 1u) << "a stopped list is not done twice";
  EXPECT_EQ(control()->attachedModules(), 0);
}

TEST_F(engineTest, AnUnpairedUninitializeDetachesAndALaterAttachHandsTheListOverAgain) {
  control()->start();
  probeModuleC probe;
  ASSERT_EQ(probe.attachFromThreads(1), 1);
  // No initialize came before this call, so there is no period to count down and the attachment
  // made by probeAttachFromThreads is given up at once.
  EXPECT_EQ(probe.uninitialize(), 0u);
  auto lines = journal();
  EXPECT_EQ(count(lines, "detachModule " + probe.name()), 1u);
  EXPECT_EQ(count(lines, "uninitialize " + probe.name()), 1u);
  EXPECT_EQ(count(lines, "engine_probe: serverDone"), 1u);
  EXPECT_EQ(control()->attachedModules(), 0);
  EXPECT_EQ(probe.uninitialize(), 1u) << "nothing attached any more";

  // The same loaded module attaches again while the engine still runs, so its listeners have to be
  // started a second time; hence the counts of 2.
  ASSERT_EQ(probe.attachFromThreads(1), 1);
  lines = journal();
  EXPECT_EQ(count(lines, "attachModule " + probe.name()), 2u);
  EXPECT_EQ(count(lines, "engine_probe: serverInit"), 2u);
  EXPECT_EQ(control()->attachedModules(), 1);
}

TEST_F(engineTest, InitializePeriodsNestAndTheLastOneDetaches) {
  probeModuleC probe;
  // The engine is not started by this test: an initialize period alone is enough to attach the
  // module.
  EXPECT_EQ(probe.initialize(1), 0u);
  EXPECT_EQ(probe.initialize(1), 0u);
  EXPECT_EQ(count(journal(), "initialize " + probe.name() + " mode 1"), 1u)
      << "the second period finds the engine";
  // The status tells whether periods are left: two were opened, so the first uninitialize answers
  // 1 and keeps the attachment, and the second answers 0 and detaches.
  EXPECT_EQ(probe.uninitialize(), 1u) << "one period remains";
  EXPECT_EQ(control()->attachedModules(), 1);
  EXPECT_EQ(probe.uninitialize(), 0u);
  EXPECT_EQ(control()->attachedModules(), 0);
}

TEST_F(engineTest, AnEngineThatDoesNotAnswerItsInterfaceIsNotAttached) {
  probeModuleC probe;
  control()->refuseEngineInterface(true);
  EXPECT_EQ(probe.attachFromThreads(1), 0);
  EXPECT_EQ(count(journal(), "attachModule " + probe.name()), 0u);
  EXPECT_EQ(control()->attachedModules(), 0);
  control()->refuseEngineInterface(false);
  // The earlier refusal must not be remembered: the same module, not loaded afresh, attaches as
  // soon as the engine answers.
  EXPECT_EQ(probe.attachFromThreads(1), 1);
  EXPECT_EQ(control()->attachedModules(), 1);
}

TEST_F(engineTest, AClassModuleRegistersWithTheRunningEngineAtEveryServerInitAndRevokesAtServerDone) {
  probeModuleC probe;
  ASSERT_TRUE(probe.loaded());
  // Attached once, outside the loop: the second round must register everything again from the
  // engine's start alone.
  ASSERT_EQ(probe.attachFromThreads(1), 1);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Positions and counts are taken per round; without this the second round would find the lines
    // of the first.
    control()->clearJournal();
    ASSERT_EQ(control()->start(), 0u);
    mzComPtrC widget, moniker, bound;
    EXPECT_EQ(mzComCreateObject("probe.widget", mzIUnknown::iid(), widget), 0u);
    EXPECT_EQ(mzComCreateObjectById(mzIIDS{"probe.moniker"}, mzIUnknown::iid(), moniker), 0u);
    EXPECT_EQ(mzComMonikerBind(7, 8, bound), 0u);
    EXPECT_TRUE(bound.isValid());

    // Registration order: the module's tables, the factories, the marshal and stub tables in key
    // order (a second entry for a key does not replace the first), then the monikers.
    auto lines = journal();
    // The journal positions in the order the steps must occur. The loop below demands that each is
    // present and later than the one before, and names a failing step by its index here.
    const long order[] = {
        position(lines, "engine_probe: registerClasses"),
        position(lines, "registerFactory " + probe.name()),
        position(lines, "registerMarshaller mzIProbeA probeMarshalA"),
        position(lines, "registerMarshaller mzIProbeB probeMarshalB"),
        position(lines, "registerStub mzIProbeA probeStubA"),
        position(lines, "registerClassObject mzIComMoniker " + probe.name()),
        position(lines, "engine_probe: serverInit"),
    };
    for (size_t i = 0; i < std::size(order); ++i) {
      EXPECT_GE(order[i], 0) << "step " << i;
      if (i > 0) {
        EXPECT_GT(order[i], order[i - 1]) << "step " << i;
      }
    }
    // The module's table has a second marshaller for mzIProbeA; the first one has to win, so this
    // line must not appear.
    EXPECT_EQ(count(lines, "registerMarshaller mzIProbeA probeMarshalOther"), 0u);
    EXPECT_EQ(count(lines, "engine_probe: registerClasses"), 1u);

    ASSERT_EQ(control()->stop(), 0u);
    lines = journal();
    const long monikerRevoked = position(lines, "revokeClassObject mzIComMoniker");
    // The class module's factory goes last (the module's proxy factory, a listener of lower
    // priority, revokes its own before).
    const long factoryRevoked = lastPosition(lines, "revokeFactory " + probe.name());
    // The last entry of order is serverInit, so revocation is shown to come after the whole start
    // sequence.
    EXPECT_GT(monikerRevoked, order[std::size(order) - 1]);
    EXPECT_GT(factoryRevoked, monikerRevoked) << "monikers are revoked before factories";
    mzComPtrC after;
    EXPECT_EQ(mzComCreateObject("probe.widget", mzIUnknown::iid(), after), 1u) << "nothing stays registered";
    EXPECT_EQ(mzComMonikerBind(7, 8, after), 1u);
  }
  // True only if the module really left the process, so two rounds of registering and revoking
  // must leave nothing that keeps it loaded.
  EXPECT_TRUE(probe.unload());
}

TEST_F(engineTest, WithoutCoreLibraryEveryForwarderAnswersOne) {
  const std::string saved = std::getenv("TAVORIN") ? std::getenv("TAVORIN") : "";
  // Set before the probe is loaded, so its first attachment looks in a place without a core
  // library. This program's own attachment is already made, which is why control() and journal()
  // still work.
  setenv("TAVORIN", "/nonexistent/installation", 1);
  probeModuleC probe;
  const unsigned statuses = probe.forwarderStatuses();
  // Put back before the results are checked, because probes of later tests find their core library
  // through it.
  setenv("TAVORIN", saved.c_str(), 1);
  // Eleven bits, all set: (1 << 11) - 1 is 2047, or 7ff in hex. The hex output on failure shows
  // which bits are missing.
  EXPECT_EQ(statuses, (1u << 11) - 1) << std::hex << statuses;
  EXPECT_EQ(count(journal(), "mzComGetEngineRemote " + probe.name()), 0u);
}

// ---- creation and registration, through this program's attachment ----

TEST_F(engineTest, ClassNamesAreCutTo31Characters) {
  mzComPtrC object = hold(new testObjectC);
  uint32_t cookie = 0;
  // This name has exactly 31 characters, 26 letters and 5 digits. The 40 characters asked for
  // below are cut to the same 31 and match, while the name of 30 does not, so a mere prefix is not
  // enough.
  ASSERT_EQ(control()->registerClass("abcdefghijklmnopqrstuvwxyz01234", &createTestObject, &object, &cookie),
            0u);
  mzComPtrC created;
  EXPECT_EQ(mzComCreateObject("abcdefghijklmnopqrstuvwxyz0123456789ABCD", mzIUnknown::iid(), created), 0u);
  EXPECT_EQ(created.iface(), object.iface());
  mzComPtrC other;
  EXPECT_EQ(mzComCreateObject("abcdefghijklmnopqrstuvwxyz0123", mzIUnknown::iid(), other), 1u);
  EXPECT_FALSE(other.isValid());
}

TEST_F(engineTest, NullNamesMeanTheEmptyNameForCreationAndTheEmptyIdentifierForLookups) {
  mzComPtrC object = hold(new testObjectC);
  uint32_t cookie = 0;
  ASSERT_EQ(control()->registerClass("", &createTestObject, &object, &cookie), 0u);
  // The two registrations differ on purpose: a null name finds the class under the empty string,
  // but the running object under this identifier.
  ASSERT_EQ(control()->registerRunningObject("MZIIDEMTPY", object.iface(), &cookie), 0u);
  mzComPtrC created, found;
  EXPECT_EQ(mzComCreateObject(nullptr, mzIUnknown::iid(), created), 0u);
  EXPECT_EQ(mzComGetActiveObjectByName(nullptr, mzIUnknown::iid(), 0, found), 0u);
  EXPECT_EQ(found.iface(), object.iface());
}

TEST_F(engineTest, RunningObjectsAreFoundByNameWithTheInterfaceAsked) {
  mzComPtrC service = hold(new testObjectC);
  uint32_t hostCookie = 0;
  ASSERT_EQ(control()->registerRunningObject("iface.xchgservice", service.iface(), &hostCookie), 0u);
  mzComPtrC found;
  // The spelling differs from the registered one in case only, so lookups by name must ignore
  // case.
  EXPECT_EQ(mzComGetActiveObjectByName("IFACE.XchgService", mzIDispatch::iid(), 0, found), 0u);
  EXPECT_TRUE(found.isValid());
  mzComPtrC missing;
  EXPECT_NE(mzComGetActiveObjectByName("iface.menuservice", mzIDispatch::iid(), 0, missing), 0u);
  // The object is registered, but does not answer mzIClassFactory, so the lookup must fail
  // although the name is known.
  EXPECT_NE(mzComGetActiveObjectByName("iface.xchgservice", mzIClassFactory::iid(), 0, missing), 0u);

  uint32_t cookie = 0;
  ASSERT_EQ(mzComRegisterActiveObjectByName(service.iface(), "zkttools.application", 0, &cookie), 0u);
  EXPECT_EQ(mzComGetActiveObjectByName("zkttools.application", mzIUnknown::iid(), 0, found), 0u);
  EXPECT_EQ(mzComRevokeActiveObject(cookie), 0u);
  EXPECT_NE(mzComGetActiveObjectByName("zkttools.application", mzIUnknown::iid(), 0, found), 0u);
  // A cookie is good for one revocation; the second finds nothing and answers 1.
  EXPECT_EQ(mzComRevokeActiveObject(cookie), 1u);
}

TEST_F(engineTest, FactoriesServeTheirClassesIncludingLaterOnesUntilRevoked) {
  auto* factory = new testFactoryC;
  mzComPtrC held(factory->getIUnknown());
  factory->classes = {"t.one"};
  uint32_t cookie = 0;
  ASSERT_EQ(mzComRegisterFactory(held.iface(), &cookie), 0u);
  mzComPtrC object;
  EXPECT_EQ(mzComCreateObject("t.one", mzIDispatch::iid(), object), 0u);
  EXPECT_TRUE(object.isValid());
  EXPECT_EQ(mzComCreateObject("t.two", mzIUnknown::iid(), object), 1u);
  // The factory is not registered again: the raised change counter alone has to make the engine
  // list its classes anew, turning the 1 above into the 0 below.
  factory->addClass("t.two");
  EXPECT_EQ(mzComCreateObject("t.two", mzIUnknown::iid(), object), 0u);
  EXPECT_EQ(mzComRevokeFactory(cookie), 0u);
  EXPECT_EQ(mzComCreateObject("t.one", mzIUnknown::iid(), object), 1u);
  EXPECT_EQ(mzComRegisterFactory(nullptr, &cookie), 1u);
}

TEST_F(engineTest, MonikersAreAskedInTurnUntilOneBinds) {
  struct caseS {
    std::vector<int> statuses;
    unsigned bind;
    uint32_t found;
    int bindsTo;  // index of the moniker whose answer out holds, -1 none
  };
  // In the third case the first moniker refuses with 1 and the second binds, so the bind answers
  // 0, one is found and out holds index 1; the third could bind too, but comes too late.
  const caseS cases[] = {
      {{}, 1, 0, -1},
      {{1, 1}, 1, 0, -1},
      {{1, 0, 0}, 0, 1, 1},
      {{0}, 0, 1, 0},
  };
  for (const caseS& c : cases) {
    // Monikers left from the case before would be asked as well and change the result.
    control()->reset();
    std::vector<mzComPtrC> monikers;
    for (int status : c.statuses) {
      auto* moniker = new testObjectC;
      moniker->bindStatus = status;
      monikers.push_back(hold(moniker));
      uint32_t cookie = 0;
      ASSERT_EQ(mzComRegisterClassObject(mzIComMoniker::iid(), monikers.back().iface(), 1, &cookie), 0u);
    }
    mzComPtrC out;
    EXPECT_EQ(mzComMonikerBind(1, 2, out), c.bind);
    EXPECT_EQ(out.iface(), c.bindsTo < 0 ? nullptr : monikers[static_cast<size_t>(c.bindsTo)].iface());
    // Starts at a value no case expects, so a found count of 0 proves that the call wrote it. The
    // call itself answers 0 even when no moniker binds.
    uint32_t found = 9;
    EXPECT_EQ(mzComMonikerFind(1, 2, &found), 0u);
    EXPECT_EQ(found, c.found);
  }
}

TEST_F(engineTest, SystemObjectsAnswerThroughTheirForwarders) {
  EXPECT_EQ(mzComGetMarshalMode(), 0u);
  EXPECT_EQ(mzComSetMarshalMode(1), 0u);
  EXPECT_EQ(mzComGetMarshalMode(), 1u);
  EXPECT_EQ(mzComExternalConnectionState(), 0u);
  EXPECT_EQ(mzComExternalConnectionId(), 0u);
  EXPECT_EQ(mzComMarshalRegisterInterface(mzIIDS{"mzIFoo"}, mzIIDS{"fooMarshaller"}), 0u);
  EXPECT_EQ(mzComMarshalRegisterStub(mzIIDS{"mzIFoo"}, mzIIDS{"fooStub"}), 0u);
  EXPECT_EQ(mzComSharedMemoryOp(1, 2, 3, 4), 0u);
  EXPECT_EQ(mzComMutexOpDefault(7), 0u);
  const auto lines = journal();
  EXPECT_EQ(count(lines, "sharedMemoryOp 1 2 3 4"), 1u);
  // The caller passes only the 7; the forwarder adds the identifier and the 32768 itself.
  EXPECT_EQ(count(lines, "mutexOp MZIIDEMTPY 32768 7"), 1u);

  mzComPtrC plain = hold(new testObjectC);
  mzComPtrC stubbed = hold(new testObjectC(true));
  // Without a stub interface the forwarder answers 1, as it does for null. The stubbed object gets
  // the 4 and answers 4 + 1 = 5.
  EXPECT_EQ(mzComObjectStubOp(plain.iface(), 4), 1u);
  EXPECT_EQ(mzComObjectStubOp(stubbed.iface(), 4), 5u);
  EXPECT_EQ(mzComObjectStubOp(nullptr, 4), 1u);

  mzComPtrC object;
  EXPECT_EQ(mzComCreateSystemMarshaller(object), 0u);
  EXPECT_EQ(mzComCreateSharedMemoryMgr(object), 0u);
  EXPECT_EQ(mzComCreateMutexMgr(object), 0u);
}

// ---- marshalling ----

// Wraps object through a new system marshaller; the wrapper's mzIDispatch.
mzComPtrT<mzIDispatch> wrap(const mzComPtrC& object) {
  mzComPtrC marshallerObject;
  // Each failure on the way gives an empty pointer, which the callers turn into a test failure
  // through isValid().
  if (mzComCreateSystemMarshaller(marshallerObject) != 0) return {};
  mzComPtrT<mzISystemMarshaller> marshaller(marshallerObject);
  mzComPtrC wrapped;
  if (!marshaller.isValid() || marshaller->wrap(object.iface(), wrapped) != 0) return {};
  return mzComPtrT<mzIDispatch>(wrapped);
}

TEST_F(engineTest, AMarshalledCallRunsOnTheOwnerThreadWhileItPumps) {
  // The flag is needed here: without it the object does not answer mzIThreadAffinity and could not
  // name its owner thread.
  auto* target = new testObjectC(true);
  target->owner = GetCurrentThreadId();
  mzComPtrC object = hold(target);
  mzComPtrT<mzIDispatch> wrapper = wrap(object);
  ASSERT_TRUE(wrapper.isValid());

  std::atomic<bool> finished{false};
  unsigned status = 0;
  DWORD caller = 0;
  std::thread other([&] {
    caller = GetCurrentThreadId();
    mzComPtrT<mzIException> exception;
    status = wrapper->invokeByName(anyName(), 42, anyArguments(), anyResult(), exception);
    // Set after the status is stored, so the pumping loop ends only once the call has come back.
    finished = true;
  });
  // This thread owns the object, so the call can run only while it pumps. The bound of 200 rounds
  // of 100 ms, about 20 seconds, makes a lost call fail the test and not hang it.
  for (int i = 0; i < 200 && !finished; ++i) EXPECT_EQ(mzComProcessEvents(100, 0, 0), 0u);
  // status and caller are plain variables written by the other thread, so they may be read only
  // after the join.
  other.join();
  EXPECT_EQ(status, 42u);
  EXPECT_EQ(target->calledOn.load(), GetCurrentThreadId());
  EXPECT_NE(target->calledOn.load(), caller);
}

TEST_F(engineTest, AMarshalledCallOnTheOwnerThreadRunsDirectly) {
  auto* target = new testObjectC(true);
  target->owner = GetCurrentThreadId();
  mzComPtrC object = hold(target);
  mzComPtrT<mzIDispatch> wrapper = wrap(object);
  ASSERT_TRUE(wrapper.isValid());
  mzComPtrT<mzIException> exception;
  // Nothing pumps here. A call that was queued for the owner would wait for the very thread that
  // makes it, so it has to run in place.
  EXPECT_EQ(wrapper->invokeByName(anyName(), 3, anyArguments(), anyResult(), exception), 3u);
  EXPECT_EQ(target->calledOn.load(), GetCurrentThreadId());
}

TEST_F(engineTest, AMarshalledCallThatIsNotTakenUpInTimeAnswersOneWithoutRunning) {
  control()->setMarshalTimeout(50);
  auto* target = new testObjectC(true);
  target->owner = GetCurrentThreadId();
  mzComPtrC object = hold(target);
  mzComPtrT<mzIDispatch> wrapper = wrap(object);
  ASSERT_TRUE(wrapper.isValid());
  unsigned status = 0;
  std::thread other([&] {
    mzComPtrT<mzIException> exception;
    status = wrapper->invokeByName(anyName(), 42, anyArguments(), anyResult(), exception);
  });
  // The owner thread sits in join and does not pump, so the call cannot be taken up and must end
  // by its timeout of 50.
  other.join();
  EXPECT_EQ(status, 1u);
  // Pumping afterwards finds nothing left to run.
  EXPECT_EQ(mzComProcessEvents(0, 0, 0), 0u);
  // Still 0, so the abandoned call was taken out of the queue and did not run late on the pump
  // above.
  EXPECT_EQ(target->calledOn.load(), 0u);
}

TEST_F(engineTest, ObjectsWithoutCallByNameCannotBeWrapped) {
  mzComPtrC marshallerObject;
  ASSERT_EQ(mzComCreateSystemMarshaller(marshallerObject), 0u);
  mzComPtrT<mzISystemMarshaller> marshaller(marshallerObject);
  // testFactoryC builds on mzComBaseC without the dispatch base, so it has no call by name for a
  // wrapper to forward to.
  auto* factory = new testFactoryC;
  mzComPtrC plain(factory->getIUnknown());
  mzComPtrC wrapped;
  EXPECT_EQ(marshaller->wrap(plain.iface(), wrapped), 1u);
  EXPECT_FALSE(wrapped.isValid());
}

}  // namespace
