// Waiting for a process that is not the test's child to end: a process descriptor becomes readable
// when its process ends, the state the stand-ins' own liveness checks read, so a test waits on that
// state with a bound instead of polling on time.
#pragma once

#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace cadtest {

// Whether the process is gone (or ended and waits to be reaped) within the seconds (0: whether it
// has ended).
inline bool goneWithin(pid_t pid, int seconds) {
  const int descriptor = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (descriptor < 0) return errno == ESRCH;
  pollfd ended{descriptor, POLLIN, 0};
  int answer = 0;
  do answer = poll(&ended, 1, seconds * 1000);
  while (answer < 0 && errno == EINTR);
  close(descriptor);
  return answer == 1;
}

}  // namespace cadtest
