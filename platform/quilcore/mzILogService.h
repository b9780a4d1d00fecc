// The core library's log service: named channels with thresholds, message, trace and exception
// entries, and the tracing switch. The base library reaches it through the export getLogService;
// every operation answers an unsigned status (0 success), which the client ignores.
#pragma once

#include <cstdint>

#include "QuilCore/loader/mzIIDS.h"
#include "QuilCore/loader/mzIUnknown.h"

class mzComStringC;

// Threshold states of a channel record.
inline constexpr int32_t mzLogChannelUnregistered = -2;
inline constexpr int32_t mzLogChannelOff = 100001;

// A log channel record: a static object of the module that logs on the channel, handed to the
// service by address. Layout is part of the contract with the core library.
struct mzLogChannelS {
  // Lowest level written; set by the service on registration. -2: not registered, 100001: off.
  int32_t threshold;
  // Dotted channel name, e.g. "tavorin.libs.QuilCore.mzcom.proxyobj"; static text.
  const char* name;
  // Owned by the service; the client never reads or writes it.
  uint32_t serviceWord;
};

class mzILogService : public mzIUnknown {
 public:
  static const mzIIDS& iid() {
    static constexpr mzIIDS id{"mzILogService"};
    return id;
  }

  // Registers the record and sets its threshold.
  virtual unsigned registerChannel(mzLogChannelS* channel) = 0;
  // Not called by the system; the stand-in answers 1.
  virtual unsigned configureChannel(mzLogChannelS* channel, uint32_t a0, uint32_t a1, uint32_t a2,
                                    uint32_t a3, uint32_t a4, uint32_t a5, uint32_t a6, uint32_t a7,
                                    uint32_t a8, uint32_t a9) = 0;
  // One entry on a channel. The caller has tested the threshold; the service may test it again.
  virtual unsigned channelEntry(mzLogChannelS* channel, int32_t level, const char* file, const char* function,
                                int32_t line, const mzComStringC& text) = 0;
  virtual unsigned messageEntry(const char* file, int32_t line, const mzComStringC& text) = 0;
  // level 0: entering an operation or a call; 1: leaving it or its result.
  virtual unsigned traceEntry(const char* file, int32_t line, int32_t level, const mzComStringC& text) = 0;
  // Called inside a catch handler; the service records the exception being handled.
  virtual unsigned exceptionEntry(const char* file, int32_t line) = 0;
  virtual unsigned setMode(int32_t mode) = 0;
  // Writes 1 or 0 to *tracing.
  virtual unsigned isTracing(uint8_t* tracing) = 0;
  // Forgets the record; called when the module that owns it is unloaded.
  virtual unsigned releaseChannel(mzLogChannelS* channel) = 0;
};

// The export getLogService: fills *service with the core's log service (not counted for the
// caller; the service lives as long as the core library). Answers 0 on success.
using mzGetLogServiceF = unsigned (*)(mzILogService** service);
