// The file and line of a call site, for traces and log entries. std::source_location where the
// standard library has it; the compiler builtins otherwise (clang 14 with libstdc++ 12).
#pragma once

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
using mzSourceLocation = std::source_location;
#else
#include <cstdint>
struct mzSourceLocation {
  static constexpr mzSourceLocation current(const char* file = __builtin_FILE(),
                                            const char* function = __builtin_FUNCTION(),
                                            uint_least32_t line = __builtin_LINE()) noexcept {
    mzSourceLocation location;
    location.file_ = file;
    location.function_ = function;
    location.line_ = line;
    return location;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr uint_least32_t line() const noexcept { return line_; }
  constexpr uint_least32_t column() const noexcept { return 0; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  uint_least32_t line_ = 0;
};
#endif
