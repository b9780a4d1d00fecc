// Calls posted to a thread: another thread hands a call to the thread that owns an object and
// waits; the owning thread runs it while it pumps processEvents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quilcore {

// The calling thread's id, as the platform's thread ids count.
uint32_t currentThreadId();

// Runs the calls queued for the calling thread: waits up to timeoutMs for the first, then runs
// every call queued at that moment. Answers the number of calls run.
int pumpCalls(uint32_t timeoutMs);

// Runs call on the thread with the given id and waits for it. The call must be taken up within
// startTimeoutMs; once it runs, the wait lasts until it has returned (the call works on the
// caller's data). False, without the call having run, when it was not taken up in time or the
// owning thread ended before taking it up.
bool runOnThread(uint32_t threadId, const std::function<void()>& call, uint32_t startTimeoutMs);

// The number of calls queued for the thread and not taken up yet.
size_t queuedCalls(uint32_t threadId);

// Drops every queued call (they answer as not taken up). For a reset of the engine.
void dropQueuedCalls();

}  // namespace quilcore
