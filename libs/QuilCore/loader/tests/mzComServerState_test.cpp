/*
 * Checks a linked list of listeners that one broadcast starts from the highest priority down and
 * another stops in reverse. Most tests give recording listeners a list of their own and compare
 * the log with the expected order, while listeners are made, destroyed, assigned or throw in the
 * middle of a walk. The list's state goes from 0 to 2 and back, and a repeated broadcast in the
 * same state calls nobody. Listeners link themselves on construction and unlink on destruction, so
 * the list and the log must outlive them. The last test drives the list of a loaded module, by its
 * entry points and by address.
 */
#include "QuilCore/loader/mzComServerState.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A listener on a list of the test's own; records its calls as "<name>+" (init) and "<name>-"
// (done) and runs an optional action inside each call.
class Recorder : public mzComServerStateEventC {
 public:
  Recorder(mzComServerStateListS& list, std::vector<std::string>& log, std::string name, int32_t priority)
      : mzComServerStateEventC(priority, &list), log_(log), name_(std::move(name)) {
    // On a running list this calls serverInit at once. It has to stand in the constructor of the
    // class that overrides serverInit, after log_ and name_ are set: from the base constructor the
    // virtual call would not reach this class.
    init();
  }
  int serverInit() override {
    // The entry is written before the action runs, so a call shows in the log even if its action
    // throws.
    log_.push_back(name_ + "+");
    if (onInit) onInit();
    return 0;
  }
  int serverDone() override {
    log_.push_back(name_ + "-");
    if (onDone) onDone();
    return 0;
  }
  std::function<void()> onInit, onDone;

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

using Log = std::vector<std::string>;

// The fixture's members are destroyed after the locals of a test body, so list and log outlive the
// recorders that refer to them.
class ServerStateTest : public ::testing::Test {
 protected:
  mzComServerStateListS list;
  Log log;
};

}  // namespace

TEST_F(ServerStateTest, InitRunsHigherPrioritiesFirstKeepingConstructionOrderAndDoneReverses) {
  Recorder a(list, log, "a0", 0), b(list, log, "b100", 100), c(list, log, "c100", 100),
      d(list, log, "d-1000", -1000);
  EXPECT_TRUE(log.empty()) << "nothing before the broadcast";
  serverInitBroadcast(&list);
  EXPECT_EQ(log, (Log{"b100+", "c100+", "a0+", "d-1000+"}));
  EXPECT_EQ(list.state, 2);
  // The broadcast sorts the links themselves and not just the order of calls: a0 was made first,
  // but b100 now heads the list.
  EXPECT_EQ(list.first, &b);
  EXPECT_EQ(list.last, &d);

  log.clear();
  serverInitBroadcast(&list);
  EXPECT_TRUE(log.empty()) << "a running list is not initialised twice";

  serverDoneBroadcast(&list);
  EXPECT_EQ(log, (Log{"d-1000-", "a0-", "c100-", "b100-"}));
  EXPECT_EQ(list.state, 0);
  EXPECT_EQ(list.initCursor, nullptr);
  EXPECT_EQ(list.doneCursor, nullptr);

  log.clear();
  serverDoneBroadcast(&list);
  EXPECT_TRUE(log.empty()) << "a stopped list is not stopped twice";
}

TEST_F(ServerStateTest, ListenerDestroyedByThePreviousOnesCallIsSkipped) {
  Recorder first(list, log, "first", 10);
  auto victim = std::make_unique<Recorder>(list, log, "victim", 5);
  Recorder after(list, log, "after", 1);
  // victim is next in line when this call destroys it. A walk that had fetched its next listener
  // before the call would go on into a dead object.
  first.onInit = [&] { victim.reset(); };
  serverInitBroadcast(&list);
  EXPECT_EQ(log, (Log{"first+", "after+"}));

  // The same in server done, walking backwards.
  log.clear();
  victim = std::make_unique<Recorder>(list, log, "victim", 5);
  EXPECT_EQ(log, (Log{"victim+"})) << "made while running: initialised at once";
  log.clear();
  // server done sorts again, so the new victim with priority 5 stands between first (10) and after
  // (1). It is therefore the next one backwards when after destroys it.
  after.onDone = [&] { victim.reset(); };
  serverDoneBroadcast(&list);
  EXPECT_EQ(log, (Log{"after-", "first-"}));
}

