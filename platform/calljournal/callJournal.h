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
#include <utility>
#include <vector>

namespace calljournal {

template <class Result>
class callJournalT {
 public:
  // Runs one call: counts it, answers an injected failure without running body, else runs body,
  // which may append what it gives back to its text argument; journals the line.
  Result run(const std::string& operation, const std::string& arguments,
             const std::function<Result(std::string& outputs)>& body) {
    Result result{};
    const bool inject = injected(operation, result);
    std::string outputs;
    if (!inject) result = body(outputs);
    std::string line = operation + "(" + arguments + ") = " + std::to_string(result);
    if (inject) {
      line += " injected";
    } else if (!outputs.empty()) {
      line += " " + outputs;
    }
    std::lock_guard guard(lock_);
    closeRun();
    lines_.push_back(std::move(line));
    return result;
  }

  // Runs one call of a run of like calls on the elements of an array (a setter of element index):
  // counted and injected as run is, but a call that answers the result 0 right after the call of
  // the same operation on the element before, which answered 0 too, joins that call's line, so a
  // run of them is one line "operation(first to last) = 0". The arguments are the index alone.
  Result runElement(const std::string& operation, uint64_t index, const std::function<Result()>& body) {
    Result result{};
    const bool inject = injected(operation, result);
    if (!inject) result = body();
    std::lock_guard guard(lock_);
    if (!inject && result == Result{} && run_.open && run_.last + 1 == index && run_.operation == operation) {
      run_.last = index;
      run_.joined = true;
      return result;
    }
    closeRun();
    lines_.push_back(operation + "(" + std::to_string(index) + ") = " + std::to_string(result) +
                     (inject ? " injected" : ""));
    if (!inject && result == Result{}) run_ = {true, false, operation, index, index};
    return result;
  }

  size_t size() {
    std::lock_guard guard(lock_);
    settleRun();
    return lines_.size();
  }
  bool line(size_t index, std::string& out) {
    std::lock_guard guard(lock_);
    settleRun();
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
  // Clears the lines and restarts the counts of calls.
  void clear() {
    std::lock_guard guard(lock_);
    run_ = {};
    lines_.clear();
    calls_ = 0;
    operationCalls_.clear();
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
  // The n-th call (1-based, counted from the last clear) of one operation.
  void failOperationCall(const std::string& operation, uint64_t n, Result result) {
    std::lock_guard guard(lock_);
    failingOperationCalls_[{operation, n}] = result;
  }
  void clearFailures() {
    std::lock_guard guard(lock_);
    failingOperations_.clear();
    failingCalls_.clear();
    failingOperationCalls_.clear();
  }

 private:
  // Whether the call is to fail, and with which result; counts it.
  bool injected(const std::string& operation, Result& result) {
    std::lock_guard guard(lock_);
    const uint64_t n = ++calls_;
    const uint64_t nOfOperation = ++operationCalls_[operation];
    if (auto it = failingCalls_.find(n); it != failingCalls_.end()) {
      result = it->second;
      return true;
    }
    if (auto it = failingOperationCalls_.find({operation, nOfOperation});
        it != failingOperationCalls_.end()) {
      result = it->second;
      return true;
    }
    if (auto op = failingOperations_.find(operation); op != failingOperations_.end()) {
      result = op->second;
      return true;
    }
    return false;
  }
  // The open run's line takes the run's last index. Under the lock.
  void settleRun() {
    if (run_.open && run_.joined) {
      lines_.back() = run_.operation + "(" + std::to_string(run_.first) + " to " + std::to_string(run_.last) +
                      ") = " + std::to_string(Result{});
      run_.joined = false;
    }
  }
  // Ends the open run of element calls. Under the lock.
  void closeRun() {
    settleRun();
    run_ = {};
  }

  // The run of element calls that the last line journals.
  struct runS {
    bool open = false;
    bool joined = false;  // calls joined since the line was last written
    std::string operation;
    uint64_t first = 0, last = 0;
  };

  std::mutex lock_;
  std::vector<std::string> lines_;
  runS run_;
  uint64_t calls_ = 0;
  std::map<std::string, Result> failingOperations_;
  std::map<uint64_t, Result> failingCalls_;
  std::map<std::string, uint64_t> operationCalls_;
  std::map<std::pair<std::string, uint64_t>, Result> failingOperationCalls_;
};

}  // namespace calljournal
