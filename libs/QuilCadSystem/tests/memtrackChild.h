// Runs a program of tests/memtrack/ as a child process with extra environment settings and
// collects its standard output.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct memtrackChildResult {
  int exitCode = -1;
  std::string output;
};

// settings: name and value; a null value unsets the variable in the child.
inline memtrackChildResult runMemtrackChild(const std::string& program,
                                            const std::vector<std::pair<std::string, const char*>>& settings,
                                            const std::vector<std::string>& arguments = {}) {
  memtrackChildResult result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;
  const std::string path = std::string(QUIL_TEST_BIN_DIR) + "/memtrack/" + program;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    for (const auto& [name, value] : settings) {
      if (value)
        setenv(name.c_str(), value, 1);
      else
        unsetenv(name.c_str());
    }
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    result.output.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
