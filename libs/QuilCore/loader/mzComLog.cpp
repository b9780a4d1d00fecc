#include "QuilCore/loader/mzComLog.h"

#include "QuilCadSystem/mzRuntimeLog.h"
#include "QuilCore/loader/mzComString.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

mzILogService* logService() { return getLogServiceInstance(); }

mzComStringC textOf(const char* text) { return mzComStringC(text ? text : "", -1); }

void runtimeMessage(const char* file, int32_t line, const char* text) {
  mzComCodeTrackRuntimeC::setCheckpoint(file, line, text);
}

// A fault: an exception entry (which records the exception) and a failure entry that names the
// module. The channel is registered for this entry only, so a fault during static initialisation
// or at unload needs no static object of its own. Once the core library is gone, to standard error.
void runtimeFault(const mzSourceLocation& where, const char* what) {
  const std::string text = mzRuntimeFaultText(what);
  if (logService() == loggerFallback()) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  mzLogException(where);
  StaticLogger channel(mzComModuleFaultChannel);
  if (channel.enabled(mzLogLevelFailure))
    channel.log(mzLogLevelFailure, where.file_name(), mzLogFunctionSignature(where.function_name()).c_str(),
                mzLogLine(where), mzComStringC(text.c_str(), -1));
}

// The runtime's message entries (mzRuntimeLog.h) become message entries of this log client. The
// hook is installed by static registration when the module is loaded, not when the log service is
// first reached: the runtime makes its entries only in calls after static initialisation, so each
// one is written when it is made, with the same text and in the same order as a direct call wrote
// it. It stays installed while the module lives (the hook is the module's own code).
struct runtimeLogHookInstallerS {
  runtimeLogHookInstallerS() { mzRuntimeLogSetMessageHook(&runtimeMessage); }
} runtimeLogHookInstaller;

// The runtime's faults go to this log client from before any static object of the module is made,
// so a fault of the module's first static initialiser is logged too; the hook stays while the
// module lives.
__attribute__((constructor(104))) void installRuntimeFaultHook() { mzRuntimeLogSetFaultHook(&runtimeFault); }

}  // namespace

StaticLogger mzComProxyObjLog("tavorin.libs.QuilCore.mzcom.proxyobj");

StaticLogger::StaticLogger(const char* channelName)
    : mzLogChannelS{mzLogChannelUnregistered, channelName, 0} {
  init();
}

StaticLogger::~StaticLogger() {
  const int32_t state = currentThreshold();
  if (state != mzLogChannelUnregistered && state != mzLogChannelOff)
    getLogServiceInstance()->releaseChannel(this);
}

void StaticLogger::init() { logService()->registerChannel(this); }

void StaticLogger::log(int32_t level, const char* file, const char* function, int32_t line,
                       const mzComStringC& text) {
  logService()->channelEntry(this, level, file, function, line, text);
}

void mzComCodeTrackRuntimeC::setCheckpoint(const char* file, int32_t line, const mzComStringC& text) {
  logService()->messageEntry(file, line, text);
}

void mzComCodeTrackRuntimeC::setCheckpoint(const char* file, int32_t line, const char* text) {
  logService()->messageEntry(file, line, textOf(text));
}

void mzComCodeTrackRuntimeC::trapCall(const char* file, int32_t line, int32_t level,
                                      const mzComStringC& text) {
  logService()->traceEntry(file, line, level, text);
}

void mzComCodeTrackRuntimeC::trapCall(const char* file, int32_t line, int32_t level, const char* text) {
  logService()->traceEntry(file, line, level, textOf(text));
}

void mzLogMessage(const mzComStringC& text, mzSourceLocation where) {
  mzComCodeTrackRuntimeC::setCheckpoint(where.file_name(), mzLogLine(where), text);
}

void mzLogMessage(const char* text, mzSourceLocation where) {
  mzComCodeTrackRuntimeC::setCheckpoint(where.file_name(), mzLogLine(where), text);
}

void mzLogMessage(const char* file, int32_t line, const char* text) {
  mzComCodeTrackRuntimeC::setCheckpoint(file, line, text);
}

