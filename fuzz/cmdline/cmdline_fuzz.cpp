// Splits any text as a Windows command line. Traps when the split breaks what it promises: no
// argument grows beyond the text, the program holds no double quote, and the arguments quoted
// back by the inverse rules split to the same arguments again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win32/childProcess.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// An argument after the program, quoted so that the split gives it back.
std::string quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(2 * backslashes, '\\');
  out.push_back('"');
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> arguments = win32::splitCommandLine(line);
  size_t total = 0;
  for (const std::string& argument : arguments) total += argument.size();
  check(total <= size);
  if (arguments.empty()) {
    check(line.find_first_not_of(" \t") == std::string_view::npos);
    return 0;
  }
  check(arguments.front().find('"') == std::string::npos);
  std::string again = "\"" + arguments.front() + "\"";
  for (size_t k = 1; k < arguments.size(); ++k) again += " " + quoted(arguments[k]);
  check(win32::splitCommandLine(again) == arguments);
  return 0;
}
