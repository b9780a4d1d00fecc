// The CAD link's COM message filter and the COM initialisation of calling threads.

#include "QuilCadWin/messageFilter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "QuilCadWin/comInitializer.h"
#include "win32/oleauto.h"

namespace {

using namespace QuilCadWin;

// A filter installed before the CAD link's; counts its references.
class earlierFilterC final : public IMessageFilter {
 public:
  // Refuses every interface, so the tests that install this filter rely on the pointer handed to
  // CoRegisterMessageFilter itself.
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++count; }
  // Only counts and never deletes, because the filter lives on the test's stack.
  ULONG Release() override { return --count; }
  DWORD HandleInComingCall(DWORD, HTASK, DWORD, INTERFACEINFO*) override { return SERVERCALL_ISHANDLED; }
  // A delay that IMessageFilterImpl never gives in these tests (it answers 5000 or -1), so the
  // number alone tells which filter was asked.
  DWORD RetryRejectedCall(HTASK, DWORD, DWORD) override { return 1234; }
  DWORD MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
  // Starts with the test's own reference; being registered with the thread raises it to 2.
  ULONG count = 1;
};

// Each test runs on a thread of its own, so its COM state starts fresh.
template <class Body>
void onFreshThread(Body body) {
  // Waiting here keeps everything the body refers to alive until it has finished, and lets its
  // checks count towards the running test.
  std::thread(body).join();
}

TEST(IMessageFilterImpl, RetriesLaterCallsEveryFiveSecondsAndCancelsRejectedOnes) {
  onFreshThread([] {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    {
      // The constructor registers the filter with the thread and the destructor takes it out
      // again. The inner block makes that happen before CoUninitialize.
      IMessageFilterImpl filter;
      EXPECT_EQ(filter.RetryRejectedCall(nullptr, 0, SERVERCALL_RETRYLATER), 5000u);
      // The second argument is the time waited so far in milliseconds. After ten minutes the
      // answer is still 5000, so a busy server is retried for as long as it answers "later".
      EXPECT_EQ(filter.RetryRejectedCall(nullptr, 600000, SERVERCALL_RETRYLATER), 5000u) << "without limit";
      // The value -1 tells COM to give up, and the caller's call then fails.
      EXPECT_EQ(filter.RetryRejectedCall(nullptr, 0, SERVERCALL_REJECTED), static_cast<DWORD>(-1));
      EXPECT_EQ(filter.HandleInComingCall(0, nullptr, 0, nullptr), SERVERCALL_ISHANDLED);
      EXPECT_EQ(filter.MessagePending(nullptr, 0, 0), PENDINGMSG_WAITNOPROCESS);
      // The thread's call path asks the installed filter.
      EXPECT_EQ(QuilComRetryRejectedCall(10, SERVERCALL_RETRYLATER), 5000u);
      void* object = nullptr;
      EXPECT_EQ(filter.QueryInterface(IID_IMessageFilter, &object), S_OK);
      EXPECT_EQ(object, static_cast<IMessageFilter*>(&filter));
      EXPECT_EQ(filter.QueryInterface(IID_IUnknown, &object), S_OK);
      EXPECT_EQ(filter.QueryInterface(IID_IDispatch, &object), E_NOINTERFACE);
      EXPECT_EQ(object, nullptr);
      // count 1, the thread's registration and the two queries
      EXPECT_EQ(filter.Release(), 3u);
      EXPECT_EQ(filter.Release(), 2u);
    }
    EXPECT_EQ(QuilComRetryRejectedCall(10, SERVERCALL_RETRYLATER), static_cast<DWORD>(-1))
        << "no filter again: a rejected call is cancelled";
    CoUninitialize();
  });
}

