#include "QuilCore/loader/mzComPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

class mzITestA : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzITestA"};
    return id;
  }
};

class mzITestB : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzITestB"};
    return id;
  }
};

// An interface derived from mzITestA, for the conversion rules.
class mzITestDerived : public mzITestA {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzITestDerived"};
    return id;
  }
};

// Counts its references and never deletes itself, so a test can read the count at any time.
// Answers mzIUnknown and the interfaces listed.
template <class Interface, class... Answered>
class CountedT : public Interface {
 public:
  unsigned queryInterface(const mzIIDS& iid, mzComPtrC& out) override {
    if (iid == mzIUnknown::iid() || ((iid == Answered::iid()) || ...)) {
      out.attach(this);
      return 0;
    }
    return 1;
  }
  unsigned addRef() override { return ++count; }
  unsigned release() override { return --count; }
  std::atomic<int> count{0};
};
using CountedObject = CountedT<mzITestA, mzITestA>;
using CountedDerived = CountedT<mzITestDerived, mzITestA, mzITestDerived>;

// What the compiler accepts without a word from the caller: copy-initialisation and assignment.
template <class To, class From>
concept convertsImplicitly = std::is_convertible_v<const From&, To> && std::is_assignable_v<To&, const From&>;

using basePtr = mzComPtrT<mzITestA>;
using derivedPtr = mzComPtrT<mzITestDerived>;

// Up to a base interface: implicit, and from an untyped pointer only by an explicit query.
static_assert(convertsImplicitly<basePtr, derivedPtr>);
static_assert(convertsImplicitly<mzComPtrC, derivedPtr>);
static_assert(convertsImplicitly<mzITestA*, derivedPtr>);
// Down to a derived interface: refused, however it is written without a query.
static_assert(!convertsImplicitly<derivedPtr, basePtr>);
static_assert(!std::is_assignable_v<derivedPtr&, const basePtr&>);
static_assert(!convertsImplicitly<mzITestDerived*, basePtr>);
static_assert(!convertsImplicitly<derivedPtr, mzComPtrC>);
// The explicit forms ask the object (queryInterface) and are allowed.
static_assert(std::is_constructible_v<derivedPtr, const mzComPtrC&>);
static_assert(std::is_constructible_v<derivedPtr, mzITestA*>);
// Sideways between unrelated interfaces: only by an explicit query.
static_assert(!convertsImplicitly<mzComPtrT<mzITestB>, basePtr>);
static_assert(std::is_constructible_v<mzComPtrT<mzITestB>, mzITestA*>);

}  // namespace

TEST(mzComPtrT, AssigningADerivedPointerToABasePointerMovesOneReference) {
  CountedObject first;
  CountedDerived second;
  {
    basePtr base(static_cast<mzITestA*>(&first));
    const derivedPtr derived(static_cast<mzITestDerived*>(&second));
    base = derived;
    EXPECT_EQ(first.count, 0) << "the old object is released";
    EXPECT_EQ(second.count, 2);
    EXPECT_EQ(base.iface(), static_cast<mzITestA*>(&second));
  }
  EXPECT_EQ(second.count, 0);
}

TEST(mzComPtrC, ConstructionCopyMoveAndDestructionCountOnce) {
  CountedObject object;
  {
    mzComPtrC a(&object);
    EXPECT_EQ(object.count, 1);
    mzComPtrC b(a);
    EXPECT_EQ(object.count, 2);
    mzComPtrC c(std::move(b));
    EXPECT_EQ(object.count, 2) << "a move does not touch the count";
    EXPECT_FALSE(b.isValid());
    EXPECT_TRUE(c == a);
    EXPECT_TRUE(c == &object);
    mzComPtrC d;
    d = std::move(c);
    EXPECT_EQ(object.count, 2);
    EXPECT_FALSE(c.isValid());
    mzComPtrC& alias = d;
    d = std::move(alias);
    EXPECT_EQ(object.count, 2) << "a self-move keeps the reference";
    EXPECT_TRUE(d.isValid());
  }
  EXPECT_EQ(object.count, 0);
}

TEST(mzComPtrC, AssignAttachAndDetachReplaceTheHeldReference) {
  CountedObject first, second;
  mzComPtrC p;
  EXPECT_EQ(p.detach(), 0u) << "detach of an empty pointer";
  EXPECT_FALSE(p.isValid());
  EXPECT_TRUE(p == nullptr);

  p.attach(&first);
  EXPECT_EQ(first.count, 1);
  p.attach(&first);
  EXPECT_EQ(first.count, 1) << "attaching the held pointer changes nothing";
  const mzComPtrC& same = p;
  p = same;
  EXPECT_EQ(first.count, 1);

  mzComPtrC other(&second);
  p = other;
  EXPECT_EQ(first.count, 0);
  EXPECT_EQ(second.count, 2);
  EXPECT_EQ(p.iface(), &second);
  EXPECT_EQ(p.detach(), 1u) << "the result of the release";
  EXPECT_EQ(second.count, 1);
  p.attach(nullptr);
  EXPECT_FALSE(p.isValid());
}

TEST(mzComPtrT, TypedFillingQueriesForTheInterface) {
  CountedObject object;
  mzComPtrC plain(&object);
  {
    mzComPtrT<mzITestA> a(plain);
    EXPECT_TRUE(a.isValid());
    EXPECT_EQ(a.iface(), static_cast<mzITestA*>(&object));
    EXPECT_EQ(object.count, 2);

    mzComPtrT<mzITestB> b(plain);
    EXPECT_FALSE(b.isValid()) << "the object lacks mzITestB";
    mzComPtrT<mzITestB> fromOther(a.iface());
    EXPECT_FALSE(fromOther.isValid());

    mzComPtrT<mzIUnknown> unknown = mzComPtrT<mzIUnknown>(plain);
    EXPECT_EQ(object.count, 3);
    mzComPtrT<mzITestA> assigned;
    assigned = static_cast<mzITestA*>(&object);
    EXPECT_EQ(object.count, 4);

    mzComPtrT<mzITestA> empty{mzComPtrC()};
    EXPECT_FALSE(empty.isValid());
  }
  EXPECT_EQ(object.count, 1);
}

// Eight threads assign, attach, copy and detach one shared pointer. Every reference taken must be
// given back exactly once: afterwards each object's count is the one the test holds.
TEST(mzComPtrC, HammeredFromEightThreadsLosesAndDoublesNoRelease) {
  constexpr int objectCount = 4, threads = 8, rounds = 20000;
  CountedObject objects[objectCount];
  std::vector<mzComPtrC> holders;
  for (auto& o : objects) holders.emplace_back(&o);

  mzComPtrC shared;
  std::atomic<bool> go{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::minstd_rand random(static_cast<unsigned>(t + 1));
      while (!go) std::this_thread::yield();
      for (int i = 0; i < rounds; ++i) {
        const int which = static_cast<int>(random() % objectCount);
        switch (random() % 4) {
          case 0:
            shared.attach(&objects[which]);
            break;
          case 1:
            shared = holders[which];
            break;
          case 2:
            shared.detach();
            break;
          default: {
            mzComPtrC local(holders[which]);
            shared = std::move(local);
            break;
          }
        }
      }
    });
  }
  go = true;
  for (auto& w : workers) w.join();
  shared.detach();
  for (int i = 0; i < objectCount; ++i) EXPECT_EQ(objects[i].count, 1) << "object " << i;
}
