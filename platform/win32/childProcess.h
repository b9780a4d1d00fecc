// Internal: programs started from an argument list, for the stand-ins' own objects (the host's
// "WScript.Shell"). A program is started with posix_spawn, never through a shell, so every
// argument reaches it as it is given; a Windows command line is split once, by the rules below.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The arguments of a Windows command line, split as the C runtime splits it for main:
// - white space (blanks, tabs) separates arguments; leading white space is skipped;
// - the first argument, the program, ends at white space outside double quotes; each double quote
//   in it turns quoting on or off and is dropped, and backslashes are plain characters;
// - in the others, 2n backslashes and a double quote give n backslashes and turn quoting on or off;
//   2n + 1 backslashes and a double quote give n backslashes and a double quote; backslashes
//   before any other character are plain; inside quotes, two double quotes give one;
// - a line that ends inside quotes ends its last argument there.
// An empty or blank line gives no arguments.
std::vector<std::string> splitCommandLine(std::string_view line);

// Starts the program arguments[0] with the arguments (arguments[0] included, as its name) and the
// process environment as it is at the call. A program without '/' in its name is looked for in
// the folders of PATH. The child starts with every signal at its default action and none blocked,
// and inherits no file descriptor beyond standard input, output and error. 0 with pid set, or
// the errno value of the failure (ENOENT for a program that is not there, EINVAL for no
// arguments).
int startProgram(const std::vector<std::string>& arguments, pid_t& pid);

// Waits until the child started by startProgram ends and reaps it: its exit code, or 128 + the
// signal number when a signal ended it; -1 when pid is no child of this process.
int waitProgram(pid_t pid);

// The same for at most the limit: when the child has not ended by then it is killed (SIGKILL) and
// reaped, timedOut is set and the answer is -1.
int waitProgramFor(pid_t pid, std::chrono::milliseconds limit, bool& timedOut);

// Leaves the child to a watcher thread that reaps it once it ends, so it is never left a zombie;
// the caller must not wait for it itself.
void reapProgramLater(pid_t pid);

}  // namespace win32
