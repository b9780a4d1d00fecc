#include "engineEvents.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace quilcore {

namespace {

enum class callStateE { queued, running, done, dropped };

struct postedCallS {
  const std::function<void()>* call;
  callStateE state = callStateE::queued;
};

struct queuesS {
  std::mutex mutex;
  // Signals both new calls (to pumping threads) and finished or dropped ones (to waiting callers).
  std::condition_variable changed;
  std::map<uint32_t, std::deque<std::shared_ptr<postedCallS>>> byThread;
};

queuesS& queues() {
  static queuesS* q = new queuesS;
  return *q;
}

// How often a waiting caller looks whether the owning thread still exists.
constexpr std::chrono::milliseconds ownerCheckInterval{20};

bool threadExists(uint32_t threadId) {
  return access(("/proc/self/task/" + std::to_string(threadId)).c_str(), F_OK) == 0;
}

}  // namespace

uint32_t currentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

int pumpCalls(uint32_t timeoutMs) {
  queuesS& q = queues();
  const uint32_t self = currentThreadId();
  std::vector<std::shared_ptr<postedCallS>> batch;
  {
    std::unique_lock<std::mutex> lock(q.mutex);
    auto hasWork = [&] {
      auto it = q.byThread.find(self);
      return it != q.byThread.end() && !it->second.empty();
    };
    q.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), hasWork);
    auto it = q.byThread.find(self);
    if (it == q.byThread.end()) return 0;
    for (auto& call : it->second) {
      call->state = callStateE::running;
      batch.push_back(std::move(call));
    }
    q.byThread.erase(it);
  }
  for (auto& call : batch) {
    try {
      (*call->call)();
    } catch (...) {
      // A call that throws has still ended; its caller must not wait for ever.
    }
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      call->state = callStateE::done;
    }
    q.changed.notify_all();
  }
  return static_cast<int>(batch.size());
}

bool runOnThread(uint32_t threadId, const std::function<void()>& call, uint32_t startTimeoutMs) {
  queuesS& q = queues();
  auto posted = std::make_shared<postedCallS>();
  posted->call = &call;
  std::unique_lock<std::mutex> lock(q.mutex);
  q.byThread[threadId].push_back(posted);
  q.changed.notify_all();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startTimeoutMs);
  // Until taken up: bounded by the deadline, and given up early once the owner has ended.
  while (posted->state == callStateE::queued && std::chrono::steady_clock::now() < deadline) {
    const auto slice = std::min(deadline, std::chrono::steady_clock::now() + ownerCheckInterval);
    q.changed.wait_until(lock, slice, [&] { return posted->state != callStateE::queued; });
    if (posted->state == callStateE::queued && !threadExists(threadId)) break;
  }
  if (posted->state == callStateE::queued) {
    auto& queue = q.byThread[threadId];
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      if (*it == posted) {
        queue.erase(it);
        break;
      }
    }
    if (queue.empty()) q.byThread.erase(threadId);
    return false;
  }
  // Taken up: the call uses the caller's data, so wait for its end whatever it takes.
  q.changed.wait(lock,
                 [&] { return posted->state == callStateE::done || posted->state == callStateE::dropped; });
  return posted->state == callStateE::done;
}

size_t queuedCalls(uint32_t threadId) {
  queuesS& q = queues();
  std::lock_guard<std::mutex> lock(q.mutex);
  const auto it = q.byThread.find(threadId);
  return it == q.byThread.end() ? 0 : it->second.size();
}

void dropQueuedCalls() {
  queuesS& q = queues();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    for (auto& [thread, queue] : q.byThread)
      for (auto& call : queue) call->state = callStateE::dropped;
    q.byThread.clear();
  }
  q.changed.notify_all();
}

}  // namespace quilcore
