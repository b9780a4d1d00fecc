// The log client: named channels with thresholds, message entries, traces of operations and
// calls, exception entries and the tracing switch, all written through the core's log service
// (a service that does nothing when the core offers none). Logging never raises an error; the
// statuses of the log service are ignored. Any thread may log.
//
// Channel entry: test the threshold before building the text,
//   static StaticLogger channel("tavorin.libs.x");
//   channel.entry(10000, [&] { return mzComStringC("called on %1").arg(name); }, MZ_LOG_HERE);
// Traced operation (writes nothing but the tracing query while tracing is off),
//   return mzComTraceOperation("connected()", [&] { return body(); });
// Traced call inside an operation,
//   int status = mzComTraceCall("LockUI()", [&] { return app->LockUI(); });
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "QuilCadSystem/mzSourceLocation.h"
#include "QuilCore/loader/mzComServices.h"
#include "quilcore/mzILogService.h"

class mzComStringC;

// Where a channel entry is made: the source file, the calling function's full declaration
// (result type, class, name and parameter types) and the line.
struct mzLogPlaceS {
  const char* file;
  const char* function;
  int32_t line;
};

// The call site of a channel entry. The declaration comes from the compiler's pretty function
// name, which g++ and clang both give in full (a default argument of a source location gives
// clang's bare name); mzLogFunctionSignature evens out their spelling.
#define MZ_LOG_HERE (mzLogPlaceS{__FILE__, __PRETTY_FUNCTION__, __LINE__})

// A pretty function name in one spelling under both compilers (g++'s): no blank before "*" or
// "&", "{anonymous}" for an unnamed namespace, "[with T = ...]" for template arguments.
std::string mzLogFunctionSignature(const char* prettyFunction);

// Levels the system writes on channels, and the levels of trace entries.
inline constexpr int32_t mzLogLevelDirectCall = 5000;
inline constexpr int32_t mzLogLevelInfo = 10000;
inline constexpr int32_t mzLogLevelFailure = 30000;
inline constexpr int32_t mzLogTraceEnter = 0;
inline constexpr int32_t mzLogTraceLeave = 1;

// A named log channel; a static object of the module that logs on it. The constructor registers
// the channel with the log service; the destructor hands it back unless it never was registered
// (-2) or is off (100001).
class StaticLogger : public mzLogChannelS {
 public:
  explicit StaticLogger(const char* channelName);
  ~StaticLogger();
  StaticLogger(const StaticLogger&) = delete;
  StaticLogger& operator=(const StaticLogger&) = delete;

  // Registration: the log service sets the threshold.
  void init();
  // One channel entry, unchanged; the caller has tested the threshold (see enabled).
  void log(int32_t level, const char* file, const char* function, int32_t line, const mzComStringC& text);

  int32_t currentThreshold() const { return __atomic_load_n(&threshold, __ATOMIC_ACQUIRE); }
  // Registers a record still at -2, then answers whether an entry of the level is written.
  bool enabled(int32_t level) {
    if (currentThreshold() == mzLogChannelUnregistered) init();
    return currentThreshold() <= level;
  }
  // The channel-entry pattern: makeText() (returning an mzComStringC) runs only when the entry is
  // written. The entry carries the caller's file, function declaration and line (MZ_LOG_HERE).
  template <class MakeText>
  void entry(int32_t level, MakeText&& makeText, const mzLogPlaceS& where) {
    if (!enabled(level)) return;
    log(level, where.file, mzLogFunctionSignature(where.function).c_str(), where.line,
        std::forward<MakeText>(makeText)());
  }
};

// The channel of the proxy layer, "tavorin.libs.QuilCore.mzcom.proxyobj".
extern StaticLogger mzComProxyObjLog;

class mzComCodeTrackRuntimeC {
 public:
  // A message entry (no level).
  static void setCheckpoint(const char* file, int32_t line, const mzComStringC& text);
  static void setCheckpoint(const char* file, int32_t line, const char* text);
  // A trace entry: level 0 entering an operation or a call, 1 leaving it or its result.
  static void trapCall(const char* file, int32_t line, int32_t level, const mzComStringC& text);
  static void trapCall(const char* file, int32_t line, int32_t level, const char* text);
};

// An exception entry; call inside a catch handler, so the service can record the exception.
void mzLogException(const char* file, int32_t line);
// The system calls it once, with 0, at the communication layer's termination.
void mzLogSetMode(int32_t mode);

// The tracing switch: one query of the log service; false with the built-in log service.
inline bool mzLogIsTracing() {
  uint8_t tracing = 0;
  getLogServiceInstance()->isTracing(&tracing);
  return tracing != 0;
}

// Writes a trace entry of level 0 with the text now and one of level 1 with an empty text when
// it goes out of scope (also while an exception passes). Keeps file and line, not the text.
class mzComTraceScopeC {
 public:
  mzComTraceScopeC(const char* file, int32_t line, const char* text);
  mzComTraceScopeC(const char* file, int32_t line, const mzComStringC& text);
  ~mzComTraceScopeC();
  mzComTraceScopeC(const mzComTraceScopeC&) = delete;
  mzComTraceScopeC& operator=(const mzComTraceScopeC&) = delete;

