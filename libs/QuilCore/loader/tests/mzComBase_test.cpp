/*
 * Checks how reference-counted components live and die: a new object starts with a count of zero,
 * smart pointers or direct addRef calls raise it, and the release that brings it back to zero
 * deletes the object. The test components raise liveObjects when built and lower it when
 * destroyed, so a test reads that global to learn whether a deletion happened. The counter is
 * shared, so a test that left an object behind would upset the expectations of those after it.
 * Aggregation, where an outer object does the counting, and interface queries are checked with the
 * same components.
 */
#include "QuilCore/loader/mzComBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "QuilCadSystem/dynobjmgr.h"
#include "QuilCadSystem/memman.h"
#include "QuilCore/loader/defMZCOMWrapperNewT.h"
#include "QuilCore/loader/mzComDispatchBase.h"

namespace {

class mzITestPart : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzITestPart"};
    return id;
  }
  virtual int value() = 0;

 protected:
  // Protected and not virtual, so a holder of an mzITestPart pointer cannot delete through it and
  // has to call release().
  ~mzITestPart() = default;
};

std::atomic<int> liveObjects{0};

// A component answering mzITestPart besides mzIUnknown; records the count its hook saw.
class TestObject : public mzComBaseC, public mzITestPart {
 public:
  TestObject() { ++liveObjects; }
  ~TestObject() override { --liveObjects; }
  // The own part is tried first and the base handles the rest. On a miss answerInterface has
  // already emptied out, so the result is empty although the base leaves out alone.
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (answerInterface<mzITestPart>(iid, this, out)) return 0;
    return mzComBaseC::queryInterface(iid, out);
  }
  // Both bases bring their own mzIUnknown. These overrides serve both, so a call through either
  // pointer reaches the single count in mzComBaseC.
  unsigned addRef() override { return mzComBaseC::addRef(); }
  unsigned release() override { return mzComBaseC::release(); }
  int value() override { return 42; }
  void onBeforeDelete() override {
    if (countInHook) *countInHook = refCount();
    if (hookCalls) ++*hookCalls;
    // A reference taken and given back during deletion must not delete a second time.
    addRef();
    release();
  }
  int* countInHook = nullptr;  // where the hook writes the count it saw
  int* hookCalls = nullptr;
  static inline int lastCountInHook = -1;
  // With two mzIUnknown bases a direct conversion would be ambiguous. Going through mzComBaseC
  // picks one fixed address, the one the identity checks compare with.
  mzIUnknown* unknown() { return static_cast<mzComBaseC*>(this); }
};

// An outer object that counts and never deletes itself.
class OuterObject : public mzIUnknown {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    ++queries;
    if (iid == mzIUnknown::iid()) {
      // attach takes a reference, so count rises by one here.
      out.attach(this);
      return 0;
    }
    // Differs from the base's own refusal, 1, so a test can tell who answered.
    return 7;
  }
  unsigned addRef() override { return ++count; }
  // Reaching zero has no further effect, which lets a test keep this object on the stack.
  unsigned release() override { return --count; }
  std::atomic<int> count{0};
  int queries = 0;
};

class TestDispatch : public mzComDispatchBaseC {
 public:
  TestDispatch() { ++liveObjects; }
  ~TestDispatch() override { --liveObjects; }
  unsigned invokeByName(const mzComStringC&, unsigned, const mzComVariantArrayC&, mzComVariantC&,
                        mzComPtrT<mzIException>&) override {
    return 0;
  }
};

class SmallObject : public defMZCOMWrapperNewT<SmallObject, mzITestPart> {
 public:
  SmallObject() { ++liveObjects; }
  ~SmallObject() override { --liveObjects; }
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    // Emptied before the comparison, so a refused query leaves no old pointer in out.
    out.detach();
    if (iid == mzIUnknown::iid() || iid == mzITestPart::iid()) {
      out.attach(this);
      return 0;
    }
    return 1;
  }
  int value() override { return 7; }
};

}  // namespace

