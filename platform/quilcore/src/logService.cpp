// The stand-in's log service: one line per entry, appended to a file or written to standard
// error, with channel thresholds and the tracing switch from the environment or the control
// interface.
//
// Entry lines:
//   [channel] <name> <level> <file>:<line> <function>: <text>
//   [message] <file>:<line>: <text>
//   [trace] <level> <file>:<line>: <text>
//   [exception] <file>:<line>: <description of the exception being handled>
// Line breaks inside a text are written as \n, so every entry is one line.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engineJournal.h"
#include "quilcore/mzILogService.h"
#include "quilcore/quilcoreExport.h"
#include "quilcore/quilcoreLogControl.h"
#include "staticService.h"
#include "stringText.h"
#include "valueHandles.h"
#include "win32/regularFile.h"

namespace {

constexpr int32_t defaultThreshold = 30000;

// "off" or a decimal number in [-1, 100001]; false for anything else.
bool parseThreshold(const std::string& text, int32_t& threshold) {
  if (text == "off") {
    threshold = mzLogChannelOff;
    return true;
  }
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < -1 || value > mzLogChannelOff) return false;
  threshold = static_cast<int32_t>(value);
  return true;
}

bool envFlag(const char* name) {
  const char* value = std::getenv(name);
  return value && std::strcmp(value, "1") == 0;
}

void writeEscaped(std::string& line, const std::string& text) {
  for (char c : text) {
    if (c == '\n')
      line += "\\n";
    else if (c == '\r')
      line += "\\r";
    else
      line += c;
  }
}

// The text of a client string, UTF-8.
std::string textOf(const mzComStringC& text) { return quilcore::utf8Of(quilcore::clientStringHandle(&text)); }

std::string describeCurrentException() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "no exception is being handled";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "exception of unknown type";
}

class logServiceC final : public quilcore::staticServiceT<mzILogService> {
 public:
  logServiceC() { reset(); }
  ~logServiceC() { closeOutput(); }

  unsigned registerChannel(mzLogChannelS* channel) override {
    if (!channel) return 1;
    std::lock_guard<std::mutex> lock(mutex_);
    const int32_t threshold = thresholdFor(channel->name);
    std::atomic_ref<int32_t>(channel->threshold).store(threshold, std::memory_order_release);
    // A record that is off is never handed back, so it is not kept either.
    if (threshold != mzLogChannelOff && channel->serviceWord != registeredMark) {
      channel->serviceWord = registeredMark;
      channels_.push_back(channel);
    }
    return 0;
  }

  unsigned configureChannel(mzLogChannelS*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, uint32_t, uint32_t, uint32_t) override {
    return 1;
  }

  unsigned channelEntry(mzLogChannelS* channel, int32_t level, const char* file, const char* function,
                        int32_t line, const mzComStringC& text) override {
    if (!channel) return 1;
    if (std::atomic_ref<int32_t>(channel->threshold).load(std::memory_order_acquire) > level) return 0;
    std::string entry = "[channel] ";
    entry += channel->name ? channel->name : "?";
    entry += ' ' + std::to_string(level) + ' ' + place(file, line) + ' ' + (function ? function : "?") + ": ";
    writeEscaped(entry, textOf(text));
    write(entry);
    return 0;
  }

  unsigned messageEntry(const char* file, int32_t line, const mzComStringC& text) override {
    if (!messages_.load(std::memory_order_relaxed) && !tracing_.load(std::memory_order_relaxed)) return 0;
    std::string entry = "[message] " + place(file, line) + ": ";
    writeEscaped(entry, textOf(text));
    write(entry);
    return 0;
  }

  unsigned traceEntry(const char* file, int32_t line, int32_t level, const mzComStringC& text) override {
    if (!tracing_.load(std::memory_order_relaxed)) return 0;
    std::string entry = "[trace] " + std::to_string(level) + ' ' + place(file, line) + ": ";
    writeEscaped(entry, textOf(text));
    write(entry);
    return 0;
  }