 private:
  const char* file_;
  int32_t line_;
};

// Result entries (level 1) of call traces, by the type of the result.
void mzComTraceResultInt(const char* file, int32_t line, int32_t value);
void mzComTraceResultByte(const char* file, int32_t line, uint8_t value);
void mzComTraceResultString(const char* file, int32_t line, const mzComStringC& value);
void mzComTraceResultText(const char* file, int32_t line, const char* text);

// The second half of a call trace: a level 1 entry with the text of the result, which is handed
// back unchanged. A 32-bit integer gives its decimal text, a one-byte value (a truth value
// included) the decimal text of its unsigned byte, a string itself, any other type "unknown".
template <class R>
R mzComCodeTrackFunctionCall(R result, const char* file, int32_t line) {
  using plain = std::remove_cv_t<R>;
  if constexpr (std::is_same_v<plain, int32_t>)
    mzComTraceResultInt(file, line, result);
  else if constexpr (std::is_integral_v<plain> && sizeof(plain) == 1)
    mzComTraceResultByte(file, line, static_cast<uint8_t>(result));
  else if constexpr (std::is_same_v<plain, mzComStringC>)
    mzComTraceResultString(file, line, result);
  else
    mzComTraceResultText(file, line, "unknown");
  return result;
}

// A traced operation: while tracing is on, the body runs once inside a trace scope with the
// signature text ("ConvertNative(options, callback)"); an exception leaving the body closes the
// scope, is logged and passes on unchanged. While tracing is off only the body runs.
template <class Body>
decltype(auto) mzComTraceOperation(const char* signature, Body&& body,
                                   mzSourceLocation where = mzSourceLocation::current()) {
  if (!mzLogIsTracing()) return std::forward<Body>(body)();
  const char* file = where.file_name();
  const auto line = static_cast<int32_t>(where.line());
  try {
    mzComTraceScopeC scope(file, line, signature);
    return std::forward<Body>(body)();
  } catch (...) {
    mzLogException(file, line);
    throw;
  }
}

// A traced call: while tracing is on, a level 0 entry with the call's text ("LockUI()"), the
// call, then its result through mzComCodeTrackFunctionCall (an empty text for a call without
// result); an exception from the call is logged and passes on.
template <class Call>
auto mzComTraceCall(const char* callText, Call&& call, mzSourceLocation where = mzSourceLocation::current()) {
  if (!mzLogIsTracing()) return std::forward<Call>(call)();
  const char* file = where.file_name();
  const auto line = static_cast<int32_t>(where.line());
  mzComCodeTrackRuntimeC::trapCall(file, line, mzLogTraceEnter, callText);
  try {
    if constexpr (std::is_void_v<decltype(std::forward<Call>(call)())>) {
      std::forward<Call>(call)();
      mzComTraceResultText(file, line, "");
    } else {
      return mzComCodeTrackFunctionCall(std::forward<Call>(call)(), file, line);
    }
  } catch (...) {
    mzLogException(file, line);
    throw;
  }
}

// Names other parts of the system use for the same operations.
inline void mzLogMessage(const char* file, int32_t line, const mzComStringC& text) {
  mzComCodeTrackRuntimeC::setCheckpoint(file, line, text);
}
inline void mzLogMessage(const char* file, int32_t line, const char* text) {
  mzComCodeTrackRuntimeC::setCheckpoint(file, line, text);
}
inline void mzLogTrace(const char* file, int32_t line, int32_t level, const mzComStringC& text) {
  mzComCodeTrackRuntimeC::trapCall(file, line, level, text);
}
inline void mzLogTrace(const char* file, int32_t line, int32_t level, const char* text) {
  mzComCodeTrackRuntimeC::trapCall(file, line, level, text);
}
inline int32_t traceReturnInt(int32_t result, const char* file, int32_t line) {
  return mzComCodeTrackFunctionCall(result, file, line);
}
// The pointer forms write the pointed-to result ("unknown" for null) and hand the pointer back.
inline int32_t* traceReturnInt(int32_t* result, const char* file, int32_t line) {
  if (result)
    mzComTraceResultInt(file, line, *result);
  else
    mzComTraceResultText(file, line, "unknown");
  return result;
}
inline bool traceReturnBool(bool result, const char* file, int32_t line) {
  return mzComCodeTrackFunctionCall(result, file, line);
}
inline bool* traceReturnBool(bool* result, const char* file, int32_t line) {
  if (result)
    mzComTraceResultByte(file, line, *result ? 1 : 0);
  else
    mzComTraceResultText(file, line, "unknown");
  return result;
}
template <class T>
T traceReturnValue(T result, const char* file, int32_t line) {
  return mzComCodeTrackFunctionCall(std::move(result), file, line);
}
