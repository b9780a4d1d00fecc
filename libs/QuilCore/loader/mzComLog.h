// The log client: named channels with thresholds, message entries, traces of operations and
// calls, exception entries and the tracing switch, all written through the core's log service
// (a service that does nothing when the core offers none). Logging never raises an error; the
// statuses of the log service are ignored. Any thread may log.
//
// Every entry carries the file and line of the call that makes it: each form below takes the
// caller's source location as its last parameter, defaulted, so a call names only what it logs.
//
// Channel entry: test the threshold before building the text,
//   static StaticLogger channel("tavorin.libs.x");
//   channel.entry(10000, __PRETTY_FUNCTION__, [&] { return mzComStringC("called on %1").arg(name); });
// Message entry and trace scope,
//   mzLogMessage("engine OK");
//   const mzComTraceScopeC trace("connected()");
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

// A pretty function name in one spelling under both compilers (g++'s): no blank before "*" or
// "&", "{anonymous}" for an unnamed namespace, "[with T = ...]" for template arguments.
std::string mzLogFunctionSignature(const char* prettyFunction);

// The line of a source location as the log service takes it.
inline int32_t mzLogLine(const mzSourceLocation& where) { return static_cast<int32_t>(where.line()); }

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
  // written. The entry carries the caller's file and line and the calling function's full
  // declaration, which the caller passes as __PRETTY_FUNCTION__: a source location's function
  // name is the bare name under clang.
  template <class MakeText>
  void entry(int32_t level, const char* function, MakeText&& makeText,
             mzSourceLocation where = mzSourceLocation::current()) {
    if (!enabled(level)) return;
    log(level, where.file_name(), mzLogFunctionSignature(function).c_str(), mzLogLine(where),
        std::forward<MakeText>(makeText)());
  }
};

// The channel of the proxy layer, "tavorin.libs.QuilCore.mzcom.proxyobj".
extern StaticLogger mzComProxyObjLog;

// The channel of a module's faults (mzRuntimeLog.h), written at mzLogLevelFailure: "<module>: <what>
// failed with an exception: <description>", beside the exception entry of the same fault.
inline constexpr const char* mzComModuleFaultChannel = "tavorin.libs.QuilCore.mzcom.module";

// The log service's entries at a place the caller names.
class mzComCodeTrackRuntimeC {
 public:
  // A message entry (no level).
  static void setCheckpoint(const char* file, int32_t line, const mzComStringC& text);
  static void setCheckpoint(const char* file, int32_t line, const char* text);
  // A trace entry: level 0 entering an operation or a call, 1 leaving it or its result.
  static void trapCall(const char* file, int32_t line, int32_t level, const mzComStringC& text);
  static void trapCall(const char* file, int32_t line, int32_t level, const char* text);
};

// A message entry at the caller's place.
void mzLogMessage(const mzComStringC& text, mzSourceLocation where = mzSourceLocation::current());
void mzLogMessage(const char* text, mzSourceLocation where = mzSourceLocation::current());
// A message entry at a place the caller holds.
void mzLogMessage(const char* file, int32_t line, const char* text);
// A trace entry at the caller's place: level 0 entering an operation or a call, 1 leaving it.
void mzLogTrace(int32_t level, const mzComStringC& text,
                mzSourceLocation where = mzSourceLocation::current());
void mzLogTrace(int32_t level, const char* text, mzSourceLocation where = mzSourceLocation::current());
// An exception entry at the caller's place; call inside a catch handler, so the service can
// record the exception.
void mzLogException(mzSourceLocation where = mzSourceLocation::current());
// The same at a place the caller holds.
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
// it goes out of scope (also while an exception passes), both at the place where it is made.
// Keeps file and line, not the text.
class mzComTraceScopeC {
 public:
  explicit mzComTraceScopeC(const char* text, mzSourceLocation where = mzSourceLocation::current());
  explicit mzComTraceScopeC(const mzComStringC& text, mzSourceLocation where = mzSourceLocation::current());
  // At a place the caller holds; file must outlive the scope (a __FILE__ text does).
  mzComTraceScopeC(const char* file, int32_t line, const char* text);
  ~mzComTraceScopeC();
  mzComTraceScopeC(const mzComTraceScopeC&) = delete;
  mzComTraceScopeC& operator=(const mzComTraceScopeC&) = delete;

