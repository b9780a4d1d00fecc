// The journal of calls and the failures to inject that the stand-ins of outside libraries keep
// for their control tables: each call is counted and journaled as
// "operation(arguments) = result" and what it gave back; a call asked to fail answers its result
// without running and its line ends in " injected". Any thread may call; one instance per
// library load. Header-only, so each stand-in keeps its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace calljournal {

template <class Result>
class callJournalT {
 public:
  // Runs one call: counts it, answers an injected failure without running body, else runs body,
  // which may append what it gives back to its text argument; journals the line.
  Result run(const std::string& operation, const std::string& arguments,
             const std::function<Result(std::string& outputs)>& body) {
    bool inject = false;
    Result result{};
    {
      std::lock_guard guard(lock_);
      const uint64_t n = ++calls_;
      if (auto it = failingCalls_.find(n); it != failingCalls_.end()) {
        inject = true;
        result = it->second;
      } else if (auto op = failingOperations_.find(operation); op != failingOperations_.end()) {
        inject = true;
        result = op->second;
      }
    }
    std::string outputs;
    if (!inject) result = body(outputs);
    std::string line = operation + "(" + arguments + ") = " + std::to_string(result);
    if (inject) {
      line += " injected";
    } else if (!outputs.empty()) {
      line += " " + outputs;
    }
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
    return result;
  }

  size_t size() {
    std::lock_guard guard(lock_);
    return lines_.size();
  }
  bool line(size_t index, std::string& out) {
    std::lock_guard guard(lock_);
    if (index >= lines_.size()) return false;
    out = lines_[index];
    return true;
  }
  // Copies line index into buffer (cut, NUL-terminated, when it has room); false when the index
  // is out of range.
  bool copyLine(size_t index, char* buffer, size_t size) {
    std::string text;
    if (!line(index, text)) return false;
    if (buffer && size) {
      const size_t length = std::min(text.size(), size - 1);
      std::memcpy(buffer, text.data(), length);
      buffer[length] = '\0';
    }
    return true;
  }
  // Clears the lines and restarts the count of calls.
  void clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
    calls_ = 0;
  }
  void failOperation(const std::string& operation, Result result) {
    std::lock_guard guard(lock_);
    failingOperations_[operation] = result;
  }
  // The n-th call (1-based, counted from the last clear).
  void failCall(uint64_t n, Result result) {
    std::lock_guard guard(lock_);
    failingCalls_[n] = result;
  }
  void clearFailures() {
    std::lock_guard guard(lock_);
    failingOperations_.clear();
    failingCalls_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
  uint64_t calls_ = 0;
  std::map<std::string, Result> failingOperations_;
  std::map<uint64_t, Result> failingCalls_;
};

}  // namespace calljournal