TEST_F(ServerStateTest, ListenersMadeDuringInitAreCalledInTheSameBroadcastEvenBehindTheLast) {
  std::vector<std::unique_ptr<Recorder>> made;
  Recorder high(list, log, "high", 10);
  Recorder low(list, log, "low", 0);
  high.onInit = [&] { made.push_back(std::make_unique<Recorder>(list, log, "fromHigh", 50)); };
  low.onInit = [&] {
    // The last of the walk: its next link was empty before the call.
    made.push_back(std::make_unique<Recorder>(list, log, "fromLow", 60));
  };
  serverInitBroadcast(&list);
  // Appended ones come after all sorted ones, whatever their priority.
  EXPECT_EQ(log, (Log{"high+", "low+", "fromHigh+", "fromLow+"}));
  EXPECT_EQ(list.state, 2);

  // A chain: each late listener makes one more, down to the end.
  log.clear();
  serverDoneBroadcast(&list);
  EXPECT_EQ(log, (Log{"low-", "high-", "fromHigh-", "fromLow-"}))
      << "sorted again (60, 50, 10, 0), reverse order";
  log.clear();
  // Destroys the listeners of the first part, which unlinks them. With high's action cleared too,
  // only the chain adds listeners in the next broadcast.
  made.clear();
  high.onInit = nullptr;
  int remaining = 3;
  std::function<void()> makeNext = [&] {
    // The count drops on each call, and the name uses the new value: 3 gives chain2, then chain1
    // and chain0, and the fourth call finds 0 and ends the chain.
    if (remaining-- <= 0) return;
    made.push_back(std::make_unique<Recorder>(list, log, "chain" + std::to_string(remaining), 0));
    // Setting the action after construction is in time, because a listener made during the walk is
    // called when the walk reaches it and not in its constructor.
    made.back()->onInit = makeNext;
  };
  low.onInit = makeNext;
  serverInitBroadcast(&list);
  EXPECT_EQ(log, (Log{"high+", "low+", "chain2+", "chain1+", "chain0+"}));
}

TEST_F(ServerStateTest, ListenersMadeAfterInitStartAtOnceAndThoseMadeDuringDoneDoNot) {
  serverInitBroadcast(&list);
  Recorder late(list, log, "late", 0);
  EXPECT_EQ(log, (Log{"late+"}));

  log.clear();
  std::unique_ptr<Recorder> duringDone;
  // This one is made while the list is stopping, so it gets neither call in this broadcast and
  // waits for the next server init.
  late.onDone = [&] { duringDone = std::make_unique<Recorder>(list, log, "duringDone", 0); };
  serverDoneBroadcast(&list);
  EXPECT_EQ(log, (Log{"late-"}));

  log.clear();
  serverInitBroadcast(&list);
  // Both have priority 0, so late comes first because it was linked first.
  EXPECT_EQ(log, (Log{"late+", "duringDone+"}));
}

TEST_F(ServerStateTest, AssignmentRelinksAtTheEndWithTheOtherPriority) {
  Recorder a(list, log, "a", 5), b(list, log, "b", 5), c(list, log, "c", 1);
  // The cast picks the base assignment, since the reference member leaves Recorder without one of
  // its own. Only the priority and the place in the list change; the name stays "a", as the log
  // shows.
  static_cast<mzComServerStateEventC&>(a) = c;  // priority 1, now behind c
  EXPECT_EQ(a.priority(), 1);
  EXPECT_EQ(list.first, &b);
  EXPECT_EQ(list.last, &a);
  serverInitBroadcast(&list);
  EXPECT_EQ(log, (Log{"b+", "c+", "a+"}));

  // A copy is a new member of the list.
  log.clear();
  {
    // The implicit copy constructor skips the constructor body with its init() call; the base part
    // alone links the copy.
    Recorder copy(b);
    EXPECT_EQ(list.last, &copy);
  }
  EXPECT_EQ(list.last, &a) << "unlinked again";
}