 private:
  const char* file_;
  int32_t line_;
};

// Result entries (level 1) of call traces, by the type of the result.
void mzComTraceResultInt(int32_t value, const mzSourceLocation& where);
void mzComTraceResultByte(uint8_t value, const mzSourceLocation& where);
void mzComTraceResultString(const mzComStringC& value, const mzSourceLocation& where);
void mzComTraceResultText(const char* text, const mzSourceLocation& where);

// The second half of a call trace: a level 1 entry at the caller's place with the text of the
// result, which is handed back unchanged. A 32-bit integer gives its decimal text, a one-byte
// value (a truth value included) the decimal text of its unsigned byte, a string itself, any
// other type "unknown".
template <class R>
R mzComCodeTrackFunctionCall(R result, mzSourceLocation where = mzSourceLocation::current()) {
  using plain = std::remove_cv_t<R>;
  if constexpr (std::is_same_v<plain, int32_t>)
    mzComTraceResultInt(result, where);
  else if constexpr (std::is_integral_v<plain> && sizeof(plain) == 1)
    mzComTraceResultByte(static_cast<uint8_t>(result), where);
  else if constexpr (std::is_same_v<plain, mzComStringC>)
    mzComTraceResultString(result, where);
  else
    mzComTraceResultText("unknown", where);
  return result;
}

// A traced operation: while tracing is on, the body runs once inside a trace scope with the
// signature text ("ConvertNative(options, callback)"); an exception leaving the body closes the
// scope, is logged and passes on unchanged. While tracing is off only the body runs.
template <class Body>
decltype(auto) mzComTraceOperation(const char* signature, Body&& body,
                                   mzSourceLocation where = mzSourceLocation::current()) {
  if (!mzLogIsTracing()) return std::forward<Body>(body)();
  try {
    const mzComTraceScopeC scope(signature, where);
    return std::forward<Body>(body)();
  } catch (...) {
    mzLogException(where);
    throw;
  }
}

// A traced call: while tracing is on, a level 0 entry with the call's text ("LockUI()"), the
// call, then its result through mzComCodeTrackFunctionCall (an empty text for a call without
// result); an exception from the call is logged and passes on.
template <class Call>
auto mzComTraceCall(const char* callText, Call&& call, mzSourceLocation where = mzSourceLocation::current()) {
  if (!mzLogIsTracing()) return std::forward<Call>(call)();
  mzLogTrace(mzLogTraceEnter, callText, where);
  try {
    if constexpr (std::is_void_v<decltype(std::forward<Call>(call)())>) {
      std::forward<Call>(call)();
      mzComTraceResultText("", where);
    } else {
      return mzComCodeTrackFunctionCall(std::forward<Call>(call)(), where);
    }
  } catch (...) {
    mzLogException(where);
    throw;
  }
}

// Names other parts of the system use for the result entry. The pointer forms write the
// pointed-to result ("unknown" for null) and hand the pointer back.
inline int32_t traceReturnInt(int32_t result, mzSourceLocation where = mzSourceLocation::current()) {
  return mzComCodeTrackFunctionCall(result, where);
}
inline int32_t* traceReturnInt(int32_t* result, mzSourceLocation where = mzSourceLocation::current()) {
  if (result)
    mzComTraceResultInt(*result, where);
  else
    mzComTraceResultText("unknown", where);
  return result;
}
inline bool traceReturnBool(bool result, mzSourceLocation where = mzSourceLocation::current()) {
  return mzComCodeTrackFunctionCall(result, where);
}
inline bool* traceReturnBool(bool* result, mzSourceLocation where = mzSourceLocation::current()) {
  if (result)
    mzComTraceResultByte(*result ? 1 : 0, where);
  else
    mzComTraceResultText("unknown", where);
  return result;
}
template <class T>
T traceReturnValue(T result, mzSourceLocation where = mzSourceLocation::current()) {
  return mzComCodeTrackFunctionCall(std::move(result), where);
}