// The count goes 0, 1 with held, 2 with part and 3 with unknown; leaving the block takes it back
// down and the last release runs the hook. The two result variables are declared outside the block
// because the hook writes to them during deletion.
TEST(mzComBaseC, LastReleaseDeletesOnceWithTheHookSeeingCountOne) {
  int hookCalls = 0;
  int countSeen = -1;
  auto* object = new TestObject;
  object->hookCalls = &hookCalls;
  object->countInHook = &countSeen;
  EXPECT_EQ(object->refCount(), 0);
  EXPECT_EQ(liveObjects, 1);
  {
    mzComPtrC held(object->unknown());
    EXPECT_EQ(object->refCount(), 1);
    mzComPtrT<mzITestPart> part(held);
    ASSERT_TRUE(part.isValid());
    EXPECT_EQ(part->value(), 42);
    EXPECT_EQ(object->refCount(), 2);
    mzComPtrC unknown;
    ASSERT_EQ(part->queryInterface(mzIUnknown::iid(), unknown), 0u);
    EXPECT_EQ(unknown.iface(), object->unknown()) << "identity through any part";
  }
  EXPECT_EQ(liveObjects, 0);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(countSeen, 1);
}

TEST(mzComBaseC, NewAndDeleteGoThroughTheTrackedAllocator) {
  ASSERT_FALSE(useCrtMalloc()) << "the tests run with the tracked memory manager";
  mzMemTrackC& tracker = mzMemTrackC::module();
  auto* object = new TestObject;
  // The object's storage is a live block of this module's tracker, not a block of the run-time
  // library's heap.
  const void* storage = static_cast<mzComBaseC*>(object);
  EXPECT_NE(tracker.liveHeaderOf(storage), nullptr);
  auto* small = new SmallObject;
  EXPECT_NE(tracker.liveHeaderOf(static_cast<const void*>(small)), nullptr);
  // Read while both objects are alive. Each addRef and release pair below takes a count from 0 to
  // 1 and back, which deletes the object.
  const size_t live = tracker.liveCount();
  object->addRef();
  object->release();
  small->addRef();
  small->release();
  EXPECT_EQ(tracker.liveCount(), live - 2) << "the last release gives both blocks back to the tracker";
  EXPECT_EQ(liveObjects, 0);
}

TEST(mzComBaseC, HookSeesCountOne) {
  struct Probe : TestObject {
    // The result goes to a static member because the probe no longer exists when the test reads
    // it.
    void onBeforeDelete() override { lastCountInHook = refCount(); }
  };
  auto* probe = new Probe;
  EXPECT_EQ(probe->addRef(), 1u);
  EXPECT_EQ(probe->release(), 0u);
  EXPECT_EQ(TestObject::lastCountInHook, 1);
  EXPECT_EQ(liveObjects, 0);
}

TEST(mzComBaseC, InternalReleaseKeepAliveLeavesTheObjectAtZero) {
  auto* object = new TestObject;
  EXPECT_EQ(object->InternalAddRef(), 1u);
  // With true the count drops from 1 to 0 without a deletion. The object stays usable, and the
  // ordinary addRef and release pair below then deletes it.
  EXPECT_EQ(object->InternalRelease(true), 0u);
  EXPECT_EQ(liveObjects, 1);
  EXPECT_EQ(object->refCount(), 0);
  object->addRef();
  EXPECT_EQ(object->release(), 0u);
  EXPECT_EQ(liveObjects, 0);
}

TEST(mzComBaseC, UnsupportedInterfaceAnswersOne) {
  auto* object = new TestObject;
  // Keeps the object alive when the second query empties out.
  mzComPtrC held(object->unknown());
  const mzIIDS other("mzIOther");
  // The base leaves out untouched, a derived class empties it first.
  mzComPtrC out(held);
  EXPECT_EQ(object->mzComBaseC::queryInterface(other, out), 1u);
  EXPECT_TRUE(out.isValid());
  EXPECT_EQ(held->queryInterface(other, out), 1u);
  EXPECT_FALSE(out.isValid());
}