TEST_F(ServerStateTest, ListenersComingAndGoingOnOtherThreadsDuringBroadcasts) {
  std::atomic<int> calls{0};
  // Has no init() call in its constructor, so it is called by broadcasts only. That is enough
  // here, as all of them are made before the first one.
  struct Counting : mzComServerStateEventC {
    Counting(mzComServerStateListS& list, std::atomic<int>& calls, int32_t priority)
        : mzComServerStateEventC(priority, &list), calls(calls) {}
    int serverInit() override { return ++calls; }
    int serverDone() override { return ++calls; }
    std::atomic<int>& calls;
  };
  std::vector<std::unique_ptr<Counting>> stable;
  for (int i = 0; i < 8; ++i) stable.push_back(std::make_unique<Counting>(list, calls, i % 3));
  std::atomic<bool> stop{false};
  std::vector<std::thread> churn;
  for (int t = 0; t < 4; ++t) {
    churn.emplace_back([&, t] {
      while (!stop) {
        // Plain listeners: their whole object lives until the base destructor has unlinked.
        mzComServerStateEventC transient(t, &list);
        // Copying links one more listener and assigning relinks it, so all three ways of changing
        // the list run against the broadcasts.
        mzComServerStateEventC second(transient);
        second = transient;
      }
    });
  }
  for (int round = 0; round < 200; ++round) {
    serverInitBroadcast(&list);
    serverDoneBroadcast(&list);
  }
  stop = true;
  for (auto& t : churn) t.join();
  // Eight lasting listeners get two calls in each of 200 rounds, 3200 in all. The transient ones
  // are plain base objects and do not add to the count.
  EXPECT_GE(calls, 200 * 2 * 8);
  EXPECT_EQ(list.state, 0);
  // The priorities i % 3 run from 0 to 2. The check has to follow the join, since a transient
  // listener of thread 3 would sort ahead of them with its 3.
  EXPECT_EQ(list.first->priority(), 2) << "sorted by the last broadcast";
  EXPECT_EQ(list.last->priority(), 0);
  EXPECT_EQ(list.initCursor, nullptr);
  EXPECT_EQ(list.doneCursor, nullptr);
  stable.clear();
  // An empty list after the lasting listeners are gone shows that no transient one stayed linked.
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
}

// A listener that throws does not stop the broadcast, and its "being called" mark is cleared:
// another thread can destroy it, and later broadcasts run.
TEST_F(ServerStateTest, AThrowingListenerIsPassedOverAndCanBeDestroyedOnAnotherThread) {
  struct throwCaseS {
    const char* what;
    bool inInit;
    // Both cases expect the same log, because a call is recorded before it throws and a listener
    // whose init threw still gets its done.
    Log firstRound;
  } cases[] = {
      {"init throws", true, {"high+", "thrower+", "low+", "low-", "thrower-", "high-"}},
      {"done throws", false, {"high+", "thrower+", "low+", "low-", "thrower-", "high-"}},
  };
  for (const throwCaseS& c : cases) {
    log.clear();
    Recorder high(list, log, "high", 10);
    auto thrower = std::make_unique<Recorder>(list, log, "thrower", 5);
    Recorder low(list, log, "low", 1);
    (c.inInit ? thrower->onInit : thrower->onDone) = [] { throw std::runtime_error("listener failed"); };
    serverInitBroadcast(&list);
    EXPECT_EQ(list.state, 2) << c.what;
    EXPECT_EQ(list.calling, nullptr) << c.what;
    serverDoneBroadcast(&list);
    EXPECT_EQ(log, c.firstRound) << c.what;
    EXPECT_EQ(list.calling, nullptr) << c.what;
    std::thread([&] { thrower.reset(); }).join();  // used to wait for ever
    log.clear();
    serverInitBroadcast(&list);
    // Stops the list again, so the next case starts from state 0 with the same list.
    serverDoneBroadcast(&list);
    EXPECT_EQ(log, (Log{"high+", "low+", "low-", "high-"})) << c.what;
  }
}

