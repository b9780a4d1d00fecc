// Control interface of the core library stand-in's log service, for tests and tools: the export
// quilcoreLogControl answers a table of functions. The settings it changes start from the
// environment (QUILCORE_LOG_FILE, QUILCORE_LOG_LEVEL, QUILCORE_LOG_CHANNELS, QUILCORE_LOG_TRACE,
// QUILCORE_LOG_MESSAGES; see README.md).
#pragma once

#include <cstdint>

// Receives a fault: an exception entry made while an exception was being handled, that is an
// exception the calling module stopped and logged. module: the base name of the file of the module
// whose code made the entry ("samplelink.so"); description: the exception's text.
using quilcoreFaultObserverF = void (*)(void* context, const char* module, const char* description);

struct quilcoreLogControlS {
  // Threshold of the named channel, for the records registered now and later. Records switched
  // off are forgotten (their owners do not hand them back) and keep 100001.
  void (*setChannelThreshold)(const char* name, int32_t threshold);
  // Threshold of channels without a threshold of their own.
  void (*setDefaultThreshold)(int32_t threshold);
  // The tracing switch.
  void (*setTracing)(bool on);
  // Whether message entries are written (they are while tracing is on).
  void (*setMessages)(bool on);
  // Entries are appended to the file, or go to standard error for null. False when it cannot be
  // opened; standard error is used then.
  bool (*setOutputFile)(const char* path);
  // Drops every change made here and reads the environment again.
  void (*reset)();
  // Number of channel records registered now.
  int32_t (*registeredChannels)();
  // Follows the faults, on the thread that logs each, whatever the output and thresholds are
  // (null: stop following). reset leaves it.
  void (*setFaultObserver)(quilcoreFaultObserverF observer, void* context);
};

// The export quilcoreLogControl.
using quilcoreLogControlF = const quilcoreLogControlS* (*)();