// Each filter remembers the one it replaced, so they have to be destroyed in reverse order of
// creation, which the nested blocks guarantee.
TEST(IMessageFilterImpl, DestroyingItInstallsThePreviousFilterAgain) {
  onFreshThread([] {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    earlierFilterC earlier;
    ASSERT_EQ(CoRegisterMessageFilter(&earlier, nullptr), S_OK);
    EXPECT_EQ(earlier.count, 2u);
    {
      IMessageFilterImpl outer;
      EXPECT_EQ(QuilComRetryRejectedCall(0, SERVERCALL_RETRYLATER), 5000u);
      {
        IMessageFilterImpl inner;
        EXPECT_EQ(QuilComRetryRejectedCall(0, SERVERCALL_RETRYLATER), 5000u);
      }
      // The earlier filter would answer 1234 to this as well, so -1 rules out that destroying the
      // inner filter skipped past the outer one.
      EXPECT_EQ(QuilComRetryRejectedCall(0, SERVERCALL_REJECTED), static_cast<DWORD>(-1)) << "outer again";
    }
    EXPECT_EQ(QuilComRetryRejectedCall(0, SERVERCALL_RETRYLATER), 1234u) << "the earlier filter again";
    EXPECT_EQ(earlier.count, 2u) << "held once, by the thread";
    // The registration has to end before the stack variable does, and before COM is uninitialised.
    ASSERT_EQ(CoRegisterMessageFilter(nullptr, nullptr), S_OK);
    EXPECT_EQ(earlier.count, 1u);
    CoUninitialize();
  });
}

TEST(comInitializerC, PairsItsInitialisationAndLeavesAFailedOneAlone) {
  onFreshThread([] {
    {
      comInitializerC first;
      EXPECT_EQ(first.result(), S_OK);
      {
        comInitializerC second;
        // S_FALSE means that COM was already initialised on the thread. It still counts as a
        // success and needs its own CoUninitialize, hence the count of 2.
        EXPECT_EQ(second.result(), S_FALSE);
        EXPECT_EQ(QuilComInitCount(), 2);
      }
      EXPECT_EQ(QuilComInitCount(), 1);
    }
    EXPECT_EQ(QuilComInitCount(), 0);
    // Puts the thread into the multithreaded apartment, so that the object's request for another
    // apartment kind fails. Uninitialising after that failure would take away this call's count
    // and leave 0.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
      comInitializerC other;
      EXPECT_EQ(other.result(), RPC_E_CHANGED_MODE);
    }
    EXPECT_EQ(QuilComInitCount(), 1) << "a failed initialisation is not undone";
    CoUninitialize();
  });
}

TEST(ensureThreadComInitialized, InitialisesEachThreadOnce) {
  std::vector<std::thread> threads;
  // The -1 marks a thread that never reported. The vector keeps its size while the threads run,
  // and each writes only its own element, so no lock is needed.
  std::vector<LONG> counts(8, -1);
  for (size_t k = 0; k < counts.size(); ++k) {
    // The index is captured by value because the loop changes k while earlier threads are still
    // running.
    threads.emplace_back([&counts, k] {
      EXPECT_TRUE(ensureThreadComInitialized());
      EXPECT_TRUE(ensureThreadComInitialized());
      counts[k] = QuilComInitCount();
      IUnknown* object = nullptr;
      // The id serves only as a class under which nothing is registered. MK_E_UNAVAILABLE says
      // just that, where a thread without COM would get an initialisation error.
      EXPECT_EQ(GetActiveObject(IID_IDispatch, nullptr, &object), MK_E_UNAVAILABLE) << "COM is usable";
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counts, std::vector<LONG>(8, 1)) << "one CoInitialize per thread";
}

// The registry does not notice by itself that a thread ended. Stale entries are swept when another
// thread registers, so entries() can include finished threads until then.
TEST(threadComRegistryC, EntriesOfEndedThreadsGoAtTheNextRegistration) {
  threadComRegistryC registry;
  LONG count = 0;
  std::thread([&] {
    registry.ensureCurrentThread();
    count = QuilComInitCount();
  }).join();
  EXPECT_EQ(count, 1);
  EXPECT_EQ(registry.entries(), 1u) << "kept until the next thread registers";
  std::thread([&] {
    registry.ensureCurrentThread();
    EXPECT_EQ(registry.entries(), 1u) << "the ended thread's entry is gone";
    // A repeated call on a registered thread must not initialise COM again, so the count read next
    // is still 1.
    registry.ensureCurrentThread();
    count = QuilComInitCount();
  }).join();
  EXPECT_EQ(count, 1);
}

}  // namespace