// A registration object made while its list runs gets its server init in its constructor; an
// exception from that call stops there: the object is made, stays linked and gets its server done.
TEST_F(ServerStateTest, AnExceptionFromTheServerInitOfAConstructorStopsInTheConstructor) {
  class throwingRegistrationC : public mzComServerStateEventC {
   public:
    throwingRegistrationC(mzComServerStateListS& list, Log& log)
        : mzComServerStateEventC(3, &list), log_(log) {
      // The list is already running, so serverInit throws inside this call. If the exception left
      // the constructor, no object would be made and the listener would be unlinked again.
      init();
    }
    int serverInit() override {
      log_.push_back("thrower+");
      throw std::runtime_error("registration failed");
    }
    int serverDone() override {
      log_.push_back("thrower-");
      return 0;
    }

   private:
    Log& log_;
  };
  Recorder first(list, log, "first", 5);
  serverInitBroadcast(&list);
  std::unique_ptr<throwingRegistrationC> made;
  EXPECT_NO_THROW(made = std::make_unique<throwingRegistrationC>(list, log));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(list.last, made.get());
  serverDoneBroadcast(&list);
  // The thrower's priority of 3 is below the 5 of first, so it is stopped first.
  EXPECT_EQ(log, (Log{"first+", "thrower+", "thrower-", "first-"}));
}

TEST(mzComServerStateListS, SampleModuleBroadcastsInPriorityOrderThroughItsListAndItsEntryPoints) {
  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/listeners/listener_sample_module.so";
  // RTLD_LOCAL keeps the module's symbols out of the lookup for other modules; they are reached
  // through dlsym below.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto listOf = reinterpret_cast<mzComServerStateListS* (*)()>(dlsym(module, "sampleServerStateList"));
  auto init = reinterpret_cast<void (*)()>(dlsym(module, "sampleServerInit"));
  auto done = reinterpret_cast<void (*)()>(dlsym(module, "sampleServerDone"));
  auto recordOf = reinterpret_cast<const char* (*)()>(dlsym(module, "sampleRecord"));
  auto clear = reinterpret_cast<void (*)()>(dlsym(module, "sampleClearRecord"));
  ASSERT_TRUE(listOf && init && done && recordOf && clear);

  mzComServerStateListS* list = listOf();
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list, mzComModuleServerStateList()) << "each module has its own list";
  EXPECT_EQ(list->state, 0);
  EXPECT_STREQ(recordOf(), "") << "listeners wait for the broadcast";

  // The module's own entry points.
  init();
  // The second call finds the list running and adds nothing, so each listener appears once in the
  // record.
  init();
  EXPECT_STREQ(recordOf(), "init 100\ninit 100\ninit 0\ninit -1000\n");
  EXPECT_EQ(list->state, 2);
  clear();
  done();
  done();
  EXPECT_STREQ(recordOf(), "done -1000\ndone 0\ndone 100\ndone 100\n");

  // The engine's way: the list handed over by address, broadcast by another copy of the code.
  clear();
  serverInitBroadcast(list);
  serverDoneBroadcast(list);
  EXPECT_STREQ(recordOf(),
               "init 100\ninit 100\ninit 0\ninit -1000\ndone -1000\ndone 0\ndone 100\ndone 100\n");
  // Comes last, because the list, the listeners and the functions found by dlsym belong to the
  // module and must not be used after it is closed.
  dlclose(module);
}
