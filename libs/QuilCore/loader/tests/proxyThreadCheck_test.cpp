// The thread check of calls by name on objects of this library: which calls from a foreign
// thread run where they arrive.
#include <gtest/gtest.h>

#include <thread>

#include "QuilCore/loader/proxyobj/proxyDeclare.h"
#include "win32/winbase.h"

namespace {

class whereC : public proxyObjectC {
 public:
  int32_t runningOn() const { return static_cast<int32_t>(GetCurrentThreadId()); }
  static const proxyMemberDescListS descriptor;
  const proxyMemberDescListS* getProxyTypeInfo() const override { return &descriptor; }
};

constexpr auto whereMembers = proxyMemberTable<whereC>(proxyGet<&whereC::runningOn>("Thread"));
const proxyMemberDescListS whereC::descriptor = proxyDescribe<whereC, proxyObjectC>("whereC", whereMembers);

// Claims no thread affinity whatever its creator.
class unboundC final : public whereC {
 protected:
  int64_t getStickyThreadId() override { return 0; }
};

// Made safe for any thread in its constructor.
class threadSafeC final : public whereC {
 public:
  threadSafeC() { setThreadSafe(); }
};

// The thread a call by name on another thread ran on (0 when it failed).
int32_t threadOfCallFromOtherThread(proxyObjectC* object, int32_t& caller) {
  mzComPtrC hold;
  hold.attach(object->getControllingObject());
  int32_t ran = 0;
  std::thread([&] {
    caller = static_cast<int32_t>(GetCurrentThreadId());
    mzComVariantC result;
    mzComPtrT<mzIException> exception;
    if (object->invokeByName(mzComStringC("Thread"), proxyKindGet, mzComVariantArrayC(), result, exception) ==
        0)
      ran = result.toInt();
  }).join();
  return ran;
}

TEST(proxyThreadCheck, ObjectsWithoutAffinityRunForeignCallsOnTheCallingThread) {
  int32_t caller = 0;
  EXPECT_EQ(threadOfCallFromOtherThread(new unboundC, caller), caller);
  EXPECT_EQ(threadOfCallFromOtherThread(new threadSafeC, caller), caller);
  EXPECT_NE(caller, static_cast<int32_t>(GetCurrentThreadId()));
}

TEST(proxyThreadCheck, ACallOnTheCreatorThreadRunsThere) {
  mzComPtrC hold;
  auto* object = new whereC;
  hold.attach(object->getControllingObject());
  mzComVariantC result;
  mzComPtrT<mzIException> exception;
  ASSERT_EQ(
      object->invokeByName(mzComStringC("thread"), proxyKindGet, mzComVariantArrayC(), result, exception),
      0u);
  EXPECT_EQ(result.toInt(), static_cast<int32_t>(GetCurrentThreadId()));
}

}  // namespace
