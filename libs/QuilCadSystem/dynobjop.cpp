// Output of the memory tracker: standard output and the report file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "QuilCadSystem/dynobjmgr.h"
#include "QuilCadSystem/mzDbgStack.h"

int mzMemTrackC::output(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  // No links followed, no other user's file appended to: the path may lie in a shared folder.
  const int fd = ::open(reportPath(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written <= 0) break;
    data += written;
    left -= static_cast<size_t>(written);
  }
  ::close(fd);
  return 1;
}

void mzMemTrackC::reportError(const char* message) {
  mzCriticalSectionLockC guard(lock_);
  std::string text = message;
  text += "stack track :\n";
  mzDbgStackC stack;
  mzDbgCaptureStack(stack);
  mzDbgStackText(stack, text);
  output(text);
}