TEST(mzComBaseC, AggregatedObjectAnswersTheOuterAndNeverDeletesItself) {
  OuterObject outer;
  auto* inner = new TestObject;
  // Setting the outer object takes no reference on it: its count is 1, not 2, after the first
  // addRef below.
  ASSERT_TRUE(inner->setOuter(&outer));
  EXPECT_FALSE(inner->setOuter(&outer)) << "the outer object is set once";
  EXPECT_TRUE(inner->hasOuter());
  EXPECT_EQ(inner->getIUnknown(), &outer);

  EXPECT_EQ(inner->addRef(), 1u);
  EXPECT_EQ(outer.count, 1);
  EXPECT_EQ(inner->refCount(), 0) << "its own count is not consulted";
  EXPECT_EQ(inner->release(), 0u);
  EXPECT_EQ(outer.count, 0);
  EXPECT_EQ(liveObjects, 1) << "the outer object owns the lifetime";

  mzComPtrC out;
  EXPECT_EQ(inner->queryInterface(mzIUnknown::iid(), out), 0u);
  EXPECT_EQ(out.iface(), &outer);
  EXPECT_EQ(outer.count, 1);
  out.detach();
  EXPECT_EQ(inner->mzComBaseC::queryInterface(mzIIDS("mzIElse"), out), 7u) << "the outer object's answer";
  // One query, not two: the request for mzIUnknown above was answered with the outer pointer
  // without calling the outer object's queryInterface.
  EXPECT_EQ(outer.queries, 1);

  mzComPtrT<mzITestPart> part;
  ASSERT_EQ(inner->queryInterface(mzITestPart::iid(), part), 0u) << "own parts are still answered";
  EXPECT_EQ(outer.count, 1) << "counted on the outer object";
  part.detach();
  EXPECT_EQ(outer.count, 0);
  delete inner;  // as its outer object would
  EXPECT_EQ(liveObjects, 0);
}

TEST(mzComBaseC, TwoThreadsReleasingTheLastReferencesDeleteOnce) {
  for (int round = 0; round < 200; ++round) {
    int hookCalls = 0;
    auto* object = new TestObject;
    object->hookCalls = &hookCalls;
    object->addRef();
    object->addRef();
    std::atomic<int> ready{0};
    auto releaser = [&] {
      ++ready;
      // Spins until both threads have arrived, so that the two releases overlap closely. The
      // object holds exactly two references, one for each thread to give back.
      while (ready < 2) {
      }
      object->release();
    };
    std::thread a(releaser), b(releaser);
    a.join();
    b.join();
    ASSERT_EQ(hookCalls, 1);
    ASSERT_EQ(liveObjects, 0);
  }
}

TEST(mzComDispatchBaseC, DispatchPartSharesTheSingleCount) {
  auto* object = new TestDispatch;
  mzComPtrC held(static_cast<mzComBaseC*>(object));
  mzComPtrT<mzIDispatch> dispatch(held);
  ASSERT_TRUE(dispatch.isValid());
  EXPECT_EQ(dispatch.iface(), object->dispatchPart());
  EXPECT_EQ(object->refCount(), 2);
  // The count moves 2, 3, 2 through the dispatch pointer, the same count that the object itself
  // reports.
  EXPECT_EQ(dispatch->addRef(), 3u);
  EXPECT_EQ(dispatch->release(), 2u);

  mzComPtrC unknown;
  ASSERT_EQ(dispatch->queryInterface(mzIUnknown::iid(), unknown), 0u);
  EXPECT_EQ(unknown, held);
  mzComPtrC none(held);
  EXPECT_EQ(dispatch->queryInterface(mzIIDS("mzIException"), none), 1u);
  EXPECT_FALSE(none.isValid());
  // The refused query emptied none, so three holders remain and the detach of held is the one that
  // deletes.
  dispatch.detach();
  unknown.detach();
  held.detach();
  EXPECT_EQ(liveObjects, 0);
}

TEST(defMZCOMWrapperNewT, OneCountAndDeletionAtZero) {
  auto* object = new SmallObject;
  EXPECT_EQ(object->refCount(), 0);
  mzComPtrT<mzITestPart> part(object);
  EXPECT_EQ(part->value(), 7);
  EXPECT_EQ(object->refCount(), 1);
  mzComPtrC unknown;
  ASSERT_EQ(part->queryInterface(mzIUnknown::iid(), unknown), 0u);
  EXPECT_EQ(object->refCount(), 2);
  unknown.detach();
  // detach answers the count that is left, so 0 means the object is gone and the raw pointer must
  // not be used again.
  EXPECT_EQ(part.detach(), 0u);
  EXPECT_EQ(liveObjects, 0);
}