  unsigned exceptionEntry(const char* file, int32_t line) override {
    std::string entry = "[exception] " + place(file, line) + ": ";
    const std::string description = describeCurrentException();
    writeEscaped(entry, description);
    write(entry);
    // Made inside a handler: the caller stopped an exception. Its module is the one whose code
    // called this entry.
    if (std::current_exception()) noteFault(__builtin_return_address(0), description);
    return 0;
  }

  // Mode 0 (the system's shutdown) flushes the output; other modes change nothing.
  unsigned setMode(int32_t mode) override {
    if (mode == 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      std::fflush(stderr);  // a log file is written unbuffered
    }
    return 0;
  }

  unsigned isTracing(uint8_t* tracing) override {
    if (!tracing) return 1;
    *tracing = tracing_.load(std::memory_order_relaxed) ? 1 : 0;
    return 0;
  }

  unsigned releaseChannel(mzLogChannelS* channel) override {
    if (!channel) return 1;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = channels_.begin(); it != channels_.end(); ++it) {
      if (*it == channel) {
        channels_.erase(it);
        channel->serviceWord = 0;
        return 0;
      }
    }
    return 1;
  }

  // Control interface.
  void setChannelThreshold(const char* name, int32_t threshold) {
    if (!name) return;
    std::lock_guard<std::mutex> lock(mutex_);
    byName_[name] = threshold;
    applyThresholds();
  }

  void setDefaultThreshold(int32_t threshold) {
    std::lock_guard<std::mutex> lock(mutex_);
    default_ = threshold;
    applyThresholds();
  }

  void setTracing(bool on) { tracing_.store(on, std::memory_order_relaxed); }
  void setMessages(bool on) { messages_.store(on, std::memory_order_relaxed); }

  bool setOutputFile(const char* path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return openOutput(path);
  }

  void reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    byName_.clear();
    default_ = defaultThreshold;
    if (const char* level = std::getenv("QUILCORE_LOG_LEVEL")) {
      if (!parseThreshold(level, default_)) {
        default_ = defaultThreshold;
        complain("QUILCORE_LOG_LEVEL", level);
      }
    }
    if (const char* channels = std::getenv("QUILCORE_LOG_CHANNELS")) readChannelSettings(channels);
    tracing_.store(envFlag("QUILCORE_LOG_TRACE"), std::memory_order_relaxed);
    messages_.store(envFlag("QUILCORE_LOG_MESSAGES"), std::memory_order_relaxed);
    const char* file = std::getenv("QUILCORE_LOG_FILE");
    openOutput(file && *file ? file : nullptr);
    applyThresholds();
  }

  int32_t registeredChannels() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int32_t>(channels_.size());
  }

  void setFaultObserver(quilcoreFaultObserverF observer, void* context) {
    std::lock_guard<std::mutex> lock(observerMutex_);
    faultObserver_ = observer;
    faultContext_ = context;
  }

 private:
  static constexpr uint32_t registeredMark = 0x4c4f4721;  // "LOG!"

  static std::string place(const char* file, int32_t line) {
    return std::string(file ? file : "?") + ':' + std::to_string(line);
  }

  // "name=level" items separated by ',' or ';'; bad items are reported and skipped.
  void readChannelSettings(const std::string& settings) {
    size_t start = 0;
    while (start <= settings.size()) {
      size_t end = settings.find_first_of(",;", start);
      if (end == std::string::npos) end = settings.size();
      const std::string item = settings.substr(start, end - start);
      if (!item.empty()) {
        const size_t equals = item.find('=');
        int32_t threshold = 0;
        if (equals == std::string::npos || equals == 0 || !parseThreshold(item.substr(equals + 1), threshold))
          complain("QUILCORE_LOG_CHANNELS", item.c_str());
        else
          byName_[item.substr(0, equals)] = threshold;
      }
      start = end + 1;
    }
  }

  static void complain(const char* setting, const char* value) {
    std::fprintf(stderr, "QuilCore log service: ignoring %s value \"%s\"\n", setting, value);
  }

  int32_t thresholdFor(const char* name) const {
    if (name) {
      const auto it = byName_.find(name);
      if (it != byName_.end()) return it->second;
    }
    return default_;
  }

  // Records switched off are forgotten: their owners will not hand them back.
  void applyThresholds() {
    std::vector<mzLogChannelS*> kept;
    for (mzLogChannelS* channel : channels_) {
      const int32_t threshold = thresholdFor(channel->name);
      std::atomic_ref<int32_t>(channel->threshold).store(threshold, std::memory_order_release);
      if (threshold == mzLogChannelOff)
        channel->serviceWord = 0;
      else
        kept.push_back(channel);
    }
    channels_.swap(kept);
  }

  void closeOutput() {
    if (file_ >= 0) ::close(file_);
    file_ = -1;
    filePath_.clear();
  }

  // Entries are appended to a regular file only: a FIFO or a device named by the setting would
  // block the process or take the entries as commands.
  bool openOutput(const char* path) {
    closeOutput();
    if (!path) return true;
    int error = 0;
    file_ = win32::openRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, 0666, error);
    if (file_ < 0) {
      std::fprintf(stderr, "QuilCore log service: cannot open \"%s\": %s; using standard error\n", path,
                   win32::reasonText(error));
      return false;
    }
    filePath_ = path;
    return true;
  }

  // The observer is called outside the lock: it may log in turn.
  void noteFault(const void* caller, const std::string& description) {
    quilcoreFaultObserverF observer = nullptr;
    void* context = nullptr;
    {
      std::lock_guard<std::mutex> lock(observerMutex_);
      observer = faultObserver_;
      context = faultContext_;
    }
    if (observer) observer(context, quilcore::moduleNameOf(caller).c_str(), description.c_str());
  }

  // A log file that stops taking entries (a full disk) is said once; this entry and the later
  // ones go to standard error instead of vanishing.
  void write(std::string& entry) {
    entry += '\n';
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_ >= 0) {
      errno = 0;
      const size_t written = quilcore::writeBytes(file_, entry.data(), entry.size());
      if (written == entry.size()) return;
      const int error = errno != 0 ? errno : EIO;
      std::fprintf(stderr, "QuilCore log service: cannot write \"%s\": %s; using standard error\n",
                   filePath_.c_str(), win32::reasonText(error));
      closeOutput();  // the whole entry goes to standard error, also when a part was written
    }
    std::fwrite(entry.data(), 1, entry.size(), stderr);
    std::fflush(stderr);
  }

  std::mutex mutex_;
  std::map<std::string, int32_t> byName_;
  int32_t default_ = defaultThreshold;
  std::vector<mzLogChannelS*> channels_;
  std::atomic<bool> tracing_{false};
  std::atomic<bool> messages_{false};
  int file_ = -1;  // the log file, or -1: standard error
  std::string filePath_;
  std::mutex observerMutex_;
  quilcoreFaultObserverF faultObserver_ = nullptr;
  void* faultContext_ = nullptr;
};

