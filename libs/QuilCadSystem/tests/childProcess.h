// Runs a program as a child process with a time-out and collects what it says: a program that
// would wait for ever (on a FIFO, say) is killed when the time is up, so a test of it fails
// instead of hanging. With the files such tests make and read.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A new empty folder <base>/<prefix>-<process id>/<name> for one test; base is the test
// program's build folder, prefix names the program's tests.
inline std::filesystem::path freshTestFolder(const std::filesystem::path& base, const std::string& prefix,
                                             const std::string& name) {
  const std::filesystem::path folder = base / (prefix + "-" + std::to_string(::getpid())) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the process (one that another part of the program reaps, such as a local server the
// COM layer started) has ended and been reaped within the limit; looked at every few milliseconds.
inline bool processGone(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (::kill(pid, 0) == 0 || errno != ESRCH) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A FIFO, and the folders above it.
inline void makeFifo(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

struct childRunS {
  std::string program;
  std::vector<std::string> arguments;
  // Name and value; no value unsets the variable in the child.
  std::vector<std::pair<std::string, std::optional<std::string>>> settings;
  int timeoutSeconds = 30;
  // The largest file the child may write (RLIMIT_FSIZE; a write beyond it fails with EFBIG
  // instead of raising SIGXFSZ), as a full disk would refuse it; negative: no limit.
  long long fileSizeLimit = -1;
};

struct childResultS {
  bool finished = false;  // ended by itself before the time-out
  int exitCode = -1;      // when it exited
  int signal = 0;         // when a signal ended it
  std::string out, err;
  long maxResidentKiB = 0;
  // "exit 1", "signal 11" or "killed after the time-out", for messages.
  std::string how() const {
    if (!finished) return "killed after the time-out";
    return signal ? "signal " + std::to_string(signal) : "exit " + std::to_string(exitCode);
  }
};

inline childResultS runChildProcess(const childRunS& run) {
  childResultS result;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0) return result;
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  std::vector<char*> argv{const_cast<char*>(run.program.c_str())};
  for (const std::string& argument : run.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    for (const auto& [name, value] : run.settings) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    if (run.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);  // kept across exec
      const rlimit limit{static_cast<rlim_t>(run.fileSizeLimit), static_cast<rlim_t>(run.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(run.program.c_str(), argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  int open = 2;
  bool timedOut = false;
  while (open > 0 && pid > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    const int ready = poll(fds, 2, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  if (timedOut && pid > 0) kill(pid, SIGKILL);
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  if (pid <= 0) return result;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.finished = !timedOut;
  result.maxResidentKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// A child that prints one resolved text: it ended with 0, printed out (when not empty) and a line
// end, said err once on standard error (or nothing when err is empty), and stayed in bounded
// memory (without the bounds of the resolvers, 11 levels of four references took 2.6 GB).
inline void expectResolution(const childResultS& result, const char* what, const std::string& out,
                             const std::string& err) {
  ASSERT_TRUE(result.finished) << what;
  EXPECT_EQ(result.how(), "exit 0") << what << "\n" << result.err;
  if (!out.empty()) {
    EXPECT_EQ(result.out.size(), out.size() + 1) << what;
    EXPECT_TRUE(result.out == out + "\n") << what << ": " << result.out.substr(0, 200);
  }
  if (err.empty()) {
    EXPECT_EQ(result.err, "") << what;
  } else {
    EXPECT_NE(result.err.find(err), std::string::npos) << what << "\n" << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << what << ": said once\n" << result.err;
  }
  EXPECT_LT(result.maxResidentKiB, 512 * 1024) << what;
}