void mzLogTrace(int32_t level, const mzComStringC& text, mzSourceLocation where) {
  mzComCodeTrackRuntimeC::trapCall(where.file_name(), mzLogLine(where), level, text);
}

void mzLogTrace(int32_t level, const char* text, mzSourceLocation where) {
  mzComCodeTrackRuntimeC::trapCall(where.file_name(), mzLogLine(where), level, text);
}

void mzLogException(mzSourceLocation where) {
  logService()->exceptionEntry(where.file_name(), mzLogLine(where));
}

void mzLogException(const char* file, int32_t line) { logService()->exceptionEntry(file, line); }

void mzLogSetMode(int32_t mode) { logService()->setMode(mode); }

mzComTraceScopeC::mzComTraceScopeC(const char* text, mzSourceLocation where)
    : file_(where.file_name()), line_(mzLogLine(where)) {
  mzComCodeTrackRuntimeC::trapCall(file_, line_, mzLogTraceEnter, text);
}

mzComTraceScopeC::mzComTraceScopeC(const mzComStringC& text, mzSourceLocation where)
    : file_(where.file_name()), line_(mzLogLine(where)) {
  mzComCodeTrackRuntimeC::trapCall(file_, line_, mzLogTraceEnter, text);
}

mzComTraceScopeC::mzComTraceScopeC(const char* file, int32_t line, const char* text)
    : file_(file), line_(line) {
  mzComCodeTrackRuntimeC::trapCall(file_, line_, mzLogTraceEnter, text);
}

mzComTraceScopeC::~mzComTraceScopeC() { mzComCodeTrackRuntimeC::trapCall(file_, line_, mzLogTraceLeave, ""); }

void mzComTraceResultInt(int32_t value, const mzSourceLocation& where) {
  mzLogTrace(mzLogTraceLeave, intToString(value), where);
}

void mzComTraceResultByte(uint8_t value, const mzSourceLocation& where) {
  mzLogTrace(mzLogTraceLeave, intToString(value), where);
}

void mzComTraceResultString(const mzComStringC& value, const mzSourceLocation& where) {
  mzLogTrace(mzLogTraceLeave, value, where);
}

void mzComTraceResultText(const char* text, const mzSourceLocation& where) {
  mzLogTrace(mzLogTraceLeave, text, where);
}

std::string mzLogFunctionSignature(const char* prettyFunction) {
  if (!prettyFunction) return {};
  static constexpr char clangAnonymous[] = "(anonymous namespace)";
  static constexpr char clangArguments[] = " [";
  // clang's names of unnamed namespaces and template arguments.
  std::string named;
  named.reserve(std::strlen(prettyFunction) + 8);
  for (const char* p = prettyFunction; *p; ++p) {
    if (std::strncmp(p, clangAnonymous, sizeof clangAnonymous - 1) == 0) {
      named += "{anonymous}";
      p += sizeof clangAnonymous - 2;
    } else if (std::strncmp(p, clangArguments, sizeof clangArguments - 1) == 0 &&
               std::strncmp(p + 2, "with ", 5) != 0) {
      named += " [with ";
      ++p;
    } else {
      named += *p;
    }
  }
  // clang's "char *f(int &)" is g++'s "char* f(int&)": the blank goes behind the "*" and "&" run
  // when a name follows.
  std::string out;
  out.reserve(named.size());
  for (size_t i = 0; i < named.size(); ++i) {
    if (named[i] == ' ' && i + 1 < named.size() && (named[i + 1] == '*' || named[i + 1] == '&')) {
      size_t end = i + 1;
      while (end < named.size() && (named[end] == '*' || named[end] == '&')) ++end;
      out.append(named, i + 1, end - i - 1);
      if (end < named.size()) {
        const char next = named[end];
        if (next == '_' || next == '{' || std::isalpha(static_cast<unsigned char>(next))) out += ' ';
      }
      i = end - 1;
    } else {
      out += named[i];
    }
  }
  return out;
}