// Made on first use and destroyed by the library's finaliser, which runs when the library is
// unloaded (the base library stops using the core's services before it unloads the library) or
// after every exit handler of the process. A static object would be destroyed among the exit
// handlers, before the programs' cleanups that still log (the engine release stopping a
// program's listeners), and their entries would reach a closed log.
alignas(logServiceC) unsigned char serviceStorage[sizeof(logServiceC)];
logServiceC* madeService = nullptr;

logServiceC& logService() {
  static logServiceC* const service = madeService = new (serviceStorage) logServiceC();
  return *service;
}

__attribute__((destructor)) void destroyLogService() {
  if (madeService) madeService->~logServiceC();
  madeService = nullptr;
}

const quilcoreLogControlS controlTable = {
    [](const char* name, int32_t threshold) { logService().setChannelThreshold(name, threshold); },
    [](int32_t threshold) { logService().setDefaultThreshold(threshold); },
    [](bool on) { logService().setTracing(on); },
    [](bool on) { logService().setMessages(on); },
    [](const char* path) { return logService().setOutputFile(path); },
    [] { logService().reset(); },
    [] { return logService().registeredChannels(); },
    [](quilcoreFaultObserverF observer, void* context) { logService().setFaultObserver(observer, context); },
};

}  // namespace

QUILCORE_EXPORT unsigned getLogService(mzILogService** service) {
  if (!service) return 1;
  *service = &logService();
  return 0;
}

QUILCORE_EXPORT const quilcoreLogControlS* quilcoreLogControl() { return &controlTable; }
