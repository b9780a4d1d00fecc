#include "QuilCore/loader/mzComLog.h"

#include "QuilCore/loader/mzComString.h"

namespace {

mzILogService* logService() { return getLogServiceInstance(); }

mzComStringC textOf(const char* text) { return mzComStringC(text ? text : "", -1); }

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

void mzLogException(const char* file, int32_t line) { logService()->exceptionEntry(file, line); }

void mzLogSetMode(int32_t mode) { logService()->setMode(mode); }

mzComTraceScopeC::mzComTraceScopeC(const char* file, int32_t line, const char* text)
    : file_(file), line_(line) {
  mzComCodeTrackRuntimeC::trapCall(file_, line_, mzLogTraceEnter, text);
}

mzComTraceScopeC::mzComTraceScopeC(const char* file, int32_t line, const mzComStringC& text)
    : file_(file), line_(line) {
  mzComCodeTrackRuntimeC::trapCall(file_, line_, mzLogTraceEnter, text);
}

mzComTraceScopeC::~mzComTraceScopeC() { mzComCodeTrackRuntimeC::trapCall(file_, line_, mzLogTraceLeave, ""); }

void mzComTraceResultInt(const char* file, int32_t line, int32_t value) {
  mzComCodeTrackRuntimeC::trapCall(file, line, mzLogTraceLeave, intToString(value));
}

void mzComTraceResultByte(const char* file, int32_t line, uint8_t value) {
  mzComCodeTrackRuntimeC::trapCall(file, line, mzLogTraceLeave, intToString(value));
}

void mzComTraceResultString(const char* file, int32_t line, const mzComStringC& value) {
  mzComCodeTrackRuntimeC::trapCall(file, line, mzLogTraceLeave, value);
}

void mzComTraceResultText(const char* file, int32_t line, const char* text) {
  mzComCodeTrackRuntimeC::trapCall(file, line, mzLogTraceLeave, text);
}
